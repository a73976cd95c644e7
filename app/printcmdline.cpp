// The print switches of the command line: print a card file on the default printer, on a named printer or
// into a PDF file, without a window, and end with an exit status a script can test.
#include "app/quorrelapp.h"

#include "cardstore/quorreldoc.h"
#include "framework/modalrunner.h"
#include "framework/printjob.h"
#include "ui/mainfrm.h"
#include "ui/quorrelview.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>

namespace {

// One print switch: its name, where it sends the output, how many values follow it, and the
// wording of the error when they are missing.
struct PrintSwitch {
    const char* pszName;
    QuorrelCommandLine::PrintTo target;
    int nValues;
    const char* pszNeeds;
};

// Shared by CommandLineValueCount and ParsePrintSwitch, so the prescan in QuorrelMain and the
// parser agree on how many values each switch takes.
constexpr PrintSwitch kPrintSwitches[] = {
    {"--print", QuorrelCommandLine::PrintTo::DefaultPrinter, 1, "a file name"},
    {"--print-to", QuorrelCommandLine::PrintTo::Printer, 2, "a printer and a file name"},
    {"--print-to-pdf", QuorrelCommandLine::PrintTo::Pdf, 2, "a PDF file and a file name"},
};

// With no window to show them in, the program's messages go to standard error; the dialogs (the password
// prompt) still go where they always go.
class CStderrRunner : public fw::CModalRunner {
public:
    explicit CStderrRunner(fw::CModalRunner& next) : m_next(next) {}

    // Every message is printed and answered as if refused: No for yes/no questions, with or
    // without Cancel, and OK for any other kind, so nothing waits for a user.
    int MessageBox(const fw::MessageBoxRequest& request) override {
        std::fprintf(stderr, "quorrel: %s\n", request.text.c_str());
        std::fflush(stderr);
        m_bSaidSomething = true;
        const unsigned kind = request.type & fw::MB_TYPEMASK;
        return kind == fw::MB_YESNO || kind == fw::MB_YESNOCANCEL ? fw::IDNO : fw::IDOK;
    }
    int RunDialog(CDialog& dialog) override { return m_next.RunDialog(dialog); }
    std::optional<std::string> FileDialog(const fw::FileDialogRequest& request) override {
        return m_next.FileDialog(request);
    }
    int TrackPopupMenu(const fw::PopupMenuRequest& request) override { return m_next.TrackPopupMenu(request); }
    bool PrintDialog(fw::PrintDialogRequest& request) override { return m_next.PrintDialog(request); }
    bool PageSetupDialog(fw::PageSetupRequest& request) override { return m_next.PageSetupDialog(request); }
    fw::PreviewEnd RunPreview(CPrintPreview& preview) override { return m_next.RunPreview(preview); }

    // Lets PrintFromCommandLine skip its generic failure line when a more specific message has
    // already gone out.
    bool HasSaidSomething() const { return m_bSaidSomething; }

private:
    fw::CModalRunner& m_next;
    bool m_bSaidSomething = false;
};

}  // namespace

int CommandLineValueCount(const std::string& arg) {
    if (arg == "--open") {
        return 1;
    }
    // --open takes one value and each print switch takes its table count, so --print-to gives 2
    // and an unknown argument gives 0.
    for (const PrintSwitch& sw : kPrintSwitches) {
        if (arg == sw.pszName) {
            return sw.nValues;
        }
    }
    return 0;
}

bool ParsePrintSwitch(const std::vector<std::string>& args, size_t& i, QuorrelCommandLine& cmdLine) {
    for (const PrintSwitch& sw : kPrintSwitches) {
        if (args[i] != sw.pszName) {
            continue;
        }
        const auto nValues = static_cast<size_t>(sw.nValues);
        // All values must be present and non-empty. For --print-to at i = 1, args needs a size of
        // 4 or more, and args[2] and args[3] must not be empty.
        bool bComplete = i + nValues < args.size();
        for (size_t n = 1; bComplete && n <= nValues; ++n) {
            bComplete = !args[i + n].empty();
        }
        if (!bComplete) {
            cmdLine.action = QuorrelCommandLine::Error;
            cmdLine.strError = std::string("option '") + sw.pszName + "' needs " + sw.pszNeeds;
            return true;
        }
        cmdLine.printTo = sw.target;
        // The file is always the last value. With two values, the first is the printer name or PDF
        // path, so "--print-to-pdf out.pdf cards.qre" sets strPrinter to out.pdf and strPrintFile
        // to cards.qre.
        cmdLine.strPrinter = nValues == 2 ? args[i + 1] : std::string();
        cmdLine.strPrintFile = args[i + nValues];
        // Leaves i on the last value; the caller's loop increment steps past it.
        i += nValues;
        return true;
    }
    return false;
}

int CQuorrelApp::PrintFromCommandLine() {
    CStderrRunner runner(fw::GetModalRunner());
    const fw::CScopedRunner scope(runner);
    if (CMainFrame* pMain = GetMainFrame()) {
        pMain->LoadSettingsCopies();
    }

    const std::string& strFile = m_cmdLine.strPrintFile;
    auto* pDoc = dynamic_cast<CQuorrelDoc*>(OpenDocumentFile(strFile));
    auto* pView = pDoc ? dynamic_cast<CQuorrelView*>(pDoc->GetFirstView()) : nullptr;
    // A failed open and a document whose first view is not a CQuorrelView both end here with
    // status 1.
    if (pView == nullptr) {
        // A cancelled password prompt fails the open without a word; the caller still learns why.
        if (!runner.HasSaidSomething()) {
            std::fprintf(stderr, "quorrel: %s was not opened; nothing was printed.\n", strFile.c_str());
        }
        CloseAllDocuments(true);
        return 1;
    }

    CPrintInfo info;
    info.m_bDirect = true;
    QPrinter* pPrinter = info.GetPrinter();
    bool bReady = true;
    switch (m_cmdLine.printTo) {
    case QuorrelCommandLine::PrintTo::Printer: {
        const QString name = QString::fromStdString(m_cmdLine.strPrinter);
        // An unknown printer name stops the job before printing, with its own message and status
        // 1.
        if (!QPrinterInfo::availablePrinterNames().contains(name)) {
            std::fprintf(stderr, "quorrel: there is no printer named %s.\n", m_cmdLine.strPrinter.c_str());
            bReady = false;
            break;
        }
        // Clearing the output file name keeps the job on the printer instead of a file.
        pPrinter->setOutputFileName(QString());
        pPrinter->setPrinterName(name);
        break;
    }
    case QuorrelCommandLine::PrintTo::Pdf:
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        // For a PDF, strPrinter holds the output file path, not a printer name.
        pPrinter->setOutputFileName(QString::fromStdString(m_cmdLine.strPrinter));
        break;
    case QuorrelCommandLine::PrintTo::DefaultPrinter:
        pPrinter->setOutputFileName(QString());
        pPrinter->setPrinterName(QPrinterInfo::defaultPrinterName());
        break;
    case QuorrelCommandLine::PrintTo::None:
        break;
    }
    // Short-circuits, so PrintJob never runs when the printer setup failed.
    const bool bPrinted = bReady && pView->PrintJob(info);
    // The generic line appears only when printing was attempted, failed, and nothing else was
    // reported.
    if (bReady && !bPrinted && !runner.HasSaidSomething()) {
        std::fprintf(stderr, "quorrel: nothing was printed.\n");
    }
    // Documents are closed whether or not printing worked; the return value becomes the process
    // exit status.
    CloseAllDocuments(true);
    return bPrinted ? 0 : 1;
}
