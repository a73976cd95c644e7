// The Preferences command of the main frame: fill the sheet from the settings, show it, write every value
// back when confirmed, and in any case take the print options again.
#include "ui/mainfrm.h"

#include "app/prefpropertysheet.h"
#include "app/settings.h"
#include "framework/modalrunner.h"
#include "res/resource.h"

// Sends ID_PREFERENCES to OnPreferences, so the command needs no entry in the frame's own map.
void CMainFrame::RegisterPreferenceCommands() {
    OnCommand(ID_PREFERENCES, [this] { OnPreferences(); });
}

void CMainFrame::OnPreferences() {
    using namespace settings;
    // The sheet and its four pages live only for this call; the page references below stay valid
    // until it returns.
    CPrefPropertySheet sheet;
    CInternetPage& internet = sheet.m_internetPage;
    CStartUpPage& startUp = sheet.m_startUpPage;
    CPathsSetPage& paths = sheet.m_pathsSetPage;
    CPrintingPage& printing = sheet.m_printingPage;

    // The sheet's own defaults: on an empty profile both print boxes show clear, although printing
    // itself takes them as on.
    printing.m_bPrintAtm = static_cast<int32_t>(ReadPrintAtm(PrintDefault::PreferencesDialog));
    printing.m_bPrintNotes = static_cast<int32_t>(ReadPrintNotes(PrintDefault::PreferencesDialog));
    // Start-up flags that are missing read as 0, so on an empty profile every start-up box shows
    // clear, and confirming the sheet writes those zeros out.
    startUp.m_bLaunchEmail = static_cast<int32_t>(ReadInt(kSectionStartUp, kKeyLaunchEmail, 0));
    startUp.m_bLaunchFtp = static_cast<int32_t>(ReadInt(kSectionStartUp, kKeyLaunchFtp, 0));
    startUp.m_bLaunchNews = static_cast<int32_t>(ReadInt(kSectionStartUp, kKeyLaunchNews, 0));
    startUp.m_bLaunchTelnet = static_cast<int32_t>(ReadInt(kSectionStartUp, kKeyLaunchTelnet, 0));
    startUp.m_bLaunchWebBrowser = static_cast<int32_t>(ReadInt(kSectionStartUp, kKeyLaunchWebBrowser, 0));
    // The Open Recent Files box is kept under kKeyCheckOpenFiles, not under a key named after the
    // box.
    startUp.m_bOpenRecentFiles = static_cast<int32_t>(ReadInt(kSectionStartUp, kKeyCheckOpenFiles, 0));
    // Read through ReadChosenBrowser but written back below as a plain integer under
    // kKeyChooseWebBrowser.
    internet.m_nBrowserChoice = static_cast<int32_t>(ReadChosenBrowser());
    internet.m_bAutoSave = static_cast<int32_t>(ReadInt(kSectionInternet, kKeyAutoSaveCheck, 0));
    // The minutes stay text from reading to writing; this function never checks that they form a
    // number.
    internet.m_strAutoSaveMinutes = ReadAutoSaveText();
    // Each path goes in exactly as stored, so an empty one stays empty.
    paths.m_strNetscapePath = ReadText(kSectionInternet, kKeyNetscapePath);
    paths.m_strExplorerPath = ReadText(kSectionInternet, kKeyExplorerPath);
    paths.m_strMailPath = ReadText(kSectionInternet, kKeyMailPath);
    paths.m_strNewsPath = ReadText(kSectionInternet, kKeyNewsPath);
    paths.m_strHelpPath = ReadText(kSectionInternet, kKeyHelpPath);
    paths.m_strFtpPath = ReadText(kSectionInternet, kKeyFtpPath);
    paths.m_strTelnetPath = ReadText(kSectionInternet, kKeyTelnetPath);

    // Cancel, or any result other than IDOK, writes nothing.
    if (sheet.DoModal() == fw::IDOK) {
        // Every value, changed or not, pages never opened included (they still hold what was filled).
        WriteInt(kSectionPrint, kKeyPrintAtm, static_cast<uint32_t>(printing.m_bPrintAtm));
        WriteInt(kSectionPrint, kKeyPrintNotes, static_cast<uint32_t>(printing.m_bPrintNotes));
        WriteInt(kSectionStartUp, kKeyLaunchEmail, static_cast<uint32_t>(startUp.m_bLaunchEmail));
        WriteInt(kSectionStartUp, kKeyLaunchFtp, static_cast<uint32_t>(startUp.m_bLaunchFtp));
        WriteInt(kSectionStartUp, kKeyLaunchNews, static_cast<uint32_t>(startUp.m_bLaunchNews));
        WriteInt(kSectionStartUp, kKeyLaunchTelnet, static_cast<uint32_t>(startUp.m_bLaunchTelnet));
        WriteInt(kSectionStartUp, kKeyLaunchWebBrowser, static_cast<uint32_t>(startUp.m_bLaunchWebBrowser));
        WriteInt(kSectionStartUp, kKeyCheckOpenFiles, static_cast<uint32_t>(startUp.m_bOpenRecentFiles));
        WriteInt(kSectionInternet, kKeyChooseWebBrowser, static_cast<uint32_t>(internet.m_nBrowserChoice));
        WriteInt(kSectionInternet, kKeyAutoSaveCheck, static_cast<uint32_t>(internet.m_bAutoSave));
        // Nothing here restarts the automatic save timer or calls LoadSettingsCopies, so a new
        // interval or path reaches the frame's copies only when those run.
        WriteText(kSectionInternet, kKeyAutoSave, internet.m_strAutoSaveMinutes);
        WriteText(kSectionInternet, kKeyNetscapePath, paths.m_strNetscapePath);
        WriteText(kSectionInternet, kKeyExplorerPath, paths.m_strExplorerPath);
        WriteText(kSectionInternet, kKeyMailPath, paths.m_strMailPath);
        WriteText(kSectionInternet, kKeyNewsPath, paths.m_strNewsPath);
        WriteText(kSectionInternet, kKeyHelpPath, paths.m_strHelpPath);
        WriteText(kSectionInternet, kKeyFtpPath, paths.m_strFtpPath);
        WriteText(kSectionInternet, kKeyTelnetPath, paths.m_strTelnetPath);
    }
    // Runs after either outcome and reads with the FrameCopy default, which printing uses through
    // m_bPrintATM and m_bPrintNotes; after a Cancel this still refreshes the copies from the
    // profile.
    m_bPrintATM = static_cast<int32_t>(ReadPrintAtm(PrintDefault::FrameCopy));
    m_bPrintNotes = static_cast<int32_t>(ReadPrintNotes(PrintDefault::FrameCopy));
}
