// The two catalogue readers on large catalogues made by repeating the sample
// records, beside a plain memchr pass over the same bytes as the yardstick of
// what reading the buffer costs at all.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "AnsiText.h"
#include "CatalogueReader.h"

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

std::string ReadSample(const char* name)
{
    std::ifstream in(std::string(VELKOR_SAMPLES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The sample's records, repeated until the text holds `size` bytes, between
// the sample's own head and tail.
std::string Repeat(std::string_view sample, std::string_view open, std::string_view close,
                   std::string_view joint, std::size_t size)
{
    const std::size_t first = sample.find(open);
    const std::size_t last = sample.rfind(close);
    if (first == std::string_view::npos || last == std::string_view::npos || last <= first + open.size())
        return {};
    const std::string_view head = sample.substr(0, first + open.size());
    const std::string_view records = sample.substr(first + open.size(), last - first - open.size());
    const std::string_view tail = sample.substr(last);

    std::string text;
    text.reserve(size + records.size() + head.size() + tail.size());
    text += head;
    text += records;
    while (text.size() + tail.size() < size) {
        text += joint;
        text += records;
    }
    text += tail;
    return text;
}

// Built once per size and kept for the whole run, so that every benchmark of a
// size reads the same, already touched buffer.
const std::string& FarmText(std::size_t megabytes)
{
    static std::map<std::size_t, std::string> texts;
    auto& text = texts[megabytes];
    if (text.empty())
        text = Repeat(Utf8ToAnsi(ReadSample("data_zh_CN_v_252.xml")), R"({"item_info": [)", "]}</item_info>",
                      ", ", megabytes * kMegabyte);
    return text;
}

const std::string& PastureText(std::size_t megabytes)
{
    static std::map<std::size_t, std::string> texts;
    auto& text = texts[megabytes];
    if (text.empty())
        text = Repeat(ReadSample("mcitem.txt"), "[", "]", ",", megabytes * kMegabyte);
    return text;
}

using ReaderFunction = void (*)(std::string_view, const std::function<void()>&,
                                const std::function<void(CatalogueRow)>&);

void Read(benchmark::State& state, const std::string& text, ReaderFunction reader)
{
    if (text.empty()) {
        state.SkipWithError("sample catalogue missing");
        return;
    }
    std::size_t rows = 0;
    std::size_t bytes = 0;
    std::size_t pumps = 0;
    const std::function<void()> pump = [&] { ++pumps; };
    // Bound by reference to the callback's own argument, so that the harness
    // adds no move of seven cells to what the reader is charged with.
    const std::function<void(CatalogueRow)> addRow = [&](CatalogueRow&& row) {
        ++rows;
        bytes += row.cells[3].size();
    };
    for (auto _ : state) {
        reader(text, pump, addRow);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["rows_per_pass"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void MemchrPass(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        // A byte the catalogue never holds, so the pass reads every byte.
        const void* hit = std::memchr(text.data(), '\x01', text.size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_MemchrFarm(benchmark::State& state)
{
    MemchrPass(state, FarmText(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_MemchrFarm)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_ReadFarmRows(benchmark::State& state)
{
    Read(state, FarmText(static_cast<std::size_t>(state.range(0))), ReadFarmRows);
}
// Long enough at 50 MB for a steady figure on a busy machine.
BENCHMARK(BM_ReadFarmRows)->Arg(5)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// What handing the rows on costs by itself: as many rows as the text holds
// kept records, built cell by cell and passed through the readers' row
// callback, with no reading at all. The cells are copied from the text's
// first few rows, which stay in the cache, so this is a floor: no farm reader
// with this row hand-off can beat it. Byte rates count the whole text.
void BM_FarmRowHandOff(benchmark::State& state)
{
    const std::string& text = FarmText(static_cast<std::size_t>(state.range(0)));
    std::vector<CatalogueRow> cut;
    ReadFarmRows(
        text, [] {}, [&](CatalogueRow&& row) { cut.push_back(std::move(row)); });
    constexpr std::size_t kHotRows = 64;
    if (cut.size() < kHotRows) {
        state.SkipWithError("sample catalogue missing");
        return;
    }
    std::vector<std::array<std::string_view, 7>> cells;
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const CatalogueRow& row = cut[i % kHotRows];
        cells.push_back({row.cells[0], row.cells[1], row.cells[2], row.cells[3], row.cells[4], row.cells[5],
                         row.cells[6]});
    }

    std::size_t rows = 0;
    std::size_t bytes = 0;
    const std::function<void(CatalogueRow)> addRow = [&](CatalogueRow&& row) {
        ++rows;
        bytes += row.cells[3].size();
    };
    for (auto _ : state) {
        for (const auto& c : cells)
            addRow(CatalogueRow{{std::string(c[0]), std::string(c[1]), std::string(c[2]), std::string(c[3]),
                                 std::string(c[4]), std::string(c[5]), std::string(c[6])}});
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FarmRowHandOff)->Arg(5)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);

void BM_MemchrPasture(benchmark::State& state)
{
    MemchrPass(state, PastureText(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_MemchrPasture)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_ReadPastureRows(benchmark::State& state)
{
    Read(state, PastureText(static_cast<std::size_t>(state.range(0))), ReadPastureRows);
}
BENCHMARK(BM_ReadPastureRows)->Arg(5)->Unit(benchmark::kMillisecond);

// Texts that punish a loop condition rescanning the rest of the text: a
// million empty records before the only "itemId":, and a million record
// starts with no closing brace behind them.
void BM_PastureEmptyRecords(benchmark::State& state)
{
    static const std::string text = [] {
        std::string made;
        for (int i = 0; i < 1000000; ++i)
            made += "{}";
        return made + R"("itemId":)";
    }();
    Read(state, text, ReadPastureRows);
}
BENCHMARK(BM_PastureEmptyRecords)->Unit(benchmark::kMillisecond);

void BM_FarmUnclosedRecords(benchmark::State& state)
{
    static const std::string text = [] {
        std::string made = R"({"item_info": )";
        for (int i = 0; i < 1000000; ++i)
            made += R"({"FBPrice": 1, )";
        return made + "</item_info>";
    }();
    Read(state, text, ReadFarmRows);
}
BENCHMARK(BM_FarmUnclosedRecords)->Unit(benchmark::kMillisecond);

// Keeps each run's byte rate so that the readers can be set against the
// memchr pass of the same run.
class RateReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const auto rate = run.counters.find("bytes_per_second");
            if ((single || median) && !run.error_occurred && rate != run.counters.end())
                rates_[run.run_name.function_name + "/" + run.run_name.args] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() const
    {
        for (const char* size : {"5", "50"}) {
            const double farm = rate("BM_ReadFarmRows", size);
            const double memchrRate = rate("BM_MemchrFarm", size);
            if (farm > 0 && memchrRate > 0)
                std::printf(
                    "farm reader %s MB: %.0f MB/s, memchr %.0f MB/s, %.1f %% of memchr (goal 7 %%): %s\n",
                    size, farm / kMegabyte, memchrRate / kMegabyte, 100 * farm / memchrRate,
                    farm >= 0.07 * memchrRate ? "met" : "NOT met");
            const double handOff = rate("BM_FarmRowHandOff", size);
            if (handOff > 0 && memchrRate > 0)
                std::printf(
                    "  row hand-off alone %s MB: %.0f MB/s, %.1f %% of memchr; the reader reaches %.0f %% "
                    "of it\n",
                    size, handOff / kMegabyte, 100 * handOff / memchrRate, 100 * farm / handOff);
        }
        const double small = rate("BM_ReadFarmRows", "5");
        const double large = rate("BM_ReadFarmRows", "50");
        if (small > 0 && large > 0)
            std::printf("farm reader time per MB, 50 MB against 5 MB: %.2fx (goal at most 1.3x): %s\n",
                        small / large, small / large <= 1.3 ? "met" : "NOT met");
    }

private:
    double rate(const std::string& function, const std::string& args) const
    {
        const auto found = rates_.find(function + "/" + args);
        return found == rates_.end() ? 0 : found->second;
    }

    std::map<std::string, double> rates_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
