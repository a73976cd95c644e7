/*
 * Dialog behind Encrypt On Save, with a tick box and two masked password fields, the second typed
 * blind as a check. The caller fills the members before DoModal and compares them after OK.
 * Clearing the tick collapses the window by kCollapsedBy, makes both fields read-only and wipes
 * what was typed.
 */
#include "cardstore/fileencryptiondlg.h"

#include "cardstore/cardstore.h"
#include "cardstore/decryptpassworddlg.h"
#include "res/resource.h"

#include <QSize>

CFileEncryptionDlg::CFileEncryptionDlg() : CDialog(IDD_FILE_ENCRYPTION, nullptr) {
    OnButtonClicked(IDC_ENCRYPT_ON_SAVE, [this] { OnEncryptOnSave(); });
    OnButtonClicked(IDC_ABOUT_KEYS, [this] { OnAboutKeys(); });
    OnButtonClicked(IDC_REVEAL_KEY, [this] { OnRevealKey(); });
}

CFileEncryptionDlg::~CFileEncryptionDlg() {
    WipeString(m_strPassword);
    WipeString(m_strPasswordConfirm);
}

bool CFileEncryptionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The full size is taken before ApplyLayout may collapse the window, since both layouts are
    // measured from it.
    const QSize size = GetWindowSize();
    m_nFullWidth = size.width();
    m_nFullHeight = size.height();
    SetPasswordChar(IDC_KEY, true);
    SetPasswordChar(IDC_KEY_CONFIRM, true);
    ApplyLayout(m_bEncryptOnSave == 1);
    SetButtonIcon(IDC_REVEAL_KEY, IDI_REVEAL);
    SetControlName(IDC_REVEAL_KEY, "Show Password");
    return true;
}

void CFileEncryptionDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_KEY, m_strPassword);
    DDX_Check(pDX, IDC_ENCRYPT_ON_SAVE, m_bEncryptOnSave);
    DDX_Text(pDX, IDC_KEY_CONFIRM, m_strPasswordConfirm);
}

void CFileEncryptionDlg::ApplyLayout(bool bExpanded) {
    SetReadOnly(IDC_KEY, !bExpanded);
    SetReadOnly(IDC_KEY_CONFIRM, !bExpanded);
    SetWindowSize(m_nFullWidth, bExpanded ? m_nFullHeight : m_nFullHeight - kCollapsedBy);
    RedrawWindow();
}

void CFileEncryptionDlg::OnEncryptOnSave() {
    // Reads the tick's new state into m_bEncryptOnSave before the layout follows it.
    UpdateData(true);
    const bool bChecked = m_bEncryptOnSave == 1;
    ApplyLayout(bChecked);
    if (!bChecked) {
        // A password typed before the box was cleared must not come back when it is ticked again.
        WipeString(m_strPassword);
        WipeString(m_strPasswordConfirm);
        // Writes the emptied texts back into the fields.
        UpdateData(false);
    }
}

// A modal box with no data exchange; nothing comes back from it.
void CFileEncryptionDlg::OnAboutKeys() {
    CDialog dlg(IDD_ABOUT_KEYS, nullptr);
    dlg.DoModal();
}

// The first field only: the second one is there to be typed blind, as a check.
void CFileEncryptionDlg::OnRevealKey() {
    ShowRevealPopup(*this, IDC_REVEAL_KEY, m_strPassword);
}
