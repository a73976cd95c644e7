// The browser commands end to end with Firefox as the Netscape choice: the program's own start of the
// bridge, a real Firefox and a local HTTP server on 127.0.0.1. Firefox hands an address to its running
// copy only on a display, so the test skips without one (run it under xvfb-run) and where no Firefox is
// installed. Firefox opens an address in the background: each step waits for the page to arrive.
#include "tests/ui/cards_fixture.h"

#include "internet/browsercontrol.h"
#include "internet/ddelayer.h"
#include "internet/ddeobject.h"
#include "tests/ui/dde_instance.h"
#include "tests/bridge/local_http.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <algorithm>

namespace cardstest {
namespace {

const QString kBusName = QString::fromStdString(fw::DdeServiceToBusName("Netscape"));

bool BridgeOnBus() {
    return ServiceOnBus(kBusName);
}

class BrowserWithFirefox : public CCardsFixture {
protected:
    void SetUp() override {
        CCardsFixture::SetUp();
        QString firefox = QStandardPaths::findExecutable("firefox-esr");
        if (firefox.isEmpty()) {
            firefox = QStandardPaths::findExecutable("firefox");
        }
        if (firefox.isEmpty()) {
            GTEST_SKIP() << "no Firefox installed (firefox-esr or firefox on PATH)";
        }
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            GTEST_SKIP() << "Firefox hands addresses to its running instance only on a display";
        }
        ASSERT_FALSE(BridgeOnBus()) << "a browser bridge of another test is running";
        // Real process start and real waits; the bridge keeps its Firefox profile in this test's folder.
        fw::SetSystemServices(nullptr);
        ::setenv("XDG_DATA_HOME", (m_strDir + "/data").c_str(), 1);
        ASSERT_TRUE(EnsureDdeInstance());
        settings::WriteInt(settings::kSectionInternet, settings::kKeyChooseWebBrowser, 0);
        m_pMain->m_strNetscapePath = firefox.toStdString();
    }
    void TearDown() override {
        // The bridge the program started ends with its browser: SIGTERM closes both.
        EXPECT_TRUE(EndBridge(kBusName, 30000));
        ::unsetenv("XDG_DATA_HOME");
        CCardsFixture::TearDown();
    }

    bool Requested(const std::string& path, const std::string& auth, int nTimeoutMs = 60000) {
        return Serve(
            [&] {
                return std::find(m_server.m_requests.begin(), m_server.m_requests.end(), HttpRequest{path, auth}) !=
                       m_server.m_requests.end();
            },
            nTimeoutMs);
    }

    CLocalHttpServer m_server;
};

TEST_F(BrowserWithFirefox, LoadLogsInAfterTheChallengeAndGetMakesACardWithoutTheCredentials) {
    // The browser is not running: Load Web Page starts it through the bridge, and the page still arrives.
    CCard* pCard = AddCards({{"WWW Pages", "bank"}})[0];
    pCard->SetField2(m_server.Url("/page?first"));
    SelectCard("WWW Pages", 0);
    ServedTopics().clear();
    ASSERT_TRUE(Send(ID_LOAD_WEB_PAGE));
    ASSERT_TRUE(Requested("/page?first", "")) << m_server.m_requests.size();
    EXPECT_TRUE(BridgeOnBus());
    EXPECT_TRUE(m_runner.m_messages.empty());

    // The bridge reported the load to this program's own service while OpenURL waited.
    for (const char* topic : {"WWW_BeginProgress", "WWW_SetProgressRange", "WWW_MakingProgress", "WWW_EndProgress",
                              "WWW_URLEcho"}) {
        EXPECT_NE(std::find(ServedTopics().begin(), ServedTopics().end(), topic), ServedTopics().end()) << topic;
    }

    // Automatic access: after the server's 401 challenge Firefox sends the card's user ID and password.
    m_server.m_requests.clear();
    pCard->SetField2(m_server.Url("/secret"));
    pCard->SetField3("card user");
    pCard->SetField4("p@ss/:%#");
    pCard->SetAutoAccess(1);
    ASSERT_TRUE(Send(ID_LOAD_WEB_PAGE));
    ASSERT_TRUE(Requested("/secret", "card user:p@ss/:%#")) << m_server.m_requests.size();
    EXPECT_EQ(m_server.m_requests[0], (HttpRequest{"/secret", ""}));
    EXPECT_TRUE(m_runner.m_messages.empty());

    // Get Web Page: the tab used last becomes a card, its title and its address without the credentials.
    // Firefox reports the page's title a moment after its request: wait until the bridge reads it back.
    std::string strAddress;
    std::string strTitle;
    ASSERT_TRUE(Serve(
        [&] {
            CDDEObject dde("Netscape");
            dde.GetWindowInfo(browser::kLastWindow, strAddress, strTitle);
            return strTitle == "Secret page";
        },
        30000))
        << strAddress << " " << strTitle;
    Tree()->SelectTreeItem(CategoryNode("Password Manager"));
    m_runner.m_dialogHandlers.push_back([](CDialog&) { return fw::IDOK; });
    ASSERT_TRUE(Send(ID_GET_WEB_PAGE));
    CCardArray* pCards = m_pDoc->FindCategoryArray("Password Manager");
    ASSERT_EQ(pCards->GetCount(), 1);
    EXPECT_EQ(pCards->GetCard(0)->GetField1(), "Secret page");
    EXPECT_EQ(pCards->GetCard(0)->GetField2(), m_server.Url("/secret"));
    EXPECT_TRUE(m_runner.m_messages.empty());
}

} // namespace
} // namespace cardstest
