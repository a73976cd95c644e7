// quorrel-cli export: a card file read and written as JSON a card at a time, as the export does it (a
// first reading checks the order of the categories, a second writes), against reading the cards alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cardstore/cardfile.h"
#include "cardstore/cardstore.h"
#include "tools/clijson.h"

namespace {

// The file is saved with this password and Read's prompt returns it, so encrypted files open
// without anyone typing.
constexpr char kPassword[] = "benchmark password";

// The cards go nowhere: a count, or the JSON writer.
class CPassingStore : public CCardStore {
public:
    // Each card handed to TakeCard goes to m_take and is then destroyed with its unique_ptr, so
    // the store never keeps a card.
    explicit CPassingStore(std::function<void(const CCard&)> take) : m_take(std::move(take)) {}
    void TakeCard(int, std::unique_ptr<CCard> card) override { m_take(*card); }

private:
    std::function<void(const CCard&)> m_take;
};

// Typical cards, as in bench_cardfile: short texts, a web address, a note on every third card, and a
// Windows-1252 name on every tenth.
std::vector<uint8_t> MakeFile(int cards, bool encrypted) {
    // Builds the same kind of document as bench_cardfile and returns its saved bytes; a failed
    // save aborts the run.
    CCardStore store;
    for (int i = 0; i < cards; ++i) {
        auto card = std::make_unique<CCard>();
        const int category = i % CATEGORY_COUNT;
        card->SetCategory(std::string(kCategories[static_cast<size_t>(category)].name));
        card->SetDate("12/31/2024");
        card->SetField1((i % 10 == 0 ? "Caf\xE9 " : "Account ") + std::to_string(i));
        card->SetField2("https://www.example.com/login/" + std::to_string(i * 7));
        card->SetField3("user" + std::to_string(i));
        card->SetField4("p4ss-" + std::to_string(i * 31 % 100000));
        // Every third card's note spans two lines joined by CR LF, so the JSON output has line
        // breaks to carry.
        card->SetNote(i % 3 == 0 ? "Changed on the first of the month;\r\nask the desk for a reset." : "");
        card->SetAutoAccess(i % 2);
        store.GetCategoryArray(category).AddCard(std::move(card));
    }
    store.m_strPassword = kPassword;
    CMemorySink sink;
    if (!(encrypted ? SaveEncrypted(store, sink, {}) : SavePlain(store, sink, {}))) {
        std::fprintf(stderr, "save failed\n");
        std::abort();
    }
    return sink.m_bytes;
}

// Files are cached per (card count, encrypted) pair; an empty vector means not made yet.
const std::vector<uint8_t>& File(int cards, bool encrypted) {
    static std::map<std::pair<int, bool>, std::vector<uint8_t>> files;
    auto& file = files[{cards, encrypted}];
    if (file.empty()) {
        file = MakeFile(cards, encrypted);
    }
    return file;
}

bool Read(CCardStore& store, const std::vector<uint8_t>& file) {
    return LoadCardFile(store, file, [] { return std::optional<std::string>(kPassword); }, {});
}

// For an even count the upper of the two middle values is taken: {1, 2, 3, 4} gives 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_Export(benchmark::State& state, bool encrypted) {
    const std::vector<uint8_t>& file = File(static_cast<int>(state.range(0)), encrypted);
    using Clock = std::chrono::steady_clock;
    std::vector<double> exportMs, readMs, ratio;
    size_t jsonBytes = 0;
    for (auto _ : state) {
        // t0 to t1 times a read that only counts cards; t1 to t2 times the export, two reads plus
        // the JSON writing.
        const auto t0 = Clock::now();
        int64_t count = 0;
        CPassingStore counter([&count](const CCard&) { ++count; });
        if (!Read(counter, file)) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(count);
        const auto t1 = Clock::now();

        // The first export read hands every card to a store that drops it.
        CPassingStore check([](const CCard&) {});
        size_t written = 0;
        // The writer's output goes nowhere: the callback only sums its length and returns true for
        // every piece.
        CJsonCardWriter json([&written](std::string_view text) {
            written += text.size();
            benchmark::DoNotOptimize(text.data());
            return true;
        });
        CPassingStore emit([&json](const CCard& card) { json.Card(card); });
        // Short-circuit order: a failed first read skips the second, and Finish runs only after
        // both reads succeed.
        if (!Read(check, file) || !Read(emit, file) || !json.Finish()) {
            state.SkipWithError("export failed");
            return;
        }
        const auto t2 = Clock::now();
        // Keeps the JSON size of the last iteration for the throughput counter.
        jsonBytes = written;
        const double read = std::chrono::duration<double, std::milli>(t1 - t0).count();
        const double exported = std::chrono::duration<double, std::milli>(t2 - t1).count();
        readMs.push_back(read);
        exportMs.push_back(exported);
        // Export time over read time: 100 ms against 40 ms gives 2.5.
        ratio.push_back(exported / read);
    }
    state.counters["export_ms"] = Median(exportMs);
    state.counters["read_ms"] = Median(readMs);
    state.counters["ratio"] = Median(ratio);
    // Bytes divided by 1e3 and by ms gives MB/s: 50,000,000 bytes in 250 ms gives 200.
    state.counters["json_MB_per_s"] = static_cast<double>(jsonBytes) / 1e3 / Median(exportMs);
    state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}

} // namespace

// Registers BM_Export/plain at 10,000 and 100,000 cards; no iteration count is fixed, so the
// library chooses how many.
BENCHMARK_CAPTURE(BM_Export, plain, false)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, encrypted, true)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
