// The bridge with Firefox where it is installed and a display is at hand (run the tests under xvfb-run):
// its own profile, the address handed to the running browser with --new-tab, the page's request reaching
// a local HTTP server. Headless Firefox cannot hand an address to its running instance, so without a
// display the test is skipped.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include "tests/bridge/bridge_process.h"
#include "tests/bridge/bus_client.h"
#include "tests/bridge/local_http.h"
#include "tools/bridge/items.h"

namespace {

TEST(BridgeFirefox, OpensTheAddressInTheRunningFirefox) {
    static int argc = 1;
    static char name[] = "bridge_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
    QString firefox = QStandardPaths::findExecutable("firefox-esr");
    if (firefox.isEmpty()) {
        firefox = QStandardPaths::findExecutable("firefox");
    }
    if (firefox.isEmpty()) {
        GTEST_SKIP() << "no Firefox installed";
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
    // Its pages cannot be read back yet.
    EXPECT_EQ(Verb("FirefoxTest", "WWW_GetWindowInfo", "4294967295"), "");
    EXPECT_EQ(bridge.Stop(), 0);
}

} // namespace
