#pragma once
// The browser conversation transport on the D-Bus session bus, standing where the DDE library stood: an
// instance with a callback, string and data handles, service names, conversations, synchronous requests
// and pokes, and the last error of the instance. The wire protocol is docs/dde-protocol.md.
//
// Promise: a request waits for its reply (or its time-out) while calls to this program's own services are
// served and user input is held back; every failure leaves a DMLERR_ code for DdeGetLastError.
// Test seam: SetDdeTransport replaces what the transport asks of the system (is there a session bus?).
//
// Everything runs on the thread that made the QApplication; there are no locks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fw {

using HCONV = uint32_t;
using HSZ = uint32_t;
using HDDEDATA = uint32_t;

// Transaction types handed to the callback and to DdeClientTransaction.
enum : unsigned {
    XTYP_CONNECT = 0x1062,
    XTYP_CONNECT_CONFIRM = 0x8072,
    XTYP_DISCONNECT = 0x80C2,
    XTYP_POKE = 0x4090,
    XTYP_REQUEST = 0x20B0,
};
constexpr unsigned CF_TEXT = 1;
constexpr HDDEDATA DDE_FACK = 0x8000;
constexpr HDDEDATA DDE_FNOTPROCESSED = 0;
constexpr unsigned DNS_REGISTER = 1;
constexpr unsigned DNS_UNREGISTER = 2;
constexpr uint32_t TIMEOUT_ASYNC = 0xFFFFFFFF;

// The classic library's error codes, as DdeGetLastError gives them.
enum : unsigned {
    DMLERR_NO_ERROR = 0,
    DMLERR_ADVACKTIMEOUT = 0x4000,
    DMLERR_BUSY = 0x4001,
    DMLERR_DATAACKTIMEOUT = 0x4002,
    DMLERR_DLL_NOT_INITIALIZED = 0x4003,
    DMLERR_DLL_USAGE = 0x4004,
    DMLERR_EXECACKTIMEOUT = 0x4005,
    DMLERR_INVALIDPARAMETER = 0x4006,
    DMLERR_LOW_MEMORY = 0x4007,
    DMLERR_MEMORY_ERROR = 0x4008,
    DMLERR_NOTPROCESSED = 0x4009,
    DMLERR_NO_CONV_ESTABLISHED = 0x400A,
    DMLERR_POKEACKTIMEOUT = 0x400B,
    DMLERR_POSTMSG_FAILED = 0x400C,
    DMLERR_REENTRANCY = 0x400D,
    DMLERR_SERVER_DIED = 0x400E,
    DMLERR_SYS_ERROR = 0x400F,
    DMLERR_UNADVACKTIMEOUT = 0x4010,
    DMLERR_UNFOUND_QUEUE_ID = 0x4011,
};

// The longest text a string handle holds.
constexpr size_t kMaxStringHandleLength = 255;

// The callback serves the instance's own services. XTYP_CONNECT (hsz1 topic, hsz2 service as the caller
// spelled it): non-zero accepts. XTYP_CONNECT_CONFIRM (hConv, hsz1, hsz2): the conversation exists.
// XTYP_REQUEST (format, hConv, hsz1 topic, hsz2 item or 0): a data handle (the transport frees it) or 0.
// XTYP_POKE (format, hConv, hsz1 topic, hsz2 item or 0, hData): DDE_FACK or 0. XTYP_DISCONNECT (hConv).
// Handles given to the callback are valid during the call only.
using DdeCallback = std::function<HDDEDATA(unsigned type, unsigned format, HCONV hConv, HSZ hsz1, HSZ hsz2,
                                           HDDEDATA hData, uintptr_t data1, uintptr_t data2)>;

// What the transport needs of the system; tests replace it to simulate a desktop without a session bus.
class CDdeTransport {
public:
    virtual ~CDdeTransport() = default;
    virtual bool IsBusConnected();
};

CDdeTransport& GetDdeTransport();
// Installs a replacement (a test's); null puts the real one back. The caller keeps ownership.
void SetDdeTransport(CDdeTransport* transport);

// Sets up the instance for this process: true and a non-zero *pInstanceId when the session bus can be
// reached, else false and 0. The callback serves the program's own services.
bool DdeInitialize(uint32_t* pInstanceId, DdeCallback callback);
// Ends an instance: its names leave the bus, its conversations end (the peers are told), its handles go.
bool DdeUninitialize(uint32_t instanceId);
// The callback of the live instance, or null.
const DdeCallback* GetDdeCallback(uint32_t instanceId);

// The last error of the instance, which reading clears.
unsigned DdeGetLastError(uint32_t instanceId);

// String handles. The same text gives the same handle (counted); texts longer than 255 characters fail
// with DMLERR_INVALIDPARAMETER. An empty text is the null handle.
HSZ DdeCreateStringHandle(uint32_t instanceId, const std::string& text);
bool DdeFreeStringHandle(uint32_t instanceId, HSZ hsz);
// The handle's text; empty for the null or an unknown handle.
std::string DdeQueryString(uint32_t instanceId, HSZ hsz);
// 0 when the two texts are equal without regard to case, as handles compare in the classic library.
int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2);

// Data handles: a copy of the bytes, owned by the caller until freed (or handed back from the callback).
HDDEDATA DdeCreateDataHandle(uint32_t instanceId, const void* pData, size_t cbData, HSZ hszItem, unsigned format);
// The bytes, valid until the handle is freed; null for an unknown handle.
const uint8_t* DdeAccessData(HDDEDATA hData, size_t* pcbData);
bool DdeUnaccessData(HDDEDATA hData);
bool DdeFreeDataHandle(HDDEDATA hData);

// DNS_REGISTER takes the service's bus name, or queues for it while another program holds it;
// DNS_UNREGISTER gives it back.
bool DdeNameService(uint32_t instanceId, HSZ hszService, unsigned command);

// Opens a conversation with the program that holds the service's bus name; 0 with
// DMLERR_NO_CONV_ESTABLISHED when none does or it refuses.
HCONV DdeConnect(uint32_t instanceId, HSZ hszService, HSZ hszTopic);
// XTYP_REQUEST: the reply's data handle (the caller frees it), or 0. XTYP_POKE: non-zero when acknowledged.
// Waits up to timeoutMs; meanwhile calls to this program's services are served.
HDDEDATA DdeClientTransaction(const void* pData, size_t cbData, HCONV hConv, HSZ hszItem, unsigned format,
                              unsigned type, uint32_t timeoutMs, uint32_t* pResult);
bool DdeDisconnect(HCONV hConv);

// The bus name of a DDE service. Service names compare without regard to case, so the name is folded
// to lower case; characters a bus name may not hold are escaped as _xx (hex), "_" itself included, so
// different services never share a name. Empty when the result would be too long for the bus.
std::string DdeServiceToBusName(const std::string& service);

// The protocol's fixed names.
inline constexpr char kDdeObjectPath[] = "/dde";
inline constexpr char kDdeInterface[] = "org.quorrel.Dde1";

} // namespace fw
