/*
 * Converts between typed argument lists and the comma-separated texts exchanged with the browser,
 * and moves those texts in and out of the shared instance's string and data handles. TypesOf
 * splits a type list, BuildDdeText and ParseDdeText map values to fields and back through
 * GetDdeField, and MakeDdeItem, MakeDdeReply and ParseDdeData wrap these with handle creation,
 * access and freeing. Most transport calls are followed by ReportDdeError, which reads the
 * instance's last error and shows it by name. DdeCallback routes incoming connects, requests,
 * pokes and disconnects to CDDEObject and CDDEConversation.
 */
#include "internet/ddelayer.h"

#include "framework/modalrunner.h"
#include "internet/ddeconversation.h"
#include "internet/ddeobject.h"
#include "res/resource.h"

#include <array>
#include <cstring>

// Passed to the string, data and error calls below; it stays 0 until start-up sets it, and
// ReportDdeError treats that state as having nothing to report.
uint32_t g_nDdeInstance = 0;

namespace {

// The ids must follow the order of the DdeTopic enum, since a topic's index selects its id; the
// array size is DDE_TOPIC_COUNT, so surplus initializers fail to compile and missing ones would be
// 0.
constexpr std::array<int, DDE_TOPIC_COUNT> kTopicStringIds = {
    IDS_WWW_ACTIVATE,          IDS_WWW_ALERT,
    IDS_WWW_BEGINPROGRESS,     IDS_WWW_CANCELPROGRESS,
    IDS_WWW_ENDPROGRESS,       IDS_WWW_EXIT,
    IDS_WWW_GETWINDOWINFO,     IDS_WWW_LISTWINDOWS,
    IDS_WWW_MAKINGPROGRESS,    IDS_WWW_OPENURL,
    IDS_WWW_PARSEANCHOR,       IDS_WWW_QUERYURLFILE,
    IDS_WWW_QUERYVIEWER,       IDS_WWW_REGISTERPROTOCOL,
    IDS_WWW_REGISTERURLECHO,   IDS_WWW_REGISTERVIEWER,
    IDS_WWW_REGISTERWINDOWCHANGE, IDS_WWW_SETPROGRESSRANGE,
    IDS_WWW_SHOWFILE,          IDS_WWW_UNREGISTERPROTOCOL,
    IDS_WWW_UNREGISTERURLECHO, IDS_WWW_UNREGISTERVIEWER,
    IDS_WWW_UNREGISTERWINDOWCHANGE, IDS_WWW_URLECHO,
    IDS_WWW_VERSION,           IDS_WWW_VIEWDOCFILE,
    IDS_WWW_WINDOWCHANGE,
};

// Unknown covers any name that starts with no known prefix; BuildDdeText stops at it and
// ParseDdeText produces no value for it.
enum class ArgType { DW, QCS, CS, BL, Unknown };

// A type is known by its first letters: "QCS" by three, the others by two.
ArgType TypeAt(const std::string& strTypes, size_t pos) {
    // After a trailing comma pos equals the length, so c_str points at the terminating zero, every
    // compare fails and the type is Unknown.
    const char* p = strTypes.c_str() + pos;
    if (std::strncmp(p, "DW", 2) == 0) {
        return ArgType::DW;
    }
    if (std::strncmp(p, "QCS", 3) == 0) {
        return ArgType::QCS;
    }
    if (std::strncmp(p, "CS", 2) == 0) {
        return ArgType::CS;
    }
    if (std::strncmp(p, "BL", 2) == 0) {
        return ArgType::BL;
    }
    return ArgType::Unknown;
}

// The types of the list in order, each position past the previous comma.
std::vector<ArgType> TypesOf(const std::string& strTypes) {
    std::vector<ArgType> types;
    if (strTypes.empty()) {
        return types;
    }
    // Each type starts right after a comma and only its first letters are tested, so "DW,QCS"
    // reads positions 0 and 3, and "DWORD" would also count as DW.
    size_t pos = 0;
    for (;;) {
        types.push_back(TypeAt(strTypes, pos));
        const size_t comma = strTypes.find(',', pos);
        if (comma == std::string::npos) {
            return types;
        }
        pos = comma + 1;
    }
}

// The classic "%lu" reading of a 32-bit number: white space, a sign, digits; no digits give 0.
uint32_t ParseDword(const std::string& strField) {
    size_t i = 0;
    // The extra zero test is needed because strchr also matches the set's own terminating zero, so
    // an embedded zero byte would otherwise be skipped as white space.
    while (i < strField.size() && std::strchr(" \t\n\v\f\r", strField[i]) && strField[i] != '\0') {
        ++i;
    }
    bool bNegative = false;
    if (i < strField.size() && (strField[i] == '+' || strField[i] == '-')) {
        bNegative = strField[i] == '-';
        ++i;
    }
    // The value is clamped inside the loop so a long run of digits cannot overflow the 64-bit
    // accumulator; any overflow, even after a minus sign, yields UINT32_MAX, e.g. for
    // "99999999999".
    uint64_t value = 0;
    bool bOverflow = false;
    for (; i < strField.size() && strField[i] >= '0' && strField[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(strField[i] - '0');
        if (value > UINT32_MAX) {
            bOverflow = true;
            value = UINT32_MAX;
        }
    }
    if (bOverflow) {
        return UINT32_MAX;
    }
    const auto n = static_cast<uint32_t>(value);
    // A minus sign wraps modulo 2^32: "-1" gives 4294967295 and "-0" gives 0.
    return bNegative ? static_cast<uint32_t>(0u - n) : n;
}

// Drops a backslash only when a double quote follows it, undoing BuildDdeText's QCS escaping: the
// field a\"b becomes a"b, while a\b and a trailing backslash are kept.
std::string Unescape(const std::string& strField) {
    std::string out;
    for (size_t i = 0; i < strField.size(); ++i) {
        if (strField[i] == '\\' && i + 1 < strField.size() && strField[i + 1] == '"') {
            continue;
        }
        out += strField[i];
    }
    return out;
}

// Lengths must match first, then letters are compared in lower case; the unsigned char casts keep
// std::tolower's argument in its defined range. "true" and "True" match "TRUE", "TRUEX" does not.
bool EqualsNoCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) {
            return false;
        }
    }
    return true;
}

// An empty text has no fields, so each known type gets its default: 0, an empty string or false.
std::vector<DdeValue> MissingValues(const std::string& strTypes) {
    return ParseDdeText(strTypes, std::string());
}

} // namespace

// Indices outside 0 to DDE_TOPIC_COUNT-1 give 0 instead of reading past the table.
int DdeTopicStringId(int nTopic) {
    return nTopic >= 0 && nTopic < DDE_TOPIC_COUNT ? kTopicStringIds[static_cast<size_t>(nTopic)] : 0;
}

std::string BuildDdeText(const std::string& strTypes, const std::vector<DdeValue>& values) {
    std::string text;
    const std::vector<ArgType> types = TypesOf(strTypes);
    // With "DW,DW" and {3, 0} the text is 3,0; with "QCS" and the string a"b it is "a\"b"
    // including the quotes.
    for (size_t i = 0; i < types.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        // Values past the end of the list, and values of another kind than the type asks for,
        // leave the field empty; the comma is still written, so later fields keep their positions.
        const DdeValue value = i < values.size() ? values[i] : DdeValue{};
        switch (types[i]) {
        case ArgType::DW:
            if (const auto* p = std::get_if<uint32_t>(&value)) {
                text += std::to_string(*p);
            }
            break;
        case ArgType::QCS:
            if (const auto* p = std::get_if<std::string>(&value)) {
                text += '"';
                for (char c : *p) {
                    if (c == '"') {
                        text += '\\';
                    }
                    text += c;
                }
                text += '"';
            }
            break;
        case ArgType::CS:
            if (const auto* p = std::get_if<std::string>(&value)) {
                text += *p;
            }
            break;
        case ArgType::BL:
            if (const auto* p = std::get_if<bool>(&value)) {
                text += *p ? "TRUE" : "FALSE";
            }
            break;
        // The comma before an unknown type has already been written, so "DW,XX" with {5} gives 5,
        // with a trailing comma.
        case ArgType::Unknown:
            return text;
        }
    }
    return text;
}

std::optional<std::string> GetDdeField(const std::string& strText, int n) {
    // Fields are counted from 1, so 0 or a negative number has no field.
    if (n < 1) {
        return std::nullopt;
    }
    // The end of a field that starts at pos, and where its text lies.
    auto scan = [&strText](size_t pos, size_t& begin, size_t& end) {
        // A quoted field's text ends at the first quote not preceded by a backslash, and anything
        // between that quote and the next comma is skipped. Because begin is at least 1, end - 1
        // stays inside the string. For "a\"b",5 field 1 runs from index 1 to the quote at 5,
        // giving a\"b, and the next comma is at 6.
        if (pos < strText.size() && strText[pos] == '"') {
            begin = pos + 1;
            end = begin;
            while (end < strText.size() && !(strText[end] == '"' && strText[end - 1] != '\\')) {
                ++end;
            }
            const size_t comma = strText.find(',', end);
            return comma == std::string::npos ? strText.size() : comma;
        }
        begin = pos;
        const size_t comma = strText.find(',', pos);
        end = comma == std::string::npos ? strText.size() : comma;
        return end;
    };
    size_t pos = 0;
    // Skips the n-1 earlier fields; running out of commas before the n-th field, as for field 3 of
    // 1,2, means the field does not exist.
    for (int k = 1; k < n; ++k) {
        if (pos >= strText.size()) {
            return std::nullopt;
        }
        size_t begin = 0;
        size_t end = 0;
        const size_t next = scan(pos, begin, end);
        if (next >= strText.size()) {
            return std::nullopt;
        }
        pos = next + 1;
    }
    // A trailing comma leaves pos at the end, so field 2 of 1, is none.
    if (pos >= strText.size()) {
        return std::nullopt;
    }
    size_t begin = 0;
    size_t end = 0;
    scan(pos, begin, end);
    // An empty field, such as field 2 of 1,,3 or a pair of quotes, counts as none, so ParseDdeText
    // gives it the type's default.
    if (end <= begin) {
        return std::nullopt;
    }
    return strText.substr(begin, end - begin);
}

std::vector<DdeValue> ParseDdeText(const std::string& strTypes, const std::string& strText) {
    std::vector<DdeValue> values;
    const std::vector<ArgType> types = TypesOf(strTypes);
    // The i-th type always reads field i+1, so fields stay aligned with the type list even where
    // an Unknown type adds no value; after "DW,XX,CS" the CS value sits at index 1.
    for (size_t i = 0; i < types.size(); ++i) {
        const std::optional<std::string> field = GetDdeField(strText, static_cast<int>(i) + 1);
        switch (types[i]) {
        case ArgType::DW:
            values.emplace_back(field ? ParseDword(*field) : 0u);
            break;
        case ArgType::QCS:
            values.emplace_back(field ? Unescape(*field) : std::string());
            break;
        case ArgType::CS:
            values.emplace_back(field ? *field : std::string());
            break;
        case ArgType::BL:
            values.emplace_back(field ? EqualsNoCase(*field, "TRUE") : false);
            break;
        case ArgType::Unknown:
            // Skipped without taking a receiving value.
            break;
        }
    }
    return values;
}

fw::HSZ MakeDdeItem(const std::string& strTypes, const std::vector<DdeValue>& values) {
    const std::string text = BuildDdeText(strTypes, values);
    // A text with no characters, such as a single "DW" with a none value, makes no handle and
    // returns 0 without any report.
    if (text.empty()) {
        return 0;
    }
    const fw::HSZ hsz = fw::DdeCreateStringHandle(g_nDdeInstance, text);
    ReportDdeError();
    return hsz;
}

std::vector<DdeValue> ParseDdeData(fw::HDDEDATA hData, const std::string& strTypes) {
    size_t cb = 0;
    // Once its bytes are read, the reply handle is freed on the paths below; a null pointer
    // returns the types' defaults at once.
    const uint8_t* p = fw::DdeAccessData(hData, &cb);
    ReportDdeError();
    if (!p) {
        return MissingValues(strTypes);
    }
    if (strTypes == "DW" || strTypes == "BL") {
        // A short reply leaves its missing bytes zero instead of reading past the data.
        uint32_t n = 0;
        const size_t nBytes = strTypes == "DW" ? 4 : 2;
        // Bytes are read least significant first, so 02 01 00 00 gives 258 for DW; a BL is true
        // when either of its two bytes is non-zero.
        for (size_t i = 0; i < nBytes && i < cb; ++i) {
            n |= static_cast<uint32_t>(p[i]) << (8 * i);
        }
        fw::DdeUnaccessData(hData);
        ReportDdeError();
        fw::DdeFreeDataHandle(hData);
        ReportDdeError();
        if (strTypes == "DW") {
            return {DdeValue(n)};
        }
        return {DdeValue(n != 0)};
    }
    // The text runs to its zero byte (or the end of the data).
    const auto* pText = reinterpret_cast<const char*>(p);
    // The text is copied out before DdeUnaccessData and DdeFreeDataHandle, after which p can no
    // longer be read.
    const std::string strText(pText, strnlen(pText, cb));
    const fw::HSZ hszText = fw::DdeCreateStringHandle(g_nDdeInstance, strText);
    ReportDdeError();
    fw::DdeUnaccessData(hData);
    ReportDdeError();
    fw::DdeFreeDataHandle(hData);
    ReportDdeError();
    // The copied text goes through a string handle and is read back by ParseDdeItem with
    // DdeQueryString; that handle is freed only when one was made.
    std::vector<DdeValue> values = ParseDdeItem(hszText, strTypes);
    if (hszText) {
        fw::DdeFreeStringHandle(g_nDdeInstance, hszText);
        ReportDdeError();
    }
    return values;
}

std::vector<DdeValue> ParseDdeItem(fw::HSZ hszItem, const std::string& strTypes) {
    return ParseDdeText(strTypes, fw::DdeQueryString(g_nDdeInstance, hszItem));
}

fw::HDDEDATA MakeDdeReply(const std::string& strTypes, const std::vector<DdeValue>& values) {
    const std::string text = BuildDdeText(strTypes, values);
    if (text.empty()) {
        return 0;
    }
    // The length includes the terminating zero, matching ParseDdeData, which reads text up to its
    // first zero byte.
    fw::HDDEDATA hData = fw::DdeCreateDataHandle(g_nDdeInstance, text.c_str(), text.size() + 1, 0, fw::CF_TEXT);
    ReportDdeError();
    // A single DW or BL is sent as binary instead, in the layout ParseDdeData reads: the text
    // handle just made is dropped and the value is recovered from the text, so 258 goes as bytes
    // 02 01 00 00 and TRUE as 01 00.
    if (strTypes == "DW" || strTypes == "BL") {
        fw::DdeFreeDataHandle(hData);
        uint8_t bytes[4] = {};
        size_t nBytes = 2;
        if (strTypes == "DW") {
            const uint32_t n = ParseDword(text);
            for (size_t i = 0; i < 4; ++i) {
                bytes[i] = static_cast<uint8_t>(n >> (8 * i));
            }
            nBytes = 4;
        } else {
            bytes[0] = text == "TRUE" ? 1 : 0;
        }
        hData = fw::DdeCreateDataHandle(g_nDdeInstance, bytes, nBytes, 0, fw::CF_TEXT);
        ReportDdeError();
    }
    return hData;
}

// All three accessors return the default when the index is past the end or the value holds another
// alternative, such as none.
uint32_t DdeDword(const std::vector<DdeValue>& values, size_t nIndex) {
    const uint32_t* p = nIndex < values.size() ? std::get_if<uint32_t>(&values[nIndex]) : nullptr;
    return p ? *p : 0;
}

std::string DdeString(const std::vector<DdeValue>& values, size_t nIndex) {
    const std::string* p = nIndex < values.size() ? std::get_if<std::string>(&values[nIndex]) : nullptr;
    return p ? *p : std::string();
}

bool DdeBool(const std::vector<DdeValue>& values, size_t nIndex) {
    const bool* p = nIndex < values.size() ? std::get_if<bool>(&values[nIndex]) : nullptr;
    return p ? *p : false;
}

std::string DdeErrorName(unsigned nError) {
    switch (nError) {
    // 0 maps to an empty name, so ReportDdeError shows nothing when there was no error.
    case 0: return {};
    case fw::DMLERR_ADVACKTIMEOUT: return "ADVACKTIMEOUT";
    case fw::DMLERR_BUSY: return "BUSY";
    case fw::DMLERR_DATAACKTIMEOUT: return "DATAACKTIMEOUT";
    case fw::DMLERR_DLL_NOT_INITIALIZED: return "DLL_NOT_INITIALIZED";
    case fw::DMLERR_DLL_USAGE: return "DLL_USAGE";
    case fw::DMLERR_EXECACKTIMEOUT: return "EXECACKTIMEOUT";
    case fw::DMLERR_INVALIDPARAMETER: return "INVALIDPARAMETER";
    case fw::DMLERR_LOW_MEMORY: return "LOW_MEMORY";
    case fw::DMLERR_MEMORY_ERROR: return "DMLERR_MEMORY_ERROR";
    case fw::DMLERR_NOTPROCESSED: return "DMLERR_NOTPROCESSED";
    case fw::DMLERR_NO_CONV_ESTABLISHED: return "NO_CONV_ESTABLISHED";
    case fw::DMLERR_POKEACKTIMEOUT: return "POKEACKTIMEOUT";
    case fw::DMLERR_POSTMSG_FAILED: return "POSTMSG_FAILED";
    case fw::DMLERR_REENTRANCY: return "REENTRANCY";
    case fw::DMLERR_SERVER_DIED: return "SERVER_DIED";
    case fw::DMLERR_SYS_ERROR: return "SYS_ERROR";
    case fw::DMLERR_UNADVACKTIMEOUT: return "UNADVACKTIMEOUT";
    case fw::DMLERR_UNFOUND_QUEUE_ID: return "UNFOUND_QUEUE_ID";
    default: return "Uknown Error";
    }
}

void ReportDdeError() {
    // Each call shows at most one box, so several failing calls in a row show several boxes.
    const unsigned nError = fw::DdeGetLastError(g_nDdeInstance);
    // Without an instance there is nothing to report on.
    if (nError == fw::DMLERR_DLL_NOT_INITIALIZED && g_nDdeInstance == 0) {
        return;
    }
    const std::string strName = DdeErrorName(nError);
    if (!strName.empty()) {
        fw::MessageBox(strName, "Error", fw::MB_OK);
    }
}

fw::HDDEDATA DdeCallback(unsigned nType, unsigned /*nFormat*/, fw::HCONV hConv, fw::HSZ hsz1, fw::HSZ hsz2,
                         fw::HDDEDATA hData, uintptr_t /*dwData1*/, uintptr_t /*dwData2*/) {
    // Only five transaction types are handled; any other type, and any conversation handle not
    // found among the live ones, gets 0.
    switch (nType) {
    case fw::XTYP_CONNECT:
        // Accepts the connect (1) only when the requested service name, in hsz2, belongs to a live
        // CDDEObject; the topic is not checked here.
        return CDDEObject::FindByServiceName(fw::DdeQueryString(g_nDdeInstance, hsz2)) ? 1 : 0;
    case fw::XTYP_CONNECT_CONFIRM:
        if (CDDEObject* pObject = CDDEObject::FindByServiceName(fw::DdeQueryString(g_nDdeInstance, hsz2))) {
            // The new conversation goes into the matched object's list; a confirm for a service
            // that no live object owns creates nothing.
            pObject->AddConversation(new CDDEConversation(hConv));
        }
        return 0;
    case fw::XTYP_REQUEST:
        if (CDDEConversation* pConv = CDDEConversation::FindLive(hConv)) {
            // hsz1 is the topic and hsz2 the item, the order in which OnRequest and OnPoke take
            // them.
            return pConv->OnRequest(hsz1, hsz2);
        }
        return 0;
    case fw::XTYP_POKE:
        if (CDDEConversation* pConv = CDDEConversation::FindLive(hConv)) {
            return pConv->OnPoke(hsz1, hsz2, hData);
        }
        return 0;
    case fw::XTYP_DISCONNECT:
        if (CDDEConversation* pConv = CDDEConversation::FindLive(hConv)) {
            // The owner's list drops the pointer before the object is deleted, so no live object
            // keeps it afterwards.
            CDDEObject::RemoveConversationFromOwner(pConv);
            delete pConv;
        }
        return 0;
    default:
        return 0;
    }
}
