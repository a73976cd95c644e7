#include "ui/childfrm.h"
#include "ui/windowplacement.h"

#include "framework/mdiframewnd.h"
#include "ui/quorrellistview.h"
#include "ui/quorrelview.h"

#include <QMdiArea>
#include <algorithm>
#include <QMenuBar>

namespace {
// The list keeps this much of the window; the tree takes the rest.
constexpr int kListPaneWidth = 240;
}  // namespace

CChildFrame::CChildFrame() = default;

CChildFrame::~CChildFrame() = default;

bool CChildFrame::OnCreateClient(CCreateContext* pContext) {
    if (!m_wndSplitter.CreateStatic(this, 1, 2)) {
        return false;
    }
    // The window is maximised as soon as it shows, so the MDI area's width is what it will have; before
    // its first layout its own width says nothing yet.
    int nClientRight = width();
    if (CMDIFrameWnd* pFrame = GetMDIFrame(); pFrame && pFrame->GetMDIClient()) {
        nClientRight = std::max(nClientRight, pFrame->GetMDIClient()->viewport()->width());
    }
    // The split the user left the last document window with, when there is room for it.
    const int nRemembered = placement::RememberedTreeWidth(nClientRight);
    const int nTreeWidth = nRemembered > 0 ? nRemembered : std::max(nClientRight - kListPaneWidth, 1);
    if (!m_wndSplitter.CreateView(0, 0, [] { return new CQuorrelView; }, nTreeWidth, 0, pContext)) {
        return false;
    }
    if (!m_wndSplitter.CreateView(0, 1, [] { return new CQuorrelListView; }, 0, 0, pContext)) {
        return false;
    }
    // A wider window gives the card list, whose texts are long, the extra width.
    m_wndSplitter.SetColumnStretch(0, 0);
    m_wndSplitter.SetColumnStretch(1, 1);
    return true;
}

void CChildFrame::ActivateFrame(int nCmdShow) {
    MDIMaximize();
    CMDIChildWnd::ActivateFrame(nCmdShow);
    if (CMDIFrameWnd* pFrame = GetMDIFrame()) {
        pFrame->menuBar()->update();
    }
}

void CChildFrame::OnMDIActivate(bool bActivate, CMDIChildWnd* pActivateWnd, CMDIChildWnd* pDeactivateWnd) {
    CMDIChildWnd::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    // Only the active view hears of the activation. While that is the card list, the tree still shows its
    // document's status, or the status bar would go on showing the window left.
    auto* pTree = dynamic_cast<CQuorrelView*>(m_wndSplitter.GetPane(0, 0));
    if (bActivate && pTree && GetActiveView() != pTree) {
        pTree->ShowDocumentStatus();
    }
}
