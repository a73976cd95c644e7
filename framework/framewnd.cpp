/*
 * CFrameWnd is a main window whose central widget hosts a vertical layout: docked dialog bars on
 * top, the client view below them taking the rest of the room. For top-level frames, LoadFrame
 * loads the title, icon, menu bar and accelerators from resources, then OnCreate and
 * OnCreateClient make the view. Menus, toolbars and accelerators all send commands through
 * SendCommand, which first asks the update rules and then routes through the active view, the
 * frame's own handlers and the application. A single-shot idle timer, armed by input anywhere in
 * the program, refreshes toolbar buttons and status indicators, while each menu refreshes its
 * items when it is about to show. Closing goes through OnClose, which asks the documents, then
 * DestroyWindow, which detaches the views and deletes the frame later.
 */
#include "framework/framewnd.h"

#include "framework/afxres.h"
#include "framework/dialogbar.h"
#include "framework/document.h"
#include "framework/fwcommon.h"
#include "framework/resources.h"
#include "framework/restypes.h"
#include "framework/statusbar.h"
#include "framework/textcodec.h"
#include "framework/toolbar.h"
#include "framework/view.h"
#include "framework/winapp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Dynamic properties on actions: the command id they send, and the mark on the menu item that the
// recent files replace.
constexpr const char* PropCommand = "fwCommand";
constexpr const char* PropMruPlaceholder = "fwMruPlaceholder";

int CommandOf(const QAction* pAction) {
    const QVariant value = pAction->property(PropCommand);
    // Actions without the property (submenus, separators) give 0, which is treated as no command.
    return value.isValid() ? value.toInt() : 0;
}

QString EscapeMnemonic(const QString& str) {
    QString result = str;
    // File names are shown literally in menus, e.g. "R&D.txt" becomes "R&&D.txt" so no mnemonic is
    // made from it.
    result.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return result;
}

}  // namespace

CFrameWnd::CFrameWnd(QWidget* pParent) : QMainWindow(pParent) {
    // Bars and the client share this host, so a bar docked at the top pushes the view down rather
    // than overlapping it.
    m_pClientHost = new QWidget(this);
    m_pClientLayout = new QVBoxLayout(m_pClientHost);
    m_pClientLayout->setContentsMargins(0, 0, 0, 0);
    m_pClientLayout->setSpacing(0);
    setCentralWidget(m_pClientHost);

    // A zero-interval single-shot timer runs once after the pending events; requests made while it
    // is active fold into that one run.
    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setSingleShot(true);
    m_pIdleTimer->setInterval(0);
    connect(m_pIdleTimer, &QTimer::timeout, this, [this] { OnIdleUpdateCmdUI(); });
}

CFrameWnd::~CFrameWnd() {
    // Views still attached (a frame deleted without DestroyWindow) leave their documents while this is
    // still a frame they can ask about.
    ReleaseViews();
    // Cleared so the application no longer hands out a deleted frame as its main window.
    if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
    }
}

// --- creation ----------------------------------------------------------------------------------------------

bool CFrameWnd::LoadFrame(int nIDResource, CFrameWnd* /*pParentWnd*/, CCreateContext* pContext) {
    // PreCreateWindow may set a size; both dimensions must be positive for it to apply.
    m_nIDResource = nIDResource;
    CREATESTRUCT cs;
    if (!PreCreateWindow(cs)) {
        return false;
    }
    if (cs.cx > 0 && cs.cy > 0) {
        resize(cs.cx, cs.cy);
    }
    // Child frames take no title, menu or accelerators of their own; they use the main window's.
    if (!IsChildFrame()) {
        const std::string strTitle = fw::PromptPart(fw::LoadResString(nIDResource));
        m_strTitle = strTitle.empty() ? fw::AppTitle() : strTitle;
        const QIcon icon = fw::LoadIcon(nIDResource);
        if (!icon.isNull()) {
            setWindowIcon(icon);
        }
        LoadMenuBar(nIDResource);
        LoadAccelTable(nIDResource);
        OnCommand(ID_VIEW_TOOLBAR, [this] { OnBarCheck(AFX_IDW_TOOLBAR); });
        OnCommand(ID_VIEW_STATUS_BAR, [this] { OnBarCheck(AFX_IDW_STATUS_BAR); });
        // Makes the update rule for one bar: disabled when the bar does not exist, checked while
        // it is visible.
        const auto barRule = [this](int nBarID) {
            return [this, nBarID](CCmdUI* pCmdUI) {
                QWidget* pBar = GetControlBar(nBarID);
                pCmdUI->Enable(pBar != nullptr);
                pCmdUI->SetCheck(pBar != nullptr && !pBar->isHidden() ? 1 : 0);
            };
        };
        OnUpdateCommand(ID_VIEW_TOOLBAR, barRule(AFX_IDW_TOOLBAR));
        OnUpdateCommand(ID_VIEW_STATUS_BAR, barRule(AFX_IDW_STATUS_BAR));
        // Input anywhere in the program arms the idle refresh of the command states.
        qApp->installEventFilter(this);
    }
    // By convention -1 from OnCreate fails the whole creation.
    if (OnCreate(pContext) == -1) {
        return false;
    }
    // Run after OnCreate so dialog bars made there are docked at the top of the client.
    RecalcLayout();
    OnUpdateFrameTitle(true);
    if (!IsChildFrame()) {
        SetMessageText(IdleMessage());
        RequestIdleUpdate();
    }
    return true;
}

bool CFrameWnd::PreCreateWindow(CREATESTRUCT& /*cs*/) { return true; }

// Maps the client's success to the 0 / -1 convention of OnCreate.
int CFrameWnd::OnCreate(CCreateContext* pContext) { return OnCreateClient(pContext) ? 0 : -1; }

bool CFrameWnd::OnCreateClient(CCreateContext* pContext) {
    if (pContext != nullptr && pContext->m_pNewViewClass) {
        return CreateView(pContext) != nullptr;
    }
    return true;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext) {
    if (pContext == nullptr || !pContext->m_pNewViewClass) {
        return nullptr;
    }
    // The context carries a factory for the view class; a view whose Create fails is deleted here
    // and nothing is shown.
    CView* pView = pContext->m_pNewViewClass();
    if (pView == nullptr) {
        return nullptr;
    }
    if (!pView->Create(m_pClientHost, pContext)) {
        delete pView;
        return nullptr;
    }
    SetClientWidget(pView);
    return pView;
}

void CFrameWnd::SetClientWidget(QWidget* pClient) {
    if (m_pClient == pClient) {
        return;
    }
    if (m_pClient != nullptr) {
        // The old client leaves the layout but is neither hidden nor deleted; its owner decides.
        m_pClientLayout->removeWidget(m_pClient);
    }
    m_pClient = pClient;
    if (pClient != nullptr) {
        if (pClient->parentWidget() != m_pClientHost) {
            pClient->setParent(m_pClientHost);
        }
        // Stretch 1 gives the client all room left by the bars, which are inserted with stretch 0.
        m_pClientLayout->addWidget(pClient, 1);
        pClient->show();
    }
}

// --- views and documents -------------------------------------------------------------------------------------

void CFrameWnd::SetActiveView(CView* pViewNew, bool bNotify) {
    CView* pViewOld = m_pActiveView;
    if (pViewNew == pViewOld) {
        return;
    }
    m_pActiveView = pViewNew;
    // The old view is deactivated before the new one is activated.
    if (bNotify && pViewOld != nullptr) {
        pViewOld->OnActivateView(false, pViewNew, pViewOld);
    }
    // Checked again because the old view's handler may have changed the active view in the
    // meantime.
    if (bNotify && pViewNew != nullptr && m_pActiveView == pViewNew) {
        pViewNew->OnActivateView(true, pViewNew, pViewOld);
    }
    RequestIdleUpdate();
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* pView = GetActiveView();
    return pView != nullptr ? pView->GetDocument() : nullptr;
}

std::vector<CView*> CFrameWnd::GetFrameViews() const {
    std::vector<CView*> views;
    // The search is recursive, so views of nested frames are found too; the filter keeps only
    // those whose own frame is this one.
    const QList<CView*> all = findChildren<CView*>();
    for (CView* pView : all) {
        if (pView->GetParentFrame() == this) {
            views.push_back(pView);
        }
    }
    // The document's order is the order the views were made in (the first view first).
    if (!views.empty() && views.front()->GetDocument() != nullptr) {
        const std::vector<CView*>& order = views.front()->GetDocument()->GetViews();
        // Views unknown to the document get the index past the end and go last; the stable sort
        // keeps their found order among themselves.
        std::stable_sort(views.begin(), views.end(), [&](CView* a, CView* b) {
            const auto ia = std::find(order.begin(), order.end(), a) - order.begin();
            const auto ib = std::find(order.begin(), order.end(), b) - order.begin();
            return ia < ib;
        });
    }
    return views;
}

void CFrameWnd::InitialUpdateFrame(CDocument* /*pDoc*/, bool bMakeVisible) {
    const std::vector<CView*> views = GetFrameViews();
    if (GetActiveView() == nullptr && !views.empty()) {
        // The first view becomes active silently; it is notified below once the frame is shown.
        SetActiveView(views.front(), false);
    }
    if (bMakeVisible) {
        for (CView* pView : views) {
            pView->OnInitialUpdate();
        }
        ActivateFrame(-1);
        if (CView* pView = GetActiveView()) {
            pView->OnActivateView(true, pView, pView);
        }
    }
    OnUpdateFrameTitle(true);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1) {
        // -1 means the default: a hidden frame is simply shown, a visible one is restored from
        // minimized or maximized.
        nCmdShow = isHidden() ? SW_SHOW : SW_SHOWNORMAL;
    }
    ShowWindow(nCmdShow);
    // Only top-level frames are raised and activated.
    if (isWindow()) {
        raise();
        activateWindow();
    }
}

void CFrameWnd::OnUpdateFrameTitle(bool bAddToTitle) {
    std::string strTitle = m_strTitle;
    if (bAddToTitle) {
        if (CDocument* pDoc = GetActiveDocument(); pDoc != nullptr && !pDoc->GetTitle().empty()) {
            // e.g. frame title "Editor" and document "a.txt" give "Editor - a.txt"; with an empty
            // frame title only "a.txt" is shown.
            strTitle = strTitle.empty() ? pDoc->GetTitle() : strTitle + " - " + pDoc->GetTitle();
        }
    }
    setWindowTitle(fw::BytesToQString(strTitle));
}

bool CFrameWnd::OnClose() {
    CWinApp* pApp = AfxGetApp();
    // Returns whether the frame goes away.
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        // The main window: every modified document is asked about first; Cancel keeps everything open.
        if (!pApp->SaveAllModified()) {
            return false;
        }
        pApp->CloseAllDocuments(false);
        DestroyWindow();
        return true;
    }
    CDocument* pDoc = GetActiveDocument();
    if (pDoc != nullptr) {
        if (!pDoc->CanCloseFrame(this)) {
            return false;
        }
        const std::vector<CFrameWnd*> frames = pDoc->GetFrames();
        // When this is the document's only frame, closing the document destroys the frame too,
        // through its DestroyWindow.
        if (frames.size() == 1 && frames.front() == this) {
            pDoc->OnCloseDocument();
            return true;
        }
    }
    DestroyWindow();
    return true;
}

void CFrameWnd::ReleaseViews() {
    // Set first so DestroyWindow, SendCommand and idle updates reached while the documents react
    // return at once for this frame.
    m_bDestroyed = true;
    m_pActiveView = nullptr;
    const std::vector<CView*> views = GetFrameViews();
    for (CView* pView : views) {
        if (CDocument* pDoc = pView->GetDocument()) {
            // May close an auto-delete document that loses its last view.
            pDoc->RemoveView(pView);
        }
    }
}

void CFrameWnd::DestroyWindow() {
    // A second call does nothing, whether it comes from a document, OnClose or the destructor.
    if (m_bDestroyed) {
        return;
    }
    ReleaseViews();
    m_pIdleTimer->stop();
    hide();
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        // The main window is gone: the event loop ends. Without a running loop (tests) exit() would
        // make every later modal loop return at once, so it is only called inside one.
        if (QThread::currentThread()->loopLevel() > 0) {
            QCoreApplication::exit(0);
        }
    }
    // Deleted once the event loop gets back, so the handler that called this can still finish on
    // the frame.
    deleteLater();
}

void CFrameWnd::SetTitle(const std::string& strTitle) {
    m_strTitle = strTitle;
    OnUpdateFrameTitle(true);
}

void CFrameWnd::ShowWindow(int nCmdShow) {
    switch (nCmdShow) {
    case SW_HIDE:
        hide();
        break;
    case SW_SHOWMAXIMIZED:
        showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        showMinimized();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        showNormal();
        break;
    default:
        // Unknown codes just show the window as it is.
        show();
        break;
    }
}

void CFrameWnd::UpdateWindow() { update(); }

void CFrameWnd::CenterWindow() {
    QRect area;
    // A child widget is centred in its parent; a top-level window in its screen's available area,
    // falling back to the primary screen, or left where it is with no screen at all.
    if (QWidget* pParent = parentWidget(); pParent != nullptr && !isWindow()) {
        area = pParent->rect();
    } else {
        QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen();
        if (pScreen == nullptr) {
            return;
        }
        area = pScreen->availableGeometry();
    }
    // The frame geometry includes the title bar, so the whole window is centred.
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

// --- commands ---------------------------------------------------------------------------------------------------

bool CFrameWnd::RouteCmdMsg(int nID, CCmdUI* pUpdate) {
    // The active view is asked first; what it does not handle falls to the frame's own handlers
    // and then, in OnCmdMsg, to the application.
    if (CView* pView = GetActiveView(); pView != nullptr && pView->OnCmdMsg(nID, pUpdate)) {
        return true;
    }
    return CCmdTarget::OnCmdMsg(nID, pUpdate);
}

bool CFrameWnd::OnCmdMsg(int nID, CCmdUI* pUpdate) {
    if (RouteCmdMsg(nID, pUpdate)) {
        return true;
    }
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, pUpdate);
}

// A non-null CCmdUI asks a handler only for state; a null one, as in SendCommand, runs the
// command.
void CFrameWnd::UpdateCmdUI(CCmdUI& cmdUI) { OnCmdMsg(cmdUI.m_nID, &cmdUI); }

bool CFrameWnd::IsCommandEnabled(int nID) {
    CCmdUI cmdUI(nID);
    UpdateCmdUI(cmdUI);
    return cmdUI.IsEnabled();
}

bool CFrameWnd::IsCommandChecked(int nID) {
    CCmdUI cmdUI(nID);
    UpdateCmdUI(cmdUI);
    return cmdUI.IsCheckSet() && cmdUI.GetCheck() != 0;
}

bool CFrameWnd::SendCommand(int nID) {
    // Id 0 stands for no command, and a destroyed frame runs none.
    if (m_bDestroyed || nID == 0) {
        return false;
    }
    // The rules decide first, whoever sends the command: a disabled command never runs.
    if (!IsCommandEnabled(nID)) {
        return false;
    }
    // Armed before running so the toolbar reflects whatever the command changes.
    RequestIdleUpdate();
    return OnCmdMsg(nID, nullptr);
}

void CFrameWnd::PostCommand(int nID) {
    // Runs after the current event returns; Qt drops the call if the frame is deleted first.
    QTimer::singleShot(0, this, [this, nID] { SendCommand(nID); });
}

void CFrameWnd::RequestIdleUpdate() {
    CFrameWnd* pTarget = this;
    // Only the main window's timer refreshes the toolbars and status bar, so child frames arm that
    // one.
    if (IsChildFrame()) {
        pTarget = AfxGetMainWnd();
    }
    if (pTarget != nullptr && !pTarget->m_bDestroyed && pTarget->m_pIdleTimer != nullptr &&
        !pTarget->m_pIdleTimer->isActive()) {
        pTarget->m_pIdleTimer->start();
    }
}

void CFrameWnd::ApplyState(QAction* pAction, int nID, std::map<int, CCmdUI>& cache, bool bMenu) {
    // One query per id in a pass, even when the id appears in several places.
    auto it = cache.find(nID);
    if (it == cache.end()) {
        CCmdUI cmdUI(nID);
        UpdateCmdUI(cmdUI);
        it = cache.emplace(nID, cmdUI).first;
    }
    const CCmdUI& cmdUI = it->second;
    pAction->setEnabled(cmdUI.IsEnabled());
    if (cmdUI.IsCheckSet()) {
        pAction->setCheckable(true);
        pAction->setChecked(cmdUI.GetCheck() != 0);
    } else if (pAction->isCheckable()) {
        pAction->setChecked(false);
    }
    // Only menu items take text from the rules; toolbar buttons keep their own.
    if (bMenu && cmdUI.IsTextSet()) {
        pAction->setText(fw::BytesToQString(cmdUI.GetText()));
    }
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    if (m_bDestroyed) {
        return;
    }
    std::map<int, CCmdUI> cache;
    // Only toolbars directly under the frame; ids of 0 or less, such as separators, are skipped.
    const QList<CToolBar*> toolbars = findChildren<CToolBar*>(Qt::FindDirectChildrenOnly);
    for (CToolBar* pBar : toolbars) {
        for (int i = 0; i < pBar->GetButtonCount(); ++i) {
            const int nID = pBar->GetItemID(i);
            if (QAction* pAction = pBar->GetItemAction(i); pAction != nullptr && nID > 0) {
                ApplyState(pAction, nID, cache, false);
            }
        }
    }
    // Indicator panes refresh with the same pass.
    if (auto* pStatus = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) {
        pStatus->UpdateIndicators();
    }
}

// --- menus and accelerators --------------------------------------------------------------------------------------

void CFrameWnd::HookActionToCommand(QAction* pAction, int nID) {
    pAction->setProperty(PropCommand, nID);
    const std::string strPrompt = GetMessageString(nID);
    if (!strPrompt.empty()) {
        pAction->setStatusTip(fw::BytesToQString(strPrompt));
    }
    // Menu items run through SendCommand, so a command disabled by its rule does not run even if
    // the item was enabled when shown.
    connect(pAction, &QAction::triggered, this, [this, nID] { SendCommand(nID); });
}

// Screen readers take an item's whole text as its name, so the key label after the tab would be read as
// part of it. The label becomes the item's shortcut instead, which the menu shows in the same place; it
// acts only while its own menu has the focus, so the frame's accelerators stay the only keys elsewhere.
namespace {
void SetMenuItemText(QAction* pAction, const QString& strText) {
    const qsizetype nTab = strText.indexOf(QLatin1Char('\t'));
    // e.g. "&Open...\tCtrl+O" gives the text "&Open..." and the shortcut Ctrl+O. With no tab, or
    // with keys that do not parse as exactly one sequence, the whole text is kept.
    const QKeySequence keys =
        nTab < 0 ? QKeySequence()
                 : QKeySequence::fromString(strText.mid(nTab + 1).trimmed(), QKeySequence::PortableText);
    if (keys.count() != 1) {
        pAction->setText(strText);
        return;
    }
    pAction->setText(strText.left(nTab));
    pAction->setShortcut(keys);
    // Acts only while this menu has the focus, so it does not compete with the frame's
    // accelerators.
    pAction->setShortcutContext(Qt::WidgetShortcut);
}
} // namespace

QMenu* CFrameWnd::BuildPopup(const fw::MenuItem& item) {
    // Parented to the frame, so the popup survives being taken off the bar when the menu is
    // switched.
    auto* pMenu = new QMenu(fw::BytesToQString(item.text), this);
    connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] { OnMenuAboutToShow(pMenu); });
    // Hovered items replace the status text with their tips, so the idle message comes back when
    // the menu closes.
    connect(pMenu, &QMenu::aboutToHide, this, [this] { SetMessageText(IdleMessage()); });
    for (const fw::MenuItem& child : item.children) {
        switch (child.kind) {
        case fw::MenuItem::Separator:
            pMenu->addSeparator();
            break;
        case fw::MenuItem::Popup:
            // Built recursively, depth first, in template order.
            pMenu->addMenu(BuildPopup(child));
            break;
        case fw::MenuItem::Command: {
            auto* pAction = new QAction(pMenu);
            SetMenuItemText(pAction, fw::BytesToQString(child.text));
            HookActionToCommand(pAction, child.id);
            // Items marked inactive and items without an id start disabled; the rules update them
            // when their menu shows.
            pAction->setEnabled(!child.inactive && child.id != 0);
            if (child.id == ID_FILE_MRU_FILE1) {
                pAction->setProperty(PropMruPlaceholder, true);
            }
            pMenu->addAction(pAction);
            break;
        }
        }
    }
    return pMenu;
}

bool CFrameWnd::LoadMenuBar(int nIDMenu) {
    // Menus are built once per id and cached in m_menus; a switch only swaps the bar's actions.
    auto it = m_menus.find(nIDMenu);
    if (it == m_menus.end()) {
        const fw::MenuTemplate* pTemplate = fw::FindMenuTemplate(nIDMenu);
        if (pTemplate == nullptr) {
            // With no template the bar stays as it was.
            return false;
        }
        std::vector<QAction*> barActions;
        for (const fw::MenuItem& item : pTemplate->items) {
            if (item.kind == fw::MenuItem::Popup) {
                barActions.push_back(BuildPopup(item)->menuAction());
            } else if (item.kind == fw::MenuItem::Command) {
                auto* pAction = new QAction(fw::BytesToQString(item.text), this);
                HookActionToCommand(pAction, item.id);
                barActions.push_back(pAction);
            }
        }
        it = m_menus.emplace(nIDMenu, std::move(barActions)).first;
    }
    QMenuBar* pBar = menuBar();
    // The popups belong to the frame, so taking them off the bar keeps them for the next switch.
    for (QAction* pAction : pBar->actions()) {
        pBar->removeAction(pAction);
    }
    pBar->addActions(QList<QAction*>(it->second.begin(), it->second.end()));
    m_nMenuID = nIDMenu;
    return true;
}

std::vector<QAction*> CFrameWnd::FindMenuItems(int nID) const {
    std::vector<QAction*> found;
    // Searches only the menu currently on the bar.
    auto it = m_menus.find(m_nMenuID);
    if (it == m_menus.end()) {
        return found;
    }
    std::vector<QMenu*> stack;
    for (QAction* pAction : it->second) {
        if (pAction->menu() != nullptr) {
            stack.push_back(pAction->menu());
        } else if (CommandOf(pAction) == nID) {
            found.push_back(pAction);
        }
    }
    // Depth first, in menu order.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        QMenu* pMenu = stack.back();
        stack.pop_back();
        std::vector<QMenu*> subMenus;
        for (QAction* pAction : pMenu->actions()) {
            if (pAction->menu() != nullptr) {
                subMenus.push_back(pAction->menu());
            } else if (!pAction->isSeparator() && CommandOf(pAction) == nID) {
                found.push_back(pAction);
            }
        }
        // Pushed in reverse for the same reason, so children are visited in menu order before the
        // next sibling.
        stack.insert(stack.end(), subMenus.rbegin(), subMenus.rend());
    }
    return found;
}

QMenu* CFrameWnd::PrepareMenuFor(int nID) {
    std::vector<QAction*> items = FindMenuItems(nID);
    // The recent-file items exist only after their menu has shown once, so ids 2 to 4 fall back to
    // the placeholder's menu.
    if (items.empty() && nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE4) {
        items = FindMenuItems(ID_FILE_MRU_FILE1);
    }
    if (items.empty()) {
        return nullptr;
    }
    // The menu is refreshed before being returned, so its items hold current state.
    auto* pMenu = qobject_cast<QMenu*>(items.front()->parent());
    if (pMenu != nullptr) {
        OnMenuAboutToShow(pMenu);
    }
    return pMenu;
}

void CFrameWnd::OnMenuAboutToShow(QMenu* pMenu) {
    UpdateRecentFileItems(pMenu);
    UpdateMenuStates(pMenu);
}

void CFrameWnd::UpdateRecentFileItems(QMenu* pMenu) {
    QAction* pPlaceholder = nullptr;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->property(PropMruPlaceholder).toBool()) {
            pPlaceholder = pAction;
            break;
        }
    }
    if (pPlaceholder == nullptr) {
        return;
    }
    // The recent-file items made the last time this menu showed are deleted and made again from
    // the current list.
    std::vector<QAction*>& shown = m_mruActions[pMenu];
    for (QAction* pAction : shown) {
        delete pAction;
    }
    shown.clear();
    CWinApp* pApp = AfxGetApp();
    const std::vector<std::string> files = pApp ? pApp->GetRecentFileList() : std::vector<std::string>();
    // With no recent file the placeholder stays, grayed by the rule of ID_FILE_MRU_FILE1.
    pPlaceholder->setVisible(files.empty());
    const QString strPrompt = pPlaceholder->statusTip();
    // At most four files; e.g. the second one shows as "&2 /home/u/a.txt" and sends
    // ID_FILE_MRU_FILE1 + 1, with the placeholder's status tip.
    for (size_t i = 0; i < files.size() && i < 4; ++i) {
        const QString strText = QStringLiteral("&%1 %2").arg(i + 1).arg(EscapeMnemonic(fw::BytesToQString(files[i])));
        auto* pAction = new QAction(strText, pMenu);
        HookActionToCommand(pAction, ID_FILE_MRU_FILE1 + static_cast<int>(i));
        pAction->setStatusTip(strPrompt);
        pMenu->insertAction(pPlaceholder, pAction);
        shown.push_back(pAction);
    }
}

void CFrameWnd::UpdateMenuStates(QMenu* pMenu) {
    std::map<int, CCmdUI> cache;
    for (QAction* pAction : pMenu->actions()) {
        // Submenus are skipped here; each refreshes its own items when it shows.
        if (pAction->isSeparator() || pAction->menu() != nullptr) {
            continue;
        }
        const int nID = CommandOf(pAction);
        if (nID > 0) {
            ApplyState(pAction, nID, cache, true);
        }
    }
}

bool CFrameWnd::LoadAccelTable(int nIDResource) {
    const fw::AcceleratorTable* pTable = fw::FindAcceleratorTable(nIDResource);
    // With no table, the accelerators loaded before stay in place.
    if (pTable == nullptr) {
        return false;
    }
    for (QAction* pAction : m_accelActions) {
        delete pAction;
    }
    m_accelActions.clear();
    // One action per command with all its keys.
    std::vector<std::pair<int, QList<QKeySequence>>> keys;
    for (const fw::Accelerator& accel : pTable->entries) {
        const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(accel.keys), QKeySequence::PortableText);
        // Key texts that do not parse are dropped.
        if (sequence.isEmpty()) {
            continue;
        }
        auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& entry) { return entry.first == accel.command; });
        if (it == keys.end()) {
            keys.emplace_back(accel.command, QList<QKeySequence>{sequence});
        } else {
            it->second.append(sequence);
        }
    }
    for (const auto& [nID, sequences] : keys) {
        auto* pAction = new QAction(this);
        pAction->setShortcuts(sequences);
        // Only while the main window (or a view in it) has the focus; never in a dialog.
        pAction->setShortcutContext(Qt::WindowShortcut);
        pAction->setProperty(PropCommand, nID);
        // Accelerators go through SendCommand too, so a disabled command ignores its keys.
        connect(pAction, &QAction::triggered, this, [this, nID = nID] { SendCommand(nID); });
        addAction(pAction);
        m_accelActions.push_back(pAction);
    }
    return true;
}

// --- status bar and control bars ---------------------------------------------------------------------------------

std::string CFrameWnd::IdleMessage() const {
    std::string str = fw::LoadResString(AFX_IDS_IDLEMESSAGE);
    // "Ready" stands in when the resource string is missing or empty.
    return str.empty() ? std::string("Ready") : str;
}

void CFrameWnd::SetMessageText(const std::string& strText) {
    if (auto* pStatus = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) {
        // The ID_SEPARATOR pane holds messages; without one, pane 0 is used. Without a status bar
        // nothing happens.
        const int nPane = pStatus->CommandToIndex(ID_SEPARATOR);
        pStatus->SetPaneText(nPane < 0 ? 0 : nPane, strText);
    }
}

std::string CFrameWnd::GetMessageText() const {
    if (auto* pStatus = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) {
        const int nPane = pStatus->CommandToIndex(ID_SEPARATOR);
        return pStatus->GetPaneText(nPane < 0 ? 0 : nPane);
    }
    return {};
}

std::string CFrameWnd::GetMessageString(int nID) const { return nID > 0 ? fw::PromptPart(fw::LoadResString(nID)) : std::string(); }

QWidget* CFrameWnd::GetControlBar(int nID) const {
    // Bars directly under the frame come first; dialog bars docked in the client are children of
    // the host, since the layout moved them there.
    for (QObject* pObject : children()) {
        if (auto* pToolBar = qobject_cast<CToolBar*>(pObject); pToolBar != nullptr && pToolBar->GetBarId() == nID) {
            return pToolBar;
        }
        if (auto* pStatus = qobject_cast<CStatusBar*>(pObject); pStatus != nullptr && pStatus->GetBarId() == nID) {
            return pStatus;
        }
        if (auto* pBar = dynamic_cast<CDialogBar*>(pObject); pBar != nullptr && pBar->GetBarId() == nID) {
            return pBar;
        }
    }
    if (m_pClientHost != nullptr) {
        for (QObject* pObject : m_pClientHost->children()) {
            if (auto* pBar = dynamic_cast<CDialogBar*>(pObject); pBar != nullptr && pBar->GetBarId() == nID) {
                return pBar;
            }
        }
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(QWidget* pBar, bool bShow, bool /*bDelay*/) {
    if (pBar == nullptr) {
        return;
    }
    pBar->setVisible(bShow);
    RequestIdleUpdate();
}

void CFrameWnd::DockTopBar(QWidget* pBar) {
    if (m_pClientLayout->indexOf(pBar) >= 0) {
        return;
    }
    // m_nTopBars puts each new bar under the ones docked before it and above the client; stretch 0
    // keeps the bar at its own height.
    m_pClientLayout->insertWidget(m_nTopBars, pBar, 0);
    ++m_nTopBars;
}

void CFrameWnd::DockControlBar(QWidget* pBar) {
    if (pBar == nullptr) {
        return;
    }
    if (auto* pToolBar = qobject_cast<QToolBar*>(pBar)) {
        // A toolbar goes to the top toolbar area unless it already sits in an area of this frame.
        if (toolBarArea(pToolBar) == Qt::NoToolBarArea || pToolBar->parentWidget() != this) {
            addToolBar(Qt::TopToolBarArea, pToolBar);
        }
        return;
    }
    DockTopBar(pBar);
}

void CFrameWnd::RecalcLayout() {
    // Dialog bars made with this frame as their parent go to the top of the client, under the toolbar.
    for (QObject* pObject : children()) {
        if (auto* pBar = dynamic_cast<CDialogBar*>(pObject)) {
            DockTopBar(pBar);
        }
    }
}

void CFrameWnd::OnBarCheck(int nBarID) {
    if (QWidget* pBar = GetControlBar(nBarID)) {
        // Toggles: a hidden bar is shown, a visible one hidden.
        ShowControlBar(pBar, pBar->isHidden(), false);
    }
}

// --- events -------------------------------------------------------------------------------------------------------

void CFrameWnd::closeEvent(QCloseEvent* pEvent) {
    // A frame already destroyed closes without asking again.
    if (m_bDestroyed || OnClose()) {
        pEvent->accept();
    } else {
        pEvent->ignore();
    }
}

bool CFrameWnd::event(QEvent* pEvent) {
    // Status tips of hovered items and widgets show in the status bar; an empty tip, sent on
    // leaving an item, brings back the idle message. Child frames leave the event to the default
    // handling.
    if (pEvent->type() == QEvent::StatusTip && !IsChildFrame()) {
        const QString strTip = static_cast<QStatusTipEvent*>(pEvent)->tip();
        SetMessageText(strTip.isEmpty() ? IdleMessage() : fw::QStringToBytes(strTip));
        return true;
    }
    return QMainWindow::event(pEvent);
}

bool CFrameWnd::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // Installed on the application by LoadFrame for top-level frames; it only watches input, focus
    // and activation to arm the idle refresh, and never consumes the event.
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Wheel:
        RequestIdleUpdate();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}
