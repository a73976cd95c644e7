#pragma once
// A dialog's up-down control as the program's dialogs hold it: a member bound to the control of a
// template by DDX_Control, then ranged, positioned, enabled and read through it. Unbound, every call does
// nothing and reads give 0.
#include <QPointer>

class CDataExchange;

namespace fw {
class CUpDownWidget;
}

class CSpinButtonCtrl {
public:
    CSpinButtonCtrl();
    ~CSpinButtonCtrl();
    CSpinButtonCtrl(const CSpinButtonCtrl&) = delete;
    CSpinButtonCtrl& operator=(const CSpinButtonCtrl&) = delete;

    bool IsAttached() const;
    void SetRange(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // Held within the range, and written into the buddy; returns the previous position.
    int SetPos(int nPos);
    int GetPos() const;
    void EnableWindow(bool bEnable);
    bool IsWindowEnabled() const;
    fw::CUpDownWidget* GetWidget() const;

private:
    friend void DDX_Control(CDataExchange* pDX, int id, CSpinButtonCtrl& control);
    QPointer<fw::CUpDownWidget> m_pWidget;
};

// Binds the member to the dialog's up-down control with that id (both directions of the exchange).
void DDX_Control(CDataExchange* pDX, int id, CSpinButtonCtrl& control);
