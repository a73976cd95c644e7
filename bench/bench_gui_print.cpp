// Printing a large document. The preview: from the Print Preview command until the preview window has
// painted its first page, for 1,000 and 100,000 cards; only the print list grows with the cards, so the
// two should differ by little more than building that list (timed on its own). The printout: 10,000
// cards written to a PDF file through the print dialog's "Print to File (PDF)", reported in pages per
// second.
#include "bench/bench_gui_env.h"

#include "framework/printjob.h"
#include "framework/printpreview.h"

#include <QElapsedTimer>
#include <QPageSize>
#include <QPrinter>

namespace {

constexpr double kPreviewTargetMs = 250;

guibench::CProgram* g_pProgram = nullptr;

// The program's scripted runner, but the preview is really shown on the (offscreen) screen, and the time
// of its first painted page is taken before it is closed.
class CShowPreviewRunner : public fw::CScriptedRunner {
public:
    fw::PreviewEnd RunPreview(CPrintPreview& preview) override {
        preview.resize(1000, 800);
        preview.show();
        QElapsedTimer guard;
        guard.start();
        while (preview.GetPagesPainted() == 0 && guard.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        m_firstPaint = guibench::Clock::now();
        m_bPainted = preview.GetPagesPainted() > 0;
        preview.hide();
        return fw::PreviewEnd::Closed;
    }

    guibench::Clock::time_point m_firstPaint;
    bool m_bPainted = false;
};

// Cards spread over four categories, as a person's file holds them.
CQuorrelDoc* MakeDocument(int nCards) {
    CQuorrelDoc* pDoc = g_pProgram->NewDocument();
    if (!pDoc) {
        return nullptr;
    }
    for (int nCategory : {0, 5, 7, 11}) {
        guibench::FillCategory(*pDoc, nCategory, nCards / 4, nCategory * nCards);
    }
    pDoc->UpdateAllViews(nullptr);
    guibench::CProgram::ProcessEvents();
    return pDoc;
}

void BM_PreviewToFirstPaint(benchmark::State& state) {
    const int nCards = static_cast<int>(state.range(0));
    CQuorrelDoc* pDoc = MakeDocument(nCards);
    CQuorrelView* pTree = guibench::CProgram::TreeOf(pDoc);
    if (!pTree) {
        state.SkipWithError("no document window");
        return;
    }
    CShowPreviewRunner runner;
    const fw::CScopedRunner scope(runner);
    guibench::Samples samples;
    for (auto _ : state) {
        runner.m_bPainted = false;
        const guibench::CStopwatch stopwatch;
        const auto start = guibench::Clock::now();
        g_pProgram->Main()->SendCommand(ID_PRINT_PREVIEW);
        stopwatch.Stop(samples);
        // The wall time that counts ends at the first painted page, not when the preview closed.
        samples.wall.back() = std::chrono::duration<double, std::milli>(runner.m_firstPaint - start).count();
        state.SetIterationTime(samples.wall.back() / 1000.0);
        if (!runner.m_bPainted) {
            state.SkipWithError("the preview never painted a page");
            break;
        }
        guibench::CProgram::ProcessEvents();
    }
    guibench::Report(state, "print preview to first painted page, " + std::to_string(nCards) + " cards",
                     kPreviewTargetMs, samples);
    g_pProgram->CloseDocuments();
}
BENCHMARK(BM_PreviewToFirstPaint)
    ->ArgName("cards")
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_BuildPrintList(benchmark::State& state) {
    CQuorrelDoc* pDoc = MakeDocument(100000);
    CQuorrelView* pTree = guibench::CProgram::TreeOf(pDoc);
    if (!pTree) {
        state.SkipWithError("no document window");
        return;
    }
    for (auto _ : state) {
        pTree->BuildPrintList();
        benchmark::DoNotOptimize(pTree->m_printCards.data());
        pTree->m_printCards.clear();
    }
    g_pProgram->CloseDocuments();
}
BENCHMARK(BM_BuildPrintList)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PrintToPdf(benchmark::State& state) {
    const int nCards = 10000;
    CQuorrelDoc* pDoc = MakeDocument(nCards);
    CQuorrelView* pTree = guibench::CProgram::TreeOf(pDoc);
    if (!pTree) {
        state.SkipWithError("no document window");
        return;
    }
    const std::string strPdf = std::filesystem::temp_directory_path() / "quorrel-bench-print.pdf";
    fw::CScriptedRunner runner;
    const fw::CScopedRunner scope(runner);
    double dSeconds = 0;
    int nPages = 0;
    for (auto _ : state) {
        runner.m_printDialogHandlers.push_back([&strPdf](fw::PrintDialogRequest& request) {
            request.printer->setOutputFormat(QPrinter::PdfFormat);
            request.printer->setOutputFileName(QString::fromStdString(strPdf));
            request.printer->setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
        const auto start = guibench::Clock::now();
        g_pProgram->Main()->SendCommand(ID_FILE_PRINT);
        const double dElapsed = std::chrono::duration<double>(guibench::Clock::now() - start).count();
        state.SetIterationTime(dElapsed);
        dSeconds += dElapsed;
        nPages += pTree->m_nPageCount;
    }
    if (!runner.m_messages.empty()) {
        state.SkipWithError(runner.m_messages.front().text.c_str());
    }
    state.counters["pages"] = static_cast<double>(pTree->m_nPageCount);
    state.counters["pages_per_s"] = dSeconds > 0 ? nPages / dSeconds : 0;
    state.counters["pdf_MB"] =
        static_cast<double>(std::filesystem::exists(strPdf) ? std::filesystem::file_size(strPdf) : 0) / 1e6;
    std::filesystem::remove(strPdf);
    g_pProgram->CloseDocuments();
}
BENCHMARK(BM_PrintToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    guibench::CProgram program(argc, argv);
    g_pProgram = &program;
    return guibench::RunAll(argc, argv);
}
