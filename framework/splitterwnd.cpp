/*
 * Builds a fixed grid of panes as one vertical QSplitter holding a horizontal QSplitter per row,
 * with each cell a plain placeholder at first. CreateView swaps a view into a cell and records the
 * column width and row height asked for. These sizes are handed out once the widget has a real
 * width, either at once or on the first resize. m_panes holds the cells row by row and is what
 * GetPane, ActivateNext and the focus handling read. CreateStatic must run once before any
 * CreateView.
 */
#include "framework/splitterwnd.h"

#include "framework/document.h"
#include "framework/framewnd.h"
#include "framework/view.h"

#include <QApplication>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

CSplitterWnd::CSplitterWnd(QWidget* pParent) : QWidget(pParent) {}

CSplitterWnd::~CSplitterWnd() = default;

bool CSplitterWnd::CreateStatic(QWidget* pParent, int nRows, int nCols) {
    // A second call is refused once the rows exist, as are zero or negative counts.
    if (nRows < 1 || nCols < 1 || m_pRows != nullptr) {
        return false;
    }
    m_nRows = nRows;
    m_nCols = nCols;
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pRows = new QSplitter(Qt::Vertical, this);
    m_pRows->setChildrenCollapsible(false);
    pLayout->addWidget(m_pRows);
    for (int r = 0; r < nRows; ++r) {
        auto* pRow = new QSplitter(Qt::Horizontal, m_pRows);
        pRow->setChildrenCollapsible(false);
        m_pRows->addWidget(pRow);
        m_rowSplitters.push_back(pRow);
        for (int c = 0; c < nCols; ++c) {
            auto* pPlaceholder = new QWidget(pRow);
            pRow->addWidget(pPlaceholder);
            m_panes.push_back(pPlaceholder);
        }
    }
    // Zero means no size has been asked for yet; CreateView fills these in.
    m_colWidths.assign(static_cast<size_t>(nCols), 0);
    m_rowHeights.assign(static_cast<size_t>(nRows), 0);
    // A frame takes the splitter as its client widget; any other parent just adopts it.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(pParent)) {
        pFrame->SetClientWidget(this);
    } else if (pParent != nullptr) {
        setParent(pParent);
    }
    return true;
}

bool CSplitterWnd::CreateView(int nRow, int nCol, const ViewFactory& viewFactory, int cx, int cy,
                              CCreateContext* pContext) {
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols || !viewFactory) {
        return false;
    }
    // Row-major: in a 2x3 grid, row 1 column 2 is 1*3+2 = 5.
    const size_t nIndex = static_cast<size_t>(nRow * m_nCols + nCol);
    CView* pView = viewFactory();
    if (pView == nullptr) {
        return false;
    }
    QSplitter* pRow = m_rowSplitters[static_cast<size_t>(nRow)];
    // Made without a parent: the splitter takes a new child as an extra pane, so the view gets its place
    // through replaceWidget instead.
    if (!pView->Create(nullptr, pContext)) {
        // Deleted here because no widget owns the view yet.
        delete pView;
        return false;
    }
    QWidget* pOld = pRow->replaceWidget(nCol, pView);
    if (pOld != nullptr && pOld != pView) {
        // A placeholder, or a view made before for this pane.
        if (auto* pOldView = dynamic_cast<CView*>(pOld); pOldView != nullptr && pOldView->GetDocument()) {
            pOldView->GetDocument()->RemoveView(pOldView);
        }
        // deleteLater defers the deletion to the event loop.
        pOld->deleteLater();
    }
    pView->show();
    m_panes[nIndex] = pView;
    if (cx > 0) {
        m_colWidths[static_cast<size_t>(nCol)] = cx;
    }
    if (cy > 0) {
        m_rowHeights[static_cast<size_t>(nRow)] = cy;
    }
    // New sizes force a fresh distribution; until the widget has a real width, the distribution
    // waits for resizeEvent.
    m_bSizesApplied = false;
    if (width() > 1) {
        ApplyInitialSizes();
    }
    return true;
}

QWidget* CSplitterWnd::GetPane(int nRow, int nCol) const {
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols) {
        return nullptr;
    }
    QWidget* pPane = m_panes[static_cast<size_t>(nRow * m_nCols + nCol)];
    // Placeholders are not views and give null, so only filled cells are returned.
    return dynamic_cast<CView*>(pPane) != nullptr ? pPane : nullptr;
}

int CSplitterWnd::PaneIndexOf(const QWidget* pWidget) const {
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i] == pWidget) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CSplitterWnd::ActivateNext(bool bPrev) {
    const int nCount = GetPaneCount();
    if (nCount < 2) {
        return;
    }
    CFrameWnd* pFrame = nullptr;
    int nCurrent = -1;
    for (QWidget* pPane : m_panes) {
        if (auto* pView = dynamic_cast<CView*>(pPane)) {
            pFrame = pView->GetParentFrame();
            break;
        }
    }
    if (pFrame != nullptr) {
        nCurrent = PaneIndexOf(pFrame->GetActiveView());
    }
    // With no active view among the panes, the stepping starts from the first pane.
    if (nCurrent < 0) {
        nCurrent = 0;
    }
    for (int nStep = 1; nStep < nCount; ++nStep) {
        // With 3 panes, current 0 and bPrev, step 1 gives ((0-1)%3+3)%3 = 2; adding nCount brings
        // a negative remainder back into range.
        const int nNext = ((nCurrent + (bPrev ? -nStep : nStep)) % nCount + nCount) % nCount;
        // Placeholders are skipped, so the next filled cell is the one that gets focus.
        if (auto* pView = dynamic_cast<CView*>(m_panes[static_cast<size_t>(nNext)])) {
            if (pFrame != nullptr) {
                pFrame->SetActiveView(pView);
            }
            pView->SetFocus();
            return;
        }
    }
}

void CSplitterWnd::ApplyInitialSizes() {
    if (m_bSizesApplied || m_pRows == nullptr) {
        return;
    }
    m_bSizesApplied = true;
    const auto distribute = [](const std::vector<int>& wanted, int nTotal) {
        // Panes with a size keep it; what is left goes to the panes without one (the last pane at least).
        QList<int> sizes;
        int nFixed = 0;
        int nFree = 0;
        for (int n : wanted) {
            nFixed += n;
            nFree += n == 0 ? 1 : 0;
        }
        // Clamped at 0 when the sizes asked for exceed the total; the fixed sizes are then passed
        // on as they are.
        const int nRest = std::max(0, nTotal - nFixed);
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (wanted[i] > 0) {
                sizes << wanted[i];
            } else {
                sizes << (nFree > 0 ? nRest / nFree : 0);
            }
        }
        // Example: widths {200, 0, 0} in 800 px give {200, 300, 300}; {200, 300} has no free pane,
        // so the last one takes the 300 left over, giving {200, 600}.
        if (nFree == 0 && !sizes.isEmpty()) {
            sizes.back() += nRest;
        }
        return sizes;
    };
    for (QSplitter* pRow : m_rowSplitters) {
        // Every row gets the same column widths, so the columns line up across rows.
        pRow->setSizes(distribute(m_colWidths, width()));
    }
    m_pRows->setSizes(distribute(m_rowHeights, height()));
}

void CSplitterWnd::SetColumnStretch(int nCol, int nStretch) {
    for (QSplitter* pRow : m_rowSplitters) {
        // Columns past a row's count are skipped.
        if (nCol >= 0 && nCol < pRow->count()) {
            pRow->setStretchFactor(nCol, nStretch);
        }
    }
}

void CSplitterWnd::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    // A width of 1 or less is taken as not laid out yet.
    if (!m_bSizesApplied && pEvent->size().width() > 1) {
        ApplyInitialSizes();
    }
}

bool CSplitterWnd::focusNextPrevChild(bool bNext) {
    const QWidget* pFocus = QApplication::focusWidget();
    const bool bInPane = std::any_of(m_panes.begin(), m_panes.end(), [pFocus](const QWidget* pPane) {
        return pPane != nullptr && pFocus != nullptr && (pPane == pFocus || pPane->isAncestorOf(pFocus));
    });
    // Tab inside a pane, when there is more than one pane, moves to the next view instead of the
    // next widget; Shift+Tab (bNext false) goes back.
    if (GetPaneCount() > 1 && bInPane) {
        ActivateNext(!bNext);
        return true;
    }
    return QWidget::focusNextPrevChild(bNext);
}
