#pragma once
// The small modeless "Message" window a browser command shows while it waits for a browser it had to
// start. While it exists the owner (the main window) is disabled; Enter and Escape do not close it.
#include "framework/dialog.h"

#include <QPointer>
#include <string>

class CMessageDlg : public CDialog {
public:
    CMessageDlg();
    // Destroys the window (and enables the owner again) when it still exists.
    ~CMessageDlg() override;

    // Disables the owner (the main window when none is given) if it is enabled, then shows the window;
    // false, with the owner enabled again, when the window cannot be made.
    bool Create(QWidget* pParent = nullptr);
    void SetText(const std::string& strText);
    // Enables the owner again if this window disabled it, then destroys the window.
    void Destroy();

    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    QWidget* GetOwner() const { return m_pOwner; }

private:
    QPointer<QWidget> m_pOwner;
    bool m_bDisabledOwner = false;
};
