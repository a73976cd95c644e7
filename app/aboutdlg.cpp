/*
 * Fills the About box's home page field once the base dialog has set up its controls.
 */
#include "app/aboutdlg.h"

#include "internet/browsercontrol.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

bool CAboutDlg::OnInitDialog() {
    const bool bResult = CDialog::OnInitDialog();
    SetDlgItemText(IDC_HOME_PAGE_ADDRESS, browser::HomePageAddress());
    return bResult;
}
