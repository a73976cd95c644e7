// The Preferences command through the real frame and the scripted runner: what the sheet shows on a
// profile, what it stores on OK and on Cancel, Find Path, the automatic save controls, and automatic save
// switched on in the sheet all the way to the file being written again.
#include "app/prefpropertysheet.h"
#include "tests/app/frame_fixture.h"
#include "ui/carddlg.h"

#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace frametest {
namespace {

using namespace settings;

// What the pages of the sheet show, read control by control.
struct Shown {
    // Titles in the order the sheet reports them; the empty-profile test expects four, one for
    // each page that ReadAllPages visits.
    std::vector<std::string> tabs;
    // Each check state is -1 until it is read, so a field that was never filled cannot pass for 0
    // (unchecked) or 1 (checked).
    int browserExplorer = -1;
    int browserNetscape = -1;
    int autoSaveCheck = -1;
    std::string minutes;
    // Starts as true so that an expected false can only come from a read of the control.
    bool minutesEnabled = true;
    bool spinEnabled = true;
    int spinPos = -1;
    std::vector<int> startUp;       // 1057, 1052 .. 1056
    std::vector<std::string> paths; // rows top to bottom
    // The IDC_EXPLORER button as found on the paths page, which is the row that Find Path fills,
    // not the browser choice on the general page.
    int explorerRowChecked = -1;
    std::vector<int> print; // 1060, 1062
};

// This order is the order of Shown::startUp, so {1, 0, 0, 1, 0, 0} means the open-files box and
// the email box are checked.
const int kStartUpBoxes[] = {IDC_CHECK_OPEN_FILES, IDC_LAUNCH_WEB_BROWSER, IDC_LAUNCH_FTP,
                             IDC_LAUNCH_EMAIL,     IDC_LAUNCH_TELNET,      IDC_LAUNCH_NEWS};
// This order is the order of Shown::paths, so index 5 is the help path and index 3 is the FTP
// path.
const int kPathEdits[] = {IDC_PATH_EXPLORER, IDC_PATH_NETSCAPE, IDC_PATH_MAIL,  IDC_PATH_FTP,
                          IDC_PATH_NEWS,     IDC_PATH_HELP,     IDC_PATH_TELNET};

// Every text a confirmed sheet leaves in the profile, by section and key.
using Stored = std::map<std::pair<std::string, std::string>, std::string>;

// The fixture starts the frame and the profile through CFrameFixture; the tests below write
// settings first and then drive the sheet through the scripted runner.
class Preferences : public CFrameFixture {
protected:
    // Runs the command; the handler gets the sheet as the runner hands it over.
    void RunPreferences(std::function<int(CPrefPropertySheet&)> handler) {
        // The handler is queued before the command is sent, because the runner takes the next
        // queued handler when the sheet opens. A dialog that is not the sheet fails the
        // expectation and is cancelled, so the test does not wait on it.
        m_runner.m_dialogHandlers.push_back([handler](CDialog& dlg) {
            auto* pSheet = dynamic_cast<CPrefPropertySheet*>(&dlg);
            EXPECT_NE(pSheet, nullptr);
            return pSheet ? handler(*pSheet) : fw::IDCANCEL;
        });
        // Events are processed after the command so that the work that follows the closed sheet is
        // done before the test reads the profile or the frame.
        m_pMain->SendCommand(ID_PREFERENCES);
        fwtest::ProcessEvents();
    }

    // Visits every page, as a user who clicks through the tabs.
    static Shown ReadAllPages(CPrefPropertySheet& sheet) {
        Shown s;
        s.tabs = sheet.GetTabTitles();
        // The general page is the first one shown, so its controls can be read before any
        // SetActivePage call.
        CInternetPage& general = sheet.m_internetPage;
        s.browserExplorer = general.IsDlgButtonChecked(IDC_EXPLORER);
        s.browserNetscape = general.IsDlgButtonChecked(IDC_NETSCAPE);
        s.autoSaveCheck = general.IsDlgButtonChecked(IDC_AUTOSAVE_CHECK);
        s.minutes = general.GetDlgItemText(IDC_AUTOSAVE_MINUTES);
        s.minutesEnabled = general.IsControlEnabled(IDC_AUTOSAVE_MINUTES);
        s.spinEnabled = general.m_spinAutoSave.IsWindowEnabled();
        s.spinPos = general.m_spinAutoSave.GetPos();
        // A page gets its controls only when it is activated (see
        // PagesNeverOpenedKeepWhatTheyWereFilledWith), so each page is activated before it is
        // read.
        sheet.SetActivePage(1);
        for (int id : kStartUpBoxes) {
            s.startUp.push_back(sheet.m_startUpPage.IsDlgButtonChecked(id));
        }
        sheet.SetActivePage(2);
        for (int id : kPathEdits) {
            s.paths.push_back(sheet.m_pathsSetPage.GetDlgItemText(id));
        }
        s.explorerRowChecked = sheet.m_pathsSetPage.IsDlgButtonChecked(IDC_EXPLORER);
        sheet.SetActivePage(3);
        for (int id : {IDC_PRINT_ATM, IDC_PRINT_NOTES}) {
            s.print.push_back(sheet.m_printingPage.IsDlgButtonChecked(id));
        }
        // The sheet is left on the first page, where it started.
        sheet.SetActivePage(0);
        return s;
    }

    // The eighteen values as stored texts; a value not stored reads "(none)".
    static Stored ReadStored() {
        Stored stored;
        const std::pair<const char*, const char*> keys[] = {
            {kSectionPrint, kKeyPrintAtm},
            {kSectionPrint, kKeyPrintNotes},
            {kSectionStartUp, kKeyLaunchEmail},
            {kSectionStartUp, kKeyLaunchFtp},
            {kSectionStartUp, kKeyLaunchNews},
            {kSectionStartUp, kKeyLaunchTelnet},
            {kSectionStartUp, kKeyLaunchWebBrowser},
            {kSectionStartUp, kKeyCheckOpenFiles},
            {kSectionInternet, kKeyChooseWebBrowser},
            {kSectionInternet, kKeyAutoSaveCheck},
            {kSectionInternet, kKeyAutoSave},
            {kSectionInternet, kKeyNetscapePath},
            {kSectionInternet, kKeyExplorerPath},
            {kSectionInternet, kKeyMailPath},
            {kSectionInternet, kKeyNewsPath},
            {kSectionInternet, kKeyHelpPath},
            {kSectionInternet, kKeyFtpPath},
            {kSectionInternet, kKeyTelnetPath},
        };
        for (const auto& [section, key] : keys) {
            stored[{section, key}] = ReadText(section, key, "(none)");
        }
        return stored;
    }

    // The whole profile file as raw bytes, so that two snapshots can be compared exactly; a file
    // that cannot be opened gives an empty string.
    static std::string ProfileBytes() {
        std::ifstream in(CProfile::Instance().GetFilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(Preferences, EmptyProfileShowsTheSheetsDefaultsAndConfirmingStoresThemAll) {
    ASSERT_TRUE(Start());
    // The frame reads the print options at start-up, and an empty profile gives PrintAtm 1 there,
    // while the sheet shows it unchecked.
    EXPECT_EQ(m_pMain->m_bPrintATM, 1); // printing takes an empty profile as on
    Shown shown;
    RunPreferences([&](CPrefPropertySheet& sheet) {
        shown = ReadAllPages(sheet);
        return fw::IDOK;
    });
    EXPECT_EQ(m_runner.m_dialogCaptions, std::vector<std::string>{"Preferences Settings"});
    EXPECT_EQ(shown.tabs,
              (std::vector<std::string>{"General Settings", "At Start Up", "Paths Settings", "Printing"}));
    EXPECT_EQ(shown.browserExplorer, 1);
    EXPECT_EQ(shown.browserNetscape, 0);
    EXPECT_EQ(shown.autoSaveCheck, 0);
    EXPECT_EQ(shown.minutes, "10");
    EXPECT_FALSE(shown.minutesEnabled);
    EXPECT_FALSE(shown.spinEnabled);
    EXPECT_EQ(shown.spinPos, 10);
    EXPECT_EQ(shown.startUp, std::vector<int>(6, 0));
    EXPECT_EQ(shown.paths, std::vector<std::string>(7, ""));
    EXPECT_EQ(shown.explorerRowChecked, 1);
    EXPECT_EQ(shown.print, (std::vector<int>{0, 0}));

    // The expected map is built from ReadStored so that it has the same eighteen keys. Each path
    // key, picked by the text "Path" in its key name, expects an empty text, and every other key
    // expects "0", except the two values set next.
    Stored expected = ReadStored();
    for (auto& [key, value] : expected) {
        value = key.first == kSectionInternet && key.second.find("Path") != std::string::npos ? "" : "0";
    }
    // Explorer is the default browser (1), and the interval shows the up-down's starting position,
    // 10.
    expected[{kSectionInternet, kKeyChooseWebBrowser}] = "1";
    expected[{kSectionInternet, kKeyAutoSave}] = "10";
    EXPECT_EQ(ReadStored(), expected);
    // Both print options were on for printing before; confirming the sheet switched them off.
    EXPECT_EQ(m_pMain->m_bPrintATM, 0);
    EXPECT_EQ(m_pMain->m_bPrintNotes, 0);
}

TEST_F(Preferences, StoredValuesAreShownAndEditsStoredAsTyped) {
    ASSERT_TRUE(Start());
    // A browser choice of 0 shows the Netscape button checked, as the test checks below.
    WriteInt(kSectionInternet, kKeyChooseWebBrowser, 0);
    WriteInt(kSectionStartUp, kKeyLaunchEmail, 1);
    WriteInt(kSectionStartUp, kKeyCheckOpenFiles, 1);
    WriteInt(kSectionPrint, kKeyPrintNotes, 1);
    WriteText(kSectionInternet, kKeyHelpPath, "/usr/bin/evince");
    Shown shown;
    RunPreferences([&](CPrefPropertySheet& sheet) {
        shown = ReadAllPages(sheet);
        CInternetPage& general = sheet.m_internetPage;
        general.ClickButton(IDC_EXPLORER);
        general.ClickButton(IDC_AUTOSAVE_CHECK);
        // The field gets text that is not a number; it is stored exactly as typed.
        general.SetDlgItemText(IDC_AUTOSAVE_MINUTES, "abc");
        return fw::IDOK;
    });
    EXPECT_EQ(shown.browserNetscape, 1);
    EXPECT_EQ(shown.browserExplorer, 0);
    EXPECT_EQ(shown.startUp, (std::vector<int>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(shown.paths[5], "/usr/bin/evince");
    EXPECT_EQ(shown.print, (std::vector<int>{0, 1}));
    EXPECT_EQ(ReadText(kSectionInternet, kKeyAutoSave), "abc");
    // The default of 9 makes a key that was not written fail, instead of matching a default of 0
    // or 1.
    EXPECT_EQ(ReadInt(kSectionInternet, kKeyAutoSaveCheck, 9), 1u);
    EXPECT_EQ(ReadInt(kSectionInternet, kKeyChooseWebBrowser, 9), 1u);
    // No PrintAtm key was written, so the sheet showed that box unchecked and confirming stored 0,
    // which the frame took over.
    EXPECT_EQ(m_pMain->m_bPrintATM, 0);
    EXPECT_EQ(m_pMain->m_bPrintNotes, 1);
}

TEST_F(Preferences, AutomaticSaveControlsFollowTheirCheckBox) {
    ASSERT_TRUE(Start());
    WriteInt(kSectionInternet, kKeyAutoSaveCheck, 1);
    // The stored interval is 45, but the up-down stops at 30, so the field shows "30" when the
    // page opens.
    WriteText(kSectionInternet, kKeyAutoSave, "45");
    RunPreferences([&](CPrefPropertySheet& sheet) {
        CInternetPage& general = sheet.m_internetPage;
        auto enabled = [&general] {
            return std::make_pair(general.IsControlEnabled(IDC_AUTOSAVE_MINUTES),
                                  general.m_spinAutoSave.IsWindowEnabled());
        };
        EXPECT_EQ(enabled(), std::make_pair(true, true));
        // The up-down offers 0 to 30 and writes its position into the field.
        EXPECT_EQ(general.GetDlgItemText(IDC_AUTOSAVE_MINUTES), "30");
        general.ClickButton(IDC_AUTOSAVE_CHECK);
        EXPECT_EQ(enabled(), std::make_pair(false, false));
        general.ClickButton(IDC_AUTOSAVE_CHECK);
        EXPECT_EQ(enabled(), std::make_pair(true, true));
        // Cancel, so the clicks in this handler store nothing.
        return fw::IDCANCEL;
    });
}

// Two file dialogs are answered in order: the first is cancelled (nullopt) and the second returns
// the lftp path.
TEST_F(Preferences, FindPathFillsTheCheckedRowAndACancelledDialogClearsIt) {
    ASSERT_TRUE(Start());
    WriteText(kSectionInternet, kKeyMailPath, "/usr/bin/mutt");
    WriteText(kSectionInternet, kKeyFtpPath, "/usr/bin/ftp");
    WriteText(kSectionInternet, kKeyExplorerPath, "/usr/bin/chromium");
    m_runner.m_fileAnswers = {std::nullopt, std::string("/opt/lftp/bin/lftp")};
    QWidget* pPageWindow = nullptr;
    RunPreferences([&](CPrefPropertySheet& sheet) {
        sheet.SetActivePage(2);
        CPathsSetPage& paths = sheet.m_pathsSetPage;
        pPageWindow = paths.GetWindow();
        // Typed but not yet taken into the members: Find Path takes it along.
        paths.SetDlgItemText(IDC_PATH_TELNET, "/usr/bin/telnet");
        // The mail row held a stored path, and the cancelled dialog leaves that row empty instead
        // of keeping the old path.
        paths.ClickButton(IDC_PATH_MAIL_RADIO);
        paths.ClickButton(IDC_FIND_PATH);
        EXPECT_EQ(paths.GetDlgItemText(IDC_PATH_MAIL), "");
        paths.ClickButton(IDC_PATH_FTP_RADIO);
        paths.ClickButton(IDC_FIND_PATH);
        EXPECT_EQ(paths.GetDlgItemText(IDC_PATH_FTP), "/opt/lftp/bin/lftp");
        // The telnet text was typed before the two Find Path clicks and is still in its field
        // after them.
        EXPECT_EQ(paths.GetDlgItemText(IDC_PATH_TELNET), "/usr/bin/telnet");
        return fw::IDOK;
    });
    ASSERT_EQ(m_runner.m_fileDialogs.size(), 2u);
    // Only the first request is checked for its title, its filters, its owner and the value of
    // executableFilter.
    const fw::FileDialogRequest& request = m_runner.m_fileDialogs.front();
    EXPECT_TRUE(request.open);
    EXPECT_EQ(request.title, "Find Internet Applications Paths");
    EXPECT_EQ(request.okLabel, "&OK");
    ASSERT_EQ(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].first, "Executable Files");
    EXPECT_EQ(request.filters[1], (std::pair<std::string, std::string>{"All Files", "*"}));
    EXPECT_EQ(request.executableFilter, 0);
    // The owner is the paths page window, which the handler captured while the sheet was open.
    EXPECT_EQ(request.owner, pPageWindow);

    // With the "(none)" default this shows that the mail path is stored as an empty text, not
    // removed.
    EXPECT_EQ(ReadText(kSectionInternet, kKeyMailPath, "(none)"), "");
    EXPECT_EQ(ReadText(kSectionInternet, kKeyFtpPath), "/opt/lftp/bin/lftp");
    EXPECT_EQ(ReadText(kSectionInternet, kKeyTelnetPath), "/usr/bin/telnet");
    EXPECT_EQ(ReadText(kSectionInternet, kKeyExplorerPath), "/usr/bin/chromium");
    // The frame keeps the paths it read at start-up until the program starts again.
    EXPECT_EQ(m_pMain->m_strFtpPath, "");
}

TEST_F(Preferences, CancelWritesNothingButTakesThePrintOptionsAgain) {
    ASSERT_TRUE(Start());
    // The profile gets one written key before the snapshot, so the byte comparison after Cancel
    // covers a file that exists.
    WriteInt(kSectionPrint, kKeyPrintAtm, 0);
    const std::string before = ProfileBytes();
    // The value 7 is neither 0 nor 1, so the values checked after Cancel must have been loaded
    // again.
    m_pMain->m_bPrintATM = 7;
    m_pMain->m_bPrintNotes = 7;
    RunPreferences([&](CPrefPropertySheet& sheet) {
        sheet.m_internetPage.ClickButton(IDC_AUTOSAVE_CHECK);
        sheet.SetActivePage(3);
        sheet.m_printingPage.ClickButton(IDC_PRINT_NOTES);
        return fw::IDCANCEL;
    });
    // The byte-for-byte match shows that the click on the automatic save box was not written.
    EXPECT_EQ(ProfileBytes(), before);
    // After Cancel the frame takes the print options from the profile again: ATM is 0 as written,
    // Notes is 1 as on an empty profile, and the Notes click in the sheet is dropped.
    EXPECT_EQ(m_pMain->m_bPrintATM, 0);
    EXPECT_EQ(m_pMain->m_bPrintNotes, 1);
}

TEST_F(Preferences, PagesNeverOpenedKeepWhatTheyWereFilledWith) {
    ASSERT_TRUE(Start());
    WriteInt(kSectionPrint, kKeyPrintAtm, 1);
    WriteInt(kSectionStartUp, kKeyLaunchFtp, 1);
    WriteText(kSectionInternet, kKeyNetscapePath, "/usr/bin/firefox-esr");
    WriteText(kSectionInternet, kKeyAutoSave, " 7 min");
    Stored expected = ReadStored();
    for (auto& [key, value] : expected) {
        // Only keys that are absent get the empty-profile defaults; written keys keep their text,
        // for example LaunchFtp stays "1" and the Netscape path stays as written.
        if (value == "(none)") {
            value = key.first == kSectionInternet && key.second.find("Path") != std::string::npos ? "" : "0";
        }
    }
    expected[{kSectionInternet, kKeyChooseWebBrowser}] = "1";
    // Worked example: the stored " 7 min" comes back as "7".
    expected[{kSectionInternet, kKeyAutoSave}] = "7"; // the up-down wrote its position into the field
    bool bOthersMade = true;
    RunPreferences([&](CPrefPropertySheet& sheet) {
        // The handler runs while the sheet is open on its first page, and no other page has been
        // created at that point.
        bOthersMade = sheet.m_startUpPage.IsCreated() || sheet.m_pathsSetPage.IsCreated() ||
                      sheet.m_printingPage.IsCreated();
        return fw::IDOK;
    });
    EXPECT_FALSE(bOthersMade);
    EXPECT_EQ(ReadStored(), expected);
}

// --- automatic save switched on in the sheet ------------------------------------------------------------

class PreferencesAutoSave : public Preferences {
protected:
    // Automatic save on, with the interval typed into the sheet.
    void SwitchOnInTheSheet(const std::string& strMinutes) {
        // The box is clicked before the text is set, because the minutes field is disabled while
        // the box is unchecked.
        RunPreferences([strMinutes](CPrefPropertySheet& sheet) {
            sheet.m_internetPage.ClickButton(IDC_AUTOSAVE_CHECK);
            sheet.m_internetPage.SetDlgItemText(IDC_AUTOSAVE_MINUTES, strMinutes);
            return fw::IDOK;
        });
    }

    // A card file opened in the active window; its file removed so that a save shows by bringing it back.
    CQuorrelDoc* OpenCardFile(const std::string& path) {
        // The file is written with one card, so each save can be checked by a card count of 1.
        WritePlainCardFile(path, {"mail"});
        auto* pDoc = dynamic_cast<CQuorrelDoc*>(m_pApp->OpenDocumentFile(path));
        fwtest::ProcessEvents();
        // The file is removed once it is open, so its reappearance shows that a save happened.
        std::filesystem::remove(path);
        return pDoc;
    }

    // Counts the cards in a file that is loaded as plain: the password callback gives no password
    // and messages are ignored. It returns -1 when the load fails, as it does for a missing file.
    static int CardsInFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        CCardStore store;
        if (!LoadCardFile(
                store, bytes, [] { return std::optional<std::string>(); }, [](const std::string&) {})) {
            return -1;
        }
        return store.GetTotalCardCount();
    }
};

// With an interval of 3, the timer ticks every 60000 ms (one minute) and the file comes back on
// ticks 3 and 6 of the six.
TEST_F(PreferencesAutoSave, SwitchedOnInTheSheetTheOpenedFileIsWrittenAgainAtTheInterval) {
    ASSERT_TRUE(Start());
    SwitchOnInTheSheet("3");
    // Confirming the sheet does not start the timer; loading the document does.
    EXPECT_FALSE(m_pMain->IsAutoSaveTimerActive());
    const std::string path = PathOf("cards.qrf");
    ASSERT_NE(OpenCardFile(path), nullptr);
    EXPECT_TRUE(m_pMain->IsAutoSaveTimerActive());
    EXPECT_EQ(m_pMain->GetAutoSaveTimerInterval(), 60000);
    std::vector<int> savedAt;
    for (int nMinute = 1; nMinute <= 6; ++nMinute) {
        // Timer id 1 is delivered directly, standing for one minute passing.
        m_pMain->OnTimer(1);
        fwtest::ProcessEvents();
        if (std::filesystem::exists(path)) {
            savedAt.push_back(nMinute);
            EXPECT_EQ(CardsInFile(path), 1);
            // The file is removed again so that the next save can be seen.
            std::filesystem::remove(path);
        }
    }
    EXPECT_EQ(savedAt, (std::vector<int>{3, 6}));
    // No file dialog appears: each save goes to the path the document was opened from.
    EXPECT_TRUE(m_runner.m_fileDialogs.empty());
}

// A tick comes while the card dialog is open: the save runs to its end inside the dialog's loop, with
// the cards as they were; the card added afterwards leaves the document modified.
TEST_F(PreferencesAutoSave, TickWhileTheCardDialogIsOpenSavesTheCardsAsTheyWere) {
    ASSERT_TRUE(Start());
    // An interval of 1 makes every tick a save.
    SwitchOnInTheSheet("1");
    const std::string path = PathOf("cards.qrf");
    CQuorrelDoc* pDoc = OpenCardFile(path);
    ASSERT_NE(pDoc, nullptr);
    CQuorrelView* pTree = TreeOf(pDoc);
    ASSERT_NE(pTree, nullptr);
    // A category is selected in the tree before the New Card command is sent.
    pTree->SelectTreeItem(pTree->GetCategoryItem("Login Accounts"));
    fwtest::ProcessEvents();

    bool bSavedDuringDialog = false;
    int nCardsSaved = -1;
    m_runner.m_dialogHandlers.push_back([&](CDialog& dlg) {
        auto* pCardDlg = dynamic_cast<CCardDlg*>(&dlg);
        EXPECT_NE(pCardDlg, nullptr);
        if (pCardDlg) {
            pCardDlg->m_strField1 = "bank";
            pCardDlg->UpdateData(false);
        }
        // The tick comes while the card dialog is still open, before its OK has added the card.
        m_pMain->OnTimer(1);
        bSavedDuringDialog = std::filesystem::exists(path);
        nCardsSaved = bSavedDuringDialog ? CardsInFile(path) : -1;
        return fw::IDOK;
    });
    m_pMain->SendCommand(ID_CARD_NEW);
    fwtest::ProcessEvents();
    EXPECT_TRUE(bSavedDuringDialog);
    EXPECT_EQ(nCardsSaved, 1);
    // The second card was added after the save, so the document is modified.
    EXPECT_EQ(pDoc->GetTotalCardCount(), 2);
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_TRUE(m_runner.m_messages.empty());

    // The next tick writes the new card too.
    std::filesystem::remove(path);
    // This tick writes both cards and clears the modified state.
    m_pMain->OnTimer(1);
    fwtest::ProcessEvents();
    EXPECT_EQ(CardsInFile(path), 2);
    EXPECT_FALSE(pDoc->IsModified());
}

} // namespace
} // namespace frametest
