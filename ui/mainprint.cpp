// The main frame's print preview: the bars make room for the preview and come back after it.
#include "ui/mainfrm.h"

#include "framework/mdichildwnd.h"
#include "framework/view.h"
#include "res/resource.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// The "Close" item of a document window's window menu, or null.
QAction* FindCloseItem(CMDIChildWnd* pChild) {
    QMenu* pMenu = pChild->GetSystemMenu();
    if (pMenu == nullptr) {
        return nullptr;
    }
    for (QAction* pAction : pMenu->actions()) {
        QString text = pAction->text();
        text.remove(QLatin1Char('&'));
        if (text == QLatin1String("Close")) {
            return pAction;
        }
    }
    return nullptr;
}

}  // namespace

void CMainFrame::RegisterPrintCommands() {
    OnCommand(ID_PRINT_PREVIEW, [this] { OnPrintPreview(); });
}

void CMainFrame::OnPrintPreview() {
    CMDIChildWnd* pChild = MDIGetActive();
    if (pChild == nullptr) {
        return;
    }
    ShowControlBar(&m_wndStatusDialogBar, false, true);
    ShowControlBar(&m_wndToolBar, false, true);
    // Closing the document window under its own preview would pull the document from under the pages:
    // its Close item is gone for as long as the preview runs, and back afterwards.
    const QPointer<QAction> pClose = FindCloseItem(pChild);
    const bool bCloseVisible = pClose != nullptr && pClose->isVisible();
    if (pClose != nullptr) {
        pClose->setVisible(false);
    }
    if (CView* pView = pChild->GetActiveView()) {
        pView->OnFilePrintPreview();
    }
    if (pClose != nullptr && bCloseVisible) {
        pClose->setVisible(true);
    }
    // The tree view brings the bars back when its preview ends; a preview of the card list, or none at
    // all, must not leave them hidden either.
    RestoreBars();
}
