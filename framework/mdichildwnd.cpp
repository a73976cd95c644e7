/*
 * CMDIChildWnd makes itself the widget of a QMdiSubWindow in its CMDIFrameWnd's MDI area and
 * registers with that frame. LoadFrame must run first: it sets the frame, template and sub window
 * that the other methods check for null, and installs the event filter. Showing and activating go
 * through ActivateFrame, a close from the sub window goes through the filter to OnClose, and
 * teardown through DestroyWindow, which unregisters and schedules the sub window's deletion.
 * OnUpdateFrameTitle builds the shown title from the document.
 */
#include "framework/mdichildwnd.h"

#include "framework/doctemplate.h"
#include "framework/document.h"
#include "framework/mdiframewnd.h"
#include "framework/resources.h"
#include "framework/textcodec.h"
#include "framework/view.h"
#include "framework/winapp.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeySequence>
#include <QAction>
#include <QMenu>

CMDIChildWnd::CMDIChildWnd() : CFrameWnd(nullptr) {}

CMDIChildWnd::~CMDIChildWnd() {
    // Both steps are guarded because DestroyWindow may already have done them and cleared the
    // pointers.
    if (m_pSubWindow != nullptr) {
        m_pSubWindow->removeEventFilter(this);
    }
    if (m_pMDIFrame != nullptr) {
        CMDIFrameWnd* pFrame = m_pMDIFrame;
        // The pointer is cleared before RemoveChild so a call back into this frame meanwhile sees
        // no parent frame.
        m_pMDIFrame = nullptr;
        pFrame->RemoveChild(this);
    }
}

bool CMDIChildWnd::LoadFrame(int nIDResource, CFrameWnd* pParentWnd, CCreateContext* pContext) {
    // Without a parent the main window is used; anything not a CMDIFrameWnd fails the load.
    m_pMDIFrame = dynamic_cast<CMDIFrameWnd*>(pParentWnd != nullptr ? pParentWnd : AfxGetMainWnd());
    if (m_pMDIFrame == nullptr) {
        return false;
    }
    m_pTemplate = pContext != nullptr ? pContext->m_pNewDocTemplate : nullptr;

    m_pSubWindow = new QMdiSubWindow;
    // Closing the sub window must not delete it; deletion is left to DestroyWindow.
    m_pSubWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_pSubWindow->setWidget(this);
    m_pMDIFrame->GetMDIClient()->addSubWindow(m_pSubWindow);
    // Hidden until ActivateFrame, which uses isHidden to tell a new window from a shown one.
    m_pSubWindow->hide();
    // The window menu's own Close shortcut includes Ctrl+W, which the program's accelerators use; two
    // owners of one key make Qt fire neither. Ctrl+F4 still closes the window.
    if (QMenu* pMenu = m_pSubWindow->systemMenu()) {
        for (QAction* pAction : pMenu->actions()) {
            QList<QKeySequence> keys = pAction->shortcuts();
            // removeAll returns how many were removed, so shortcuts are rewritten only when Ctrl+W
            // was among them.
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0) {
                pAction->setShortcuts(keys);
            }
        }
    }
    // Closing by the window's button or menu goes through the document's save prompt.
    m_pSubWindow->installEventFilter(this);
    // The template's icon is preferred over the frame's own resource ID.
    const QIcon icon = fw::LoadIcon(m_pTemplate != nullptr ? m_pTemplate->GetIconID() : nIDResource);
    if (!icon.isNull()) {
        m_pSubWindow->setWindowIcon(icon);
    }
    // The client starts as large as the MDI area, since the window is shown maximised or near it.
    QSize size = m_pMDIFrame->GetMDIClient()->viewport()->size();
    // A viewport under 100 pixels either way falls back to the size of the whole frame.
    if (size.width() < 100 || size.height() < 100) {
        size = m_pMDIFrame->size();
    }
    m_pSubWindow->resize(size);
    m_pMDIFrame->AddChild(this);

    if (!CFrameWnd::LoadFrame(nIDResource, pParentWnd, pContext)) {
        return false;
    }
    return true;
}

int CMDIChildWnd::GetMenuID() const {
    // The template's menu when there is one, else the frame's resource ID.
    return m_pTemplate != nullptr ? m_pTemplate->GetMenuID() : m_nIDResource;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
    if (m_pSubWindow == nullptr || m_bDestroyed) {
        return;
    }
    bool bMaximized = false;
    CMDIChildWnd* pActive = m_pMDIFrame != nullptr ? m_pMDIFrame->MDIGetActive(&bMaximized) : nullptr;
    // -1 asks for the default; on a window already shown it changes nothing and only activates.
    if (nCmdShow == -1 && m_pSubWindow->isHidden()) {
        // A new window follows the active one: maximised when it is.
        nCmdShow = pActive != nullptr && pActive != this && bMaximized ? SW_SHOWMAXIMIZED : SW_SHOW;
    }
    switch (nCmdShow) {
    case SW_SHOWMAXIMIZED:
        m_pSubWindow->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        m_pSubWindow->showMinimized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        m_pSubWindow->showNormal();
        break;
    case SW_HIDE:
        m_pSubWindow->hide();
        // Hiding returns without activating.
        return;
    case -1:
        break;
    default:
        m_pSubWindow->show();
        break;
    }
    if (m_pMDIFrame != nullptr) {
        m_pMDIFrame->MDIActivate(this);
    }
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame != nullptr) {
        m_pMDIFrame->MDIActivate(this);
    }
}

void CMDIChildWnd::MDIMaximize() {
    if (m_pSubWindow != nullptr) {
        m_pSubWindow->showMaximized();
    }
}

void CMDIChildWnd::MDIRestore() {
    if (m_pSubWindow != nullptr) {
        m_pSubWindow->showNormal();
    }
}

bool CMDIChildWnd::IsMDIMaximized() const { return m_pSubWindow != nullptr && m_pSubWindow->isMaximized(); }

QMenu* CMDIChildWnd::GetSystemMenu() const { return m_pSubWindow != nullptr ? m_pSubWindow->systemMenu() : nullptr; }

CDocument* CMDIChildWnd::GetActiveDocument() {
    if (CDocument* pDoc = CFrameWnd::GetActiveDocument()) {
        return pDoc;
    }
    // Falls back to the first of the frame's views that has a document.
    for (CView* pView : GetFrameViews()) {
        if (pView->GetDocument() != nullptr) {
            return pView->GetDocument();
        }
    }
    return nullptr;
}

bool CMDIChildWnd::OnClose() { return CFrameWnd::OnClose(); }

void CMDIChildWnd::DestroyWindow() {
    // Returns at once when m_bDestroyed is set.
    if (m_bDestroyed) {
        return;
    }
    ReleaseViews();
    if (m_pMDIFrame != nullptr) {
        CMDIFrameWnd* pFrame = m_pMDIFrame;
        m_pMDIFrame = nullptr;
        pFrame->RemoveChild(this);
    }
    if (m_pSubWindow != nullptr) {
        // The filter goes first so no later close event on the sub window calls OnClose for a
        // frame being torn down.
        m_pSubWindow->removeEventFilter(this);
        m_pSubWindow->hide();
        if (QMdiArea* pArea = m_pSubWindow->mdiArea()) {
            pArea->removeSubWindow(m_pSubWindow);
        }
        // Deleted once control is back in the event loop: the window may be in the middle of its own
        // event (its close button) or of a view's notification.
        m_pSubWindow->deleteLater();
    } else {
        // Without a sub window the frame schedules its own deletion instead.
        deleteLater();
    }
}

void CMDIChildWnd::OnUpdateFrameTitle(bool bAddToTitle) {
    // Without bAddToTitle or a document, the frame's own title is shown.
    std::string strTitle = GetTitle();
    CDocument* pDoc = GetActiveDocument();
    if (bAddToTitle && pDoc != nullptr) {
        strTitle = pDoc->GetTitle();
        const std::vector<CFrameWnd*> frames = pDoc->GetFrames();
        // E.g. document "Report" shown in three frames, this the second: "Report:2", or
        // "*Report:2" when modified.
        if (frames.size() > 1) {
            const auto it = std::find(frames.begin(), frames.end(), this);
            strTitle += ':';
            strTitle += std::to_string((it - frames.begin()) + 1);
        }
        // A leading star marks changes not yet saved, as desktop programs show it.
        if (pDoc->IsModified()) {
            strTitle.insert(0, 1, '*');
        }
    }
    const QString strShown = fw::BytesToQString(strTitle);
    // Set on the frame and on the sub window, whose title bar shows it.
    setWindowTitle(strShown);
    if (m_pSubWindow != nullptr) {
        m_pSubWindow->setWindowTitle(strShown);
    }
}

void CMDIChildWnd::OnMDIActivate(bool bActivate, CMDIChildWnd* /*pActivateWnd*/, CMDIChildWnd* /*pDeactivateWnd*/) {
    if (CView* pView = GetActiveView()) {
        // The same view is passed as both the activated and the deactivated view.
        pView->OnActivateView(bActivate, pView, pView);
    }
}

bool CMDIChildWnd::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == m_pSubWindow && pEvent->type() == QEvent::Close && !m_bDestroyed) {
        // Ignored so Qt does not close the sub window itself; OnClose decides whether the frame
        // goes away.
        pEvent->ignore();
        OnClose();
        return true;
    }
    return CFrameWnd::eventFilter(pWatched, pEvent);
}
