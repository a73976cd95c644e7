// The browser conversation layer: the verbs' texts, and CDDEObject with its own service over a real private
// session bus against the test peer, which plays the browser (or a browser calling the program).
#include "framework/ddetransport.h"
#include "framework/modalrunner.h"
#include "framework/restypes.h"
#include "internet/ddeconversation.h"
#include "internet/ddelayer.h"
#include "internet/ddeobject.h"
#include "res/resources.h"
#include "tests/framework/fw_test_app.h"
#include "tests/internet/peer/peer_process.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using peertest::CPeerProcess;
using Values = std::vector<DdeValue>;

// --- the texts of the verbs -------------------------------------------------------------------------------

TEST(DdeTextTest, ItemsAreBuiltFieldByFieldWithLeftOutValuesKeepingTheirCommas) {
    // Each case gives the comma-separated type list, the values in order, and the exact text
    // BuildDdeText must make from them.
    struct Case {
        std::string types;
        Values values;
        std::string text;
    };
    // 4294967295u is the largest 32-bit value and is written out in full. A value left as {} still
    // leaves an empty field between its commas, as "DW,DW" with no values gives ",". An unknown
    // type stops the text after the comma already written, so "DW,XX,DW" ends as "1,". An empty
    // type list gives an empty text whatever values are passed.
    const Case cases[] = {
        // OpenURL for a"b, the last window, no file, form data or type, progress service P.
        {"QCS,QCS,DW,DW,QCS,QCS,CS",
         {std::string("a\"b"), {}, 4294967295u, 0u, {}, {}, std::string("P")},
         "\"a\\\"b\",,4294967295,0,,,P"},
        {"DW,DW", {0u, 0u}, "0,0"},
        {"DW,DW", {4294967295u, 0u}, "4294967295,0"},
        {"DW", {7u}, "7"},
        {"QCS", {std::string("a\\b")}, "\"a\\b\""}, // a backslash is not escaped
        {"QCS", {std::string()}, "\"\""},
        {"CS,BL,BL", {std::string("x,y"), true, false}, "x,y,TRUE,FALSE"},
        {"DWORD,QCSX", {1u, std::string("t")}, "1,\"t\""}, // known by their first letters
        {"DW,XX,DW", {1u, 2u, 3u}, "1,"},                   // an unknown type ends the text
        {"DW,DW", {}, ","},
        {"", {1u}, ""},
    };
    for (const Case& c : cases) {
        // The type list is streamed into the failure message so a failing case can be told apart
        // from the others.
        EXPECT_EQ(BuildDdeText(c.types, c.values), c.text) << c.types;
    }
}

TEST(DdeTextTest, FieldsAreSplitAtCommasOutsideQuotes) {
    struct Case {
        std::string text;
        int n;
        // Empty means absent: a field that is empty, or only a pair of quotes, gives std::nullopt
        // and never an empty string.
        std::optional<std::string> field;
    };
    // Surrounding quotes are dropped but backslash escapes stay in place. A comma inside quotes
    // does not split. An unterminated quote runs to the end of the text, comma included. Asking
    // for field 0, or for one past the last, gives nullopt.
    const Case cases[] = {
        {"\"http://a/\",\"Title, with comma\"", 1, "http://a/"},
        {"\"http://a/\",\"Title, with comma\"", 2, "Title, with comma"},
        {"\"a\\\"b\",c", 1, "a\\\"b"}, // escapes stay for the QCS reader
        {"\"a\\\"b\",c", 2, "c"},
        {"a,,c", 2, std::nullopt},
        {"a,\"\",c", 2, std::nullopt},
        {"a,b", 3, std::nullopt},
        {"a,", 2, std::nullopt},
        {"", 1, std::nullopt},
        {"\"unterminated,x", 1, "unterminated,x"},
        {"a", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // The text and the field number both go into the failure message, since the same text
        // appears in several cases.
        EXPECT_EQ(GetDdeField(c.text, c.n), c.field) << c.text << " #" << c.n;
    }
}

TEST(DdeTextTest, RepliesAreReadByTheirTypes) {
    struct Case {
        std::string types;
        std::string text;
        Values values;
    };
    // Fields missing from the reply give the type's default, such as an empty string. QCS removes
    // the quotes and escapes, while CS keeps the text raw. BL is true only for "true" in any
    // letter case. DW skips a leading space, takes "x" as 0, and turns both "-1" and a number too
    // large into 4294967295. An unknown type uses up its field but adds no value, so "ZZ" swallows
    // "skipped" and QCS reads "t".
    const Case cases[] = {
        {"QCS,QCS", "\"http://a/\",\"Title, with comma\"", {std::string("http://a/"), std::string("Title, with comma")}},
        {"QCS,QCS", "\"http://a/\"", {std::string("http://a/"), std::string()}},
        {"QCS,QCS", "\"\",\"t\"", {std::string(), std::string("t")}},
        {"QCS", "\"say \\\"hi\\\"\"", {std::string("say \"hi\"")}},
        {"CS", "a\\\"b", {std::string("a\\\"b")}},
        {"BL,BL,BL,BL", "true,TRUE,TrUe,yes", {true, true, true, false}},
        {"BL", "", {false}},
        {"DW,DW,DW,DW", "42, 7,-1,x", {42u, 7u, 4294967295u, 0u}},
        {"DW", "99999999999", {4294967295u}},
        {"DW,ZZ,QCS", "1,skipped,\"t\"", {1u, std::string("t")}}, // an unknown type takes no value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDdeText(c.types, c.text), c.values) << c.types << " " << c.text;
    }
}

TEST(DdeTextTest, ErrorsAreShownByTheirNames) {
    // Codes 0x4000 to 0x4011 each have a name, and two of them keep the DMLERR_ prefix. Zero gives
    // an empty name. Any other code, above the range or below it, gives the fallback text, which
    // must match exactly as spelled here.
    const std::pair<unsigned, std::string> cases[] = {
        {0, ""},
        {0x4000, "ADVACKTIMEOUT"},
        {0x4001, "BUSY"},
        {0x4002, "DATAACKTIMEOUT"},
        {0x4003, "DLL_NOT_INITIALIZED"},
        {0x4004, "DLL_USAGE"},
        {0x4005, "EXECACKTIMEOUT"},
        {0x4006, "INVALIDPARAMETER"},
        {0x4007, "LOW_MEMORY"},
        {0x4008, "DMLERR_MEMORY_ERROR"},
        {0x4009, "DMLERR_NOTPROCESSED"},
        {0x400A, "NO_CONV_ESTABLISHED"},
        {0x400B, "POKEACKTIMEOUT"},
        {0x400C, "POSTMSG_FAILED"},
        {0x400D, "REENTRANCY"},
        {0x400E, "SERVER_DIED"},
        {0x400F, "SYS_ERROR"},
        {0x4010, "UNADVACKTIMEOUT"},
        {0x4011, "UNFOUND_QUEUE_ID"},
        {0x4012, "Uknown Error"},
        {1, "Uknown Error"},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(DdeErrorName(code), name) << code;
    }
}

TEST(DdeTextTest, TheTopicTableFollowsTheStringResources) {
    // The app and the resource set must be in place before LoadResString can find anything.
    fwtest::App();
    fw::SetResourceSet(&QuorrelResources());
    EXPECT_EQ(fw::LoadResString(DdeTopicStringId(DDE_ACTIVATE)), "WWW_Activate");
    EXPECT_EQ(fw::LoadResString(DdeTopicStringId(DDE_GETWINDOWINFO)), "WWW_GetWindowInfo");
    EXPECT_EQ(fw::LoadResString(DdeTopicStringId(DDE_OPENURL)), "WWW_OpenURL");
    EXPECT_EQ(fw::LoadResString(DdeTopicStringId(DDE_QUERYURLFILE)), "WWW_QueryURLFile");
    EXPECT_EQ(fw::LoadResString(DdeTopicStringId(DDE_WINDOWCHANGE)), "WWW_WindowChange");
    // rfind(prefix, 0) == 0 is a starts-with test. The loop checks that every topic id below
    // DDE_TOPIC_COUNT names a WWW_ string, not just the five checked by name above.
    for (int i = 0; i < DDE_TOPIC_COUNT; ++i) {
        EXPECT_EQ(fw::LoadResString(DdeTopicStringId(i)).rfind("WWW_", 0), 0u) << i;
    }
}

// --- the layer on the bus ---------------------------------------------------------------------------------

class DdeLayerTest : public ::testing::Test {
protected:
    // The steps run in order: app, resources, the bus instance in g_nDdeInstance with DdeCallback
    // as its callback, then the scoped runner over m_runner. Messages the layer raises during a
    // test are collected by m_runner, where the tests read them.
    void SetUp() override {
        fwtest::App();
        fw::SetResourceSet(&QuorrelResources());
        ASSERT_TRUE(fw::DdeInitialize(&g_nDdeInstance, DdeCallback));
        m_pScope = std::make_unique<fw::CScopedRunner>(m_runner);
    }
    void TearDown() override {
        // The request timeout is static and one test lowers it to 300 ms, so it is set back here
        // for the tests that follow. The scope is dropped before the instance is uninitialized,
        // the reverse of the order in SetUp.
        CDDEConversation::SetRequestTimeout(60000);
        m_pScope.reset();
        fw::DdeUninitialize(g_nDdeInstance);
        g_nDdeInstance = 0;
    }

    // Starts the peer as the browser service of the next object.
    std::string StartBrowser(CPeerProcess& peer, const std::vector<std::string>& options = {}) {
        // Each name carries this process's id and a counter, so neither parallel test programs nor
        // repeated starts share a service. EXPECT is used because gtest's ASSERT cannot appear in
        // a function that returns a value.
        const std::string service = peertest::UniqueService("Browser");
        EXPECT_TRUE(peer.Start(service, options));
        return service;
    }

    fw::CScriptedRunner m_runner;
    std::unique_ptr<fw::CScopedRunner> m_pScope;
};

TEST_F(DdeLayerTest, VerbsGoOutWithTheirItemsAndComeBackParsed) {
    CPeerProcess peer;
    // The four reply bytes are read little-endian into the 42 that Activate must return. The
    // window info reply carries a comma inside its quoted title.
    const std::string service =
        StartBrowser(peer, {"--reply-hex", "WWW_Activate=2a000000", "--reply", "WWW_GetWindowInfo=\"http://a/\",\"Title, with comma\""});
    {
        // The object lives inside a block so that it is destroyed before the peer's log is read.
        CDDEObject object(service);
        EXPECT_TRUE(object.IsServerAvailable(DDE_OPENURL));
        EXPECT_EQ(object.Activate(0, 0), 42u);
        EXPECT_EQ(object.Activate(4294967295u, 0), 42u);
        std::string strAddress = "old";
        std::string strTitle = "old";
        object.GetWindowInfo(4294967295u, strAddress, strTitle);
        EXPECT_EQ(strAddress, "http://a/");
        EXPECT_EQ(strTitle, "Title, with comma");
        // Empty strings go out as empty fields, not as quoted empty texts. That is why the log
        // below shows ",,4294967295,0,,,P" and a trailing comma where the progress service is
        // empty.
        object.OpenURL("a\"b", "", 4294967295u, 0, "", "", "P");
        object.OpenURL("http://x/", "f", 0, 1, "d", "text/html", "");
        EXPECT_TRUE(object.GetConversations().empty());
    }
    // The log holds 17 lines. IsServerAvailable connects and disconnects without a request, which
    // gives 2 lines. Each of the five verbs opens its own conversation of connect, request and
    // disconnect, which gives 15 more.
    EXPECT_EQ(peer.WaitForLog(17), (std::vector<std::string>{
                                       "connect " + service + " WWW_OpenURL",
                                       "disconnect WWW_OpenURL",
                                       "connect " + service + " WWW_Activate",
                                       "request WWW_Activate 0,0",
                                       "disconnect WWW_Activate",
                                       "connect " + service + " WWW_Activate",
                                       "request WWW_Activate 4294967295,0",
                                       "disconnect WWW_Activate",
                                       "connect " + service + " WWW_GetWindowInfo",
                                       "request WWW_GetWindowInfo 4294967295",
                                       "disconnect WWW_GetWindowInfo",
                                       "connect " + service + " WWW_OpenURL",
                                       "request WWW_OpenURL \"a\\\"b\",,4294967295,0,,,P",
                                       "disconnect WWW_OpenURL",
                                       "connect " + service + " WWW_OpenURL",
                                       "request WWW_OpenURL \"http://x/\",\"f\",0,1,\"d\",\"text/html\",",
                                       "disconnect WWW_OpenURL",
                                   }));
    EXPECT_TRUE(m_runner.MessageTexts().empty());
}

TEST_F(DdeLayerTest, RepliesWithMissingFieldsGiveTheirDefaults) {
    struct Case {
        std::vector<std::string> options;
        std::string address;
        std::string title;
    };
    const Case cases[] = {
        {{"--reply", "WWW_GetWindowInfo=\"http://only/\""}, "http://only/", ""},
        {{"--reply", "WWW_GetWindowInfo=\"\",\"T\""}, "", "T"},
        // Text past the zero byte is not part of the reply.
        {{"--reply-hex", "WWW_GetWindowInfo=226122002c2262220000"}, "a", ""},
    };
    // The peer is declared inside the loop, so each case gets a fresh process holding a fresh
    // unique service.
    for (const Case& c : cases) {
        CPeerProcess peer;
        const std::string service = StartBrowser(peer, c.options);
        CDDEObject object(service);
        std::string strAddress;
        std::string strTitle;
        object.GetWindowInfo(4294967295u, strAddress, strTitle);
        EXPECT_EQ(strAddress, c.address);
        EXPECT_EQ(strTitle, c.title);
    }
    EXPECT_TRUE(m_runner.MessageTexts().empty());
}

TEST_F(DdeLayerTest, AShortNumberReplyIsNotReadPastItsEnd) {
    CPeerProcess peer;
    const std::string service = StartBrowser(peer, {"--reply-hex", "WWW_Activate=2a"});
    CDDEObject object(service);
    // The reply has a single byte, and the number is still built from it without reading past it.
    EXPECT_EQ(object.Activate(0, 0), 42u);
}

TEST_F(DdeLayerTest, OwnServiceNamesGrowWithEveryObject) {
    // The creation count is a running total for the whole process, so the expected names are taken
    // relative to its value now.
    const uint32_t nBefore = CDDEObject::GetCreationCount();
    std::string first;
    {
        CDDEObject a("Nobody");
        first = a.GetServiceName();
    }
    CDDEObject b("Nobody");
    CDDEObject c("Nobody");
    // Destroying a does not free its number for reuse: b and c take the next two numbers. Only b
    // and c are still live.
    EXPECT_EQ(first, "Quorrel" + std::to_string(nBefore + 1));
    EXPECT_EQ(b.GetServiceName(), "Quorrel" + std::to_string(nBefore + 2));
    EXPECT_EQ(c.GetServiceName(), "Quorrel" + std::to_string(nBefore + 3));
    EXPECT_EQ(CDDEObject::GetLiveObjects().size(), 2u);
    // A browser that is not there is no error.
    EXPECT_FALSE(b.IsServerAvailable(DDE_OPENURL));
    // With no peer holding "Nobody", Activate gives 0 and no message is raised.
    EXPECT_EQ(b.Activate(0, 0), 0u);
    EXPECT_TRUE(m_runner.MessageTexts().empty());
}

TEST_F(DdeLayerTest, TheBrowserReportsProgressWhileOpenURLWaits) {
    CPeerProcess peer;
    const std::string service = StartBrowser(peer, {"--progress"});
    const uint32_t tBefore = static_cast<uint32_t>(std::time(nullptr));
    {
        CDDEObject object(service);
        // The object's own service is the seventh field of the OpenURL item. This makes the peer
        // call it back five times before answering the request.
        object.OpenURL("http://a/", "", 4294967295u, 0, "", "", object.GetServiceName());
        // The browser's conversations with the object ended with their verbs.
        EXPECT_TRUE(object.GetConversations().empty());
    }
    EXPECT_TRUE(CDDEConversation::GetLiveConversations().empty());
    // There are 8 lines: the connect and request of OpenURL, five progress lines at indices 2 to
    // 6, then the disconnect.
    const std::vector<std::string> log = peer.WaitForLog(8);
    ASSERT_GE(log.size(), 8u);
    // The helper checks that the line starts with the expected topic and returns the rest, either
    // the reply in hex or ack/nack.
    auto reply = [&](size_t i, const std::string& topic) {
        const std::string prefix = "progress " + topic + " ";
        EXPECT_EQ(log[i].rfind(prefix, 0), 0u) << log[i];
        return log[i].substr(prefix.size());
    };
    // BeginProgress: the time as a 4-byte number.
    const std::string begin = reply(2, "WWW_BeginProgress");
    ASSERT_EQ(begin.size(), 8u);
    uint32_t t = 0;
    // The bytes are taken from last to first, so the number is read little-endian. For example,
    // hex 01020304 gives 0x04030201. It is checked against the wall clock, with 60 seconds of
    // slack.
    for (int i = 3; i >= 0; --i) {
        t = t * 256 + static_cast<uint32_t>(std::stoul(begin.substr(static_cast<size_t>(i) * 2, 2), nullptr, 16));
    }
    EXPECT_GE(t, tBefore);
    EXPECT_LE(t, tBefore + 60);
    EXPECT_EQ(reply(3, "WWW_SetProgressRange"), "ack");
    EXPECT_EQ(reply(4, "WWW_MakingProgress"), "0000"); // FALSE as 2 bytes
    // QueryViewer: a quoted name of a new file in the temporary folder, with its zero byte.
    const std::string viewerHex = reply(5, "WWW_QueryViewer");
    std::string viewer;
    for (size_t i = 0; i + 1 < viewerHex.size(); i += 2) {
        viewer += static_cast<char>(std::stoi(viewerHex.substr(i, 2), nullptr, 16));
    }
    ASSERT_GE(viewer.size(), 3u);
    EXPECT_EQ(viewer.front(), '"');
    EXPECT_EQ(viewer.substr(viewer.size() - 2), std::string("\"") + '\0');
    // The part kept drops the opening quote, the closing quote and the zero byte. A reply of n
    // bytes leaves a file name of n-3 characters. The file is removed afterwards so nothing is
    // left behind in the temporary folder.
    const std::string file = viewer.substr(1, viewer.size() - 3);
    EXPECT_NE(file.find("/nstest"), std::string::npos);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));
    QFile::remove(QString::fromStdString(file));
    EXPECT_EQ(reply(6, "WWW_EndProgress"), "ack");
    EXPECT_TRUE(m_runner.MessageTexts().empty());
}

TEST_F(DdeLayerTest, ACommandRunFromATimerDuringTheWaitLeavesTheWaitingOneWhole) {
    CPeerProcess peer;
    const std::string service = StartBrowser(peer, {"--progress"});
    CDDEObject object(service);
    bool bNestedRan = false;
    bool bNestedSawBrowser = false;
    // A timer fires while OpenURL waits: a second object made now talks to the first one's browser and
    // must not take the shared topic handles with it when it goes.
    QTimer::singleShot(0, [&] {
        CDDEObject nested("Elsewhere");
        bNestedSawBrowser = nested.IsServerAvailable(DDE_OPENURL);
        bNestedRan = true;
    });
    object.OpenURL("http://a/", "", 4294967295u, 0, "", "", object.GetServiceName());
    EXPECT_TRUE(bNestedRan);
    EXPECT_TRUE(bNestedSawBrowser);
    // After the nested object is gone, the shared OpenURL topic handle must still be set. The
    // first object's next verb must still reach the peer's default reply of 1.
    EXPECT_NE(GetDdeTopicHandle(DDE_OPENURL), 0u);
    EXPECT_EQ(object.Activate(0, 0), 1u);
    EXPECT_TRUE(object.GetConversations().empty());
    EXPECT_TRUE(m_runner.MessageTexts().empty());
    const std::vector<std::string> log = peer.WaitForLog(10);
    // The acked EndProgress shows that the callbacks finished even though the nested object came
    // and went in the middle of them.
    EXPECT_NE(std::find(log.begin(), log.end(), "progress WWW_EndProgress ack"), log.end());
}

TEST_F(DdeLayerTest, TheOwnServiceAcceptsItsExactNameOnAnyTopicAndAnswersOnlyItsVerbs) {
    CDDEObject object("Nobody");
    const std::string own = object.GetServiceName();
    std::string lower = own;
    // Only the first letter's case changes, so this checks that the service name is matched
    // exactly and not case-blind.
    lower[0] = 'q';
    struct Case {
        std::vector<std::string> ops;
        std::vector<std::string> out;
    };
    // The topic is not checked at connect, and its letter case does not matter. Alert is answered
    // with four zero bytes and MakingProgress with two. WWW_Exit and an unknown topic answer 4009,
    // the code the name table gives DMLERR_NOTPROCESSED. A poke to URLEcho is acked even with a
    // malformed item.
    const Case cases[] = {
        {{"connect", lower, "WWW_Alert"}, {"refused"}},
        {{"connect", own + "x", "WWW_Alert"}, {"refused"}},
        {{"connect", own, "WWW_Alert", "request", "\"a\",1,2"}, {"connected", "data 00000000"}},
        {{"connect", own, "www_alert", "request", "x"}, {"connected", "data 00000000"}},
        {{"connect", own, "WWW_MakingProgress", "request", "1,\"x\",2"}, {"connected", "data 0000"}},
        {{"connect", own, "WWW_Exit", "request", "1", "poke", "1", "d"}, {"connected", "none 4009", "nack 4009"}},
        {{"connect", own, "NotAVerb", "request", "1"}, {"connected", "none 4009"}},
        {{"connect", own, "WWW_URLEcho", "poke", "garbage,,,\"", "d"}, {"connected", "ack"}},
        {{"connect", own, "WWW_WindowChange", "poke", "1,2,3,4,5,6", "d", "disconnect"},
         {"connected", "ack", "disconnected"}},
    };
    for (const Case& c : cases) {
        // Each case is a separate client process. RunClient serves this process's events while it
        // runs, so the object can answer the calls.
        EXPECT_EQ(peertest::RunClient(c.ops), c.out) << c.ops[1] << " " << c.ops[2];
    }
    // Clients that left took their conversations with them.
    peertest::ServeUntil([&] { return object.GetConversations().empty(); });
    EXPECT_TRUE(object.GetConversations().empty());
    EXPECT_TRUE(m_runner.MessageTexts().empty());
}

TEST_F(DdeLayerTest, ARequestThatTimesOutShowsItsErrorAndYieldsNothing) {
    CPeerProcess peer;
    const std::string service = StartBrowser(peer, {"--hang", "WWW_Activate"});
    CDDEConversation::SetRequestTimeout(300);
    CDDEObject object(service);
    EXPECT_EQ(object.Activate(0, 0), 0u);
    // A timed-out request yields 0 and raises exactly one message, named by its error.
    EXPECT_EQ(m_runner.MessageTexts(), std::vector<std::string>{"DATAACKTIMEOUT"});
    // The ASSERT guards the index below, so an empty list fails the test instead of being read.
    ASSERT_FALSE(m_runner.m_messages.empty());
    EXPECT_EQ(m_runner.m_messages[0].caption, "Error");
    EXPECT_EQ(m_runner.m_messages[0].owner, nullptr);
}

TEST_F(DdeLayerTest, ABrowserThatDiesMidRequestIsReportedAsGone) {
    CPeerProcess peer;
    const std::string service = StartBrowser(peer, {"--die", "WWW_GetWindowInfo"});
    CDDEObject object(service);
    std::string strAddress;
    std::string strTitle;
    object.GetWindowInfo(4294967295u, strAddress, strTitle);
    EXPECT_EQ(strAddress, "");
    EXPECT_EQ(m_runner.MessageTexts(), std::vector<std::string>{"SERVER_DIED"});
    // When the peer dies mid-request, its conversation is dropped from the object and the error is
    // reported as a message.
    EXPECT_TRUE(object.GetConversations().empty());
}

TEST_F(DdeLayerTest, AnItemTooLongForAHandleIsReportedAndTheRequestGoesWithoutOne) {
    CPeerProcess peer;
    const std::string service = StartBrowser(peer);
    CDDEObject object(service);
    // A 300-character address makes an item too long for a string handle.
    object.OpenURL(std::string(300, 'a'), "", 0, 0, "", "", "");
    EXPECT_EQ(m_runner.MessageTexts(), std::vector<std::string>{"INVALIDPARAMETER"});
    const std::vector<std::string> log = peer.WaitForLog(3);
    // The log is connect, request and disconnect. The request is logged with "-" because it was
    // sent without an item.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "request WWW_OpenURL -");
}

TEST_F(DdeLayerTest, ABrowserThatAnswersNothingIsReportedAsNotProcessed) {
    CPeerProcess peer;
    // An empty hex value makes the peer answer with no data at all. The layer treats this as not
    // processed and returns 0.
    const std::string service = StartBrowser(peer, {"--reply-hex", "WWW_Activate="});
    CDDEObject object(service);
    EXPECT_EQ(object.Activate(0, 0), 0u);
    EXPECT_EQ(m_runner.MessageTexts(), std::vector<std::string>{"DMLERR_NOTPROCESSED"});
}

} // namespace
