#include "ui/editurldlg.h"

#include "cardstore/categories.h"
#include "res/resource.h"

CEditUrlDlg::CEditUrlDlg(QWidget* pParent) : CDialog(IDD_EDIT_URL, pParent) {}

CEditUrlDlg::~CEditUrlDlg() = default;

bool CEditUrlDlg::OnInitDialog() {
    // The address goes back into field 2, which the card file holds in 255 bytes.
    SetLimitText(IDC_URL, MAX_SHORT_TEXT);
    CDialog::OnInitDialog();
    // OK and Cancel come before the address in the template; the dialog is opened to edit it.
    GotoDlgCtrl(IDC_URL);
    return false;
}

void CEditUrlDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_URL, m_strUrl);
}
