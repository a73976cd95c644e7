// The bridge against a real Chromium (headless) and a local HTTP server: the verbs reach the browser,
// the page's request reaches the server, and the progress calls reach the caller's service.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>

#include "tests/bridge/bridge_process.h"
#include "tests/bridge/bus_client.h"
#include "tests/bridge/local_http.h"
#include "tools/bridge/items.h"

namespace {

// kBrowser is the service name the bridge takes; kProgress is the name the recorder registers and
// the one OpenUrlItem names for progress calls.
constexpr char kBrowser[] = "TestBrowser";
constexpr char kProgress[] = "QuorrelTest1";

// One QCoreApplication is created on first use and never deleted; argc and argv are static because
// Qt keeps referring to them for the life of the application.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bridge_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

std::string OpenUrlItem(const std::string& url, uint32_t window, const std::string& progress = kProgress) {
    return bridge::QuoteText(url) + ",," + std::to_string(window) + ",0,,," + progress;
}

class BridgeChromium : public testing::Test {
protected:
    // A single server, recorder and bridge process are shared by every test; without Chromium none
    // of them is created, and each SetUp skips.
    static void SetUpTestSuite() {
        App();
        s_chromium = FindChromium();
        if (s_chromium.empty()) {
            return;
        }
        s_server = new CLocalHttpServer;
        s_recorder = new CProgressRecorder(kProgress);
        s_bridge = new CBridgeProcess(kBrowser, HeadlessChromium(s_chromium));
        // Readiness is stored and checked in each SetUp, so a bridge that never registers fails
        // every test with a message.
        s_ready = s_bridge->WaitReady();
    }
    static void TearDownTestSuite() {
        if (s_bridge) {
            // The bridge closes the browser on SIGTERM, leaves the bus and ends normally.
            EXPECT_EQ(s_bridge->Stop(), 0);
            EXPECT_FALSE(ServiceOnBus(kBrowser));
        }
        // All three pointers are null when Chromium was not found, and deleting null does nothing.
        delete s_bridge;
        delete s_recorder;
        delete s_server;
        s_bridge = nullptr;
        s_recorder = nullptr;
        s_server = nullptr;
    }
    void SetUp() override {
        if (s_chromium.empty()) {
            GTEST_SKIP() << "no Chromium installed";
        }
        ASSERT_TRUE(s_ready) << "the bridge never took its name";
        // Clears the shared records so each test sees only its own requests and calls.
        s_server->m_requests.clear();
        s_recorder->m_calls.clear();
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const HttpRequest& r : s_server->m_requests) {
            paths.push_back(r.path);
        }
        return paths;
    }

    static inline std::string s_chromium;
    static inline CLocalHttpServer* s_server = nullptr;
    static inline CProgressRecorder* s_recorder = nullptr;
    static inline CBridgeProcess* s_bridge = nullptr;
    static inline bool s_ready = false;
};

TEST_F(BridgeChromium, OpensThePageAndReportsProgressBeforeReplying) {
    const std::string url = s_server->Url("/page?progress");
    // AsNumber needs a reply of exactly four bytes and gives 0 otherwise, so a nonzero window
    // means a well-formed reply.
    const uint32_t window = AsNumber(Verb(kBrowser, "WWW_OpenURL", OpenUrlItem(url, 4294967295u)));
    EXPECT_NE(window, 0u);
    EXPECT_EQ(Paths(), std::vector<std::string>{"/page?progress"});
    // Every progress call was answered before the reply came.
    const std::vector<std::string> topics = {"WWW_BeginProgress", "WWW_SetProgressRange", "WWW_MakingProgress",
                                             "WWW_EndProgress", "WWW_URLEcho"};
    ASSERT_EQ(s_recorder->Topics(), topics);
    EXPECT_EQ(s_recorder->m_calls[0].item, std::to_string(window) + ",\"Loading " + url + "\"");
    // 7 is the transaction number the recorder's BeginProgress returns, and every later progress
    // item carries it.
    EXPECT_EQ(s_recorder->m_calls[1].item, "7,100"); // the transaction that BeginProgress answered
    EXPECT_EQ(s_recorder->m_calls[2].item, "7,\"Done\",100");
    EXPECT_EQ(s_recorder->m_calls[3].item, "7");
    EXPECT_EQ(s_recorder->m_calls[4].item, "\"" + url + "\",\"text/html\"," + std::to_string(window) + ",");
}

TEST_F(BridgeChromium, CredentialsInTheAddressAnswerTheChallengeAndNeverComeBack) {
    // The user information as Quorrel sends it: percent-encoded, so "@", "/", ":" and "%" stay inside it.
    const std::string withCredentials = "http://card%20user:p%40ss%2F%3A%25@" + s_server->HostPort() + "/secret";
    const uint32_t window = AsNumber(Verb(kBrowser, "WWW_OpenURL", OpenUrlItem(withCredentials, 4294967295u)));
    EXPECT_NE(window, 0u);
    // The first request carries no credentials and gets the 401 challenge; the browser then
    // repeats it with them.
    ASSERT_GE(s_server->m_requests.size(), 2u);
    EXPECT_EQ(s_server->m_requests.front(), (HttpRequest{"/secret", ""}));
    EXPECT_EQ(s_server->m_requests.back(), (HttpRequest{"/secret", "card user:p@ss/:%"}));
    // Neither the progress echo nor the page's address carries them.
    for (const auto& call : s_recorder->m_calls) {
        EXPECT_EQ(call.item.find("p%40ss"), std::string::npos) << call.topic;
    }
    const std::string info = Verb(kBrowser, "WWW_GetWindowInfo", "4294967295");
    // The window info reply is the quoted address, a comma, the quoted title and a NUL byte; the
    // address has no credentials.
    EXPECT_EQ(info, "\"" + s_server->Url("/secret") + "\",\"Secret page\"" + std::string(1, '\0'));
}

TEST_F(BridgeChromium, NewWindowsGetTheirOwnIdsAndActivateFollowsTheUser) {
    const uint32_t first = AsNumber(Verb(kBrowser, "WWW_OpenURL", OpenUrlItem(s_server->Url("/page?a"), 4294967295u)));
    // Opening with window 0 yields a second, distinct window id.
    const uint32_t second = AsNumber(Verb(kBrowser, "WWW_OpenURL", OpenUrlItem(s_server->Url("/page?b"), 0)));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/page?a", "/page?b"}));
    // The window used last is the new one; naming the first brings that back.
    EXPECT_EQ(AsNumber(Verb(kBrowser, "WWW_Activate", "4294967295,0")), second);
    EXPECT_EQ(AsNumber(Verb(kBrowser, "WWW_Activate", std::to_string(first) + ",0")), first);
    EXPECT_EQ(AsNumber(Verb(kBrowser, "WWW_Activate", "0,0")), 0u); // no window has id 0
    const std::string info = Verb(kBrowser, "WWW_GetWindowInfo", "4294967295");
    EXPECT_EQ(info, "\"" + s_server->Url("/page?a") + "\",\"Local page\"" + std::string(1, '\0'));
}

TEST_F(BridgeChromium, WithoutAProgressServiceTheReplyStillComes) {
    // The progress field is left empty, so no progress calls should reach the recorder.
    const std::string item = bridge::QuoteText(s_server->Url("/untitled")) + ",,4294967295,0,,,";
    EXPECT_NE(AsNumber(Verb(kBrowser, "WWW_OpenURL", item)), 0u);
    EXPECT_TRUE(s_recorder->m_calls.empty());
    // A page without a title gives its address and an empty title.
    EXPECT_EQ(Verb(kBrowser, "WWW_GetWindowInfo", "4294967295"),
              "\"" + s_server->Url("/untitled") + "\",\"\"" + std::string(1, '\0'));
}

TEST_F(BridgeChromium, AnswersItsServiceInAnyCaseAndOnlyItsVerbs) {
    // A lowercase service name and topic are still accepted, while a topic outside the bridge's
    // verbs is refused.
    EXPECT_NE(ConnectTo("testbrowser", "www_openurl"), 0u);
    EXPECT_EQ(ConnectTo("testbrowser", "WWW_Exit"), 0u);
    // Verb returns empty bytes when the connection is refused or the reply carries none.
    EXPECT_EQ(Verb(kBrowser, "WWW_ListWindows", ""), "");
}

TEST_F(BridgeChromium, TheProfileIsPrivate) {
    struct stat st {};
    // Masking with 0777 keeps only the permission bits: the data folder and the browser profile
    // must be accessible to the owner alone.
    ASSERT_EQ(::stat((s_bridge->DataFolder() + "/quorrel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((s_bridge->DataFolder() + "/quorrel/chromium-profile").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace

namespace {

TEST_F(BridgeChromium, AnotherCallersConversationIsRefused) {
    const uint conversation = ConnectTo(kBrowser, "WWW_Activate");
    ASSERT_NE(conversation, 0u);
    // The same number from another connection of the bus is not that caller's conversation.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "bridge-other-caller");
    QDBusMessage call = DdeCall(kBrowser, "Request", {conversation, QByteArray("4294967295,0")});
    const QDBusMessage reply = other.call(call, QDBus::Block, 10000);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), "org.quorrel.Dde1.Error.NoConversation");
    // Closes the extra connection, then ends the conversation from the connection that owns it, so
    // later tests start without it.
    QDBusConnection::disconnectFromBus("bridge-other-caller");
    WaitFor(DdeCall(kBrowser, "Disconnect", {conversation}));
}

} // namespace
