// The main frame's helper programs: the e-mail, FTP, telnet and news programs and the PDF help reader,
// started plainly (no arguments, no card data) on command, and the chosen ones at start-up.
#include "app/settings.h"
#include "framework/sysservices.h"
#include "res/resource.h"
#include "ui/mainfrm.h"

namespace {

// The path names an executable exactly; nothing is searched and a failure is not reported.
void LaunchHelper(const std::string& strPath) {
    fw::GetSystemServices().StartApplication(strPath);
}

} // namespace

void CMainFrame::RegisterHelperCommands() {
    OnCommand(ID_LAUNCH_EMAIL, [this] { OnLaunchEmail(); });
    OnCommand(ID_LAUNCH_FTP, [this] { OnLaunchFtp(); });
    OnCommand(ID_LAUNCH_LOGIN, [this] { OnLaunchLogin(); });
    OnCommand(ID_LAUNCH_NEWS, [this] { OnLaunchNews(); });
    OnCommand(ID_HELP_READER, [this] { OnHelpReader(); });
}

// The four helpers take the copies loaded at start-up: a path changed in the Preferences is used after
// a restart.
void CMainFrame::OnLaunchEmail() { LaunchHelper(m_strMailProgPath); }
void CMainFrame::OnLaunchFtp() { LaunchHelper(m_strFtpPath); }
void CMainFrame::OnLaunchLogin() { LaunchHelper(m_strTelnetPath); }
void CMainFrame::OnLaunchNews() { LaunchHelper(m_strNewsProgPath); }

void CMainFrame::OnHelpReader() {
    m_strHelpProgPath = settings::ReadText(settings::kSectionInternet, settings::kKeyHelpPath);
    if (m_strHelpProgPath.empty()) {
        MessageBox("Acrobat Help Reader not installed, or path not set, go to preferences - path settings.");
        return;
    }
    LaunchHelper(m_strHelpProgPath);
}

void CMainFrame::LaunchStartUpApplications() {
    using namespace settings;
    // Each flag is read just before its decision.
    if (ReadFlag(kSectionStartUp, kKeyLaunchEmail)) {
        OnLaunchEmail();
    }
    if (ReadFlag(kSectionStartUp, kKeyLaunchWebBrowser)) {
        StartBrowser();
    }
    if (ReadFlag(kSectionStartUp, kKeyLaunchFtp)) {
        OnLaunchFtp();
    }
    if (ReadFlag(kSectionStartUp, kKeyLaunchTelnet)) {
        OnLaunchLogin();
    }
    if (ReadFlag(kSectionStartUp, kKeyLaunchNews)) {
        OnLaunchNews();
    }
}
