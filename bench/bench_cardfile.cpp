// Opening and saving large card files in memory, and what reading an encrypted file costs beside
// deciphering its body alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cardstore/cardfile.h"
#include "cardstore/cardstore.h"
#include "cardstore/passwordkey.h"

namespace {

// The files are saved with this text and every prompt below returns it, so an encrypted file
// always opens with the password it was written with.
constexpr char kPassword[] = "benchmark password";

// Typical cards: a short name, user ID and password (texts that fit in a string's own storage), a web
// address, and a one-line note on every third card.
std::unique_ptr<CCardStore> MakeDocument(int cards) {
    auto store = std::make_unique<CCardStore>();
    for (int i = 0; i < cards; ++i) {
        auto card = std::make_unique<CCard>();
        // Card i goes to category i % CATEGORY_COUNT, so the cards fill all categories in turn and
        // spread evenly over them.
        const int category = i % CATEGORY_COUNT;
        card->SetCategory(std::string(kCategories[static_cast<size_t>(category)].name));
        card->SetDate("12/31/2024");
        card->SetField1("Account " + std::to_string(i));
        card->SetField2("https://www.example.com/login/" + std::to_string(i * 7));
        card->SetField3("user" + std::to_string(i));
        // i * 31 % 100000 keeps the number at most five digits: card 4000 gets p4ss-24000.
        card->SetField4("p4ss-" + std::to_string(i * 31 % 100000));
        card->SetNote(i % 3 == 0 ? "Changed on the first of the month; ask the desk for a reset." : "");
        // Odd-numbered cards get auto access 1, even-numbered cards 0.
        card->SetAutoAccess(i % 2);
        store->GetCategoryArray(category).AddCard(std::move(card));
    }
    // The document carries kPassword, the same text the open benchmarks' prompts return.
    store->m_strPassword = kPassword;
    return store;
}

// Saves the document into memory and returns the bytes; a failed save aborts the whole run, since
// every benchmark needs a real file.
std::vector<uint8_t> SavedFile(CCardStore& store, bool encrypted) {
    CMemorySink sink;
    if (!(encrypted ? SaveEncrypted(store, sink, {}) : SavePlain(store, sink, {}))) {
        std::fprintf(stderr, "save failed\n");
        std::abort();
    }
    return sink.m_bytes;
}

// Saving writes the check value into the document, so it is not const.
CCardStore& Document(int cards) {
    // One document per card count, built on first use and kept for the rest of the run, so every
    // Save iteration writes the same cards.
    static std::map<int, std::unique_ptr<CCardStore>> documents;
    auto& doc = documents[cards];
    if (!doc) {
        doc = MakeDocument(cards);
    }
    return *doc;
}

// Saved files are cached per (card count, encrypted) pair; an empty vector marks one not made yet,
// so the first call saves and later calls return the cached bytes.
const std::vector<uint8_t>& File(int cards, bool encrypted) {
    static std::map<std::pair<int, bool>, std::vector<uint8_t>> files;
    auto& file = files[{cards, encrypted}];
    if (file.empty()) {
        file = SavedFile(Document(cards), encrypted);
    }
    return file;
}

// Times saving the cached document into a fresh memory sink each iteration; the bytes are kept
// from being optimized away but never checked.
void BM_Save(benchmark::State& state, bool encrypted) {
    CCardStore& store = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CMemorySink sink;
        // Reserving the final file size up front keeps vector regrowth out of the measured save.
        sink.m_bytes.reserve(File(static_cast<int>(state.range(0)), encrypted).size());
        const bool ok = encrypted ? SaveEncrypted(store, sink, {}) : SavePlain(store, sink, {});
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(sink.m_bytes.data());
    }
    // Bytes processed is iterations times the saved file's size, so the rate is file bytes per
    // second: 20 iterations of a 3 MB file count 60 MB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(File(static_cast<int>(state.range(0)), encrypted).size()));
}

// Reads the cached file into a new store each iteration; the prompt returns kPassword every time,
// so an encrypted file opens without anyone typing.
void BM_Open(benchmark::State& state, bool encrypted) {
    const std::vector<uint8_t>& file = File(static_cast<int>(state.range(0)), encrypted);
    const PasswordPrompt prompt = [] { return std::optional<std::string>(kPassword); };
    for (auto _ : state) {
        auto store = std::make_unique<CCardStore>();
        const bool ok = LoadCardFile(*store, file, prompt, {});
        benchmark::DoNotOptimize(ok);
        // Closing the document is not part of reading it.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

// Deciphers only the body, everything after the first kHeaderSize bytes, in place and again each
// iteration, so from the second iteration on it works on the previous output.
void BM_DecipherBody(benchmark::State& state) {
    const std::vector<uint8_t>& file = File(static_cast<int>(state.range(0)), true);
    std::vector<uint8_t> body(file.begin() + kHeaderSize, file.end());
    for (auto _ : state) {
        // The count is the body size in eight-byte units: a 40,000-byte body gives 5,000, and
        // bytes past the last multiple of eight are not counted.
        DecryptBuffer(kPassword, static_cast<uint32_t>(body.size() / 8), body.data());
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}

// The two costs side by side, iteration by iteration, so that a change in the machine's load between
// separate benchmarks does not move the ratio. Wall-clock time is what the user waits; the reader may
// decipher on a second thread, so the processor time of the whole process (both threads) is kept too.
// Each repetition reports the medians of its iterations as counters.
double WallMs() {
    // Steady-clock time in ms since an arbitrary epoch; only the difference between two calls
    // means anything.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Seconds and nanoseconds to ms: 2 s and 500,000,000 ns give 2500.0. CLOCK_PROCESS_CPUTIME_ID
    // counts every thread of the process.
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Takes the vector by value so sorting leaves the caller's data alone; empty gives 0, and an even
// count averages the two middle values: {1, 3, 5, 9} gives 4.
double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each iteration deciphers the body, then opens the whole file, reading both clocks before,
// between and after, so the two costs meet the same machine load.
void BM_OpenVersusDecipher(benchmark::State& state) {
    const std::vector<uint8_t>& file = File(static_cast<int>(state.range(0)), true);
    std::vector<uint8_t> body(file.begin() + kHeaderSize, file.end());
    const PasswordPrompt prompt = [] { return std::optional<std::string>(kPassword); };
    std::vector<double> openMs, decipherMs, ratio, cpuRatio;
    for (auto _ : state) {
        const double w0 = WallMs(), c0 = ProcessCpuMs();
        // As in BM_DecipherBody, the same buffer is deciphered in place again and again.
        DecryptBuffer(kPassword, static_cast<uint32_t>(body.size() / 8), body.data());
        benchmark::DoNotOptimize(body.data());
        const double w1 = WallMs(), c1 = ProcessCpuMs();
        auto store = std::make_unique<CCardStore>();
        benchmark::DoNotOptimize(LoadCardFile(*store, file, prompt, {}));
        const double w2 = WallMs(), c2 = ProcessCpuMs();
        // Destroying the store comes after the w2 and c2 readings, so it stays out of the counters
        // as well as out of the framework's timing.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
        decipherMs.push_back(w1 - w0);
        openMs.push_back(w2 - w1);
        // Ratio of open to decipher time per iteration: open 12 ms against decipher 10 ms gives
        // 1.2; the median of these ratios is reported, not a ratio of medians.
        ratio.push_back((w2 - w1) / (w1 - w0));
        cpuRatio.push_back((c2 - c1) / (c1 - c0));
    }
    // Counters are set once per repetition, after the loop, from the medians of that repetition's
    // iterations.
    state.counters["open_ms"] = Median(openMs);
    state.counters["decipher_ms"] = Median(decipherMs);
    state.counters["ratio"] = Median(ratio);
    state.counters["cpu_ratio"] = Median(cpuRatio);
}

// Keeps each repetition's figures so the ratios can be printed after the table. When only aggregates
// are shown (--benchmark_display_aggregates_only), the medians of the repetitions stand in for them.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    // Records figures from each run, then hands the runs unchanged to the console table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Among aggregates only the median is kept; mean, standard deviation and other
            // aggregates, and any run that reported an error, are skipped.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) {
                continue;
            }
            // Iteration runs, one per repetition, go to m_repetitions; median aggregates go to
            // m_medians.
            Figures& figures = median ? m_medians : m_repetitions;
            // Keys look like OpenEncrypted/10000, the names main looks up; counters get the same
            // key plus a space and the counter name, as in OpenVersusDecipher/10000 ratio.
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            // Real time per iteration in the benchmark's unit, which is milliseconds for every
            // benchmark registered here.
            figures[name].push_back(run.GetAdjustedRealTime());
            // Only OpenVersusDecipher sets these counters; other runs simply have none of them.
            for (const char* counter : {"ratio", "cpu_ratio", "open_ms", "decipher_ms"}) {
                const auto it = run.counters.find(counter);
                if (it != run.counters.end()) {
                    figures[name + " " + counter].push_back(it->second.value);
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    using Figures = std::map<std::string, std::vector<double>>;
    const Figures& Get() const { return OnlyMedians() ? m_medians : m_repetitions; }
    // No iteration runs recorded means only aggregates were shown, so the medians stand in.
    bool OnlyMedians() const { return m_repetitions.empty(); }

private:
    Figures m_repetitions;
    Figures m_medians;
};

// "median (min to max, n repetitions)"
std::string Spread(const std::vector<double>& v, const char* format) {
    // An empty list prints as a dash, and a single value as that value alone.
    if (v.empty()) {
        return "-";
    }
    if (v.size() == 1) {
        char text[32];
        std::snprintf(text, sizeof text, format, v[0]);
        return text;
    }
    char text[160];
    // With %.2f and {1.2, 1.1, 1.4} the text is 1.20 (1.10 to 1.40, 3 repetitions).
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    char a[32], b[32], c[32];
    std::snprintf(a, sizeof a, format, Median(v));
    std::snprintf(b, sizeof b, format, *lo);
    std::snprintf(c, sizeof c, format, *hi);
    std::snprintf(text, sizeof text, "%s (%s to %s, %zu repetitions)", a, b, c, v.size());
    return text;
}

} // namespace

int main(int argc, char** argv) {
    // Registers eight benchmarks, OpenPlain, SavePlain, OpenEncrypted and SaveEncrypted, each at
    // 10,000 and at 100,000 cards.
    for (int cards : {10000, 100000}) {
        for (bool encrypted : {false, true}) {
            const char* kind = encrypted ? "Encrypted" : "Plain";
            // The reader may use a second thread: wall-clock time decides, the CPU column counts both.
            benchmark::RegisterBenchmark((std::string("Open") + kind).c_str(), BM_Open, encrypted)
                ->Arg(cards)
                ->UseRealTime()
                ->MeasureProcessCPUTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("Save") + kind).c_str(), BM_Save, encrypted)
                ->Arg(cards)
                ->UseRealTime()
                ->MeasureProcessCPUTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    // DecipherBody and OpenVersusDecipher use only the encrypted file, once per card count.
    for (int cards : {10000, 100000}) {
        benchmark::RegisterBenchmark("DecipherBody", BM_DecipherBody)
            ->Arg(cards)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("OpenVersusDecipher", BM_OpenVersusDecipher)
            ->Arg(cards)
            ->Iterations(cards >= 100000 ? 30 : 200)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    // Any argument the library did not consume ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CRatioReporter reporter;
    // Every run passes through CRatioReporter, which fills the figures read below.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const CRatioReporter::Figures& figures = reporter.Get();
    // Returns a copy of the figures under a name, or an empty list when that benchmark was
    // filtered out or failed.
    const auto find = [&figures](const std::string& name) {
        const auto it = figures.find(name);
        return it == figures.end() ? std::vector<double>{} : it->second;
    };
    if (reporter.OnlyMedians()) {
        std::printf("Medians of the repetitions (show every repetition for the spread):\n");
    }
    for (const char* cards : {"10000", "100000"}) {
        const std::vector<double> open = find(std::string("OpenEncrypted/") + cards);
        const std::vector<double> decipher = find(std::string("DecipherBody/") + cards);
        // Only when both separate benchmarks ran: the ratio divides the median open time by the
        // median decipher time across repetitions.
        if (!open.empty() && !decipher.empty()) {
            std::printf(
                "%s cards, separate benchmarks (medians): open encrypted %.2f ms, decipher alone %.2f "
                "ms: %.3fx\n",
                cards, Median(open), Median(decipher), Median(open) / Median(decipher));
        }
        const std::string key = std::string("OpenVersusDecipher/") + cards;
        const std::vector<double> ratio = find(key + " ratio");
        // Without the interleaved benchmark's figures there is nothing more to print for this card
        // count.
        if (ratio.empty()) {
            continue;
        }
        // Prints the median and spread across repetitions of each repetition's interleaved
        // medians, beside the 1.25 ratio target.
        std::printf("%s cards, interleaved, wall clock: open %s ms, decipher alone %s ms, ratio %s "
                    "(target: at most 1.25x)\n",
                    cards, Spread(find(key + " open_ms"), "%.2f").c_str(),
                    Spread(find(key + " decipher_ms"), "%.2f").c_str(), Spread(ratio, "%.3f").c_str());
        std::printf("%s cards, interleaved, processor time of all threads: ratio %s\n", cards,
                    Spread(find(key + " cpu_ratio"), "%.3f").c_str());
    }
    return 0;
}
