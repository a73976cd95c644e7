/*
 * Keeps the main frame's placement and the tree pane width in the "Settings" section of the
 * application profile. The placement is stored as one string "x y width height maximized", and the
 * width as an integer. RestoreMainWindow leaves the frame untouched when the stored value fails to
 * parse, is below the minimum size, or overlaps no current screen. SaveMainWindow skips a
 * minimised frame and stores a maximised frame's normal geometry, so a restore gives back both the
 * normal size and the maximised state.
 */
#include "ui/windowplacement.h"

#include "framework/mdichildwnd.h"
#include "framework/splitterwnd.h"
#include "framework/winapp.h"
#include "ui/childfrm.h"
#include "ui/mainfrm.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <cstdio>
#include <string>

namespace {

constexpr char kSection[] = "Settings";
constexpr char kKeyPlacement[] = "Window Placement";
constexpr char kKeyTreeWidth[] = "Tree Width";
// Narrower or lower than this is no window the user meant to keep.
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;
constexpr int kMinListWidth = 60;

} // namespace

namespace placement {

void RestoreMainWindow(CMainFrame& frame) {
    CWinApp* pApp = AfxGetApp();
    if (!pApp) {
        return;
    }
    const std::string strPlacement = pApp->GetProfileString(kSection, kKeyPlacement, "");
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    int nMaximized = 0;
    // At least four fields must parse. A missing fifth field leaves nMaximized at 0, so "10 20 800
    // 600" restores an unmaximised window.
    if (std::sscanf(strPlacement.c_str(), "%d %d %d %d %d", &x, &y, &cx, &cy, &nMaximized) < 4 ||
        cx < kMinWidth || cy < kMinHeight) {
        return;
    }
    const QRect rect(x, y, cx, cy);
    // A screen that has gone since (a laptop off its dock) must not leave the window out of reach.
    bool bOnScreen = false;
    for (const QScreen* pScreen : QGuiApplication::screens()) {
        // Overlapping the available area of any one screen is enough to accept the place.
        bOnScreen = bOnScreen || pScreen->availableGeometry().intersects(rect);
    }
    if (!bOnScreen) {
        return;
    }
    frame.setGeometry(rect);
    // Only the exact value 1 maximises; any other value leaves the window in its normal state.
    if (nMaximized == 1) {
        frame.setWindowState(frame.windowState() | Qt::WindowMaximized);
    }
}

void SaveMainWindow(const CMainFrame& frame) {
    CWinApp* pApp = AfxGetApp();
    if (!pApp || frame.isMinimized()) {
        return;
    }
    // A maximised frame's normal geometry is stored, so a later restore has a real size to return
    // to when it is un-maximised.
    const QRect rect = frame.isMaximized() ? frame.normalGeometry() : frame.geometry();
    if (rect.width() >= kMinWidth && rect.height() >= kMinHeight) {
        pApp->WriteProfileString(kSection, kKeyPlacement,
                                 std::to_string(rect.x()) + " " + std::to_string(rect.y()) + " " +
                                     std::to_string(rect.width()) + " " + std::to_string(rect.height()) + " " +
                                     (frame.isMaximized() ? "1" : "0"));
    }
    if (auto* pChild = dynamic_cast<CChildFrame*>(frame.MDIGetActive())) {
        // Pane (0,0) of the active child's splitter is the tree. A width of 0 is not saved,
        // because RememberedTreeWidth would treat it as none remembered.
        if (QWidget* pTree = pChild->m_wndSplitter.GetPane(0, 0); pTree && pTree->width() > 0) {
            pApp->WriteProfileInt(kSection, kKeyTreeWidth, static_cast<uint32_t>(pTree->width()));
        }
    }
}

int RememberedTreeWidth(int nClientWidth) {
    CWinApp* pApp = AfxGetApp();
    if (!pApp) {
        return 0;
    }
    const auto nWidth = static_cast<int>(pApp->GetProfileInt(kSection, kKeyTreeWidth, 0));
    // The remembered width must leave kMinListWidth for the list. With a client width of 500, 440
    // is accepted and 450 gives 0.
    return nWidth > 0 && nWidth <= nClientWidth - kMinListWidth ? nWidth : 0;
}

} // namespace placement
