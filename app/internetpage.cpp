/*
 * Binds the General Settings page to its fields and keeps the minutes field and its spin control
 * enabled only while the automatic save box is ticked.
 */
#include "app/internetpage.h"

#include "app/settings.h"
#include "res/resource.h"

CInternetPage::CInternetPage() : CPropertyPage(IDD_INTERNET_PAGE) {
    OnButtonClicked(IDC_AUTOSAVE_CHECK, [this] { OnAutoSaveCheck(); });
}

void CInternetPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_AUTOSAVE_SPIN, m_spinAutoSave);
    DDX_Radio(pDX, IDC_NETSCAPE, m_nBrowserChoice);
    DDX_Check(pDX, IDC_AUTOSAVE_CHECK, m_bAutoSave);
    DDX_Text(pDX, IDC_AUTOSAVE_MINUTES, m_strAutoSaveMinutes);
}

bool CInternetPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_spinAutoSave.SetRange(0, 30);
    m_spinAutoSave.SetPos(settings::DecimalTextToInt(m_strAutoSaveMinutes));
    EnableAutoSaveControls();
    return true;
}

void CInternetPage::OnAutoSaveCheck() {
    EnableAutoSaveControls();
}

void CInternetPage::EnableAutoSaveControls() {
    // Reads the check box itself, not m_bAutoSave, because the member only follows the tick after
    // data exchange runs.
    const bool bOn = IsDlgButtonChecked(IDC_AUTOSAVE_CHECK) == 1;
    m_spinAutoSave.EnableWindow(bOn);
    EnableControl(IDC_AUTOSAVE_MINUTES, bOn);
}
