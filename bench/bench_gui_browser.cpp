// Load Web Page with the browser running: from the command (Ctrl+W on a selected card) to the page's
// request reaching a local HTTP server on 127.0.0.1, through the conversation on the session bus, the
// browser bridge and a real headless Chromium. Target: under 300 ms. The command itself returns later,
// once the page has loaded and its progress reports are answered; that whole time is shown too.
//
// Without a desktop bus the benchmark runs itself inside a private one (dbus-run-session); without
// Chromium it says so and ends.
#include "bench/bench_gui_env.h"
#include "framework/mdichildwnd.h"
#include "internet/ddelayer.h"
#include "tests/bridge/local_http.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <unistd.h>

namespace {

constexpr double kTargetMs = 300;
constexpr int kIterations = 30;

guibench::CProgram* g_pProgram = nullptr;
CLocalHttpServer* g_pServer = nullptr;

void BM_LoadWebPage(benchmark::State& state) {
    CQuorrelDoc* pDoc = g_pProgram->NewDocument();
    CQuorrelView* pTree = guibench::CProgram::TreeOf(pDoc);
    if (!pTree) {
        state.SkipWithError("no document window");
        return;
    }
    CCardArray& cards = pDoc->GetCategoryArray(0);  // "WWW Pages"
    cards.AddCard(guibench::MakeCard(cards.GetName(), 1));
    CCard* pCard = cards.GetCard(0);
    pCard->SetAutoAccess(0);
    pCard->SetNewWindow(0);
    pDoc->UpdateAllViews(nullptr);
    pTree->SelectCardByIndex(pTree->GetCategoryItem(cards.GetName()), 0);
    guibench::CProgram::ProcessEvents();

    guibench::Samples toRequest;
    guibench::Samples whole;
    int n = 0;
    for (auto _ : state) {
        pCard->SetField2(g_pServer->Url("/page?" + std::to_string(++n)));
        std::optional<double> dAtServer;
        guibench::Samples* pSamples = &toRequest;
        std::unique_ptr<guibench::CStopwatch> pStopwatch = std::make_unique<guibench::CStopwatch>();
        g_pServer->m_onRequest = [&](const HttpRequest&) {
            if (!dAtServer) {
                dAtServer = pStopwatch->Stop(*pSamples);
            }
        };
        const guibench::CStopwatch all;
        g_pProgram->Main()->SendCommand(ID_LOAD_WEB_PAGE);
        const double dAll = all.Stop(whole);
        state.SetIterationTime((dAtServer ? *dAtServer : dAll) / 1000.0);
        g_pServer->m_onRequest = nullptr;
        if (!dAtServer) {
            state.SkipWithError("the page's request never reached the server");
            break;
        }
    }
    guibench::Report(state, "Load Web Page to the page's request, browser running", kTargetMs, toRequest);
    // The whole command: until the page has loaded and its progress reports are answered.
    state.counters["command_median_ms"] = guibench::Quantile(whole.wall, 0.5);
    g_pProgram->CloseDocuments();
}
BENCHMARK(BM_LoadWebPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kIterations);

bool Serve(const std::function<bool()>& done, int nTimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < nTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    if (!guibench::RunInsideASessionBus(argc, argv))
        return 1;
    guibench::CProgram program(argc, argv);
    g_pProgram = &program;
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) {
        std::printf("no Chromium installed: nothing to time\n");
        return 0;
    }
    if (g_nDdeInstance == 0) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    // The browser's profile in a folder of this run.
    std::string dataDir = "/tmp/quorrel-bench-browser-XXXXXX";
    if (::mkdtemp(dataDir.data()) == nullptr) {
        return 1;
    }
    ::setenv("XDG_DATA_HOME", dataDir.c_str(), 1);
    CLocalHttpServer server;
    g_pServer = &server;

    // The browser running, as the benchmark's premise: the bridge started as the program starts it.
    QProcess bridge;
    bridge.start(QCoreApplication::applicationDirPath() + "/quorrel-browser",
                 {"--service", "IExplore", chromium, "--headless=new", "--disable-gpu", "--disable-dev-shm-usage"});
    const QString busName = QString::fromStdString(fw::DdeServiceToBusName("IExplore"));
    if (!Serve([&] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName).value(); },
               60000)) {
        std::fprintf(stderr, "the browser bridge did not come up\n");
        return 1;
    }
    const int rc = guibench::RunAll(argc, argv);
    ::kill(static_cast<pid_t>(bridge.processId()), SIGTERM);
    bridge.waitForFinished(20000);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return rc;
}
