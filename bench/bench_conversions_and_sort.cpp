// The farm text's conversion against the C library's converter on the same
// text, and sorting a full list by a numeric and by a text column.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AnsiText.h"
#include "IconvHandle.h"
#include "Lcg.h"
#include "SortKeys.h"
#include "SpeedGoal.h"

namespace {

// Times two UTF-8 converters on one text and two column sorts on one list. The text and the rows
// are built on first use and then kept in function statics, so the repeated calls the benchmark
// library makes to size its runs don't rebuild them. After the runs, main's callback looks up the
// CPU times of the two conversions by benchmark name and sets goals on them; the sorts are
// measured without a goal.
constexpr std::size_t kListRows = 20000;

// Common characters of decoration names, in UTF-8.
const char* const kNameCharacters[] = {
    "背", "景", "屋", "子", "栅", "栏", "狗", "窝", "春", "夏", "秋", "冬", "花", "园", "小", "木",
    "城", "堡", "海", "边", "童", "话", "梦", "幻", "星", "空", "圣", "诞", "糖", "果", "森", "林",
    "樱", "桃", "雪", "人", "彩", "虹", "天", "使", "公", "主", "王", "子", "甜", "蜜", "田", "野",
};

// Gives minLength to minLength + spread - 1 characters: (2, 4) yields 2 to 5, or 6 to 15 bytes, as
// each character takes three bytes in UTF-8.
std::string ChineseName(Lcg& random, int minLength, int spread)
{
    std::string name;
    const int length = minLength + static_cast<int>(random.next(static_cast<std::uint32_t>(spread)));
    for (int i = 0; i < length; ++i)
        name += kNameCharacters[random.next(std::size(kNameCharacters))];
    return name;
}

// About 1.6 MB of farm catalogue: mostly ASCII keys and numbers, Chinese names.
std::string MakeCatalogueText()
{
    Lcg random;
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data><item_info>{\"item_info\": [";
    for (int i = 0; i < 12000; ++i) {
        text += "{\"FBPrice\": " + std::to_string(random.next(50)) + ", \"desc\": \"" +
                ChineseName(random, 2, 4) + "\", \"exp\": " + std::to_string(random.next(500)) +
                ", \"id\": " + std::to_string(1000 + i) + ", \"name\": \"" + ChineseName(random, 2, 5) +
                "\", \"price\": " + std::to_string(random.next(2000) * 100) +
                ", \"type\": " + std::to_string(1 + random.next(4)) +
                ", \"valid\": " + std::to_string(random.next(3) * 2592000) + "},\n";
    }
    text += "]}</item_info></data>\n";
    return text;
}

// Main divides the size of this same text by the measured time, so the rate refers to the bytes
// actually converted.
const std::string& CatalogueText()
{
    static const std::string text = MakeCatalogueText();
    return text;
}

const std::vector<CatalogueRow>& ListRows()
{
    static const std::vector<CatalogueRow> rows = [] {
        Lcg random;
        std::vector<CatalogueRow> made(kListRows);
        for (std::size_t i = 0; i < made.size(); ++i) {
            // Every cell is text, numbers included. Ids ascend from 1000, while the 20,000 prices
            // share at most 2,000 values, so a price sort meets many equal keys.
            made[i].cells = {std::to_string(1000 + i),
                             Utf8ToAnsi(ChineseName(random, 2, 4)),
                             Utf8ToAnsi(kNameCharacters[random.next(8)]),
                             Utf8ToAnsi(ChineseName(random, 2, 5)),
                             std::to_string(random.next(2000) * 100),
                             std::to_string(random.next(500)),
                             std::to_string(random.next(3) * 30)};
        }
        return made;
    }();
    return rows;
}

void BM_Utf8ToAnsi(benchmark::State& state)
{
    const std::string& text = CatalogueText();
    benchmark::DoNotOptimize(Utf8ToAnsi(text)); // builds the table, warms the allocator
    for (auto _ : state) {
        // A fresh result string each time, so its allocation and release are part of the measured
        // cost; the iconv loop below reuses one buffer.
        std::string ansi = Utf8ToAnsi(text);
        benchmark::DoNotOptimize(ansi.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToAnsi)->Unit(benchmark::kMicrosecond);

void BM_GlibcIconv(benchmark::State& state)
{
    std::string input = CatalogueText();
    // Large enough for this text: ASCII stays one byte and a three-byte Chinese character shrinks
    // to two.
    std::string output(input.size() + 16, '\0');
    const IconvHandle cd = OpenIconv("CP936", "UTF-8");
    for (auto _ : state) {
        // iconv advances both pointers and counts down both sizes, so all four must be set again
        // for each pass.
        char* in = input.data();
        std::size_t inLeft = input.size();
        char* out = output.data();
        std::size_t outLeft = output.size();
        // A call without buffers puts the descriptor back in its initial state before it is
        // reused.
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            state.SkipWithError("iconv refused the text");
            break;
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_GlibcIconv)->Unit(benchmark::kMicrosecond);

// The list's header click: the order, then the rows moved into it, as the
// list's model moves them.
void SortList(benchmark::State& state, CatalogueRow::Column column)
{
    const std::vector<CatalogueRow>& original = ListRows();
    std::vector<CatalogueRow> rows = original;
    for (auto _ : state) {
        // The loop leaves the rows sorted. Restoring the original order, untimed, keeps later
        // passes from sorting sorted input.
        state.PauseTiming();
        rows = original;
        state.ResumeTiming();
        const std::vector<std::size_t> order = SortOrder(rows, column, 1);
        std::vector<CatalogueRow> sorted;
        sorted.reserve(rows.size());
        // Each entry is the old position of the next row: 2, 0, 1 puts old row 2 first. An index
        // occurring twice would push a row already moved from.
        for (const std::size_t from : order)
            sorted.push_back(std::move(rows[from]));
        rows = std::move(sorted);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}

void BM_SortRowsByPrice(benchmark::State& state)
{
    SortList(state, CatalogueRow::Price);
}
BENCHMARK(BM_SortRowsByPrice)->Unit(benchmark::kMillisecond);

void BM_SortRowsByItemName(benchmark::State& state)
{
    SortList(state, CatalogueRow::ItemName);
}
BENCHMARK(BM_SortRowsByItemName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return SpeedGoal::Run(argc, argv, [](const SpeedGoal::Figures& figures, SpeedGoal::Goals& goals) {
        // Rates in 10^9 bytes a second of CPU time.
        const double bytes = static_cast<double>(CatalogueText().size());
        // The names must match the registered functions. A missing or zero time gives Check an
        // empty value instead of a division.
        const auto ours = figures.CpuSeconds("BM_Utf8ToAnsi");
        const auto library = figures.CpuSeconds("BM_GlibcIconv");
        goals.Check("Utf8ToAnsi's rate",
                    ours && *ours > 0 ? std::optional(bytes / *ours / 1e9) : std::nullopt,
                    SpeedGoal::Bound::AtLeast, 1.5, " GB/s");
        // Library time over ours: 5 ms against 2 ms is 2.5x, just meeting the goal.
        goals.Check("Utf8ToAnsi against glibc iconv",
                    ours && library && *ours > 0 ? std::optional(*library / *ours) : std::nullopt,
                    SpeedGoal::Bound::AtLeast, 2.5, "x");
    });
}
