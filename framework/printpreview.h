#pragma once
// The print preview of a view: the pages of a job as the printer would get them, one or two side by side
// ("Settings" / "PreviewPages" of the application), with the buttons Print, Next Page, Prev Page,
// One Page / Two Page, Zoom In, Zoom Out and Close. It draws through the view's OnPrint on a page scaled
// from the printer's pixels, and only the pages in view, so opening it costs the same for any length of
// document.
//
// CView::OnFilePrintPreview makes it after OnBeginPrinting and runs it through the modal runner; the real
// runner shows it over the main window until it is closed (RunModal), a test's runner looks at its pages
// (RenderPage) and presses its buttons.
#include "framework/modalrunner.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class CPrintInfo;
class CView;
class CPreviewPages;

class CPrintPreview : public QWidget {
    Q_OBJECT
public:
    CPrintPreview(CView* pView, CPrintInfo* pInfo, QWidget* pOwner);
    ~CPrintPreview() override;

    // The pages the preview offers: the job's maximum page, and a blank first page when the job has none.
    unsigned GetPageCount() const;
    // The first page in view, from 1.
    unsigned GetCurrentPage() const { return m_nCurrentPage; }
    // 1 or 2 pages side by side.
    int GetPagesShown() const { return m_nPagesShown; }
    int GetZoom() const { return m_nZoom; }

    // The buttons.
    void NextPage();
    void PrevPage();
    // One Page / Two Page; the choice is the application's for the next preview.
    void TogglePages();
    void ZoomIn();
    void ZoomOut();
    void Print();
    void Close();
    bool IsClosed() const { return m_bClosed; }
    fw::PreviewEnd GetEnd() const { return m_end; }

    // Page nPage drawn as the preview draws it, nWidth pixels wide with the paper's proportions.
    QImage RenderPage(unsigned nPage, int nWidth);
    // Pages drawn on the screen so far.
    int GetPagesPainted() const { return m_nPagesPainted; }

    // The real runner's part: shown over the owner's window until closed.
    fw::PreviewEnd RunModal();

    // Draws page nPage (paper, margins and the view's drawing) into target.
    void PaintPage(QPainter& painter, const QRect& target, unsigned nPage);
    // The paper's height over its width.
    double PaperAspect() const;
    void NotePagePainted() { ++m_nPagesPainted; }

signals:
    void pagePainted();
    void closed();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void UpdateControls();

    CView* m_pView;
    CPrintInfo* m_pInfo;
    unsigned m_nCurrentPage = 1;
    int m_nPagesShown = 1;
    int m_nZoom = 0;
    bool m_bClosed = false;
    fw::PreviewEnd m_end = fw::PreviewEnd::Closed;
    int m_nPagesPainted = 0;

    QPushButton* m_pNext = nullptr;
    QPushButton* m_pPrev = nullptr;
    QPushButton* m_pPages = nullptr;
    QPushButton* m_pZoomIn = nullptr;
    QPushButton* m_pZoomOut = nullptr;
    QLabel* m_pStatus = nullptr;
    QScrollArea* m_pScroll = nullptr;
    CPreviewPages* m_pPagesWidget = nullptr;
};
