// Find over a document of 100,000 cards, spread over the fourteen categories: the keyword typed into the
// Find dialog and its "Find" button pressed, as the user does, in the worst cases: a keyword no card holds
// (every text of every card compared, then "Card not found, try again.") and one only the last card of
// the search order holds (then selected in the tree, which shows it in the card list).
#include "bench/bench_gui_env.h"

#include "framework/dialog.h"
#include "ui/findcarddlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

namespace {

constexpr double kTargetMs = 20;
constexpr int kCards = 100000;

guibench::CProgram* g_pProgram = nullptr;
CQuorrelDoc* g_pDoc = nullptr;
CCard* g_pLast = nullptr;

// The search order ends with "Password Manager" (11); its last card is the last one searched.
constexpr int kLastSearchedCategory = 11;

struct FindCase {
    const char* pName;
    const char* pKeyword;
    bool bIgnoreCase;
    bool bFoundLast;
};

constexpr FindCase kCases[] = {
    {"absent keyword", "Zanzibar", false, false},
    {"absent keyword, ignore case", "zanzibar", true, false},
    {"keyword in the last card", "Zanzibar", false, true},
    {"keyword in the last card, ignore case", "zanzibar", true, true},
};

void BM_Find(benchmark::State& state) {
    const FindCase& c = kCases[state.range(0)];
    CMainFrame* pMain = g_pProgram->Main();
    pMain->SendCommand(ID_FIND_CARD);
    guibench::CProgram::ProcessEvents();
    CFindCardDlg* pDlg = pMain->m_pFindDialog;
    auto* pKeyword = pDlg ? qobject_cast<QLineEdit*>(pDlg->GetDlgItem(IDC_KEYWORD)) : nullptr;
    auto* pIgnoreCase = pDlg ? qobject_cast<QCheckBox*>(pDlg->GetDlgItem(IDC_IGNORE_CASE)) : nullptr;
    auto* pFind = pDlg ? qobject_cast<QAbstractButton*>(pDlg->GetDlgItem(IDC_FIND)) : nullptr;
    if (!pKeyword || !pIgnoreCase || !pFind) {
        state.SkipWithError("no Find dialog");
        return;
    }
    g_pLast->SetNote(c.bFoundLast ? "moved to Zanzibar" : "");
    pKeyword->setText(QString::fromLatin1(c.pKeyword));
    pIgnoreCase->setChecked(c.bIgnoreCase);
    fw::CScriptedRunner& runner = g_pProgram->Runner();

    guibench::Samples samples;
    for (auto _ : state) {
        const guibench::CStopwatch stopwatch;
        pFind->click();
        guibench::CProgram::ProcessEvents();
        state.SetIterationTime(stopwatch.Stop(samples) / 1000.0);
    }
    const bool bFound = pDlg->m_nLastFound == kCards - 1;
    if (bFound != c.bFoundLast || runner.m_messages.size() != static_cast<size_t>(c.bFoundLast ? 0 : state.iterations())) {
        state.SkipWithError("the search found something else");
    }
    runner.m_messages.clear();
    guibench::Report(state, std::string("find, 100,000 cards, ") + c.pName, kTargetMs, samples);
    pDlg->OnCancel();
    guibench::CProgram::ProcessEvents();
}
BENCHMARK(BM_Find)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    guibench::CProgram program(argc, argv);
    g_pProgram = &program;
    g_pDoc = program.NewDocument();
    if (!g_pDoc) {
        return 1;
    }
    int nMade = 0;
    for (int nCategory = 0; nCategory < CATEGORY_COUNT; ++nCategory) {
        const int nCount = kCards / CATEGORY_COUNT + (nCategory < kCards % CATEGORY_COUNT ? 1 : 0);
        guibench::FillCategory(*g_pDoc, nCategory, nCount, nMade);
        nMade += nCount;
    }
    const CCardArray& last = g_pDoc->GetCategoryArray(kLastSearchedCategory);
    g_pLast = last.GetCard(last.GetCount() - 1);
    g_pDoc->UpdateAllViews(nullptr);
    guibench::CProgram::ProcessEvents();
    const int rc = guibench::RunAll(argc, argv);
    program.CloseDocuments();
    return rc;
}
