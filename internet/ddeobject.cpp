/*
 * Keeps the set of live CDDEObject instances, the topic and browser-service string handles they
 * share, and the client side of the browser verbs. The first object made creates the shared
 * handles and the last one destroyed frees them; each object also registers its own numbered
 * service name for its lifetime. A verb connects on its topic, sends one item built by
 * MakeDdeItem, parses the reply with ParseDdeData and disconnects. Conversations stay in an
 * object's list until Disconnect or the owner's destructor ends them.
 */
#include "internet/ddeobject.h"

#include "framework/restypes.h"
#include "internet/ddeconversation.h"
#include "internet/ddelayer.h"
#include "res/resource.h"

#include <algorithm>
#include <array>

namespace {

// A function-local static, so the list exists before the first constructor uses it, whatever the
// start-up order.
std::list<CDDEObject*>& LiveObjects() {
    static std::list<CDDEObject*> objects;
    return objects;
}

// Only ever incremented, so each object gets a service name no earlier object had, even after
// others are destroyed.
uint32_t g_nCreated = 0;
std::array<fw::HSZ, DDE_TOPIC_COUNT> g_hszTopics{};
fw::HSZ g_hszBrowserService = 0;

// Called only for the first live object, so the browser service is the one that object was given;
// later constructors' arguments are not used.
void CreateSharedHandles(const std::string& strBrowserService) {
    for (int i = 0; i < DDE_TOPIC_COUNT; ++i) {
        g_hszTopics[static_cast<size_t>(i)] =
            fw::DdeCreateStringHandle(g_nDdeInstance, fw::LoadResString(DdeTopicStringId(i)));
        ReportDdeError();
    }
    g_hszBrowserService = fw::DdeCreateStringHandle(g_nDdeInstance, strBrowserService);
    ReportDdeError();
}

void FreeSharedHandles() {
    for (fw::HSZ& hsz : g_hszTopics) {
        if (hsz) {
            fw::DdeFreeStringHandle(g_nDdeInstance, hsz);
            ReportDdeError();
        }
        // Reset to 0 so GetDdeTopicHandle and FindDdeTopic see no topics until the next first
        // object.
        hsz = 0;
    }
    if (g_hszBrowserService) {
        fw::DdeFreeStringHandle(g_nDdeInstance, g_hszBrowserService);
        ReportDdeError();
    }
    g_hszBrowserService = 0;
}

} // namespace

fw::HSZ GetDdeTopicHandle(int nTopic) {
    return nTopic >= 0 && nTopic < DDE_TOPIC_COUNT ? g_hszTopics[static_cast<size_t>(nTopic)] : 0;
}

int FindDdeTopic(fw::HSZ hszTopic) {
    // A null handle matches nothing, and unset table entries are skipped, so before any object
    // lives every handle gives -1.
    if (!hszTopic) {
        return -1;
    }
    for (int i = 0; i < DDE_TOPIC_COUNT; ++i) {
        const fw::HSZ hsz = g_hszTopics[static_cast<size_t>(i)];
        if (hsz && fw::DdeCmpStringHandles(hsz, hszTopic) == 0) {
            return i;
        }
    }
    return -1;
}

CDDEObject::CDDEObject(const std::string& strServiceName) {
    ++g_nCreated;
    // For example, the third object made gets the resource text followed by 3.
    m_strServiceName = fw::LoadResString(IDS_DDE_SERVICE_NAME) + std::to_string(g_nCreated);
    // Inserted before the size test, so a size of 1 means this is the only live object and must
    // create the shared handles; the stored iterator lets the destructor erase it directly.
    m_position = LiveObjects().insert(LiveObjects().end(), this);
    if (LiveObjects().size() == 1) {
        CreateSharedHandles(strServiceName);
    }
    m_hszServiceName = fw::DdeCreateStringHandle(g_nDdeInstance, m_strServiceName);
    ReportDdeError();
    fw::DdeNameService(g_nDdeInstance, m_hszServiceName, fw::DNS_REGISTER);
    ReportDdeError();
}

CDDEObject::~CDDEObject() {
    // Taking the front each time keeps the loop valid while Disconnect erases from the vector.
    while (!m_conversations.empty()) {
        // Disconnect takes the conversation out of this list and deletes it.
        m_conversations.front()->Disconnect();
    }
    // Leaving the list first lets the emptiness test below tell whether this was the last object.
    LiveObjects().erase(m_position);
    if (m_hszServiceName) {
        fw::DdeNameService(g_nDdeInstance, m_hszServiceName, fw::DNS_UNREGISTER);
        ReportDdeError();
        fw::DdeFreeStringHandle(g_nDdeInstance, m_hszServiceName);
        ReportDdeError();
    }
    if (LiveObjects().empty()) {
        FreeSharedHandles();
    }
}

CDDEConversation* CDDEObject::Connect(int nTopic) {
    // Uses the browser service of the first live object and the shared topic handle; a topic out
    // of range passes 0.
    const fw::HCONV hConv = fw::DdeConnect(g_nDdeInstance, g_hszBrowserService, GetDdeTopicHandle(nTopic));
    if (!hConv) {
        // A browser that is not there is no error to show; the caller decides what it means.
        fw::DdeGetLastError(g_nDdeInstance);
        return nullptr;
    }
    // Stays in this object's list until Disconnect or this object's destructor.
    auto* pConv = new CDDEConversation(hConv);
    AddConversation(pConv);
    return pConv;
}

bool CDDEObject::IsServerAvailable(int nTopic) {
    CDDEConversation* pConv = Connect(nTopic);
    if (!pConv) {
        return false;
    }
    pConv->Disconnect();
    return true;
}

uint32_t CDDEObject::Activate(uint32_t dwWindowId, uint32_t dwFlags) {
    CDDEConversation* pConv = Connect(DDE_ACTIVATE);
    if (!pConv) {
        return 0;
    }
    uint32_t dwResult = 0;
    // For window 3 and flags 0 the item is 3,0; Request frees it, and the reply is read as a
    // 4-byte number.
    const fw::HSZ hszItem = MakeDdeItem("DW,DW", {dwWindowId, dwFlags});
    if (const fw::HDDEDATA hData = pConv->Request(hszItem)) {
        dwResult = DdeDword(ParseDdeData(hData, "DW"), 0);
    }
    pConv->Disconnect();
    return dwResult;
}

void CDDEObject::GetWindowInfo(uint32_t dwWindowId, std::string& strAddress, std::string& strTitle) {
    // Cleared first, so a failed connect or an empty reply leaves both outputs empty.
    strAddress.clear();
    strTitle.clear();
    CDDEConversation* pConv = Connect(DDE_GETWINDOWINFO);
    if (!pConv) {
        return;
    }
    const fw::HSZ hszItem = MakeDdeItem("DW", {dwWindowId});
    if (const fw::HDDEDATA hData = pConv->Request(hszItem)) {
        const std::vector<DdeValue> values = ParseDdeData(hData, "QCS,QCS");
        strAddress = DdeString(values, 0);
        strTitle = DdeString(values, 1);
    }
    pConv->Disconnect();
}

void CDDEObject::OpenURL(std::string strAddress, std::string strFile, uint32_t dwWindowId, uint32_t dwFlags,
                         std::string strFormData, std::string strMimeType, std::string strProgressServer) {
    CDDEConversation* pConv = Connect(DDE_OPENURL);
    if (!pConv) {
        return;
    }
    // An empty text becomes none, so its field is left empty rather than sent as a pair of quotes;
    // the address is always sent quoted. With address a, window 1, flags 0 and the rest empty, the
    // item is "a",,1,0,,, including the quotes.
    auto orNone = [](std::string& str) { return str.empty() ? DdeValue{} : DdeValue{str}; };
    const fw::HSZ hszItem = MakeDdeItem("QCS,QCS,DW,DW,QCS,QCS,CS",
                                        {strAddress, orNone(strFile), dwWindowId, dwFlags, orNone(strFormData),
                                         orNone(strMimeType), orNone(strProgressServer)});
    if (const fw::HDDEDATA hData = pConv->Request(hszItem)) {
        // The window id the browser used is of no further interest.
        ParseDdeData(hData, "DW");
    }
    pConv->Disconnect();
}

void CDDEObject::AddConversation(CDDEConversation* pConv) {
    m_conversations.push_back(pConv);
}

CDDEObject* CDDEObject::FindByServiceName(const std::string& strServiceName) {
    for (CDDEObject* pObject : LiveObjects()) {
        if (pObject->m_strServiceName == strServiceName) {
            return pObject;
        }
    }
    return nullptr;
}

void CDDEObject::RemoveConversationFromOwner(CDDEConversation* pConv) {
    // Stops at the first object that holds the pointer; a pointer held by none changes nothing.
    for (CDDEObject* pObject : LiveObjects()) {
        auto& convs = pObject->m_conversations;
        const auto it = std::find(convs.begin(), convs.end(), pConv);
        if (it != convs.end()) {
            convs.erase(it);
            return;
        }
    }
}

const std::list<CDDEObject*>& CDDEObject::GetLiveObjects() {
    return LiveObjects();
}

// Counts objects made, not live ones; destroying an object does not lower it.
uint32_t CDDEObject::GetCreationCount() {
    return g_nCreated;
}
