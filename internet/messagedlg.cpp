/*
 * Shows the borderless message window centred over its owner and keeps that owner disabled while
 * the window exists. Create disables the owner only if it was enabled and records this in
 * m_bDisabledOwner. Destroy, which the destructor also runs, re-enables the owner only in that
 * case, so an owner that was already disabled stays disabled.
 */
#include "internet/messagedlg.h"

#include "framework/framewnd.h"
#include "framework/winapp.h"
#include "res/resource.h"

#include <QWidget>

CMessageDlg::CMessageDlg() : CDialog(IDD_MESSAGE) {}

CMessageDlg::~CMessageDlg() {
    Destroy();
}

bool CMessageDlg::Create(QWidget* pParent) {
    m_pOwner = pParent ? pParent : static_cast<QWidget*>(AfxGetMainWnd());
    if (m_pOwner && m_pOwner->isEnabled()) {
        m_pOwner->setEnabled(false);
        m_bDisabledOwner = true;
    }
    // Not a child of the owner: a disabled owner would disable the message with it.
    if (!CDialog::Create(nullptr)) {
        // A failed Create undoes its own disabling, so the owner is left as Create found it.
        if (m_bDisabledOwner && m_pOwner) {
            m_pOwner->setEnabled(true);
        }
        m_bDisabledOwner = false;
        return false;
    }
    return true;
}

bool CMessageDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText("Message");
    if (QWidget* pWindow = GetWindow()) {
        // A dialog frame without a title bar, over the middle of the owner.
        pWindow->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        pWindow->setObjectName("QuorrelMessage");
        pWindow->setStyleSheet("#QuorrelMessage { border: 2px outset palette(mid); }");
        if (m_pOwner) {
            const QRect owner = m_pOwner->frameGeometry();
            // For example, an owner frame centred at (400,300) and a 220 by 60 window give a
            // top-left corner of (290,270).
            pWindow->move(owner.center() - QPoint(pWindow->width() / 2, pWindow->height() / 2));
        }
    }
    return true;
}

void CMessageDlg::SetText(const std::string& strText) {
    SetDlgItemText(IDC_MESSAGE_TEXT, strText);
    if (QWidget* pWindow = GetWindow()) {
        pWindow->repaint();
    }
}

void CMessageDlg::Destroy() {
    // m_pOwner is a QPointer, so it reads null once the owner has been deleted and the owner is
    // then left alone.
    if (m_bDisabledOwner && m_pOwner) {
        m_pOwner->setEnabled(true);
    }
    m_bDisabledOwner = false;
    DestroyWindow();
}
