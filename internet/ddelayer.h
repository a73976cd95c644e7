#pragma once
// What the browser conversation shares across its objects: the instance, the verb topics, the argument
// texts of the verbs (typed values to item and reply texts and back), the error report and the callback
// that serves the program's own services. CDDEObject and CDDEConversation stand on it.
//
// A type list such as "QCS,QCS,DW,DW,QCS,QCS,CS" gives the n-th field's type: "DW" a 32-bit number in
// decimal, "QCS" a text in double quotes (a quote inside preceded by a backslash), "CS" a text as it is,
// "BL" TRUE or FALSE. A type is known by its first letters.
#include "framework/ddetransport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The process-wide instance (0 when not set up), made by start-up.
extern uint32_t g_nDdeInstance;

// Indices of the verb topic table.
enum DdeTopic : int {
    DDE_ACTIVATE = 0,
    DDE_ALERT,
    DDE_BEGINPROGRESS,
    DDE_CANCELPROGRESS,
    DDE_ENDPROGRESS,
    DDE_EXIT,
    DDE_GETWINDOWINFO,
    DDE_LISTWINDOWS,
    DDE_MAKINGPROGRESS,
    DDE_OPENURL,
    DDE_PARSEANCHOR,
    DDE_QUERYURLFILE,
    DDE_QUERYVIEWER,
    DDE_REGISTERPROTOCOL,
    DDE_REGISTERURLECHO,
    DDE_REGISTERVIEWER,
    DDE_REGISTERWINDOWCHANGE,
    DDE_SETPROGRESSRANGE,
    DDE_SHOWFILE,
    DDE_UNREGISTERPROTOCOL,
    DDE_UNREGISTERURLECHO,
    DDE_UNREGISTERVIEWER,
    DDE_UNREGISTERWINDOWCHANGE,
    DDE_URLECHO,
    DDE_VERSION,
    DDE_VIEWDOCFILE,
    DDE_WINDOWCHANGE,
    DDE_TOPIC_COUNT
};

// The string resource of each topic, by index.
int DdeTopicStringId(int nTopic);
// The topic handle of an index (0 while no CDDEObject lives), and the index of a handle (-1: none).
fw::HSZ GetDdeTopicHandle(int nTopic);
int FindDdeTopic(fw::HSZ hszTopic);

// One argument: none (std::monostate), a DW, a text (QCS or CS) or a BL.
using DdeValue = std::variant<std::monostate, uint32_t, std::string, bool>;

// The text of an item or reply: the fields in type order, separated by commas; a none value leaves its
// field empty; an unknown type name ends the text there.
std::string BuildDdeText(const std::string& strTypes, const std::vector<DdeValue>& values);
// The n-th field (from 1) of a text without its surrounding quotes (escapes kept); none when it is empty
// or the text ends first.
std::optional<std::string> GetDdeField(const std::string& strText, int n);
// One value per known type of the list, read from the fields of the text; a missing field gives 0,
// an empty text or false.
std::vector<DdeValue> ParseDdeText(const std::string& strTypes, const std::string& strText);

// The item handle of the values (0 when the text is empty or cannot be a handle; reported).
fw::HSZ MakeDdeItem(const std::string& strTypes, const std::vector<DdeValue>& values);
// The values of a reply's data, which is freed. A single "DW" is 4 bytes, a single "BL" 2 bytes; anything
// else is text.
std::vector<DdeValue> ParseDdeData(fw::HDDEDATA hData, const std::string& strTypes);
// The values of an item handle (the server's side).
std::vector<DdeValue> ParseDdeItem(fw::HSZ hszItem, const std::string& strTypes);
// The data handle of a reply (0 for an empty text); a single "DW" or "BL" goes as the number itself.
fw::HDDEDATA MakeDdeReply(const std::string& strTypes, const std::vector<DdeValue>& values);

// Typed access to a parsed value; the default when the value is of another kind.
uint32_t DdeDword(const std::vector<DdeValue>& values, size_t nIndex);
std::string DdeString(const std::vector<DdeValue>& values, size_t nIndex);
bool DdeBool(const std::vector<DdeValue>& values, size_t nIndex);

// The name shown for an error code ("" for 0, "Uknown Error" for codes not in the table).
std::string DdeErrorName(unsigned nError);
// Takes the instance's last error and, when it has a name, shows it in an "Error" box without owner.
void ReportDdeError();

// The instance's callback: connect, confirm, request, poke and disconnect for the program's own services.
fw::HDDEDATA DdeCallback(unsigned nType, unsigned nFormat, fw::HCONV hConv, fw::HSZ hsz1, fw::HSZ hsz2,
                         fw::HDDEDATA hData, uintptr_t dwData1, uintptr_t dwData2);
