#include "framework/view.h"

#include "framework/afxres.h"
#include "framework/document.h"
#include "framework/framewnd.h"
#include "framework/splitterwnd.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A view becomes its frame's active view when the user puts the focus into it: a click, Tab or a
// shortcut. Qt also moves the focus on its own, and that must not change the active view: off a widget
// that is being hidden (a maximised document window is restored and shown again when another one is
// maximised, a closing window goes) and back to a window's last focus widget when it is activated. Such
// a move that lands in a view other than its frame's active view passes the focus on to the active view,
// so the keys go where the commands go.
class CFocusWatcher : public QObject {
public:
    explicit CFocusWatcher(QObject* pParent) : QObject(pParent) {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget* pOld, QWidget* pNow) { OnFocusChanged(pOld, pNow); });
    }

protected:
    // QApplication sends the focus event just before it emits focusChanged; only the event has the reason.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::FocusIn && pObject->isWidgetType()) {
            m_pFocusIn = static_cast<QWidget*>(pObject);
            m_reason = static_cast<QFocusEvent*>(pEvent)->reason();
        }
        return false;
    }

private:
    static CView* ViewOf(QWidget* pWidget) {
        for (; pWidget != nullptr; pWidget = pWidget->parentWidget()) {
            if (auto* pView = dynamic_cast<CView*>(pWidget)) {
                return pView;
            }
            if (pWidget->isWindow()) {
                return nullptr;
            }
        }
        return nullptr;
    }

    bool IsUserMove(QWidget* pOld, QWidget* pNow) const {
        if (m_pFocusIn != pNow) {
            return false;
        }
        switch (m_reason) {
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            return true;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            // Qt hands the focus on with a Tab reason when the widget that has it is hidden.
            return pOld == nullptr || pOld->isVisible();
        default:
            return false;
        }
    }

    void OnFocusChanged(QWidget* pOld, QWidget* pNow) {
        CView* pView = ViewOf(pNow);
        if (pView == nullptr || !pView->isVisible() || pView->GetDocument() == nullptr) {
            return;
        }
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame == nullptr || pFrame->IsDestroyed()) {
            return;
        }
        CView* pActive = pFrame->GetActiveView();
        if (pActive == pView) {
            return;
        }
        if (pActive == nullptr || IsUserMove(pOld, pNow)) {
            pFrame->SetActiveView(pView);
        } else if (pActive->isVisible()) {
            pActive->SetFocus();
        }
    }

    QPointer<QWidget> m_pFocusIn;
    Qt::FocusReason m_reason = Qt::OtherFocusReason;
};

// One watcher serves every view.
void WatchFocus() {
    static bool s_bWatching = false;
    if (s_bWatching || qApp == nullptr) {
        return;
    }
    s_bWatching = true;
    auto* pWatcher = new CFocusWatcher(qApp);
    qApp->installEventFilter(pWatcher);
}

}  // namespace

CView::CView(QWidget* pParent) : QWidget(pParent) {
    WatchFocus();
    setFocusPolicy(Qt::StrongFocus);
    OnCommand(ID_NEXT_PANE, [this] {
        if (CSplitterWnd* pSplitter = GetParentSplitter()) {
            pSplitter->ActivateNext(false);
        }
    });
    OnCommand(ID_PREV_PANE, [this] {
        if (CSplitterWnd* pSplitter = GetParentSplitter()) {
            pSplitter->ActivateNext(true);
        }
    });
    auto paneRule = [this](CCmdUI* pCmdUI) {
        CSplitterWnd* pSplitter = GetParentSplitter();
        pCmdUI->Enable(pSplitter != nullptr && pSplitter->GetPaneCount() > 1);
    };
    OnUpdateCommand(ID_NEXT_PANE, paneRule);
    OnUpdateCommand(ID_PREV_PANE, paneRule);
}

CView::~CView() {
    if (CFrameWnd* pFrame = GetParentFrame()) {
        if (pFrame->GetActiveView() == this) {
            pFrame->SetActiveView(nullptr, false);
        }
    }
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveView(this);
    }
}

bool CView::Create(QWidget* pParent, CCreateContext* pContext) {
    if (pContext == nullptr || pContext->m_pCurrentDoc == nullptr) {
        return false;
    }
    if (pParent != nullptr && parentWidget() != pParent) {
        setParent(pParent);
    }
    pContext->m_pCurrentDoc->AddView(this);
    pContext->m_pLastView = this;
    return true;
}

CFrameWnd* CView::GetParentFrame() const {
    for (QWidget* pWidget = parentWidget(); pWidget != nullptr; pWidget = pWidget->parentWidget()) {
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(pWidget)) {
            return pFrame;
        }
    }
    return nullptr;
}

CSplitterWnd* CView::GetParentSplitter() const {
    for (QWidget* pWidget = parentWidget(); pWidget != nullptr; pWidget = pWidget->parentWidget()) {
        if (auto* pSplitter = qobject_cast<CSplitterWnd*>(pWidget)) {
            return pSplitter;
        }
        if (dynamic_cast<CFrameWnd*>(pWidget) != nullptr) {
            return nullptr;
        }
    }
    return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* /*pSender*/, intptr_t /*lHint*/, CObject* /*pHint*/) {}

void CView::OnActivateView(bool bActivate, CView* pActivateView, CView* /*pDeactiveView*/) {
    if (bActivate && pActivateView == this && window()->isActiveWindow()) {
        SetFocus();
    }
}

void CView::SetFocus() {
    if (m_pControl != nullptr) {
        m_pControl->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

bool CView::OnCmdMsg(int nID, CCmdUI* pUpdate) {
    if (CCmdTarget::OnCmdMsg(nID, pUpdate)) {
        return true;
    }
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, pUpdate);
}

void CView::SetViewControl(QWidget* pControl) {
    m_pControl = pControl;
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(pControl);
    setFocusProxy(pControl);
}
