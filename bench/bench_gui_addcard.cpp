// Adding a card to a document of 10,000 cards, all in the category the card goes to: Card > New Card sent
// the way the menu sends it, the card dialog built and answered (a name typed, then "Add Card") by the
// scripted modal runner, the card appended, the tree refilled and a card of the category selected again,
// the list showing it, and one pass of the event queue. Between iterations the added card is taken out
// again (not timed), so every add starts from 10,000 cards.
#include "bench/bench_gui_env.h"

#include "framework/dialog.h"
#include "framework/mdichildwnd.h"

#include <QLineEdit>

namespace {

constexpr double kTargetMs = 100;
constexpr int kCards = 10000;
constexpr int kCategory = 0;  // "WWW Pages"

guibench::CProgram* g_pProgram = nullptr;

void BM_AddCard(benchmark::State& state) {
    CQuorrelDoc* pDoc = g_pProgram->NewDocument();
    CQuorrelView* pTree = guibench::CProgram::TreeOf(pDoc);
    if (!pTree) {
        state.SkipWithError("no document window");
        return;
    }
    CCardArray& cards = pDoc->GetCategoryArray(kCategory);
    guibench::FillCategory(*pDoc, kCategory, kCards);
    pDoc->UpdateAllViews(nullptr);
    HTREEITEM hCategory = pTree->GetCategoryItem(cards.GetName());
    // The user is looking at a card of the category.
    pTree->SelectCardByIndex(hCategory, kCards / 2);
    guibench::CProgram::ProcessEvents();

    CMainFrame* pMain = g_pProgram->Main();
    fw::CScriptedRunner& runner = g_pProgram->Runner();
    guibench::Samples samples;
    for (auto _ : state) {
        runner.m_dialogHandlers.push_back([](CDialog& dlg) {
            if (auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FIELD1))) {
                pEdit->selectAll();
                pEdit->insert(QStringLiteral("Mail of the household"));
            }
            return fw::IDOK;
        });
        const guibench::CStopwatch stopwatch;
        pMain->SendCommand(ID_CARD_NEW);
        guibench::CProgram::ProcessEvents();
        state.SetIterationTime(stopwatch.Stop(samples) / 1000.0);

        state.PauseTiming();
        const bool bAdded = cards.GetCount() == kCards + 1 &&
                            pTree->GetTreeCtrl().GetParentItem(pTree->GetTreeCtrl().GetSelectedItem()) == hCategory;
        if (!bAdded) {
            state.SkipWithError("the card was not added and selected");
            break;
        }
        // Back to 10,000 cards, the document's views refilled before the card goes.
        std::unique_ptr<CCard> pAdded = cards.RemoveCard(kCards);
        pDoc->UpdateAllViews(nullptr);
        pTree->SelectCardByIndex(hCategory, kCards / 2);
        guibench::CProgram::ProcessEvents();
        pAdded.reset();
        runner.m_dialogCaptions.clear();
        state.ResumeTiming();
    }
    guibench::Report(state, "add a card, 10,000 cards in its category", kTargetMs, samples);
    g_pProgram->CloseDocuments();
}
BENCHMARK(BM_AddCard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    guibench::CProgram program(argc, argv);
    g_pProgram = &program;
    return guibench::RunAll(argc, argv);
}
