// The browser commands end to end: the program's own start of the bridge, a real (headless) Chromium and
// a local HTTP server on 127.0.0.1. Skipped where no Chromium is installed.
#include "tests/ui/cards_fixture.h"

#include "internet/browsercontrol.h"
#include "internet/ddelayer.h"
#include "tests/ui/dde_instance.h"
#include "tests/bridge/local_http.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <algorithm>

namespace cardstest {
namespace {

const QString kBusName = QString::fromStdString(fw::DdeServiceToBusName("IExplore"));

bool BridgeOnBus() {
    return ServiceOnBus(kBusName);
}

class BrowserWithChromium : public CCardsFixture {
protected:
    void SetUp() override {
        CCardsFixture::SetUp();
        m_strChromium = QStandardPaths::findExecutable("chromium").toStdString();
        if (m_strChromium.empty()) {
            GTEST_SKIP() << "no Chromium installed";
        }
        ASSERT_FALSE(BridgeOnBus()) << "a browser bridge of another test is running";
        // Real process start and real waits (lasting until the bridge answers); the bridge keeps its browser
        // profile in this test's folder.
        fw::SetSystemServices(&m_services);
        ::setenv("XDG_DATA_HOME", (m_strDir + "/data").c_str(), 1);
        ASSERT_TRUE(EnsureDdeInstance());
        settings::WriteInt(settings::kSectionInternet, settings::kKeyChooseWebBrowser, 1);
        m_pMain->m_strExplorerPath = m_strChromium + " --headless=new --disable-gpu --disable-dev-shm-usage";
    }
    void TearDown() override {
        // The bridge the program started ends with its browser: SIGTERM closes both.
        EXPECT_TRUE(EndBridge(kBusName, 20000));
        ::unsetenv("XDG_DATA_HOME");
        CCardsFixture::TearDown();
    }

    std::string m_strChromium;
    CLocalHttpServer m_server;
    CWaitForBridgeServices m_services{kBusName};
};

TEST_F(BrowserWithChromium, LoadLogsInAfterTheChallengeAndGetMakesACardWithoutTheCredentials) {
    // The browser is not running: Load Web Page starts it through the bridge, and the page still arrives.
    CCard* pCard = AddCards({{"WWW Pages", "bank"}})[0];
    pCard->SetField2(m_server.Url("/secret"));
    pCard->SetField3("card user");
    pCard->SetField4("p@ss/:%#");
    pCard->SetAutoAccess(1);
    SelectCard("WWW Pages", 0);
    ServedTopics().clear();
    ASSERT_TRUE(Send(ID_LOAD_WEB_PAGE));
    ASSERT_TRUE(Serve([&] { return m_server.m_requests.size() >= 2; }, 20000)) << m_server.m_requests.size();
    EXPECT_EQ(m_server.m_requests[0], (HttpRequest{"/secret", ""}));
    EXPECT_EQ(m_server.m_requests[1], (HttpRequest{"/secret", "card user:p@ss/:%#"}));
    EXPECT_TRUE(BridgeOnBus());
    EXPECT_TRUE(m_runner.m_messages.empty());

    // The bridge reported the page's progress to this program's own service while OpenURL waited.
    for (const char* topic : {"WWW_BeginProgress", "WWW_SetProgressRange", "WWW_MakingProgress", "WWW_EndProgress",
                              "WWW_URLEcho"}) {
        EXPECT_NE(std::find(ServedTopics().begin(), ServedTopics().end(), topic), ServedTopics().end()) << topic;
    }

    // Running now: the next load goes straight to the page.
    m_server.m_requests.clear();
    pCard->SetAutoAccess(0);
    pCard->SetField2(m_server.Url("/page?again"));
    ASSERT_TRUE(Send(ID_LOAD_WEB_PAGE));
    ASSERT_EQ(m_server.m_requests.size(), 1u);
    EXPECT_EQ(m_server.m_requests[0].path, "/page?again");

    // Get Web Page: the page the browser shows last becomes a card, its title and its address.
    pCard->SetField2(m_server.Url("/secret"));
    pCard->SetAutoAccess(1);
    ASSERT_TRUE(Send(ID_LOAD_WEB_PAGE));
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
