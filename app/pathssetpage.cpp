/*
 * Runs the Paths Settings page: seven free-text path fields bound by data exchange. Find Path
 * opens a file dialog and puts its result into the field of whichever radio button is checked.
 * OnInitDialog checks the Explorer radio so that a choice exists from the start.
 */
#include "app/pathssetpage.h"

#include "framework/modalrunner.h"
#include "res/resource.h"

#include <optional>
#include <utility>

CPathsSetPage::CPathsSetPage() : CPropertyPage(IDD_PATHS_SET_PAGE) {
    OnButtonClicked(IDC_FIND_PATH, [this] { OnFindPath(); });
}

void CPathsSetPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PATH_EXPLORER, m_strExplorerPath);
    DDX_Text(pDX, IDC_PATH_MAIL, m_strMailPath);
    DDX_Text(pDX, IDC_PATH_NETSCAPE, m_strNetscapePath);
    DDX_Text(pDX, IDC_PATH_NEWS, m_strNewsPath);
    DDX_Text(pDX, IDC_PATH_HELP, m_strHelpPath);
    DDX_Text(pDX, IDC_PATH_FTP, m_strFtpPath);
    DDX_Text(pDX, IDC_PATH_TELNET, m_strTelnetPath);
}

bool CPathsSetPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    CheckDlgButton(IDC_EXPLORER, 1);
    return true;
}

void CPathsSetPage::OnFindPath() {
    std::string strPath;
    fw::FileDialogRequest request;
    request.open = true;
    request.title = "Find Internet Applications Paths";
    // A program here has no ".exe": the first filter lists the files the user may execute.
    request.filters = {{"Executable Files", "*"}, {"All Files", "*"}};
    request.executableFilter = 0;
    request.okLabel = "&OK";
    request.owner = GetWindow();
    if (std::optional<std::string> answer = fw::GetModalRunner().FileDialog(request)) {
        strPath = std::move(*answer);
    }
    // A cancelled dialog still lands here with an empty path: the chosen row is cleared.
    UpdateData(true);
    const std::pair<int, std::string*> rows[] = {
        {IDC_EXPLORER, &m_strExplorerPath},        {IDC_NETSCAPE, &m_strNetscapePath},
        {IDC_PATH_MAIL_RADIO, &m_strMailPath},     {IDC_PATH_FTP_RADIO, &m_strFtpPath},
        {IDC_PATH_NEWS_RADIO, &m_strNewsPath},     {IDC_PATH_HELP_RADIO, &m_strHelpPath},
        {IDC_PATH_TELNET_RADIO, &m_strTelnetPath},
    };
    // The first checked radio in the table's order wins; when none is checked, no field changes.
    for (const auto& [nRadio, pMember] : rows) {
        if (IsDlgButtonChecked(nRadio) == 1) {
            *pMember = strPath;
            break;
        }
    }
    // Writes the members back to the fields so the chosen path shows at once.
    UpdateData(false);
}
