#pragma once
// What the toolbar shows, read the way the tests of both app fixtures need it.
#include "ui/mainfrm.h"

// The image on the Encrypt On Save button (the fourth toolbar button).
inline int EncryptButtonImage(const CMainFrame& frame) {
    int nID = 0;
    unsigned nStyle = 0;
    int nImage = -1;
    frame.m_wndToolBar.GetButtonInfo(3, nID, nStyle, nImage);
    return nImage;
}
