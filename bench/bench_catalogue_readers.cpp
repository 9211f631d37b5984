// The two catalogue readers on large catalogues made by repeating the sample
// records. The farm reader is set against simdjson's On-Demand parser reading
// the same catalogue into the same cells: what a C++ developer would otherwise
// use for the catalogue's JSON.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include "AnsiText.h"
#include "CatalogueReader.h"
#include "SampleGrowth.h"
#include "SpeedGoal.h"
#include "TestFiles.h"
#include "TextCut.h"

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

// The farm catalogue as the server delivers it, in UTF-8, built once per size
// and kept for the whole run, so that every benchmark of a size reads the same,
// already touched buffer. Room for simdjson's padding stays behind the text.
const std::string& FarmUtf8(std::size_t megabytes)
{
    static std::map<std::size_t, std::string> texts;
    auto& text = texts[megabytes];
    if (text.empty()) {
        text = GrowSample(ReadFile(VELKOR_SAMPLES_DIR "/data_zh_CN_v_252.xml"), R"({"item_info": [)",
                          "]}</item_info>", ", ", megabytes * kMegabyte);
        text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
    }
    return text;
}

// The same catalogue after the load's conversion: what the farm reader reads.
const std::string& FarmText(std::size_t megabytes)
{
    static std::map<std::size_t, std::string> texts;
    auto& text = texts[megabytes];
    if (text.empty())
        text = Utf8ToAnsi(FarmUtf8(megabytes));
    return text;
}

const std::string& PastureText(std::size_t megabytes)
{
    static std::map<std::size_t, std::string> texts;
    auto& text = texts[megabytes];
    if (text.empty())
        text = GrowSample(ReadFile(VELKOR_SAMPLES_DIR "/mcitem.txt"), "[", "]", ",", megabytes * kMegabyte);
    return text;
}

using ReaderFunction = void (*)(std::string_view, const std::function<void()>&,
                                const std::function<void(CatalogueRow)>&);

// Counts what a reader hands on. The callback binds the row by reference, so
// that the harness adds no move of seven cells to what a reader is charged with.
struct RowCounter
{
    RowCounter() = default;
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;

    std::size_t rows = 0;
    std::size_t bytes = 0;
    std::size_t pumps = 0;
    const std::function<void()> pump = [this] { ++pumps; };
    const std::function<void(CatalogueRow)> addRow = [this](CatalogueRow&& row) {
        ++rows;
        bytes += row.cells[CatalogueRow::ItemName].size();
    };
};

// Byte rates count `counted` bytes per pass; for the farm catalogue that is the
// UTF-8 text as delivered, so that every way of reading it shows on one scale.
void Report(benchmark::State& state, std::size_t counted, const RowCounter& counter)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * counted));
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(counter.rows), benchmark::Counter::kIsRate);
    state.counters["rows_per_pass"] =
        static_cast<double>(counter.rows) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void Read(benchmark::State& state, const std::string& text, ReaderFunction reader)
{
    if (text.empty()) {
        state.SkipWithError("sample catalogue missing");
        return;
    }
    RowCounter counter;
    for (auto _ : state) {
        reader(text, counter.pump, counter.addRow);
        benchmark::DoNotOptimize(counter.bytes);
    }
    Report(state, text.size(), counter);
}

// The farm catalogue read as a C++ developer would read it with simdjson: the
// item_info element's JSON through the On-Demand parser, the same skip rules,
// the same seven cells handed on through the same callback. Its text stays
// UTF-8, with no code page conversion, which favours it. The ID, price and
// experience, which the list shows as they stand, are taken as their JSON
// text: that is what the reader's skip rules compare, and it spares simdjson
// a number conversion. Type and validity are read as numbers.
class SimdjsonFarmReader
{
public:
    SimdjsonFarmReader()
    {
        typeNames_[0] = "-";
        for (int code = 1; code < static_cast<int>(typeNames_.size()); ++code)
            typeNames_[static_cast<std::size_t>(code)] = AnsiToUtf8(FarmTypeName(std::to_string(code)));
    }

    // `utf8` keeps simdjson's padding in its capacity. False when simdjson
    // rejects the text.
    bool read(const std::string& utf8, const std::function<void(CatalogueRow)>& addRow)
    {
        constexpr std::string_view open = "<item_info>";
        const std::size_t opened = utf8.find(open);
        if (opened == std::string::npos)
            return false;
        const std::size_t begin = opened + open.size();
        const std::size_t end = utf8.find("</item_info>", begin);
        if (end == std::string::npos)
            return false;
        const simdjson::padded_string_view json(utf8.data() + begin, end - begin, utf8.capacity() - begin);

        simdjson::ondemand::document document;
        simdjson::ondemand::array items;
        if (parser_.iterate(json).get(document) || document["item_info"].get_array().get(items))
            return false;
        for (auto item : items) {
            simdjson::ondemand::object record;
            std::string_view desc, exp, id, name, price;
            std::int64_t type = 0;
            std::int64_t valid = 0;
            if (item.get_object().get(record) || record["desc"].get_string().get(desc) ||
                NumberText(record["exp"]).get(exp))
                return false;
            if (exp == "0")
                continue;
            if (NumberText(record["id"]).get(id) || record["name"].get_string().get(name) ||
                NumberText(record["price"]).get(price))
                return false;
            if (price == "0")
                continue;
            if (record["type"].get_int64().get(type) || record["valid"].get_int64().get(valid))
                return false;
            addRow(CatalogueRow{{std::string(id), std::string(desc), typeName(type), std::string(name),
                                 std::string(price), std::string(exp), days(valid)}});
        }
        return true;
    }

private:
    static simdjson::simdjson_result<std::string_view>
    NumberText(simdjson::simdjson_result<simdjson::ondemand::value> field)
    {
        simdjson::ondemand::value value;
        if (const auto error = field.get(value))
            return error;
        std::string_view text = value.raw_json_token();
        // The token runs on over the blanks behind it.
        while (!text.empty() &&
               (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
            text.remove_suffix(1);
        return text;
    }

    std::string typeName(std::int64_t code) const
    {
        return code > 0 && code < static_cast<std::int64_t>(typeNames_.size())
                   ? typeNames_[static_cast<std::size_t>(code)]
                   : typeNames_[0];
    }

    static std::string days(std::int64_t seconds)
    {
        if (seconds == 0 || seconds < std::numeric_limits<std::int32_t>::min() ||
            seconds > std::numeric_limits<std::int32_t>::max())
            return "-";
        return std::to_string(seconds / 86400);
    }

    simdjson::ondemand::parser parser_;
    std::array<std::string, 5> typeNames_;
};

// Whether both ways give the same rows, found once per size and run: the same
// number, and simdjson's cells, converted to the code page, equal to the
// reader's cell by cell. Without that the ratios would compare unlike work.
struct SameRows
{
    std::size_t rows = 0;
    std::string difference; // empty when the rows agree
};

const SameRows& CheckSameRows(std::size_t megabytes)
{
    static std::map<std::size_t, SameRows> checks;
    if (const auto found = checks.find(megabytes); found != checks.end())
        return found->second;

    SameRows& check = checks[megabytes];
    if (FarmUtf8(megabytes).empty()) {
        check.difference = "sample catalogue missing";
        return check;
    }
    std::vector<CatalogueRow> ours;
    ReadFarmRows(
        FarmText(megabytes), [] {}, [&](CatalogueRow&& row) { ours.push_back(std::move(row)); });
    std::vector<CatalogueRow> theirs;
    SimdjsonFarmReader peer;
    if (!peer.read(FarmUtf8(megabytes), [&](CatalogueRow&& row) { theirs.push_back(std::move(row)); })) {
        check.difference = "simdjson rejects the catalogue";
        return check;
    }
    check.rows = ours.size();
    if (ours.empty() || ours.size() != theirs.size()) {
        check.difference = "reader " + std::to_string(ours.size()) + " rows, simdjson " +
                           std::to_string(theirs.size()) + " rows";
        return check;
    }
    for (std::size_t r = 0; r < ours.size(); ++r)
        for (std::size_t c = 0; c < ours[r].cells.size(); ++c)
            if (Utf8ToAnsi(theirs[r].cells[c]) != ours[r].cells[c]) {
                check.difference = "row " + std::to_string(r) + " cell " + std::to_string(c) + " differs";
                return check;
            }
    return check;
}

std::size_t Megabytes(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(0));
}

// CPU time of the calling thread, in seconds.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The farm catalogue read three ways in turn, within every pass, each way
// timed on the thread's CPU clock: the reader on the converted text, the
// whole load after the download (the conversion over the body, then the
// reader), and the peer, simdjson On-Demand on the UTF-8 text. The load of
// this shared machine changes from second to second; taking turns lets it
// weigh on the three alike, where benchmarks run one after another would each
// catch another moment. Every other pass the order is reversed, so that no way
// always finds the caches as the same other way left them. Rates count the
// UTF-8 catalogue's bytes; the x counters are the peer's time over the
// reader's and over the load's.
void BM_FarmReaderAgainstSimdjson(benchmark::State& state)
{
    const SameRows& check = CheckSameRows(Megabytes(state));
    if (!check.difference.empty()) {
        state.SkipWithError(check.difference.c_str());
        return;
    }
    const std::string& utf8 = FarmUtf8(Megabytes(state));
    const std::string& text = FarmText(Megabytes(state));
    SimdjsonFarmReader peer;
    RowCounter counter;
    double reader = 0;
    double load = 0;
    double simdjson = 0;
    bool peerRejects = false;
    auto timed = [](double& seconds, auto&& work) {
        const double start = ThreadSeconds();
        work();
        seconds += ThreadSeconds() - start;
    };
    auto readText = [&] { ReadFarmRows(text, counter.pump, counter.addRow); };
    // The load converts the downloaded body over itself; the body, a copy of
    // the catalogue made before the timing, stands for what the download left.
    std::string body;
    auto loadText = [&] {
        const std::string converted = Utf8ToAnsiInPlace(std::move(body)).value_or(std::string());
        ReadFarmRows(converted, counter.pump, counter.addRow);
    };
    auto readPeer = [&] { peerRejects |= !peer.read(utf8, counter.addRow); };
    bool reversed = false;
    for (auto _ : state) {
        body = utf8;
        if (reversed) {
            timed(simdjson, readPeer);
            timed(load, loadText);
            timed(reader, readText);
        } else {
            timed(reader, readText);
            timed(load, loadText);
            timed(simdjson, readPeer);
        }
        reversed = !reversed;
        benchmark::DoNotOptimize(counter.bytes);
    }
    if (peerRejects) {
        state.SkipWithError("simdjson rejects the catalogue");
        return;
    }
    const double megabytes =
        static_cast<double>(state.iterations()) * static_cast<double>(utf8.size()) / kMegabyte;
    state.counters["reader_MBps"] = megabytes / reader;
    state.counters["load_MBps"] = megabytes / load;
    state.counters["simdjson_MBps"] = megabytes / simdjson;
    state.counters["reader_x"] = simdjson / reader;
    state.counters["load_x"] = simdjson / load;
}
// Long enough at 50 MB for a steady figure on a busy machine.
BENCHMARK(BM_FarmReaderAgainstSimdjson)->Arg(5)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// What handing the rows on costs by itself: as many rows as the text holds
// kept records, built cell by cell and passed through the readers' row
// callback, with no reading at all. The cells are copied from the text's
// first few rows, which stay in the cache, so this is a floor: no farm reader
// with this row hand-off can beat it.
void BM_FarmRowHandOff(benchmark::State& state)
{
    std::vector<CatalogueRow> cut;
    ReadFarmRows(
        FarmText(Megabytes(state)), [] {}, [&](CatalogueRow&& row) { cut.push_back(std::move(row)); });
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

    RowCounter counter;
    for (auto _ : state) {
        for (const auto& c : cells)
            counter.addRow(
                CatalogueRow{{std::string(c[0]), std::string(c[1]), std::string(c[2]), std::string(c[3]),
                              std::string(c[4]), std::string(c[5]), std::string(c[6])}});
        benchmark::DoNotOptimize(counter.bytes);
    }
    Report(state, FarmUtf8(Megabytes(state)).size(), counter);
}
BENCHMARK(BM_FarmRowHandOff)->Arg(5)->Arg(50)->MinTime(2.0)->Unit(benchmark::kMillisecond);

void BM_MemchrPasture(benchmark::State& state)
{
    const std::string& text = PastureText(Megabytes(state));
    for (auto _ : state) {
        // A byte the catalogue never holds, so the pass reads every byte.
        const void* hit = std::memchr(text.data(), '\x01', text.size());
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MemchrPasture)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_ReadPastureRows(benchmark::State& state)
{
    const std::string& text = PastureText(Megabytes(state));
    Read(state, text, ReadPastureRows);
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

// The figures beside the goals: each size's rates and the rows read alike.
void PrintRates(const SpeedGoal::Figures& figures)
{
    constexpr const char* kPaired = "BM_FarmReaderAgainstSimdjson";
    for (const char* size : {"5", "50"}) {
        const std::string paired = std::string(kPaired) + "/" + size;
        const auto peer = figures.Counter(paired, "simdjson_MBps");
        const auto reader = figures.Counter(paired, "reader_MBps");
        const auto load = figures.Counter(paired, "load_MBps");
        if (peer && reader && load)
            std::printf(
                "farm catalogue %s MB, %zu rows read alike both ways; MB/s of its UTF-8 text, CPU time: "
                "simdjson On-Demand %.0f, reader %.0f, conversion and reader %.0f\n",
                size, CheckSameRows(std::stoul(size)).rows, *peer, *reader, *load);
        const auto handOff = figures.Counter(std::string("BM_FarmRowHandOff/") + size, "bytes_per_second");
        if (handOff && reader && *handOff > 0)
            std::printf("  row hand-off alone %.0f MB/s; the reader reaches %.0f %% of it\n",
                        *handOff / kMegabyte, 100 * *reader / (*handOff / kMegabyte));
    }
}

void CheckGoals(const SpeedGoal::Figures& figures, SpeedGoal::Goals& goals)
{
    using SpeedGoal::Bound;
    PrintRates(figures);
    for (const char* size : {"5", "50"}) {
        const std::string paired = std::string("BM_FarmReaderAgainstSimdjson/") + size;
        goals.Check("reader on " + std::string(size) + " MB, times simdjson's throughput",
                    figures.Counter(paired, "reader_x"), Bound::AtLeast, 1.5, "x");
        goals.Check("conversion and reader on " + std::string(size) + " MB, times simdjson's throughput",
                    figures.Counter(paired, "load_x"), Bound::AtLeast, 1.2, "x");
    }
    const auto small = figures.Counter("BM_FarmReaderAgainstSimdjson/5", "reader_MBps");
    const auto large = figures.Counter("BM_FarmReaderAgainstSimdjson/50", "reader_MBps");
    goals.Check("reader's time per MB, 50 MB against 5 MB",
                small && large && *large > 0 ? std::optional(*small / *large) : std::nullopt, Bound::AtMost,
                1.3, "x");
}

} // namespace

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // glibc hands blocks above 32 MB straight back to the system, so that
    // every 50 MB pass of the load would convert into fresh pages, while
    // simdjson's parser keeps its buffers from pass to pass. On this kind of
    // virtual machine a fresh page costs tens of microseconds, several times
    // the work being measured; keeping freed blocks treats both alike, as the
    // 5 MB passes already are.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    return SpeedGoal::Run(argc, argv, CheckGoals);
}
