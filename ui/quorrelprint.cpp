// The tree view's printing: every card of the document as a text listing, page by page, for the printer
// and for the print preview alike.
#include "ui/quorrelview.h"

#include "cardstore/card.h"
#include "cardstore/quorreldoc.h"
#include "framework/afxres.h"
#include "framework/modalrunner.h"
#include "framework/printjob.h"
#include "framework/sysservices.h"
#include "framework/textcodec.h"
#include "framework/winapp.h"
#include "ui/cardtext.h"
#include "ui/mainfrm.h"

#include <algorithm>

namespace {

constexpr char kProductName[] = "Quorrel";
constexpr char kNotesLabel[] = "Notes";
constexpr char kMsgNothingToPrint[] = "There are no cards to print.";
constexpr char kAtmCategory[] = "ATM/PIN Cards";

// A value prints at most this much of its field.
constexpr size_t kMaxPrintedField = 127;
// A note longer than this breaks onto a second line.
constexpr int kNoteLineLimit = 70;
// The longest date text the footer prints.
constexpr size_t kMaxDateText = 31;
// The footer stands this far above the bottom margin, in pixels of a 600 dots-per-inch page.
constexpr int kFooterOffset = 210;
constexpr int kFooterOffsetDpi = 600;

// Lines a card block takes, and the line heights from one card to the next.
constexpr int kCardLines = 5;
constexpr int kCardLinesWithNote = 8;
constexpr int kCardPitch = 6;
constexpr int kCardPitchWithNote = 9;

}  // namespace

void CQuorrelView::RegisterPrintCommands() {
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(false); });
    OnCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(true); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

bool CQuorrelView::IsPrintAtmOn() const {
    const CMainFrame* pFrame = GetFrame();
    return pFrame == nullptr || pFrame->m_bPrintATM == 1;
}

bool CQuorrelView::IsPrintNotesOn() const {
    const CMainFrame* pFrame = GetFrame();
    return pFrame == nullptr || pFrame->m_bPrintNotes == 1;
}

int CQuorrelView::CountCardsToPrint() const {
    const CQuorrelDoc* pDoc = GetDocument();
    if (pDoc == nullptr) {
        return 0;
    }
    const int nAtm = FindCategoryIndex(kAtmCategory);
    const bool bAtm = IsPrintAtmOn();
    int nCount = 0;
    for (int nCategory : kTreeCategoryOrder) {
        if (nCategory != nAtm || bAtm) {
            nCount += pDoc->GetCategoryArray(nCategory).GetCount();
        }
    }
    return nCount;
}

bool CQuorrelView::OnPreparePrinting(CPrintInfo* pInfo) {
    // A job without a card would only feed the printer an empty page; the preview still shows one.
    if (!pInfo->m_bPreview && CountCardsToPrint() == 0) {
        if (CMainFrame* pFrame = GetFrame()) {
            pFrame->MessageBox(kMsgNothingToPrint, fw::MB_OK | fw::MB_ICONINFORMATION);
        } else {
            CWinApp* pApp = AfxGetApp();
            fw::MessageBox(kMsgNothingToPrint, pApp ? pApp->GetAppName() : std::string(),
                           fw::MB_OK | fw::MB_ICONINFORMATION);
        }
        return false;
    }
    return DoPreparePrinting(pInfo);
}

void CQuorrelView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
    TEXTMETRIC tm;
    pDC->GetTextMetrics(tm);
    m_nLineHeight = tm.tmHeight;
    m_nCharWidth = tm.tmMaxCharWidth;

    const int W = pDC->GetDeviceCaps(HORZRES);
    const int H = pDC->GetDeviceCaps(VERTRES);
    const int X = pDC->GetDeviceCaps(LOGPIXELSX);
    const int Y = pDC->GetDeviceCaps(LOGPIXELSY);
    m_sizePage = QSize(W, H);
    m_rectPage = QRect(QPoint(0, 0), QPoint(W, H));
    m_rectPrint = QRect(QPoint(X / 2, Y / 3), QPoint(W - X / 2, H - Y / 2));
    // The footer's distance was measured on a 600 dots-per-inch page; other resolutions keep its length.
    m_nFooterY = m_rectPrint.bottom() - kFooterOffset * Y / kFooterOffsetDpi;

    CountPages();
    pInfo->SetMaxPage(static_cast<unsigned>(m_nPageCount));
}

void CQuorrelView::BuildPrintList() {
    const CQuorrelDoc* pDoc = GetDocument();
    if (pDoc == nullptr) {
        return;
    }
    m_printCards.reserve(m_printCards.size() + static_cast<size_t>(CountCardsToPrint()));
    const int nAtm = FindCategoryIndex(kAtmCategory);
    const bool bAtm = IsPrintAtmOn();
    for (int nCategory : kTreeCategoryOrder) {
        if (nCategory == nAtm && !bAtm) {
            continue;
        }
        const CCardArray& cards = pDoc->GetCategoryArray(nCategory);
        for (int32_t i = 0; i < cards.GetCount(); ++i) {
            m_printCards.push_back(cards.GetCard(i));
        }
    }
}

void CQuorrelView::CountPages() {
    BuildPrintList();
    const auto n = static_cast<int64_t>(m_printCards.size());
    const bool bNotes = IsPrintNotesOn();
    const int nBlock = (bNotes ? kCardLinesWithNote : kCardLines) * m_nLineHeight;
    const int nPitch = (bNotes ? kCardPitchWithNote : kCardPitch) * m_nLineHeight;
    // Cards fit between the first card line and the footer, so no block runs into the footer or off the
    // page, whatever the page's shape. A page too small for one card still prints one per page.
    const int nFirstY = m_rectPrint.top() + 3 * m_nCharWidth;
    const int nRoom = m_nFooterY - nFirstY;
    int nCardsPerPage = 1;
    if (nPitch > 0 && nRoom >= nBlock) {
        nCardsPerPage = std::max(1, (nRoom - nBlock) / nPitch + 1);
    }
    m_nCardsPerPage = nCardsPerPage;
    // No page without a card on it.
    const int64_t nPages = n == 0 ? 0 : (n + m_nCardsPerPage - 1) / m_nCardsPerPage;
    m_nPageCount = static_cast<int>(std::min<int64_t>(nPages, 0xFFFF));
}

void CQuorrelView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    PrintPageHeader(pDC);
    PrintPageFooter(pDC, pInfo->m_nCurPage);
    PrintCards(pDC, pInfo->m_nCurPage);
    CTreeView::OnPrint(pDC, pInfo);
}

void CQuorrelView::PrintPageHeader(CDC* pDC) {
    const std::string strTitle = GetDocument() ? GetDocument()->GetTitle() : std::string();
    // Right-aligned by the text's own width, so a long title never runs off the left of the page.
    pDC->TextOut(m_rectPrint.right() - pDC->GetTextExtent(strTitle), m_rectPrint.top(), strTitle);
    pDC->TextOut(m_rectPrint.left(), m_rectPrint.top(), kProductName);
}

void CQuorrelView::PrintPageFooter(CDC* pDC, unsigned nPage) {
    pDC->TextOut((m_rectPrint.right() - m_rectPrint.left()) / 2, m_nFooterY, std::to_string(nPage));
    const std::string strDate = fw::TruncateUtf8(fw::GetSystemServices().GetShortDate(), kMaxDateText);
    pDC->TextOut(m_rectPrint.right() - pDC->GetTextExtent(strDate), m_nFooterY, strDate);
}

void CQuorrelView::PrintCards(CDC* pDC, unsigned nPage) {
    const CQuorrelDoc* pDoc = GetDocument();
    if (nPage < 1 || m_nCardsPerPage < 1 || pDoc == nullptr) {
        return;
    }
    const bool bNotes = IsPrintNotesOn();
    const int h = m_nLineHeight;
    const int w = m_nCharWidth;
    const int L = m_rectPrint.left();
    const auto nFirst = static_cast<size_t>(nPage - 1) * static_cast<size_t>(m_nCardsPerPage);
    const size_t nEnd = std::min(nFirst + static_cast<size_t>(m_nCardsPerPage), m_printCards.size());
    int k = 0;
    for (size_t i = nFirst; i < nEnd; ++i) {
        const CCard* pCard = m_printCards[i];
        if (pCard == nullptr) {
            continue;
        }
        const int y = m_rectPrint.top() + 3 * w + k * (bNotes ? kCardPitchWithNote : kCardPitch) * h;
        ++k;
        pDC->TextOut(L, y, pCard->GetCategory());
        std::string strLabels[4];
        const int c = pDoc->GetCategoryLabels(pCard->GetCategory(), strLabels[0], strLabels[1], strLabels[2],
                                              strLabels[3]);
        const std::string* pFields[4] = {&pCard->GetField1(), &pCard->GetField2(), &pCard->GetField3(),
                                         &pCard->GetField4()};
        for (int j = 1; j <= 4; ++j) {
            const auto n = static_cast<size_t>(j - 1);
            pDC->TextOut(L + 2 * w, y + j * h, strLabels[n]);
            // The secret field too: the paper copy is the one place it shows in clear.
            pDC->TextOut(L + 2 * w + c * w, y + j * h, fw::TruncateUtf8(*pFields[n], kMaxPrintedField));
        }
        if (bNotes) {
            PrintCardNote(pDC, L + 2 * w, y + 5 * h, pCard->GetNote());
        }
    }
}

void CQuorrelView::PrintCardNote(CDC* pDC, int x, int y, const std::string& strNote) {
    std::string strFirst;
    std::string strSecond;
    if (strNote.size() < static_cast<size_t>(kNoteLineLimit)) {
        strFirst = strNote;
    } else {
        SplitText(strNote, FindLineBreak(strNote, kNoteLineLimit), strFirst, strSecond);
        const size_t nStart = strSecond.find_first_not_of(" \t\r\n");
        strSecond.erase(0, nStart == std::string::npos ? strSecond.size() : nStart);
    }
    pDC->TextOut(x, y, kNotesLabel);
    pDC->TextOut(x, y + m_nLineHeight, strFirst);
    pDC->TextOut(x, y + 2 * m_nLineHeight, strSecond);
}

void CQuorrelView::OnEndPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) { m_printCards.clear(); }

void CQuorrelView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo) {
    m_printCards.clear();
    if (CMainFrame* pFrame = GetFrame()) {
        pFrame->RestoreBars();
    }
    CTreeView::OnEndPrintPreview(pDC, pInfo);
}
