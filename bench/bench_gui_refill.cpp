// The category tree's refill after a change of the cards: the document's empty broadcast, which the tree
// answers by rebuilding every card node from the document (and the list by emptying itself), followed by
// one pass of the event queue, where the tree lays itself out and paints. The document holds 10,000
// cards in one category, with that category collapsed and expanded.
#include "bench/bench_gui_env.h"

#include "framework/treectrl.h"

namespace {

constexpr double kTargetMs = 50;
constexpr int kCards = 10000;

guibench::CProgram* g_pProgram = nullptr;

void BM_Refill(benchmark::State& state) {
    const bool bExpanded = state.range(0) != 0;
    CQuorrelDoc* pDoc = g_pProgram->NewDocument();
    CQuorrelView* pTree = guibench::CProgram::TreeOf(pDoc);
    if (!pTree) {
        state.SkipWithError("no document window");
        return;
    }
    guibench::FillCategory(*pDoc, 0, kCards);
    pDoc->UpdateAllViews(nullptr);
    HTREEITEM hCategory = pTree->GetCategoryItem("WWW Pages");
    if (bExpanded) {
        pTree->SelectNthCard(hCategory, kCards / 2);
    }
    guibench::CProgram::ProcessEvents();

    guibench::Samples samples;
    for (auto _ : state) {
        const guibench::CStopwatch stopwatch;
        pDoc->UpdateAllViews(nullptr);
        guibench::CProgram::ProcessEvents();
        state.SetIterationTime(stopwatch.Stop(samples) / 1000.0);
        if (bExpanded) {
            // As the card commands do after their change: the category open, a card selected.
            state.PauseTiming();
            pTree->SelectNthCard(hCategory, kCards / 2);
            guibench::CProgram::ProcessEvents();
            state.ResumeTiming();
        }
    }
    if (pTree->GetTreeCtrl().GetChildCount(hCategory) != kCards) {
        state.SkipWithError("the tree does not show every card");
    }
    guibench::Report(state,
                     std::string("refill, 10,000 cards in one category, ") + (bExpanded ? "expanded" : "collapsed"),
                     kTargetMs, samples);
    g_pProgram->CloseDocuments();
}
BENCHMARK(BM_Refill)
    ->ArgName("expanded")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    guibench::CProgram program(argc, argv);
    g_pProgram = &program;
    return guibench::RunAll(argc, argv);
}
