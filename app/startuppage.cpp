/*
 * Pairs each of the start-up page's six check boxes with its int field through DDX_Check, so the
 * page's data exchange carries every box's state.
 */
#include "app/startuppage.h"

#include "res/resource.h"

CStartUpPage::CStartUpPage() : CPropertyPage(IDD_STARTUP_PAGE) {}

void CStartUpPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_LAUNCH_EMAIL, m_bLaunchEmail);
    DDX_Check(pDX, IDC_LAUNCH_FTP, m_bLaunchFtp);
    DDX_Check(pDX, IDC_LAUNCH_NEWS, m_bLaunchNews);
    DDX_Check(pDX, IDC_LAUNCH_TELNET, m_bLaunchTelnet);
    DDX_Check(pDX, IDC_LAUNCH_WEB_BROWSER, m_bLaunchWebBrowser);
    DDX_Check(pDX, IDC_CHECK_OPEN_FILES, m_bOpenRecentFiles);
}
