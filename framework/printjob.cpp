/*
 * Implements the device context, print information and application printer declared with it, plus
 * CView's print protocol. A CDC measures with its attribute device and draws through a QPainter
 * that may be attached later. CPrintInfo makes its own printer on first use, copied from the
 * application's printer. GetAppPrinter keeps a single QPrinter in a holder owned by the
 * application object. CView::PrintJob calls OnPreparePrinting, then OnBeginPrinting, opens a
 * painter on the printer, calls OnPrint once for each page of the clamped range, and calls
 * OnEndPrinting on each path that follows OnBeginPrinting.
 */
#include "framework/printjob.h"

#include "framework/afxres.h"
#include "framework/document.h"
#include "framework/fwcommon.h"
#include "framework/modalrunner.h"
#include "framework/textcodec.h"
#include "framework/view.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace {

// Shown when the painter cannot begin on the printer.
constexpr char kMsgCannotStart[] = "Could not start print job.";
constexpr double kDefaultFontPoints = 10.0;

// The application's printer settings go with the QApplication, never outliving it.
class CPrinterHolder : public QObject {
public:
    // Parented to the application object, so the application deletes it; the QPointer in
    // GetAppPrinter then becomes null.
    explicit CPrinterHolder(QObject* pParent)
        : QObject(pParent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}
    std::unique_ptr<QPrinter> m_printer;
};

}  // namespace

// --- CDC -----------------------------------------------------------------------------------------------------

CDC::CDC(QPaintDevice* pAttrib, QPainter* pPainter, bool bPrinting)
    : m_pAttrib(pAttrib), m_pPainter(nullptr), m_bPrinting(bPrinting) {
    // The desktop's ordinary face at 10 points, with no ligatures or kerning: a printed password must
    // show every character as typed. Its size is set in device pixels, so a preview page scaled from the
    // printer's pixels shows exactly the printed layout.
    m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Falls back to 96 dpi without a device. At 600 dpi the size is 10 × 600 / 72 = 83.3, so 83
    // px; at 96 dpi it is 13 px. The max keeps the size at least 1.
    const int nDpi = m_pAttrib != nullptr ? m_pAttrib->logicalDpiY() : 96;
    m_font.setPixelSize(std::max(1, qRound(kDefaultFontPoints * nDpi / 72.0)));
    m_font.setKerning(false);
    m_font.setStyleStrategy(QFont::PreferNoShaping);
    SetPainter(pPainter);
}

CDC::~CDC() = default;

// Each painter attached gets the font and a black pen, so printer and preview painters draw alike.
// Null detaches, and TextOut then returns false.
void CDC::SetPainter(QPainter* pPainter) {
    m_pPainter = pPainter;
    if (m_pPainter != nullptr) {
        m_pPainter->setFont(m_font);
        m_pPainter->setPen(Qt::black);
    }
}

// Returns 0 without an attribute device and for any index not handled here.
int CDC::GetDeviceCaps(int nIndex) const {
    if (m_pAttrib == nullptr) {
        return 0;
    }
    switch (nIndex) {
    case HORZRES:
        return m_pAttrib->width();
    case VERTRES:
        return m_pAttrib->height();
    case LOGPIXELSX:
        return m_pAttrib->logicalDpiX();
    case LOGPIXELSY:
        return m_pAttrib->logicalDpiY();
    default:
        return 0;
    }
}

bool CDC::GetTextMetrics(TEXTMETRIC& tm) const {
    // Measured against the attribute device, so the values are in its pixels.
    const QFontMetrics metrics(m_font, m_pAttrib);
    tm.tmHeight = metrics.height();
    tm.tmAscent = metrics.ascent();
    tm.tmDescent = metrics.descent();
    tm.tmAveCharWidth = metrics.averageCharWidth();
    tm.tmMaxCharWidth = metrics.maxWidth();
    return true;
}

namespace {

// Replaces each newline, carriage return and tab with one space, so "a\r\nb" becomes "a  b".
// GetTextExtent and TextOut share it, so the measured width matches the drawn text.
QString OneLine(const std::string& strText) {
    QString text = fw::BytesToQString(strText);
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

}  // namespace

int CDC::GetTextExtent(const std::string& strText) const {
    return QFontMetrics(m_font, m_pAttrib).horizontalAdvance(OneLine(strText));
}

bool CDC::TextOut(int x, int y, const std::string& strText) {
    if (m_pPainter == nullptr) {
        return false;
    }
    const QFontMetrics metrics(m_font, m_pAttrib);
    // drawText places the baseline, so adding the ascent puts the text's top at y.
    m_pPainter->drawText(QPoint(x, y + metrics.ascent()), OneLine(strText));
    return true;
}

// --- CPrintInfo ----------------------------------------------------------------------------------------------

CPrintInfo::CPrintInfo() = default;
CPrintInfo::~CPrintInfo() = default;

// The first call creates the printer and copies the application's settings into it. Later calls
// return the same printer, so choices made in the print dialog stay with the job.
QPrinter* CPrintInfo::GetPrinter() {
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        fw::CopyPrinterSettings(fw::GetAppPrinter(), *m_pPrinter);
    }
    return m_pPrinter.get();
}

// --- the application's printer ------------------------------------------------------------------------------

namespace fw {

QPrinter& GetAppPrinter() {
    // When the application deletes the holder, the QPointer turns null and a later call makes a
    // new holder.
    static QPointer<CPrinterHolder> s_pHolder;
    if (s_pHolder.isNull()) {
        s_pHolder = new CPrinterHolder(QCoreApplication::instance());
    }
    return *s_pHolder->m_printer;
}

void CopyPrinterSettings(const QPrinter& from, QPrinter& to) {
    // The printer first: choosing one resets the engine and with it the settings below.
    if (to.printerName() != from.printerName()) {
        to.setPrinterName(from.printerName());
    }
    to.setOutputFileName(from.outputFileName());
    // The output format is copied only when there is no output file name and the formats differ.
    if (from.outputFileName().isEmpty() && from.outputFormat() != to.outputFormat()) {
        to.setOutputFormat(from.outputFormat());
    }
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
}

bool ShowPrintDialog(PrintDialogRequest& request) {
    if (request.printer == nullptr) {
        return false;
    }
    QPrintDialog dialog(request.printer, request.owner);
    // maxPage is clamped before the int cast; the default is already 0xFFFF.
    dialog.setMinMax(static_cast<int>(request.minPage), static_cast<int>(std::min(request.maxPage, 0xFFFFu)));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // A chosen page range is copied, with negative values raised to 0. Any other choice stores 0
    // and 0, which CPrintInfo reads as the whole document.
    if (request.printer->printRange() == QPrinter::PageRange) {
        request.fromPage = static_cast<unsigned>(std::max(request.printer->fromPage(), 0));
        request.toPage = static_cast<unsigned>(std::max(request.printer->toPage(), 0));
    } else {
        request.fromPage = request.toPage = 0;
    }
    return true;
}

bool ShowPageSetupDialog(PageSetupRequest& request) {
    if (request.printer == nullptr) {
        return false;
    }
    QPageSetupDialog dialog(request.printer, request.owner);
    return dialog.exec() == QDialog::Accepted;
}

// The result is ignored, because the dialog edits the application's printer in place.
void OnFilePrintSetup() {
    PageSetupRequest request;
    request.printer = &GetAppPrinter();
    request.owner = MessageOwner();
    GetModalRunner().PageSetupDialog(request);
}

}  // namespace fw

// --- the print protocol of CView -----------------------------------------------------------------------------

bool CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CView::OnBeginPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) {}

void CView::OnPrint(CDC* pDC, CPrintInfo* /*pInfo*/) { OnDraw(pDC); }

void CView::OnDraw(CDC* /*pDC*/) {}

void CView::OnEndPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) {}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo) { OnEndPrinting(pDC, pInfo); }

// Preview and direct printing skip the dialog and keep the printer as set. On Cancel this returns
// false, and PrintJob stops before OnBeginPrinting.
bool CView::DoPreparePrinting(CPrintInfo* pInfo) {
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        return true;
    }
    fw::PrintDialogRequest request;
    request.printer = pInfo->GetPrinter();
    request.minPage = pInfo->GetMinPage();
    request.maxPage = pInfo->GetMaxPage();
    request.owner = window();
    if (!fw::GetModalRunner().PrintDialog(request)) {
        return false;
    }
    pInfo->SetPageRange(request.fromPage, request.toPage);
    // The printer and paper chosen stay the application's choice for the next job.
    fw::CopyPrinterSettings(*request.printer, fw::GetAppPrinter());
    return true;
}

void CView::OnFilePrint(bool bDirect) {
    CPrintInfo info;
    info.m_bDirect = bDirect;
    PrintJob(info);
}

bool CView::PrintJob(CPrintInfo& info) {
    if (!OnPreparePrinting(&info)) {
        return false;
    }
    QPrinter* pPrinter = info.GetPrinter();
    if (CDocument* pDoc = GetDocument()) {
        pPrinter->setDocName(fw::BytesToQString(pDoc->GetTitle()));
    }
    // No painter yet: OnBeginPrinting can measure through the printer before anything is sent to
    // it.
    CDC dc(pPrinter, nullptr, true);
    info.m_rectDraw = QRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    OnBeginPrinting(&dc, &info);

    // Example: minimum 1, maximum 3 and a chosen 2–5 give pages 2 to 3. A range of 0 means the
    // range minimum to maximum.
    const unsigned nFrom = std::max(info.GetFromPage(), info.GetMinPage());
    const unsigned nTo = std::min(info.GetToPage(), info.GetMaxPage());
    if (nFrom > nTo) {
        // No page to print: nothing goes to the printer.
        OnEndPrinting(&dc, &info);
        return false;
    }
    QPainter painter;
    if (!painter.begin(pPrinter)) {
        OnEndPrinting(&dc, &info);
        fw::MessageBox(kMsgCannotStart, fw::AppTitle(), fw::MB_OK | fw::MB_ICONEXCLAMATION, fw::MessageOwner());
        return false;
    }
    dc.SetPainter(&painter);
    bool bPrinted = true;
    // The loop stops early if m_bContinuePrinting is cleared. A new page is started before every
    // page except the first, and m_rectDraw is reset before each page so one OnPrint's change does
    // not carry over.
    for (unsigned nPage = nFrom; nPage <= nTo && info.m_bContinuePrinting; ++nPage) {
        if (nPage != nFrom && !pPrinter->newPage()) {
            bPrinted = false;
            break;
        }
        info.m_nCurPage = nPage;
        info.m_rectDraw = QRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        OnPrint(&dc, &info);
    }
    dc.SetPainter(nullptr);
    // end() is written first so it runs even after a failed newPage.
    bPrinted = painter.end() && bPrinted;
    OnEndPrinting(&dc, &info);
    return bPrinted;
}
