#pragma once
// What the desktop program's benchmarks share: each timed step keeps its samples and is reported as a
// median with its spread against the target the program must meet, and the program itself is started
// in-process the way the executable starts it (the real InitInstance, then File New) on the offscreen
// platform with a private settings folder, so a run never touches the user's own settings.
#include "app/quorrelapp.h"
#include "cardstore/card.h"
#include "cardstore/quorreldoc.h"
#include "framework/ddetransport.h"
#include "framework/modalrunner.h"
#include "framework/multidoctemplate.h"
#include "res/resource.h"
#include "tests/app/private_profile.h"
#include "ui/mainfrm.h"
#include "ui/quorrelview.h"

#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace guibench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of this process so far, in ms.
inline double ProcessCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Per-iteration figures in ms: the wall time the user waits, which the target is about, and the
// processor time, which stays telling while other work shares the machine.
struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// Times one iteration of this process, wall and processor time.
class CStopwatch {
public:
    CStopwatch() : m_start(Clock::now()), m_dCpuStart(ProcessCpuMs()) {}
    // Adds the iteration to the samples and returns its wall time in ms.
    double Stop(Samples& samples) const {
        const double dCpu = ProcessCpuMs() - m_dCpuStart;
        const double dWall = MsSince(m_start);
        samples.wall.push_back(dWall);
        samples.cpu.push_back(dCpu);
        return dWall;
    }

private:
    Clock::time_point m_start;
    double m_dCpuStart;
};

// One timed step: its samples and the wall time it must stay under.
struct Figure {
    std::string strName;
    double dTargetMs = 0;
    Samples samples;
};

inline std::vector<Figure>& Figures() {
    static std::vector<Figure> s_figures;
    return s_figures;
}

inline double Quantile(std::vector<double> sorted, double q) {
    if (sorted.empty()) {
        return 0;
    }
    std::sort(sorted.begin(), sorted.end());
    const double pos = q * static_cast<double>(sorted.size() - 1);
    const auto lo = static_cast<size_t>(pos);
    const size_t hi = std::min(lo + 1, sorted.size() - 1);
    return sorted[lo] + (sorted[hi] - sorted[lo]) * (pos - static_cast<double>(lo));
}

// Takes the per-iteration samples of one run of a benchmark: the counters show them in the benchmark's
// own table, and the summary after the run sets them against the target. Every benchmark here fixes its
// iteration count, so the function runs once per repetition and the summary pools all repetitions.
inline void Report(benchmark::State& state, const std::string& strName, double dTargetMs, const Samples& samples) {
    if (samples.wall.empty()) {
        return;
    }
    state.counters["median_ms"] = Quantile(samples.wall, 0.5);
    state.counters["min_ms"] = Quantile(samples.wall, 0.0);
    state.counters["p90_ms"] = Quantile(samples.wall, 0.9);
    state.counters["max_ms"] = Quantile(samples.wall, 1.0);
    state.counters["cpu_median_ms"] = Quantile(samples.cpu, 0.5);
    state.counters["target_ms"] = dTargetMs;
    for (Figure& figure : Figures()) {
        if (figure.strName == strName) {
            figure.samples.wall.insert(figure.samples.wall.end(), samples.wall.begin(), samples.wall.end());
            figure.samples.cpu.insert(figure.samples.cpu.end(), samples.cpu.begin(), samples.cpu.end());
            return;
        }
    }
    Figures().push_back({strName, dTargetMs, samples});
}

inline void PrintSummary() {
    if (Figures().empty()) {
        return;
    }
    std::printf("\n%-56s %8s %8s %8s %8s %8s %5s %8s\n", "step (wall time unless said)", "median", "min", "p90",
                "max", "cpu med", "n", "target");
    for (const Figure& figure : Figures()) {
        const std::vector<double>& wall = figure.samples.wall;
        const double dMedian = Quantile(wall, 0.5);
        std::printf("%-56s %8.2f %8.2f %8.2f %8.2f %8.2f %5zu %8.0f  %s\n", figure.strName.c_str(), dMedian,
                    Quantile(wall, 0.0), Quantile(wall, 0.9), Quantile(wall, 1.0),
                    Quantile(figure.samples.cpu, 0.5), wall.size(), figure.dTargetMs,
                    dMedian < figure.dTargetMs ? "met" : "MISSED");
    }
    std::printf("(milliseconds; a benchmark reports, it never fails)\n");
    std::fflush(stdout);
}

// A desktop bus that always answers: the in-process benchmarks time views, not the bus.
class CBusUp : public fw::CDdeTransport {
public:
    bool IsBusConnected() override { return true; }
};

// The program in this process, started once for the whole benchmark run.
class CProgram {
public:
    // Call before anything of Qt: the settings folder must be private before the first settings read.
    CProgram(int& argc, char** argv) {
        m_strDir = testenv::MakePrivateProfile("quorrel-guibench");
        if (m_strDir.empty()) {
            std::fprintf(stderr, "cannot make a private settings folder\n");
            std::exit(1);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        m_pQtApp = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        fw::SetDdeTransport(&m_bus);
        m_pScope = std::make_unique<fw::CScopedRunner>(m_runner);
        m_pApp = std::make_unique<CQuorrelApp>();
        if (!m_pApp->InitInstance()) {
            std::fprintf(stderr, "the program did not start\n");
            std::exit(1);
        }
        ProcessEvents();
        m_pMain = dynamic_cast<CMainFrame*>(m_pApp->m_pMainWnd);
    }

    ~CProgram() {
        for (CDocument* pDoc : m_pApp->m_pPlainTemplate->GetDocuments()) {
            pDoc->SetModifiedFlag(false);
        }
        m_pApp->CloseAllDocuments(true);
        ProcessEvents();
        m_pApp.reset();
        ProcessEvents();
        m_pScope.reset();
        fw::SetDdeTransport(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }

    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    static void ProcessEvents() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // File New, as the menu does it; the new document's window is the active one.
    CQuorrelDoc* NewDocument() {
        m_pMain->SendCommand(ID_FILE_NEW);
        ProcessEvents();
        const auto& docs = m_pApp->m_pPlainTemplate->GetDocuments();
        return docs.empty() ? nullptr : dynamic_cast<CQuorrelDoc*>(docs.back());
    }

    // Closes every document without a save prompt.
    void CloseDocuments() {
        for (CDocument* pDoc : m_pApp->m_pPlainTemplate->GetDocuments()) {
            pDoc->SetModifiedFlag(false);
        }
        m_pApp->CloseAllDocuments(false);
        ProcessEvents();
    }

    static CQuorrelView* TreeOf(const CQuorrelDoc* pDoc) {
        return pDoc ? dynamic_cast<CQuorrelView*>(pDoc->GetFirstView()) : nullptr;
    }

    CMainFrame* Main() const { return m_pMain; }
    fw::CScriptedRunner& Runner() { return m_runner; }

private:
    std::string m_strDir;
    CBusUp m_bus;
    fw::CScriptedRunner m_runner;
    std::unique_ptr<QApplication> m_pQtApp;
    std::unique_ptr<fw::CScopedRunner> m_pScope;
    std::unique_ptr<CQuorrelApp> m_pApp;
    CMainFrame* m_pMain = nullptr;
};

// A card as a person's file holds one: a name, an address, a user, a password and a short note.
// n makes every text distinct, spread so that sorted insertion has real work to do.
inline std::unique_ptr<CCard> MakeCard(const std::string& strCategory, int n) {
    const unsigned scrambled = static_cast<unsigned>(n) * 2654435761u;
    const std::string strKey = std::to_string(scrambled % 1000003u);
    auto pCard = std::make_unique<CCard>();
    pCard->SetCategory(strCategory);
    pCard->SetField1("Account " + strKey + " of the household");
    pCard->SetField2("https://www.example-" + strKey + ".org/login");
    pCard->SetField3("user" + strKey + "@example.org");
    pCard->SetField4("Pw-" + strKey + "-xQ9!");
    pCard->SetNote("Opened in 2019; security question answered with the first pet's name, card no. " + strKey);
    pCard->SetDate("3/4/2021");
    return pCard;
}

// Appends nCount cards to one category's array, without a refill.
inline void FillCategory(CQuorrelDoc& doc, int nCategory, int nCount, int nFirst = 0) {
    CCardArray& cards = doc.GetCategoryArray(nCategory);
    for (int i = 0; i < nCount; ++i) {
        cards.AddCard(MakeCard(cards.GetName(), nFirst + i));
    }
}

// Runs the registered benchmarks, then prints the figures against their targets.
inline int RunAll(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}

// Without a desktop bus the benchmark runs itself again inside a private one (dbus-run-session). Returns
// only when there is a bus to run on, or false when dbus-run-session could not be started.
inline bool RunInsideASessionBus(int argc, char** argv) {
    const char* pBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if ((pBus != nullptr && *pBus != '\0') || std::getenv("QUORREL_BENCH_IN_BUS") != nullptr)
        return true;
    ::setenv("QUORREL_BENCH_IN_BUS", "1", 1);
    std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    args.insert(args.end(), argv, argv + argc);
    args.push_back(nullptr);
    ::execvp("dbus-run-session", args.data());
    std::perror("dbus-run-session");
    return false;
}

}  // namespace guibench
