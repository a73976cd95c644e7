/*
 * Keeps each DDE conversation in one process-wide list and answers the browser's requests and
 * pokes on it. The constructor appends the object and keeps its position, so the destructor
 * removes it without a search. FindLive maps a conversation handle back to its object through that
 * list. Request sends a CF_TEXT request with the shared timeout. Disconnect ends the conversation,
 * calls CDDEObject::RemoveConversationFromOwner and deletes the object, so conversations must be
 * heap-allocated.
 */
#include "internet/ddeconversation.h"

#include "internet/ddelayer.h"
#include "internet/ddeobject.h"

#include <QDir>
#include <QFile>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A function-local static, so the list exists at first use whatever the order of static
// initialisation.
std::list<CDDEConversation*>& LiveConversations() {
    static std::list<CDDEConversation*> convs;
    return convs;
}

// One minute, shared by every conversation; SetRequestTimeout changes it for later requests.
uint32_t g_dwRequestTimeout = 60000;

uint32_t SecondsSince1970() {
    return static_cast<uint32_t>(std::time(nullptr));
}

} // namespace

std::string MakeViewerTempFileName() {
    // The file is made here, for this user alone, so no one else can put a file or a link under its name
    // before the browser writes to it.
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    std::string pattern = folder.toStdString() + "/nstestXXXXXX";
    // mkstemp replaces the XXXXXX and creates the file; only its name is needed, so the descriptor
    // is closed and the file stays.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return "\\delme.nst";
    }
    ::close(fd);
    return pattern;
}

CDDEConversation::CDDEConversation(fw::HCONV hConv) : m_hConv(hConv) {
    // List iterators stay valid while other elements come and go, so m_position stays usable until
    // the destructor.
    m_position = LiveConversations().insert(LiveConversations().end(), this);
}

CDDEConversation::~CDDEConversation() {
    LiveConversations().erase(m_position);
}

// The item handle is freed here after the transaction, whatever its outcome, so the caller must
// not free it again.
fw::HDDEDATA CDDEConversation::Request(fw::HSZ hszItem) {
    const fw::HDDEDATA hData = fw::DdeClientTransaction(nullptr, 0, m_hConv, hszItem, fw::CF_TEXT,
                                                        fw::XTYP_REQUEST, g_dwRequestTimeout, nullptr);
    ReportDdeError();
    if (hszItem) {
        fw::DdeFreeStringHandle(g_nDdeInstance, hszItem);
        ReportDdeError();
    }
    return hData;
}

// Nothing may touch the object after this call, and callers must drop their pointer.
void CDDEConversation::Disconnect() {
    fw::DdeDisconnect(m_hConv);
    ReportDdeError();
    CDDEObject::RemoveConversationFromOwner(this);
    delete this;
}

// Each format string lists the fields read from the item; an unknown topic gets 0 and no data.
fw::HDDEDATA CDDEConversation::OnRequest(fw::HSZ hszTopic, fw::HSZ hszItem) {
    switch (FindDdeTopic(hszTopic)) {
    case DDE_ALERT:
        ParseDdeItem(hszItem, "QCS,DW,DW");
        return MakeDdeReply("DW", {0u});
    case DDE_BEGINPROGRESS:
        ParseDdeItem(hszItem, "DW,QCS");
        return MakeDdeReply("DW", {SecondsSince1970()});
    case DDE_MAKINGPROGRESS:
        ParseDdeItem(hszItem, "DW,QCS,DW");
        // Never cancel the browser's loading.
        return MakeDdeReply("BL", {false});
    case DDE_OPENURL:
        ParseDdeItem(hszItem, "QCS,QCS,DW,DW,QCS,QCS,CS");
        return MakeDdeReply("DW", {SecondsSince1970()});
    case DDE_QUERYVIEWER:
        ParseDdeItem(hszItem, "QCS,QCS");
        return MakeDdeReply("QCS", {MakeViewerTempFileName()});
    default:
        return 0;
    }
}

// Each known topic is acknowledged with DDE_FACK; an unknown one gets 0.
fw::HDDEDATA CDDEConversation::OnPoke(fw::HSZ hszTopic, fw::HSZ hszItem, fw::HDDEDATA /*hData*/) {
    // The arguments are read from the item, not from the poked data; they change nothing here.
    switch (FindDdeTopic(hszTopic)) {
    case DDE_ENDPROGRESS:
        ParseDdeItem(hszItem, "DW");
        return fw::DDE_FACK;
    case DDE_SETPROGRESSRANGE:
        ParseDdeItem(hszItem, "DW,DW");
        return fw::DDE_FACK;
    case DDE_URLECHO:
        ParseDdeItem(hszItem, "QCS,QCS,DW,QCS");
        return fw::DDE_FACK;
    case DDE_VIEWDOCFILE:
        ParseDdeItem(hszItem, "QCS,QCS,QCS,DW");
        return fw::DDE_FACK;
    case DDE_WINDOWCHANGE:
        ParseDdeItem(hszItem, "DW,DW,DW,DW,DW,DW");
        return fw::DDE_FACK;
    default:
        return 0;
    }
}

// A linear search; null for a handle whose conversation has been destroyed or never existed.
CDDEConversation* CDDEConversation::FindLive(fw::HCONV hConv) {
    for (CDDEConversation* pConv : LiveConversations()) {
        if (pConv->m_hConv == hConv) {
            return pConv;
        }
    }
    return nullptr;
}

// The live list itself, which changes whenever a conversation is made or destroyed.
const std::list<CDDEConversation*>& CDDEConversation::GetLiveConversations() {
    return LiveConversations();
}

void CDDEConversation::SetRequestTimeout(uint32_t dwMilliseconds) {
    g_dwRequestTimeout = dwMilliseconds;
}

uint32_t CDDEConversation::GetRequestTimeout() {
    return g_dwRequestTimeout;
}
