/*
 * Shows a print job's pages in a window of their own, drawn by the view's own OnPrint onto
 * scaled-down printer pages. CView::OnFilePrintPreview prepares the job, builds a CPrintPreview
 * over it and hands it to the modal runner; if the preview ends with Print, an ordinary print
 * command follows. CPrintPreview holds the navigation state: the first page in view, one or two
 * pages, and the zoom step. Each button or key handler changes that state and then calls
 * UpdateControls, which refreshes the buttons and status line and resizes the CPreviewPages widget
 * in the scroll area. CPreviewPages reads the state back on each paint and draws only the pages in
 * view through PaintPage.
 */
#include "framework/printpreview.h"

#include "framework/afxres.h"
#include "framework/document.h"
#include "framework/framewnd.h"
#include "framework/printjob.h"
#include "framework/textcodec.h"
#include "framework/view.h"
#include "framework/winapp.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

constexpr int kGap = 10;  // screen pixels around and between the pages
// Page height at each zoom step, as a multiple of the height that fits the window.
constexpr std::array<double, 3> kZoomFactors = {1.0, 2.0, 3.0};

}  // namespace

// The grey area with the pages on it. It draws only the pages in view: at most two.
class CPreviewPages : public QWidget {
public:
    // Starts without a parent; QScrollArea::setWidget in the preview's constructor reparents it
    // into the scroll area's viewport, which paintEvent then measures.
    explicit CPreviewPages(CPrintPreview* pPreview) : QWidget(nullptr), m_pPreview(pPreview) {
        // paintEvent fills its whole rectangle itself, so Qt need not clear the background first.
        setAutoFillBackground(false);
    }

    // The size of one page on the screen for a viewport of this size.
    QSize PageSize(const QSize& viewport) const {
        // Starts from a page as tall as the viewport less the gaps and derives its width from the
        // paper's aspect. Only at zoom 0 is that width capped so all shown pages fit side by side,
        // with the height shrunk to match. Example: an 800x600 viewport, aspect 1.4142 and two
        // pages give height 580 and width 410.1. That is over the cap of (800-30)/2 = 385, so the
        // page becomes 385 wide and qRound(544.47) = 544 tall.
        const int nPages = Shown();
        const double dAspect = m_pPreview->PaperAspect();
        double dHeight = std::max(1, viewport.height() - 2 * kGap);
        double dWidth = dHeight / dAspect;
        if (m_pPreview->GetZoom() == 0) {
            // Integer division by the page count; the max keeps the width positive for a viewport
            // narrower than its gaps.
            const double dMaxWidth = std::max(1, (viewport.width() - (nPages + 1) * kGap) / nPages);
            if (dWidth > dMaxWidth) {
                dWidth = dMaxWidth;
                dHeight = dWidth * dAspect;
            }
        }
        // The zoom step indexes kZoomFactors, so at zoom 1 the same viewport gives one 820x1160
        // page, larger than the viewport and reached by scrolling.
        const double dFactor = kZoomFactors[static_cast<size_t>(m_pPreview->GetZoom())];
        return QSize(std::max(1, qRound(dWidth * dFactor)), std::max(1, qRound(dHeight * dFactor)));
    }

    // Sizes the widget to hold every shown page with its gaps, but never smaller than the
    // viewport, so the grey fills the whole view; this size alone sets the scroll range.
    void Relayout(const QSize& viewport) {
        const QSize page = PageSize(viewport);
        const int nPages = Shown();
        const QSize needed(nPages * page.width() + (nPages + 1) * kGap, page.height() + 2 * kGap);
        resize(needed.expandedTo(viewport));
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*pEvent*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        // Measures against the viewport it sits in, the same size Relayout was given, so drawing
        // and layout agree on the page size.
        const QSize page = PageSize(parentWidget() ? parentWidget()->size() : size());
        const int nPages = Shown();
        const int nTotal = nPages * page.width() + (nPages - 1) * kGap;
        // Centres the row of pages, but never starts nearer than kGap to the left or top, so pages
        // wider than the view begin at the edge and scroll.
        int x = std::max(kGap, (width() - nTotal) / 2);
        const int y = std::max(kGap, (height() - page.height()) / 2);
        for (int i = 0; i < nPages; ++i) {
            const unsigned nPage = m_pPreview->GetCurrentPage() + static_cast<unsigned>(i);
            // In two-page view at the last page the second slot stays empty, because page numbers
            // past GetPageCount are not drawn.
            if (nPage > m_pPreview->GetPageCount()) {
                break;
            }
            const QRect target(x, y, page.width(), page.height());
            // The darker rectangle is offset by three pixels and drawn first, so the page covers
            // all of it but a shadow at the right and bottom.
            painter.fillRect(target.translated(3, 3), QColor(64, 64, 64));
            m_pPreview->PaintPage(painter, target, nPage);
            m_pPreview->NotePagePainted();
            x += page.width() + kGap;
        }
        // Emitted once per paint event, after NotePagePainted has counted each page this paint
        // drew.
        emit m_pPreview->pagePainted();
    }

private:
    // A zoomed view always shows a single page, whatever GetPagesShown says; UpdateControls and
    // NextPage follow the same rule.
    int Shown() const { return m_pPreview->GetZoom() > 0 ? 1 : m_pPreview->GetPagesShown(); }

    CPrintPreview* m_pPreview;
};

// Parented to the owner's top-level window but flagged Qt::Window, so it is a window of its own;
// RunModal later copies that window's geometry through parentWidget.
CPrintPreview::CPrintPreview(CView* pView, CPrintInfo* pInfo, QWidget* pOwner)
    : QWidget(pOwner ? pOwner->window() : nullptr, Qt::Window), m_pView(pView), m_pInfo(pInfo) {
    // A stored count outside 1 to 2 is clamped, so a zero from the application gives one page.
    m_nPagesShown = std::clamp(static_cast<int>(pInfo->m_nNumPreviewPages), 1, 2);
    if (pOwner != nullptr) {
        setWindowTitle(pOwner->window()->windowTitle() + QStringLiteral(" - Print Preview"));
    }

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    auto* pBar = new QWidget(this);
    auto* pBarLayout = new QHBoxLayout(pBar);
    pBarLayout->setContentsMargins(4, 4, 4, 4);
    // Each button is made on the bar, joins its layout and runs slot when clicked; the bar is the
    // connection's context, so the connection ends with the bar.
    auto addButton = [pBar, pBarLayout](const char* pszText, auto slot) {
        auto* pButton = new QPushButton(QString::fromLatin1(pszText), pBar);
        // Buttons are never auto-default and take no focus, so clicking one leaves the keyboard
        // with the window, whose keyPressEvent handles Escape and the page keys.
        pButton->setAutoDefault(false);
        pButton->setFocusPolicy(Qt::NoFocus);
        pBarLayout->addWidget(pButton);
        QObject::connect(pButton, &QPushButton::clicked, pBar, slot);
        return pButton;
    };
    addButton("&Print...", [this] { Print(); });
    m_pNext = addButton("&Next Page", [this] { NextPage(); });
    m_pPrev = addButton("Pre&v Page", [this] { PrevPage(); });
    // UpdateControls rewrites this button's text to name the mode it switches to.
    m_pPages = addButton("&Two Page", [this] { TogglePages(); });
    m_pZoomIn = addButton("Zoom &In", [this] { ZoomIn(); });
    m_pZoomOut = addButton("Zoom &Out", [this] { ZoomOut(); });
    addButton("&Close", [this] { Close(); });
    pBarLayout->addStretch(1);
    pLayout->addWidget(pBar);

    m_pScroll = new QScrollArea(this);
    // The pages widget keeps the size that Relayout gives it, so that size sets the scroll range.
    m_pScroll->setWidgetResizable(false);
    m_pScroll->setAlignment(Qt::AlignCenter);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pPagesWidget = new CPreviewPages(this);
    m_pScroll->setWidget(m_pPagesWidget);
    // Resizes of the viewport reach eventFilter, which lays the pages out again for the new size.
    m_pScroll->viewport()->installEventFilter(this);
    pLayout->addWidget(m_pScroll, 1);

    m_pStatus = new QLabel(this);
    m_pStatus->setContentsMargins(6, 2, 6, 2);
    pLayout->addWidget(m_pStatus);
    // Runs before the window is shown, so buttons, status and page size start out matching page 1.
    UpdateControls();
}

CPrintPreview::~CPrintPreview() = default;

// Caps the job's maximum page at 0xFFFF and lifts 0 to 1, so a job with no pages still shows one
// blank page.
unsigned CPrintPreview::GetPageCount() const { return std::max(1u, std::min(m_pInfo->GetMaxPage(), 0xFFFFu)); }

double CPrintPreview::PaperAspect() const {
    const QRectF paper = m_pInfo->GetPrinter()->pageLayout().fullRect(QPageLayout::Point);
    // Height over width of the full paper in points; a paper with no width falls back to a fixed
    // ratio instead of dividing by zero.
    return paper.width() > 0 ? paper.height() / paper.width() : 1.4142;
}

void CPrintPreview::PaintPage(QPainter& painter, const QRect& target, unsigned nPage) {
    painter.fillRect(target, Qt::white);
    QPrinter* pPrinter = m_pInfo->GetPrinter();
    const QPageLayout layout = pPrinter->pageLayout();
    const int nDpi = pPrinter->resolution();
    const QRect paper = layout.fullRectPixels(nDpi);
    const QRect printable = layout.paintRectPixels(nDpi);
    // A zero-width paper leaves just the white page, since no scale can be computed.
    if (paper.width() <= 0) {
        return;
    }
    // Maps the printer's pixel space onto target. The scale is the target width over the paper
    // width, and the origin then moves to the printable area's corner, so the view draws in the
    // same coordinates as on the printer. Example: a target 385 px wide over paper 4960 px wide
    // scales by about 0.0776.
    const double dScale = static_cast<double>(target.width()) / paper.width();
    // save and restore keep this clip and transform out of the next page and its shadow.
    painter.save();
    painter.setClipRect(target);
    painter.translate(target.topLeft());
    painter.scale(dScale, dScale);
    painter.translate(printable.topLeft());
    painter.setRenderHint(QPainter::TextAntialiasing);
    CDC dc(pPrinter, &painter, false);
    // The view takes the page number and drawing rectangle from the print info, so both are set
    // for this page before OnPrint; the page number stays set afterwards.
    m_pInfo->m_nCurPage = nPage;
    m_pInfo->m_rectDraw = QRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    m_pView->OnPrint(&dc, m_pInfo);
    painter.restore();
}

QImage CPrintPreview::RenderPage(unsigned nPage, int nWidth) {
    // The height follows the paper's aspect, and both sides are at least 1, so a zero or negative
    // width still yields a valid image.
    const int nHeight = std::max(1, qRound(nWidth * PaperAspect()));
    QImage image(std::max(1, nWidth), nHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, image.rect(), nPage);
    return image;
}

void CPrintPreview::UpdateControls() {
    const unsigned nCount = GetPageCount();
    const int nShown = m_nZoom > 0 ? 1 : m_nPagesShown;
    // Next stays enabled while a page lies beyond those in view. Example: with 5 pages, two shown
    // and page 4 first, 4 + 2 = 6 > 5, so Next is off and the status reads Pages 4-5.
    m_pNext->setEnabled(m_nCurrentPage + static_cast<unsigned>(nShown) <= nCount);
    m_pPrev->setEnabled(m_nCurrentPage > 1);
    m_pPages->setText(m_nPagesShown == 1 ? QStringLiteral("&Two Page") : QStringLiteral("&One Page"));
    // Two-page mode applies only at zoom 0, so the toggle is disabled while zoomed.
    m_pPages->setEnabled(m_nZoom == 0);
    m_pZoomIn->setEnabled(m_nZoom + 1 < static_cast<int>(kZoomFactors.size()));
    m_pZoomOut->setEnabled(m_nZoom > 0);
    // The last page in view is capped at the page count, so a two-page view of the final page 5
    // reads Page 5, not Pages 5-6.
    const unsigned nLast = std::min(nCount, m_nCurrentPage + static_cast<unsigned>(nShown) - 1);
    m_pStatus->setText(nLast > m_nCurrentPage ? QStringLiteral("Pages %1-%2").arg(m_nCurrentPage).arg(nLast)
                                              : QStringLiteral("Page %1").arg(m_nCurrentPage));
    // Every state change ends here, so the pages widget is resized and repainted for the new
    // state.
    m_pPagesWidget->Relayout(m_pScroll->viewport()->size());
}

void CPrintPreview::NextPage() {
    const int nShown = m_nZoom > 0 ? 1 : m_nPagesShown;
    // Moves by one page even when two are shown, and only while a page stays in view. Example:
    // with 3 pages, two shown and page 1 first, 1 + 2 = 3 <= 3, so the view becomes pages 2-3.
    if (m_nCurrentPage + static_cast<unsigned>(nShown) <= GetPageCount()) {
        ++m_nCurrentPage;
    }
    UpdateControls();
}

void CPrintPreview::PrevPage() {
    if (m_nCurrentPage > 1) {
        --m_nCurrentPage;
    }
    UpdateControls();
}

void CPrintPreview::TogglePages() {
    // The current page is kept, so switching to two pages at the last page shows that page alone.
    m_nPagesShown = m_nPagesShown == 1 ? 2 : 1;
    if (CWinApp* pApp = AfxGetApp()) {
        // Stored in the application, so the next preview opens in the same mode.
        pApp->m_nNumPreviewPages = m_nPagesShown;
    }
    UpdateControls();
}

void CPrintPreview::ZoomIn() {
    if (m_nZoom + 1 < static_cast<int>(kZoomFactors.size())) {
        ++m_nZoom;
    }
    UpdateControls();
}

void CPrintPreview::ZoomOut() {
    if (m_nZoom > 0) {
        --m_nZoom;
    }
    UpdateControls();
}

void CPrintPreview::Print() {
    // m_end set to Print lets OnFilePrintPreview start the print job once the preview is gone.
    m_end = fw::PreviewEnd::Print;
    Close();
}

void CPrintPreview::Close() {
    // closed is emitted only once, whichever of the buttons, Escape or the window's close box ends
    // the preview first.
    if (m_bClosed) {
        return;
    }
    m_bClosed = true;
    emit closed();
}

void CPrintPreview::closeEvent(QCloseEvent* pEvent) {
    Close();
    // Accepting lets the window close, and RunModal's loop has already been told through the
    // closed signal.
    pEvent->accept();
}

void CPrintPreview::keyPressEvent(QKeyEvent* pEvent) {
    switch (pEvent->key()) {
    case Qt::Key_Escape:
        Close();
        break;
    case Qt::Key_PageDown:
        NextPage();
        break;
    case Qt::Key_PageUp:
        PrevPage();
        break;
    default:
        QWidget::keyPressEvent(pEvent);
    }
}

bool CPrintPreview::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // Only resizes of the scroll area's viewport are handled here; every event still goes on to
    // the base class.
    if (pEvent->type() == QEvent::Resize && m_pScroll != nullptr && pWatched == m_pScroll->viewport()) {
        m_pPagesWidget->Relayout(m_pScroll->viewport()->size());
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

fw::PreviewEnd CPrintPreview::RunModal() {
    // Covers the owner's window exactly, or uses 800x600 when there is no owner.
    if (QWidget* pOwner = parentWidget()) {
        setGeometry(pOwner->geometry());
    } else {
        resize(800, 600);
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // A preview closed before the loop would starts would never emit closed again, so it skips the
    // loop.
    if (!m_bClosed) {
        QEventLoop loop;
        connect(this, &CPrintPreview::closed, &loop, &QEventLoop::quit);
        // Nested event loop: application-modal, so the other windows take no input until closed
        // quits it.
        loop.exec();
    }
    hide();
    // Closed unless Print set m_end.
    return m_end;
}

// --- CView's preview -----------------------------------------------------------------------------------------

void CView::OnFilePrintPreview() {
    CPrintInfo info;
    info.m_bPreview = true;
    if (CWinApp* pApp = AfxGetApp()) {
        // Negative stored counts become 0, which the preview's constructor lifts to one page.
        info.m_nNumPreviewPages = static_cast<unsigned>(std::max(pApp->m_nNumPreviewPages, 0));
    }
    // When OnPreparePrinting refuses, nothing has begun, so there is nothing to end.
    if (!OnPreparePrinting(&info)) {
        return;
    }
    QPrinter* pPrinter = info.GetPrinter();
    CDC dc(pPrinter, nullptr, false);
    // m_rectDraw gets the printer's full printable size in device pixels before OnBeginPrinting
    // sees it; PaintPage sets it again for each page.
    info.m_rectDraw = QRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    OnBeginPrinting(&dc, &info);
    fw::PreviewEnd end = fw::PreviewEnd::Closed;
    {
        // The block destroys the preview window before OnEndPrintPreview runs, so the window no
        // longer exists when the job ends.
        CPrintPreview preview(this, &info, this);
        end = fw::GetModalRunner().RunPreview(preview);
    }
    OnEndPrintPreview(&dc, &info);
    // Print in the preview closes it and starts an ordinary print job.
    if (end == fw::PreviewEnd::Print) {
        // The print command goes through the main frame only after OnEndPrintPreview, so the
        // preview's job has ended before the new one starts.
        if (CFrameWnd* pMain = AfxGetMainWnd()) {
            pMain->SendCommand(ID_FILE_PRINT);
        }
    }
}
