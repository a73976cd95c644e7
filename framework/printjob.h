#pragma once
// Printing for views: a device context over a QPrinter in high resolution (or over a preview page scaled
// from it), the print information a job carries from page to page, and the application's printer
// settings that Print Setup edits and every job starts from.
//
// A view prints through the protocol of CView (OnPreparePrinting, OnBeginPrinting, OnPrint, OnEndPrinting,
// OnEndPrintPreview). CView::PrintJob runs it: the print dialog (not for direct printing), the page
// loop into the printer, and "Could not start print job." when the printer refuses to start. The print
// dialog and the page setup dialog go through the modal runner, so tests answer them; a test chooses
// "Print to File (PDF)" by giving the printer an output file.
#include <QFont>
#include <QRect>
#include <memory>
#include <string>

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

// Device capabilities asked with CDC::GetDeviceCaps.
enum : int { HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };

// Metrics of the device context's font, in device pixels.
struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

// The device a view draws a page on. Measurements come from the attribute device (the printer, also in
// preview); drawing goes to the painter, which for a preview page is scaled from printer pixels to the
// screen. Coordinates are printer device pixels with (0, 0) the top-left corner of the printable page.
class CDC {
public:
    // pAttrib gives the resolution, the page and the font's metrics; pPainter (may be null until the
    // job starts) draws.
    CDC(QPaintDevice* pAttrib, QPainter* pPainter, bool bPrinting);
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    int GetDeviceCaps(int nIndex) const;
    bool GetTextMetrics(TEXTMETRIC& tm) const;
    // The width of the text in the device context's font.
    int GetTextExtent(const std::string& strText) const;
    // Draws the text (bytes; UTF-8 or Windows-1252) with its top-left corner at (x, y), on one line:
    // line breaks and tabs show as blanks.
    bool TextOut(int x, int y, const std::string& strText);

    bool IsPrinting() const { return m_bPrinting; }
    void SetPainter(QPainter* pPainter);
    QPainter* GetPainter() const { return m_pPainter; }
    QPaintDevice* GetAttribDevice() const { return m_pAttrib; }
    // The default font: the desktop's general font at 10 points, sized for the device's resolution.
    const QFont& GetFont() const { return m_font; }

private:
    QPaintDevice* m_pAttrib;
    QPainter* m_pPainter;
    bool m_bPrinting;
    QFont m_font;
};

// What a print job or a preview carries: the page range, the page being printed and how the job runs.
class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(unsigned nMinPage) { m_nMinPage = nMinPage; }
    void SetMaxPage(unsigned nMaxPage) { m_nMaxPage = nMaxPage; }
    unsigned GetMinPage() const { return m_nMinPage; }
    unsigned GetMaxPage() const { return m_nMaxPage; }
    // The range the user chose in the print dialog; the whole document unless a range was chosen.
    unsigned GetFromPage() const { return m_nFromPage != 0 ? m_nFromPage : m_nMinPage; }
    unsigned GetToPage() const { return m_nToPage != 0 ? m_nToPage : m_nMaxPage; }
    void SetPageRange(unsigned nFrom, unsigned nTo) {
        m_nFromPage = nFrom;
        m_nToPage = nTo;
    }

    // The job's printer, made from the application's printer settings on first use.
    QPrinter* GetPrinter();

    bool m_bDirect = false;   // no print dialog: the printer as set up
    bool m_bPreview = false;  // the pages go to the print preview
    bool m_bContinuePrinting = true;
    unsigned m_nCurPage = 1;
    unsigned m_nNumPreviewPages = 0;  // 1 or 2 pages side by side; 0: the preview's choice
    QRect m_rectDraw;                 // the printable page in device pixels

private:
    std::unique_ptr<QPrinter> m_pPrinter;
    unsigned m_nMinPage = 1;
    unsigned m_nMaxPage = 0xFFFF;
    unsigned m_nFromPage = 0;
    unsigned m_nToPage = 0;
};

namespace fw {

// The printer settings of the application (printer, paper, orientation, output file): what Print Setup
// and the print dialog change and what every job and preview starts from. Lives as long as the
// application's QApplication.
QPrinter& GetAppPrinter();
// Copies the settings a user chooses (printer, output file, paper, orientation, margins, copies,
// duplex, colour) from one printer to another.
void CopyPrinterSettings(const QPrinter& from, QPrinter& to);

// The print dialog as the real runner shows it: every printer of the system and "Print to File (PDF)".
struct PrintDialogRequest;
struct PageSetupRequest;
bool ShowPrintDialog(PrintDialogRequest& request);
bool ShowPageSetupDialog(PageSetupRequest& request);

// ID_FILE_PRINT_SETUP of the application: the page setup dialog on the application's printer.
void OnFilePrintSetup();

}  // namespace fw
