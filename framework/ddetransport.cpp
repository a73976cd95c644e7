/*
 * Carries DDE-style conversations between programs over the D-Bus session bus, keeping instances,
 * string handles, data handles, held service names and conversations in process-wide maps. A
 * serving program claims service names with DdeNameService. A peer's DdeConnect resolves the name
 * to its current owner and calls Connect on that owner's exported CDdeBusServer, which asks the
 * instance's callback and records a ServerConversation whose handle the peer keeps as its remote.
 * DdeClientTransaction then sends Request or Poke with that remote handle and blocks, still
 * serving incoming calls, until the reply or the time-out; ErrorOfCall turns each failure into a
 * DMLERR_ code. DdeInitialize must succeed first, because handles, names and conversations are
 * only made for a known instance; DdeUninitialize takes them apart again.
 */
#include "framework/ddetransport.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>

namespace fw {

namespace {

// How long a connect waits for the peer's answer; the peer's callback only decides yes or no.
constexpr int kConnectTimeoutMs = 10000;
// The error name that Find sends back for an unknown handle or a foreign caller; ErrorOfCall on
// the calling side recognises it and reports DMLERR_NO_CONV_ESTABLISHED rather than a bus failure.
constexpr char kErrorNoConversation[] = "org.quorrel.Dde1.Error.NoConversation";

struct Instance {
    DdeCallback callback;
    // Set by SetError and cleared by DdeGetLastError, so it holds only the most recent failure
    // since the last read.
    unsigned lastError = DMLERR_NO_ERROR;
};

struct StringAtom {
    std::string text;
    // Counts every DdeCreateStringHandle of the same text; when DdeFreeStringHandle takes it to
    // zero, the entries in both Atoms and AtomsByText go together.
    int nRefs = 0;
};

struct DataHandle {
    // The owning instance, so DdeUninitialize can drop the instance's handles that were never
    // freed.
    uint32_t instance = 0;
    std::vector<uint8_t> bytes;
    unsigned format = 0;
};

// A conversation this program serves: a peer connected to one of its services.
struct ServerConversation {
    uint32_t instance = 0;
    std::string topic;
    std::string service;
    QString client; // the peer's unique bus name
};

// A conversation this program opened with a peer.
struct ClientConversation {
    uint32_t instance = 0;
    QString peer; // the server's unique bus name, so the conversation never moves to another program
    // The handle the peer's Connect slot returned; it is sent as the first argument of each
    // Request, Poke and Disconnect.
    uint32_t remote = 0;
    // Cleared once a call finds the peer gone from the bus; after that, transactions fail at once
    // with DMLERR_SERVER_DIED and DdeDisconnect sends nothing.
    bool bAlive = true;
};

// A service name held on the bus, by how many registrations of which instance.
struct HeldName {
    uint32_t instance = 0;
    // Counts DNS_REGISTER calls for the name; the bus name is given back only when DNS_UNREGISTER
    // takes this to zero.
    int nRegistrations = 0;
};

CDdeTransport g_realTransport;
CDdeTransport* g_pTransport = nullptr;
// The id of the newest instance. Ids are taken by pre-increment, so the first is 1 and 0 never
// names an instance.
uint32_t g_nLastInstance = 0;
uint32_t g_nNextHandle = 0;

// Function-local statics, each made on first use rather than at static initialisation.
std::map<uint32_t, Instance>& Instances() {
    static std::map<uint32_t, Instance> instances;
    return instances;
}
std::map<HSZ, StringAtom>& Atoms() {
    static std::map<HSZ, StringAtom> atoms;
    return atoms;
}
std::map<std::string, HSZ>& AtomsByText() {
    static std::map<std::string, HSZ> atoms;
    return atoms;
}
std::map<HDDEDATA, DataHandle>& DataHandles() {
    static std::map<HDDEDATA, DataHandle> handles;
    return handles;
}
std::map<HCONV, ServerConversation>& ServerConversations() {
    static std::map<HCONV, ServerConversation> convs;
    return convs;
}
std::map<HCONV, ClientConversation>& ClientConversations() {
    static std::map<HCONV, ClientConversation> convs;
    return convs;
}
std::map<std::string, HeldName>& HeldNames() {
    static std::map<std::string, HeldName> names;
    return names;
}

// Handles of every kind come from one counter, so a conversation handle never names two conversations.
uint32_t NextHandle() {
    // Zero means "no handle" or failure everywhere, so the counter skips it on wrap: after
    // 0xFFFFFFFF the next handle is 1.
    if (++g_nNextHandle == 0) {
        ++g_nNextHandle;
    }
    return g_nNextHandle;
}

// Callers that know no instance pass 0, which never matches an id, so their error lands on the
// newest instance.
void SetError(uint32_t instanceId, unsigned code) {
    auto it = Instances().find(instanceId);
    if (it == Instances().end()) {
        // A handle that belongs to no instance: the most recent one hears of it.
        it = Instances().find(g_nLastInstance);
    }
    if (it != Instances().end()) {
        it->second.lastError = code;
    }
}

bool BusNameChar(char c) {
    // Only lower-case letters, digits and '-' pass; upper case is folded before this is asked, and
    // '_' fails, so it is always escaped.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Texts travel as D-Bus strings whose characters U+0000..U+00FF are the text's bytes.
QString ToWire(const std::string& text) {
    // Latin-1 maps each byte 0..255 to the one character of that value and back, so any byte
    // string survives the trip. Characters above U+00FF sent by a peer do not survive toLatin1 in
    // FromWire.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
std::string FromWire(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QDBusConnection Bus() {
    return QDBusConnection::sessionBus();
}

// Returns 0 when the instance is gone or has an empty callback. Connect reads that 0 as a refusal
// and Request as no data. The last two callback arguments are always 0.
HDDEDATA CallCallback(uint32_t instanceId, unsigned type, unsigned format, HCONV hConv, HSZ hsz1, HSZ hsz2,
                      HDDEDATA hData) {
    const auto it = Instances().find(instanceId);
    if (it == Instances().end() || !it->second.callback) {
        return 0;
    }
    // A copy: the callback may end its own instance.
    const DdeCallback callback = it->second.callback;
    return callback(type, format, hConv, hsz1, hsz2, hData, 0, 0);
}

// A string handle that lives for one callback.
class CTempString {
public:
    // Texts over the limit get the null handle without going through DdeCreateStringHandle, so no
    // error is recorded against the instance. An empty text also gives 0.
    CTempString(uint32_t instanceId, const std::string& text)
        : m_instance(instanceId), m_hsz(text.size() <= kMaxStringHandleLength
                                            ? DdeCreateStringHandle(instanceId, text)
                                            : 0) {}
    ~CTempString() {
        if (m_hsz) {
            DdeFreeStringHandle(m_instance, m_hsz);
        }
    }
    CTempString(const CTempString&) = delete;
    CTempString& operator=(const CTempString&) = delete;
    HSZ Get() const { return m_hsz; }

private:
    uint32_t m_instance;
    HSZ m_hsz;
};

void EndServerConversation(HCONV hConv) {
    const auto it = ServerConversations().find(hConv);
    if (it == ServerConversations().end()) {
        return;
    }
    const uint32_t instanceId = it->second.instance;
    // Erased before the callback runs, so a DdeDisconnect made from inside XTYP_DISCONNECT finds
    // nothing and fails instead of ending the conversation twice.
    ServerConversations().erase(it);
    CallCallback(instanceId, XTYP_DISCONNECT, 0, hConv, 0, 0, 0);
}

// The object at /dde that serves every service of this process; Connect names the service meant.
class CDdeBusServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorrel.Dde1")

public:
    // Starts with no watched names; Connect adds each caller's unique name, and the bus's notice
    // that it went away ends that caller's conversations.
    CDdeBusServer() : m_watcher(QString(), Bus(), QDBusServiceWatcher::WatchForUnregistration) {
        QObject::connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                         [this](const QString& name) { OnClientGone(name); });
    }

public slots:
    uint Connect(const QString& service, const QString& topic) {
        const std::string strService = FromWire(service);
        // The instance is found through the bus name that the service maps to, so any spelling
        // that folds to the same name reaches the same instance. A name the mapping rejects is
        // empty and never held.
        const auto held = HeldNames().find(DdeServiceToBusName(strService));
        // The length test keeps the two CTempStrings below from silently turning into null
        // handles.
        if (held == HeldNames().end() || strService.size() > kMaxStringHandleLength) {
            return 0;
        }
        const uint32_t instanceId = held->second.instance;
        const std::string strTopic = FromWire(topic);
        const CTempString hszTopic(instanceId, strTopic);
        const CTempString hszService(instanceId, strService);
        if (!CallCallback(instanceId, XTYP_CONNECT, 0, 0, hszTopic.Get(), hszService.Get(), 0)) {
            return 0;
        }
        // The handle is this process's own; the peer keeps it as ClientConversation::remote.
        const HCONV hConv = NextHandle();
        const QString client = message().service();
        ServerConversations()[hConv] = ServerConversation{instanceId, strTopic, strService, client};
        // One watch per caller, however many conversations it opens.
        if (!m_watcher.watchedServices().contains(client)) {
            m_watcher.addWatchedService(client);
        }
        // Confirmed only after the conversation is recorded, so the callback can already use
        // hConv.
        CallCallback(instanceId, XTYP_CONNECT_CONFIRM, 0, hConv, hszTopic.Get(), hszService.Get(), 0);
        return hConv;
    }

    // An unknown or foreign conversation gets the error reply and an empty array; the peer sees an
    // empty array from a known one as DMLERR_NOTPROCESSED.
    QByteArray Request(uint conversation, const QByteArray& item) {
        const ServerConversation* pConv = Find(conversation);
        if (!pConv) {
            return {};
        }
        const uint32_t instanceId = pConv->instance;
        const CTempString hszTopic(instanceId, pConv->topic);
        const CTempString hszItem(instanceId, item.toStdString());
        const HDDEDATA hData =
            CallCallback(instanceId, XTYP_REQUEST, CF_TEXT, conversation, hszTopic.Get(), hszItem.Get(), 0);
        // The handle handed back belongs to the transport now.
        QByteArray reply;
        size_t cb = 0;
        // DdeAccessData returns non-null for every known handle, even an empty one, so any handle
        // the callback returned is freed here. An unknown handle gives an empty reply and is left
        // alone.
        if (const uint8_t* p = hData ? DdeAccessData(hData, &cb) : nullptr) {
            reply = QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(cb));
            DdeUnaccessData(hData);
            DdeFreeDataHandle(hData);
        }
        return reply;
    }

    bool Poke(uint conversation, const QByteArray& item, const QByteArray& data) {
        const ServerConversation* pConv = Find(conversation);
        if (!pConv) {
            return false;
        }
        const uint32_t instanceId = pConv->instance;
        const CTempString hszTopic(instanceId, pConv->topic);
        const CTempString hszItem(instanceId, item.toStdString());
        // The poked bytes reach the callback as a short-lived data handle, freed right after the
        // callback returns. Only an exact DDE_FACK counts as acceptance.
        const HDDEDATA hData = DdeCreateDataHandle(instanceId, data.constData(), static_cast<size_t>(data.size()),
                                                   hszItem.Get(), CF_TEXT);
        const HDDEDATA ack =
            CallCallback(instanceId, XTYP_POKE, CF_TEXT, conversation, hszTopic.Get(), hszItem.Get(), hData);
        if (hData) {
            DdeFreeDataHandle(hData);
        }
        return ack == DDE_FACK;
    }

    void Disconnect(uint conversation) {
        if (Find(conversation)) {
            // Runs the owner's XTYP_DISCONNECT callback, unlike DdeUninitialize and a local
            // DdeDisconnect, which end served conversations silently.
            EndServerConversation(conversation);
        }
    }

private:
    // The conversation, when the caller is the peer that opened it.
    const ServerConversation* Find(uint conversation) {
        const auto it = ServerConversations().find(conversation);
        // A call from any bus name other than the conversation's opener is treated like an unknown
        // handle. sendErrorReply makes QtDBus answer with the error instead of the slot's return
        // value.
        if (it == ServerConversations().end() || it->second.client != message().service()) {
            sendErrorReply(kErrorNoConversation, QStringLiteral("no such conversation"));
            return nullptr;
        }
        return &it->second;
    }

    void OnClientGone(const QString& client) {
        m_watcher.removeWatchedService(client);
        // Handles are gathered first because EndServerConversation erases from the map being
        // walked.
        std::vector<HCONV> gone;
        for (const auto& [hConv, conv] : ServerConversations()) {
            if (conv.client == client) {
                gone.push_back(hConv);
            }
        }
        for (HCONV hConv : gone) {
            EndServerConversation(hConv);
        }
    }

    QDBusServiceWatcher m_watcher;
};

CDdeBusServer* g_pServer = nullptr;

// The server object, made and exported on the first instance that has a bus.
void EnsureServer() {
    // Made once per process and never deleted here. A process whose first DdeInitialize finds no
    // bus tries again on the next instance.
    if (g_pServer || !Bus().isConnected()) {
        return;
    }
    g_pServer = new CDdeBusServer;
    Bus().registerObject(QString::fromLatin1(kDdeObjectPath), g_pServer, QDBusConnection::ExportAllSlots);
}

// The error code a failed call means.
unsigned ErrorOfCall(const QDBusMessage& reply, const QString& peer, unsigned timeoutCode) {
    // Checked in order. For example, a request to a peer that has quit finds its name no longer
    // registered and gives DMLERR_SERVER_DIED, even when the call itself timed out.
    if (reply.errorName() == QLatin1String(kErrorNoConversation)) {
        return DMLERR_NO_CONV_ESTABLISHED;
    }
    QDBusConnectionInterface* pBus = Bus().interface();
    if (!pBus || !pBus->isServiceRegistered(peer).value()) {
        return DMLERR_SERVER_DIED;
    }
    const QDBusError::ErrorType type = QDBusError(reply).type();
    if (type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut) {
        return timeoutCode;
    }
    return DMLERR_SYS_ERROR;
}

} // namespace

bool CDdeTransport::IsBusConnected() {
    return Bus().isConnected();
}

CDdeTransport& GetDdeTransport() {
    // The replacement from SetDdeTransport while one is set, else the real one.
    return g_pTransport ? *g_pTransport : g_realTransport;
}

void SetDdeTransport(CDdeTransport* transport) {
    g_pTransport = transport;
}

bool DdeInitialize(uint32_t* pInstanceId, DdeCallback callback) {
    // Zeroed first, so every failure leaves 0 behind.
    if (pInstanceId) {
        *pInstanceId = 0;
    }
    if (!pInstanceId || !GetDdeTransport().IsBusConnected()) {
        return false;
    }
    EnsureServer();
    // Ids increase and are not reused, so a stale id never reaches a later instance's state, short
    // of the counter wrapping.
    const uint32_t id = ++g_nLastInstance;
    Instances()[id] = Instance{std::move(callback), DMLERR_NO_ERROR};
    *pInstanceId = id;
    return true;
}

bool DdeUninitialize(uint32_t instanceId) {
    if (!Instances().count(instanceId)) {
        return false;
    }
    // The instance's client conversations end first and their peers are told. Served conversations
    // are then dropped without calling the callback, names go back to the bus, and the instance
    // record goes last, so SetError still finds it until then. String handles belong to no
    // instance and stay.
    std::vector<HCONV> clients;
    for (const auto& [hConv, conv] : ClientConversations()) {
        if (conv.instance == instanceId) {
            clients.push_back(hConv);
        }
    }
    for (HCONV hConv : clients) {
        DdeDisconnect(hConv);
    }
    std::vector<HCONV> served;
    for (const auto& [hConv, conv] : ServerConversations()) {
        if (conv.instance == instanceId) {
            served.push_back(hConv);
        }
    }
    // The peers learn of it when they next call; the instance's own callback is not called any more.
    for (HCONV hConv : served) {
        ServerConversations().erase(hConv);
    }
    // erase returns the next iterator, which keeps the loop valid while entries go.
    for (auto it = HeldNames().begin(); it != HeldNames().end();) {
        if (it->second.instance == instanceId) {
            if (QDBusConnectionInterface* pBus = Bus().interface()) {
                pBus->unregisterService(QString::fromStdString(it->first));
            }
            it = HeldNames().erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = DataHandles().begin(); it != DataHandles().end();) {
        it = it->second.instance == instanceId ? DataHandles().erase(it) : std::next(it);
    }
    Instances().erase(instanceId);
    return true;
}

const DdeCallback* GetDdeCallback(uint32_t instanceId) {
    const auto it = Instances().find(instanceId);
    return it == Instances().end() ? nullptr : &it->second.callback;
}

unsigned DdeGetLastError(uint32_t instanceId) {
    const auto it = Instances().find(instanceId);
    if (it == Instances().end()) {
        return DMLERR_DLL_NOT_INITIALIZED;
    }
    // Returns the stored code and leaves DMLERR_NO_ERROR in its place, so a second read right
    // after gives 0.
    return std::exchange(it->second.lastError, DMLERR_NO_ERROR);
}

HSZ DdeCreateStringHandle(uint32_t instanceId, const std::string& text) {
    if (!Instances().count(instanceId)) {
        return 0;
    }
    // An unknown instance gets 0 with no error recorded, since there is nowhere to record it.
    // Too-long text records DMLERR_INVALIDPARAMETER. Empty text gives 0 with no error.
    if (text.size() > kMaxStringHandleLength) {
        SetError(instanceId, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    if (text.empty()) {
        return 0;
    }
    // operator[] inserts a 0 entry for new text, which the next step replaces. The map is
    // case-sensitive, so "Topic" and "TOPIC" get different handles, even though
    // DdeCmpStringHandles calls them equal.
    HSZ& hsz = AtomsByText()[text];
    if (!hsz) {
        hsz = NextHandle();
        Atoms()[hsz] = StringAtom{text, 0};
    }
    ++Atoms()[hsz].nRefs;
    return hsz;
}

bool DdeFreeStringHandle(uint32_t instanceId, HSZ hsz) {
    const auto it = Atoms().find(hsz);
    if (it == Atoms().end()) {
        SetError(instanceId, DMLERR_INVALIDPARAMETER);
        return false;
    }
    // instanceId serves only for the error; any instance may free any handle, since handles are
    // shared.
    if (--it->second.nRefs <= 0) {
        AtomsByText().erase(it->second.text);
        Atoms().erase(it);
    }
    return true;
}

std::string DdeQueryString(uint32_t /*instanceId*/, HSZ hsz) {
    const auto it = Atoms().find(hsz);
    // The instance is not consulted: string handles are process-wide.
    return it == Atoms().end() ? std::string() : it->second.text;
}

int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2) {
    const QString a = ToWire(DdeQueryString(0, hsz1));
    const QString b = ToWire(DdeQueryString(0, hsz2));
    // The texts are compared as Latin-1 strings, ignoring case, so "Topic" against "TOPIC" gives
    // 0. Unknown handles read as empty, so two unknown handles also compare equal. Qt's result is
    // clamped to -1, 0 or 1.
    const int n = a.compare(b, Qt::CaseInsensitive);
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

HDDEDATA DdeCreateDataHandle(uint32_t instanceId, const void* pData, size_t cbData, HSZ /*hszItem*/,
                             unsigned format) {
    if (!Instances().count(instanceId)) {
        return 0;
    }
    // A null pointer is accepted with a zero size and gives a handle with no bytes. The item and
    // format play no part in lookup later.
    if (!pData && cbData) {
        SetError(instanceId, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    DataHandle handle{instanceId, {}, format};
    if (cbData) {
        const auto* p = static_cast<const uint8_t*>(pData);
        handle.bytes.assign(p, p + cbData);
    }
    const HDDEDATA hData = NextHandle();
    DataHandles()[hData] = std::move(handle);
    return hData;
}

const uint8_t* DdeAccessData(HDDEDATA hData, size_t* pcbData) {
    // An empty handle still yields a non-null pointer, to this byte, so that null means only an
    // unknown handle, as Request relies on. The pointer is good only until the handle is freed or
    // its instance ends.
    static const uint8_t s_empty = 0;
    const auto it = DataHandles().find(hData);
    if (it == DataHandles().end()) {
        SetError(0, DMLERR_INVALIDPARAMETER);
        if (pcbData) {
            *pcbData = 0;
        }
        return nullptr;
    }
    if (pcbData) {
        *pcbData = it->second.bytes.size();
    }
    return it->second.bytes.empty() ? &s_empty : it->second.bytes.data();
}

bool DdeUnaccessData(HDDEDATA hData) {
    // Only checks that the handle is known; access takes no lock to release.
    if (!DataHandles().count(hData)) {
        SetError(0, DMLERR_INVALIDPARAMETER);
        return false;
    }
    return true;
}

bool DdeFreeDataHandle(HDDEDATA hData) {
    if (!DataHandles().erase(hData)) {
        SetError(0, DMLERR_INVALIDPARAMETER);
        return false;
    }
    return true;
}

bool DdeNameService(uint32_t instanceId, HSZ hszService, unsigned command) {
    if (!Instances().count(instanceId)) {
        return false;
    }
    // Looked up before validating, so an unknown or null handle reads as empty text. Empty text
    // still maps to a non-empty bus name, which is why hszService is tested as well.
    const std::string strBusName = DdeServiceToBusName(DdeQueryString(instanceId, hszService));
    QDBusConnectionInterface* pBus = Bus().interface();
    if (!hszService || strBusName.empty() || (command != DNS_REGISTER && command != DNS_UNREGISTER)) {
        SetError(instanceId, DMLERR_INVALIDPARAMETER);
        return false;
    }
    if (!pBus) {
        SetError(instanceId, DMLERR_SYS_ERROR);
        return false;
    }
    const QString busName = QString::fromStdString(strBusName);
    const auto it = HeldNames().find(strBusName);
    if (command == DNS_REGISTER) {
        // A name already held in this process is only counted again, whichever instance registered
        // it first.
        if (it != HeldNames().end()) {
            ++it->second.nRegistrations;
            return true;
        }
        // A second program of the session waits in the bus's queue for the name instead of failing.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = pBus->registerService(
            busName, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
        // A valid reply also covers a queued request, so the name counts as held, and Connect
        // answers for it, whether the bus granted it or only queued it.
        if (!reply.isValid()) {
            SetError(instanceId, DMLERR_SYS_ERROR);
            return false;
        }
        HeldNames()[strBusName] = HeldName{instanceId, 1};
        return true;
    }
    if (it == HeldNames().end()) {
        SetError(instanceId, DMLERR_INVALIDPARAMETER);
        return false;
    }
    if (--it->second.nRegistrations > 0) {
        return true;
    }
    // Forgotten before the bus is asked, so a failed unregister still leaves the name unheld here.
    HeldNames().erase(it);
    if (!pBus->unregisterService(busName).value()) {
        SetError(instanceId, DMLERR_SYS_ERROR);
        return false;
    }
    return true;
}

HCONV DdeConnect(uint32_t instanceId, HSZ hszService, HSZ hszTopic) {
    if (!Instances().count(instanceId)) {
        return 0;
    }
    const std::string strService = DdeQueryString(instanceId, hszService);
    const std::string strBusName = DdeServiceToBusName(strService);
    QDBusConnectionInterface* pBus = Bus().interface();
    // The owner's unique name is fixed now, so every later call of this conversation goes to the
    // same program even if the service name changes hands.
    const QString owner = pBus && !strBusName.empty() && hszService
                              ? pBus->serviceOwner(QString::fromStdString(strBusName)).value()
                              : QString();
    if (owner.isEmpty()) {
        SetError(instanceId, DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(owner, QString::fromLatin1(kDdeObjectPath),
                                                       QString::fromLatin1(kDdeInterface), QStringLiteral("Connect"));
    call << ToWire(strService) << ToWire(DdeQueryString(instanceId, hszTopic));
    // BlockWithGui runs events while waiting, which can serve incoming calls and even end this
    // instance; that is why the instance is looked up again afterwards.
    const QDBusMessage reply = Bus().call(call, QDBus::BlockWithGui, kConnectTimeoutMs);
    const uint remote = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                            ? reply.arguments().constFirst().toUInt()
                            : 0;
    // A refusing peer returns 0, which means no conversation.
    if (!remote || !Instances().count(instanceId)) {
        SetError(instanceId, DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    const HCONV hConv = NextHandle();
    ClientConversations()[hConv] = ClientConversation{instanceId, owner, remote, true};
    return hConv;
}

HDDEDATA DdeClientTransaction(const void* pData, size_t cbData, HCONV hConv, HSZ hszItem, unsigned format,
                              unsigned type, uint32_t timeoutMs, uint32_t* pResult) {
    if (pResult) {
        *pResult = 0;
    }
    const auto it = ClientConversations().find(hConv);
    if (it == ClientConversations().end()) {
        SetError(0, DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    const uint32_t instanceId = it->second.instance;
    // Only synchronous requests and pokes exist here; TIMEOUT_ASYNC is refused before the clamp
    // below could turn it into a wait.
    if ((type != XTYP_REQUEST && type != XTYP_POKE) || timeoutMs == TIMEOUT_ASYNC || (!pData && cbData)) {
        SetError(instanceId, DMLERR_INVALIDPARAMETER);
        return 0;
    }
    if (!it->second.bAlive) {
        SetError(instanceId, DMLERR_SERVER_DIED);
        return 0;
    }
    (void)format; // every transaction of the verbs is in CF_TEXT
    const QString peer = it->second.peer;
    const std::string strItem = DdeQueryString(instanceId, hszItem);
    const QByteArray item(strItem.data(), static_cast<qsizetype>(strItem.size()));
    const bool bPoke = type == XTYP_POKE;
    QDBusMessage call = QDBusMessage::createMethodCall(peer, QString::fromLatin1(kDdeObjectPath),
                                                       QString::fromLatin1(kDdeInterface),
                                                       bPoke ? QStringLiteral("Poke") : QStringLiteral("Request"));
    call << static_cast<uint>(it->second.remote) << item;
    if (bPoke) {
        call << QByteArray(static_cast<const char*>(pData), static_cast<qsizetype>(cbData));
    }
    // Qt takes an int time-out, so larger values are clamped: 0x80000000 becomes 2147483647 ms.
    const int nTimeout = static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX));
    // Incoming calls (the peer's progress reports) are served meanwhile; user input waits.
    const QDBusMessage reply = Bus().call(call, QDBus::BlockWithGui, nTimeout);

    // The conversation may have ended while the call waited.
    const auto live = ClientConversations().find(hConv);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        const unsigned code = ErrorOfCall(reply, peer, bPoke ? DMLERR_POKEACKTIMEOUT : DMLERR_DATAACKTIMEOUT);
        // A conversation ended during the wait has nothing left to mark.
        if (code == DMLERR_SERVER_DIED && live != ClientConversations().end()) {
            live->second.bAlive = false;
        }
        SetError(instanceId, code);
        return 0;
    }
    if (bPoke) {
        if (!reply.arguments().constFirst().toBool()) {
            SetError(instanceId, DMLERR_NOTPROCESSED);
            return 0;
        }
        if (pResult) {
            *pResult = DDE_FACK;
        }
        // A non-zero marker only, not a data handle; nothing is created for the caller to free.
        return 1;
    }
    const QByteArray data = reply.arguments().constFirst().toByteArray();
    // An empty reply covers both a refusing callback and a request for empty data; both read as
    // DMLERR_NOTPROCESSED.
    if (data.isEmpty()) {
        SetError(instanceId, DMLERR_NOTPROCESSED);
        return 0;
    }
    // A new handle owned by the conversation's instance, freed by the caller or by
    // DdeUninitialize.
    return DdeCreateDataHandle(instanceId, data.constData(), static_cast<size_t>(data.size()), hszItem, CF_TEXT);
}

bool DdeDisconnect(HCONV hConv) {
    const auto client = ClientConversations().find(hConv);
    if (client != ClientConversations().end()) {
        // Copied before the erase, because the record is needed for the call that follows.
        const ClientConversation conv = client->second;
        ClientConversations().erase(client);
        if (conv.bAlive) {
            QDBusMessage call = QDBusMessage::createMethodCall(conv.peer, QString::fromLatin1(kDdeObjectPath),
                                                               QString::fromLatin1(kDdeInterface),
                                                               QStringLiteral("Disconnect"));
            call << static_cast<uint>(conv.remote);
            // No wait: the peer's answer carries nothing, and messages keep their order on the bus.
            Bus().send(call);
        }
        return true;
    }
    const auto served = ServerConversations().find(hConv);
    // Neither the instance's callback nor the peer hears of it here.
    if (served != ServerConversations().end()) {
        // The peer learns of it at its next call.
        ServerConversations().erase(served);
        return true;
    }
    SetError(0, DMLERR_NO_CONV_ESTABLISHED);
    return false;
}

// Each character becomes one bus-name character or one _xx escape; for example "Foo_1" becomes
// "org.quorrel.dde.foo_5f1" and "1x" becomes "org.quorrel.dde._31x". A '.' is escaped too, so the
// service is always a single name element.
std::string DdeServiceToBusName(const std::string& service) {
    static const char kHex[] = "0123456789abcdef";
    std::string name = "org.quorrel.dde.";
    if (service.empty()) {
        name += '_'; // an element may not be empty; no escape is a lone "_"
    }
    for (size_t i = 0; i < service.size(); ++i) {
        char c = service[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        // An element may not begin with a digit.
        if (BusNameChar(c) && !(i == 0 && c >= '0' && c <= '9')) {
            name += c;
        } else {
            const auto b = static_cast<unsigned char>(c);
            name += '_';
            name += kHex[b >> 4];
            name += kHex[b & 0xF];
        }
    }
    // D-Bus names may be at most 255 characters. DdeNameService and DdeConnect fail on the empty
    // result, and Connect never finds it among held names.
    return name.size() <= 255 ? name : std::string();
}

} // namespace fw

#include "ddetransport.moc"
