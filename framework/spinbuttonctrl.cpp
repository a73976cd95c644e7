/*
 * Forwards each call to the bound up-down widget through a QPointer, so a widget destroyed with
 * its dialog returns the member to its do-nothing, reads-zero state.
 */
#include "framework/spinbuttonctrl.h"

#include "framework/dialog.h"
#include "framework/updownwidget.h"

CSpinButtonCtrl::CSpinButtonCtrl() = default;
CSpinButtonCtrl::~CSpinButtonCtrl() = default;

bool CSpinButtonCtrl::IsAttached() const {
    // Becomes false again after the widget is deleted, because QPointer clears itself.
    return !m_pWidget.isNull();
}

void CSpinButtonCtrl::SetRange(int nLower, int nUpper) {
    if (m_pWidget) {
        m_pWidget->SetRange(nLower, nUpper);
    }
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const {
    nLower = m_pWidget ? m_pWidget->GetLower() : 0;
    nUpper = m_pWidget ? m_pWidget->GetUpper() : 0;
}

int CSpinButtonCtrl::SetPos(int nPos) {
    return m_pWidget ? m_pWidget->SetPos(nPos) : 0;
}

int CSpinButtonCtrl::GetPos() const {
    return m_pWidget ? m_pWidget->GetPos() : 0;
}

void CSpinButtonCtrl::EnableWindow(bool bEnable) {
    if (m_pWidget) {
        m_pWidget->setEnabled(bEnable);
    }
}

bool CSpinButtonCtrl::IsWindowEnabled() const {
    return m_pWidget && m_pWidget->isEnabled();
}

fw::CUpDownWidget* CSpinButtonCtrl::GetWidget() const {
    return m_pWidget.data();
}

void DDX_Control(CDataExchange* pDX, int id, CSpinButtonCtrl& control) {
    // qobject_cast gives null for a missing id or a control of another kind; in that case any
    // earlier binding stays as it was.
    if (auto* widget = qobject_cast<fw::CUpDownWidget*>(pDX->m_pDlgWnd->GetDlgItem(id))) {
        control.m_pWidget = widget;
    }
}
