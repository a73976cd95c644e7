// The browser commands with the test peer playing the browser on the session bus: the verbs and their
// items, the wait for a browser that had to be started, Get Web Page's card, the shipped addresses.
#include "tests/ui/cards_fixture.h"

#include "app/aboutdlg.h"
#include "internet/browsercontrol.h"
#include "internet/ddelayer.h"
#include "tests/ui/dde_instance.h"
#include "internet/ddeobject.h"
#include "tests/internet/peer/peer_process.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QFileInfo>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace cardstest {
namespace {

using peertest::CPeerProcess;

// What the wait shows at each of its sleeps.
struct SleepSeen {
    uint32_t ms;
    std::string message;  // the message window's text
    bool bMainEnabled;
    size_t nLaunchesBefore;
    bool bMessageStaysUp;  // after Enter and Escape on it
};

class CWatchedServices : public fw::CFakeSystemServices {
public:
    std::vector<SleepSeen> m_seen;
    void Sleep(uint32_t ms) override {
        fw::CFakeSystemServices::Sleep(ms);
        SleepSeen seen{ms, "", AfxGetMainWnd() && AfxGetMainWnd()->isEnabled(), m_launches.size(), false};
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (pWidget->objectName() == "QuorrelMessage" && pWidget->isVisible()) {
                seen.message = pWidget->findChild<QLabel*>() ? pWidget->findChild<QLabel*>()->text().toStdString()
                                                             : std::string();
                QTest::keyClick(pWidget, Qt::Key_Escape);
                QTest::keyClick(pWidget, Qt::Key_Return);
                seen.bMessageStaysUp = pWidget->isVisible();
            }
        }
        m_seen.push_back(seen);
    }
};

class BrowserCommands : public CCardsFixture {
protected:
    void SetUp() override {
        CCardsFixture::SetUp();
        fw::SetSystemServices(&m_watched);
        ASSERT_TRUE(EnsureDdeInstance());
    }
    void TearDown() override {
        fw::SetSystemServices(&m_services);
        CCardsFixture::TearDown();
    }

    // A card of the category with address, user and password, selected in the tree.
    CCard* SelectedCard(const std::string& category, const std::string& address, int32_t bAutoAccess = 0,
                        int32_t bNewWindow = 0, const std::string& user = "me", const std::string& password = "pw") {
        CCard* pCard = AddCards({{category, "site"}})[0];
        pCard->SetField2(address);
        pCard->SetField3(user);
        pCard->SetField4(password);
        pCard->SetAutoAccess(bAutoAccess);
        pCard->SetNewWindow(bNewWindow);
        SelectCard(category, 0);
        return pCard;
    }

    static void ChooseBrowser(int32_t nChoice) {
        settings::WriteInt(settings::kSectionInternet, settings::kKeyChooseWebBrowser, static_cast<uint32_t>(nChoice));
    }

    // The peer's requests ("request TOPIC ITEM"), after the command.
    static std::vector<std::string> Requests(const CPeerProcess& peer) {
        std::vector<std::string> requests;
        for (const std::string& line : peer.Log()) {
            if (line.rfind("request ", 0) == 0) {
                requests.push_back(line.substr(8));
            }
        }
        return requests;
    }

    static std::string OwnService() { return "Quorrel" + std::to_string(CDDEObject::GetCreationCount()); }

    CWatchedServices m_watched;
};

// --- Load Web Page: which verbs, with which window ids ------------------------------------------------------

struct LoadCase {
    int32_t nChoice;
    const char* peerService;
    int32_t bNewWindow;
    bool bActivateFirst;
};

class LoadWebPage : public BrowserCommands, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadWebPage, SendsTheVerbsOfTheRunningBrowser) {
    const LoadCase& c = GetParam();
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start(c.peerService, {"--progress"}));
    ChooseBrowser(c.nChoice);
    SelectedCard("WWW Pages", "http://host/page", 0, c.bNewWindow);
    ASSERT_TRUE(Send(ID_LOAD_WEB_PAGE));
    const std::string window = c.bNewWindow ? "0" : "4294967295";
    std::vector<std::string> expected;
    if (c.bActivateFirst) {
        expected.push_back("WWW_Activate " + window + ",0");
    }
    expected.push_back("WWW_OpenURL \"http://host/page\",," + window + ",0,,," + OwnService());
    EXPECT_EQ(Requests(peer), expected);
    // The progress calls reached this program's own service while OpenURL waited, and were answered.
    const auto log = peer.Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("progress ", 0) == 0; }),
              5);
    EXPECT_NE(std::find(log.begin(), log.end(), "progress WWW_MakingProgress 0000"), log.end());
    EXPECT_TRUE(m_watched.m_seen.empty()); // no wait: the browser answered
    EXPECT_TRUE(m_runner.m_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Browsers, LoadWebPage,
                         ::testing::Values(LoadCase{0, "Netscape", 0, true}, LoadCase{0, "Netscape", 1, true},
                                           LoadCase{1, "IExplore", 0, false}, LoadCase{1, "IExplore", 1, false}));

TEST_F(BrowserCommands, AutomaticAccessPutsTheCredentialsAfterTheScheme) {
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start("IExplore"));
    ChooseBrowser(1);
    SelectedCard("WWW Pages", "https://bank.example/login", 1, 0, "jo@home", "p@ss:/%#");
    ASSERT_TRUE(Send(ID_LOAD_WEB_PAGE));
    EXPECT_EQ(Requests(peer), (std::vector<std::string>{"WWW_OpenURL \"https://jo%40home:p%40ss%3A%2F%25%23@bank.example/login\""
                                                        ",,4294967295,0,,," + OwnService()}));
}

TEST(AutoAccessAddress, PlacesEncodedCredentialsAfterAnyScheme) {
    struct Case {
        const char* address;
        const char* user;
        const char* password;
        const char* expected;
    };
    const Case cases[] = {
        {"http://host/page", "me", "pw", "http://me:pw@host/page"},
        {"https://host/page", "me", "pw", "https://me:pw@host/page"},
        {"ftp://files.example/pub", "anon", "a b", "ftp://anon:a%20b@files.example/pub"},
        {"telnet://shell.example", "root", "x", "telnet://root:x@shell.example"},
        {"HTTP://Host", "u", "p", "HTTP://u:p@Host"},
        {"http://host", "", "", "http://:@host"},  // empty credentials still give ":" and "@"
        {"http://old:cred@host/a@b", "new", "pw", "http://new:pw@host/a@b"},
        {"http://host", "a@b", "@:/%#?", "http://a%40b:%40%3A%2F%25%23%3F@host"},
        {"host/page", "me", "pw", "host/page"},    // no scheme: unchanged
        {"www.example.org", "me", "pw", "www.example.org"},
        {"1http://host", "me", "pw", "1http://host"},
        {"", "me", "pw", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(browser::AutoAccessAddress(c.address, c.user, c.password), c.expected) << c.address;
    }
}

TEST_F(BrowserCommands, LoadWithoutACardOrAddressDoesNothing) {
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start("IExplore"));
    ChooseBrowser(1);
    AddCards({{"WWW Pages", "no address"}});
    Tree()->SelectTreeItem(CategoryNode("WWW Pages"));  // a category, not a card
    Send(ID_LOAD_WEB_PAGE);
    m_pMain->OnLoadWebPage();
    SelectCard("WWW Pages", 0);  // a card with an empty address
    Send(ID_LOAD_WEB_PAGE);
    EXPECT_TRUE(peer.Log().empty());
    EXPECT_TRUE(m_runner.m_messages.empty());
}

// --- the wait for a browser that is not running -----------------------------------------------------------

TEST_F(BrowserCommands, ABrowserNotRunningIsStartedWhileTheMessageWaits) {
    ChooseBrowser(1);
    m_pMain->m_strExplorerPath = "/opt/web browser/chromium --incognito";
    m_watched.m_programs = {"/opt/web browser/chromium"};
    SelectedCard("WWW Pages", "http://host/page");
    ASSERT_TRUE(Send(ID_LOAD_WEB_PAGE));
    ASSERT_EQ(m_watched.m_seen.size(), 2u);
    EXPECT_EQ(m_watched.m_seen[0].ms, 3000u);
    EXPECT_EQ(m_watched.m_seen[0].message, "Could not connect to the browser, browser is not running.");
    EXPECT_EQ(m_watched.m_seen[0].nLaunchesBefore, 0u);
    EXPECT_EQ(m_watched.m_seen[1].ms, 3000u);
    EXPECT_EQ(m_watched.m_seen[1].message, "Launching browser...");
    EXPECT_EQ(m_watched.m_seen[1].nLaunchesBefore, 1u);  // started between the two waits
    for (const SleepSeen& seen : m_watched.m_seen) {
        EXPECT_FALSE(seen.bMainEnabled);
        EXPECT_TRUE(seen.bMessageStaysUp);
    }
    // The bridge was started for the browser, under the service name of the choice.
    ASSERT_EQ(m_watched.m_launches.size(), 1u);
    EXPECT_EQ(m_watched.m_launches[0],
              (fw::ProcessLaunch{browser::BridgeProgram(),
                                 {"--service", "IExplore", "/opt/web browser/chromium", "--incognito"}}));
    // Afterwards the main window takes input again and the message is gone.
    fwtest::ProcessEvents();
    EXPECT_TRUE(m_pMain->isEnabled());
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(pWidget->objectName() == "QuorrelMessage" && pWidget->isVisible());
    }
    EXPECT_TRUE(m_runner.m_messages.empty());
}

TEST_F(BrowserCommands, StartBrowserSaysWhichBrowserCouldNotStart) {
    struct Case {
        int32_t nChoice;
        const char* text;
    };
    for (const Case& c : {Case{0, "Could not start Netscape Navigator,application not found,please install."},
                          Case{1, "Could not start Microsoft Explorer,application not found,please install."}}) {
        m_runner.m_messages.clear();
        ChooseBrowser(c.nChoice);
        m_pMain->m_strNetscapePath = "";
        m_pMain->m_strExplorerPath = "/nowhere/browser";
        ASSERT_TRUE(Send(ID_LAUNCH_WWW));
        ASSERT_EQ(m_runner.m_messages.size(), 1u);
        EXPECT_EQ(m_runner.m_messages[0].text, c.text);
        EXPECT_EQ(m_runner.m_messages[0].caption, "Error");
    }
    EXPECT_TRUE(m_watched.m_launches.empty());
}

TEST_F(BrowserCommands, LaunchWwwAndTheToolbarButtonStartTheChosenBrowser) {
    m_pMain->m_strNetscapePath = "firefox-esr";
    m_watched.m_programs = {"firefox-esr"};
    ChooseBrowser(0);
    ASSERT_TRUE(Send(ID_LAUNCH_BROWSER));
    ASSERT_EQ(m_watched.m_launches.size(), 1u);
    EXPECT_EQ(m_watched.m_launches[0].arguments, (std::vector<std::string>{"--service", "Netscape", "firefox-esr"}));
}

// --- Get Web Page -----------------------------------------------------------------------------------------

struct GetCase {
    const char* category;
    bool bSupported;
    bool bAttributes;
};

class GetWebPage : public BrowserCommands, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetWebPage, MakesACardOfThePageWithoutCredentials) {
    const GetCase& c = GetParam();
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start("IExplore", {"--reply", "WWW_GetWindowInfo=\"http://jo:secret@example.test/x\",\"Example, Inc.\""}));
    ChooseBrowser(1);
    AddCards({{c.category, "existing"}});
    Tree()->SelectTreeItem(CategoryNode(c.category));
    bool bShown = false;
    m_runner.m_dialogHandlers.push_back([&](CDialog& dlg) {
        bShown = true;
        EXPECT_EQ(dlg.GetDlgItemText(IDC_FIELD1), "Example, Inc.");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_FIELD2), "http://example.test/x");
        EXPECT_EQ(dlg.IsControlEnabled(IDC_AUTO_ACCESS), c.bAttributes);
        return fw::IDOK;
    });
    ASSERT_TRUE(Send(ID_GET_WEB_PAGE));
    EXPECT_EQ(Requests(peer), (std::vector<std::string>{"WWW_GetWindowInfo 4294967295"}));
    CCardArray* pCards = m_pDoc->FindCategoryArray(c.category);
    if (!c.bSupported) {
        EXPECT_FALSE(bShown);
        EXPECT_EQ(m_runner.MessageTexts(), (std::vector<std::string>{"This command is not supported for this category."}));
        EXPECT_EQ(pCards->GetCount(), 1);
        return;
    }
    EXPECT_TRUE(bShown);
    ASSERT_EQ(pCards->GetCount(), 2);
    const CCard* pCard = pCards->GetCard(1);
    EXPECT_EQ(pCard->GetField1(), "Example, Inc.");
    EXPECT_EQ(pCard->GetField2(), "http://example.test/x");
    EXPECT_EQ(pCard->GetDate(), "1/2/2003");
    EXPECT_EQ(pCard->GetCategory(), c.category);
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(Tree()->GetCategoryCardCount(CategoryNode(c.category), m_pDoc), 2);  // the views were updated
}

INSTANTIATE_TEST_SUITE_P(Categories, GetWebPage,
                         ::testing::Values(GetCase{"WWW Pages", true, true}, GetCase{"Password Manager", true, true},
                                           GetCase{"FTP Servers", true, true}, GetCase{"Software Keys", true, false},
                                           GetCase{"Bank Accounts", false, false},
                                           GetCase{"Login Accounts", false, false}));

TEST_F(BrowserCommands, GetWebPageWithAnEmptyTitleOrNothingReturned) {
    ChooseBrowser(1);
    Tree()->SelectTreeItem(CategoryNode("WWW Pages"));
    {
        CPeerProcess peer;
        ASSERT_TRUE(peer.Start("IExplore", {"--reply", "WWW_GetWindowInfo=\"http://example.test/\",\"\""}));
        std::string title = "not asked";
        m_runner.m_dialogHandlers.push_back([&](CDialog& dlg) {
            title = dlg.GetDlgItemText(IDC_FIELD1);
            EXPECT_EQ(dlg.GetDlgItemText(IDC_FIELD2), "http://example.test/");
            return fw::IDCANCEL;
        });
        ASSERT_TRUE(Send(ID_GET_WEB_PAGE));
        EXPECT_EQ(title, "");
    }
    {
        CPeerProcess peer;
        ASSERT_TRUE(peer.Start("IExplore", {"--reply-hex", "WWW_GetWindowInfo="}));
        ASSERT_TRUE(Send(ID_GET_WEB_PAGE));
        EXPECT_EQ(m_runner.m_dialogCaptions.size(), 1u);  // no second dialog
        // The conversation layer names the empty answer; nothing else is said.
        EXPECT_EQ(m_runner.MessageTexts(), (std::vector<std::string>{"DMLERR_NOTPROCESSED"}));
    }
    EXPECT_EQ(m_pDoc->FindCategoryArray("WWW Pages")->GetCount(), 0);
}

TEST_F(BrowserCommands, GetWebPageWithTheBrowserNotRunningStartsItAndMakesNoCard) {
    ChooseBrowser(1);
    m_pMain->m_strExplorerPath = "chromium";
    m_watched.m_programs = {"chromium"};
    Tree()->SelectTreeItem(CategoryNode("WWW Pages"));
    ASSERT_TRUE(Send(ID_GET_WEB_PAGE));
    ASSERT_EQ(m_watched.m_seen.size(), 2u);
    EXPECT_EQ(m_watched.m_seen[1].message, "Launching browser..., try again after browser has started...");
    EXPECT_EQ(m_watched.m_launches.size(), 1u);
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());
    EXPECT_TRUE(m_runner.m_messages.empty());
}

// --- the shipped guide and home page -----------------------------------------------------------------------

TEST_F(BrowserCommands, GuideAndHomePageOpenShippedFilesThatExist) {
    struct Case {
        int nID;
        std::string address;
    };
    for (const Case& c : {Case{ID_ONLINE_DOCUMENTATION, browser::GuideAddress()}, Case{ID_HOME_PAGE, browser::HomePageAddress()}}) {
        CPeerProcess peer;
        ASSERT_TRUE(peer.Start("Netscape"));
        ChooseBrowser(0);
        ASSERT_TRUE(Send(c.nID));
        EXPECT_EQ(Requests(peer), (std::vector<std::string>{"WWW_Activate 4294967295,0",
                                                            "WWW_OpenURL \"" + c.address + "\",,4294967295,0,,," + OwnService()}));
        EXPECT_TRUE(QFileInfo::exists(QUrl(QString::fromStdString(c.address)).toLocalFile())) << c.address;
    }
    // Every link of the home page leads to a shipped file.
    const QString home = QUrl(QString::fromStdString(browser::HomePageAddress())).toLocalFile();
    std::ifstream in(home.toStdString());
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    size_t nLinks = 0;
    for (size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
        const std::string target = html.substr(at + 6, html.find('"', at + 6) - at - 6);
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(home).absolutePath() + "/" + QString::fromStdString(target))) << target;
        ++nLinks;
    }
    EXPECT_GT(nLinks, 0u);
}

TEST_F(BrowserCommands, TheAboutBoxNamesTheHomePage) {
    CAboutDlg dlg;
    std::string shown;
    m_runner.m_dialogHandlers.push_back([&](CDialog& d) {
        shown = d.GetDlgItemText(IDC_HOME_PAGE_ADDRESS);
        return fw::IDOK;
    });
    dlg.DoModal();
    EXPECT_EQ(shown, browser::HomePageAddress());
}

// --- Ctrl+W ---------------------------------------------------------------------------------------------------

TEST_F(BrowserCommands, CtrlWInTheDocumentWindowLoadsThePage) {
    CPeerProcess peer;
    ASSERT_TRUE(peer.Start("IExplore"));
    ChooseBrowser(1);
    SelectedCard("WWW Pages", "http://host/ctrlw");
    m_pMain->show();
    Child()->GetSubWindow()->activateWindow();
    fwtest::ProcessEvents();
    Tree()->SetFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Child(), Qt::Key_W,
                    Qt::ControlModifier);
    peertest::ServeUntil([&] { return !Requests(peer).empty(); }, 5000);
    EXPECT_EQ(Requests(peer), (std::vector<std::string>{"WWW_OpenURL \"http://host/ctrlw\",,4294967295,0,,," + OwnService()}));
    EXPECT_NE(Child()->GetSubWindow(), nullptr);  // the window stayed open
}

} // namespace
} // namespace cardstest
