// The bridge with Firefox where it is installed. Opening: its own profile, the address handed to the
// running browser with --new-tab, the page's request reaching a local HTTP server; headless Firefox cannot
// hand an address to its running instance, so that test needs a display (run the tests under xvfb-run).
// Reading back the tab used last goes through Firefox's debugging server, which headless Firefox runs too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "tests/bridge/bridge_process.h"
#include "tests/bridge/bus_client.h"
#include "tests/bridge/local_http.h"
#include "tools/bridge/items.h"

namespace {

QString FindFirefox() {
    static int argc = 1;
    static char name[] = "bridge_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
    const QString firefox = QStandardPaths::findExecutable("firefox-esr");
    return firefox.isEmpty() ? QStandardPaths::findExecutable("firefox") : firefox;
}

std::string WindowInfo(const std::string& address, const std::string& title) {
    return bridge::QuoteText(address) + "," + bridge::QuoteText(title) + std::string(1, '\0');
}

TEST(BridgeFirefox, OpensTheAddressInTheRunningFirefox) {
    const QString firefox = FindFirefox();
    if (firefox.isEmpty()) {
        GTEST_SKIP() << "no Firefox installed (firefox-esr or firefox on PATH)";
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        GTEST_SKIP() << "Firefox hands addresses to its running instance only on a display";
    }
    CLocalHttpServer server;
    CBridgeProcess bridge("FirefoxTest", {firefox});
    ASSERT_TRUE(bridge.WaitReady());
    const std::string item = bridge::QuoteText(server.Url("/page?firefox")) + ",,4294967295,0,,,";
    EXPECT_NE(AsNumber(Verb("FirefoxTest", "WWW_OpenURL", item)), 0u);
    EXPECT_TRUE(WaitUntil([&] { return !server.m_requests.empty(); }, 60000));
    ASSERT_FALSE(server.m_requests.empty());
    EXPECT_EQ(server.m_requests[0].path, "/page?firefox");
    // The new tab is the one used last; then a new window, whose tab becomes the one used last.
    for (const auto& [path, window] : {std::pair<std::string, const char*>{"/page?firefox", nullptr},
                                       std::pair<std::string, const char*>{"/untitled?window", "0"}}) {
        SCOPED_TRACE(path);
        if (window) {
            const size_t before = server.m_requests.size();
            EXPECT_NE(AsNumber(Verb("FirefoxTest", "WWW_OpenURL",
                                    bridge::QuoteText(server.Url(path)) + ",," + window + ",0,,,")),
                      0u);
            EXPECT_TRUE(WaitUntil([&] { return server.m_requests.size() > before; }, 60000));
        }
        std::string info;
        EXPECT_TRUE(WaitUntil(
            [&] {
                info = Verb("FirefoxTest", "WWW_GetWindowInfo", "4294967295");
                return info == WindowInfo(server.Url(path), path == "/page?firefox" ? "Local page" : "");
            },
            30000))
            << info;
        EXPECT_EQ(AsNumber(Verb("FirefoxTest", "WWW_Activate", "4294967295,0")), 1u);
    }
    EXPECT_EQ(bridge.Stop(), 0);
}

// Headless Firefox started on a page: its address (without credentials) and title come back, Activate
// brings its window forward, and a window that does not exist is refused.
TEST(BridgeFirefox, ReadsBackTheTabUsedLast) {
    const QString firefox = FindFirefox();
    if (firefox.isEmpty()) {
        GTEST_SKIP() << "no Firefox installed (firefox-esr or firefox on PATH)";
    }
    CLocalHttpServer server;
    const std::string base = server.Url("/");
    const std::string withCredentials = "http://quorrel:p%40ss@" + base.substr(std::string("http://").size());
    struct Case {
        std::string opened;
        std::string address; // as read back
        std::string title;
    };
    for (const Case& c : {Case{base + "page?readback", base + "page?readback", "Local page"},
                          Case{base + "untitled", base + "untitled", ""},
                          Case{withCredentials + "page?login", base + "page?login", "Local page"}}) {
        SCOPED_TRACE(c.opened);
        server.m_requests.clear();
        CBridgeProcess bridge("FirefoxReadBack", {firefox, "--headless", QString::fromStdString(c.opened)});
        ASSERT_TRUE(bridge.WaitReady());
        EXPECT_TRUE(WaitUntil([&] { return !server.m_requests.empty(); }, 60000));
        std::string info;
        EXPECT_TRUE(WaitUntil(
            [&] {
                info = Verb("FirefoxReadBack", "WWW_GetWindowInfo", "4294967295");
                return info == WindowInfo(c.address, c.title);
            },
            30000))
            << info;
        EXPECT_EQ(AsNumber(Verb("FirefoxReadBack", "WWW_Activate", "4294967295,0")), 1u);
        EXPECT_EQ(AsNumber(Verb("FirefoxReadBack", "WWW_Activate", "7,0")), 0u);
        EXPECT_EQ(bridge.Stop(), 0);
    }
}

} // namespace
