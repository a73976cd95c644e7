// One browser verb's round trip over the session bus: this process asks, a peer process (this program
// started again with --peer) answers with a 4-byte number, as a browser answers WWW_Activate. Timed are
// the transport's request on an open conversation (target: under 1 ms) and a whole verb as the browser
// commands send it (connect, request, disconnect; CDDEObject::Activate).
//
// Without a desktop bus the benchmark runs itself inside a private one (dbus-run-session).
#include "bench/bench_gui_env.h"
#include "internet/ddelayer.h"
#include "internet/ddeobject.h"

#include <QProcess>
#include <unistd.h>

namespace {

constexpr double kTargetMs = 1.0;
constexpr int kIterations = 2000;
const char kService[] = "BenchBrowser";

uint32_t g_nPeerInstance = 0;

// The peer: holds the service and answers every request with the number 1.
int RunPeer(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool bStarted = fw::DdeInitialize(&g_nPeerInstance, [](unsigned type, unsigned, fw::HCONV, fw::HSZ,
                                                                 fw::HSZ, fw::HDDEDATA, uintptr_t, uintptr_t) {
        if (type == fw::XTYP_CONNECT) {
            return fw::HDDEDATA(1);
        }
        if (type == fw::XTYP_REQUEST) {
            const char one[4] = {1, 0, 0, 0};
            return fw::DdeCreateDataHandle(g_nPeerInstance, one, 4, 0, fw::CF_TEXT);
        }
        return fw::HDDEDATA(0);
    });
    const fw::HSZ hsz = bStarted ? fw::DdeCreateStringHandle(g_nPeerInstance, kService) : 0;
    if (!hsz || !fw::DdeNameService(g_nPeerInstance, hsz, fw::DNS_REGISTER)) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

void BM_RequestRoundTrip(benchmark::State& state) {
    const fw::HSZ hszService = fw::DdeCreateStringHandle(g_nDdeInstance, kService);
    const fw::HSZ hszTopic = fw::DdeCreateStringHandle(g_nDdeInstance, "WWW_Activate");
    const fw::HSZ hszItem = fw::DdeCreateStringHandle(g_nDdeInstance, "4294967295,0");
    const fw::HCONV hConv = fw::DdeConnect(g_nDdeInstance, hszService, hszTopic);
    if (!hConv) {
        state.SkipWithError("no conversation with the peer");
        return;
    }
    guibench::Samples samples;
    for (auto _ : state) {
        const guibench::CStopwatch watch;
        const fw::HDDEDATA hData =
            fw::DdeClientTransaction(nullptr, 0, hConv, hszItem, fw::CF_TEXT, fw::XTYP_REQUEST, 60000, nullptr);
        const double dMs = watch.Stop(samples);
        if (!hData) {
            state.SkipWithError("the peer did not answer");
            break;
        }
        fw::DdeFreeDataHandle(hData);
        state.SetIterationTime(dMs / 1000.0);
    }
    fw::DdeDisconnect(hConv);
    guibench::Report(state, "request round trip on an open conversation", kTargetMs, samples);
}
BENCHMARK(BM_RequestRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

void BM_WholeVerb(benchmark::State& state) {
    guibench::Samples samples;
    CDDEObject object(kService);
    for (auto _ : state) {
        const guibench::CStopwatch watch;
        const uint32_t dwWindow = object.Activate(4294967295u, 0);
        const double dMs = watch.Stop(samples);
        if (dwWindow != 1) {
            state.SkipWithError("the peer did not answer");
            break;
        }
        state.SetIterationTime(dMs / 1000.0);
    }
    guibench::Report(state, "WWW_Activate: connect, request, disconnect", 3 * kTargetMs, samples);
}
BENCHMARK(BM_WholeVerb)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kIterations / 4);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--peer") {
        return RunPeer(argc, argv);
    }
    if (!guibench::RunInsideASessionBus(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    fw::SetResourceSet(&QuorrelResources());
    if (!fw::DdeInitialize(&g_nDdeInstance, DdeCallback)) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    QProcess peer;
    peer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peer")});
    if (!peer.waitForStarted(10000) || !peer.waitForReadyRead(10000) || !peer.readLine().startsWith("ready")) {
        std::fprintf(stderr, "the peer did not start\n");
        return 1;
    }
    const int rc = guibench::RunAll(argc, argv);
    peer.kill();
    peer.waitForFinished(5000);
    return rc;
}
