// The farm and pasture readers on arbitrary text. The first byte picks the
// reader (even: farm, odd: pasture); the rest is the catalogue text. Every row
// must be well formed, and the rows and the number of message pumps must equal
// those of the rules applied step by step.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueReader.h"
#include "CatalogueReference.h"

namespace {

bool IsTypeName(const std::string& cell)
{
    static const std::array<std::string_view, 5> names = {"-", gbk::kBackground, gbk::kHouse, gbk::kFence,
                                                          gbk::kKennel};
    for (const auto name : names)
        if (cell == name)
            return true;
    return false;
}

// "-", or a whole number as decimal text: an optional "-", no leading zeros.
bool IsDays(const std::string& cell)
{
    if (cell == "-" || cell == "0")
        return true;
    std::string_view digits = cell;
    if (digits.starts_with('-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '0' || digits.size() > 5)
        return false;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return false;
    return true;
}

[[noreturn]] void Fail(const char* what, std::size_t row)
{
    std::fprintf(stderr, "reader invariant broken at row %zu: %s\n", row, what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool farm = (data[0] & 1) == 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    static_assert(std::tuple_size_v<decltype(CatalogueRow::cells)> == 7, "a row has seven cells");
    ReferenceReading actual;
    const auto pump = [&actual] { ++actual.pumps; };
    const auto addRow = [&actual](CatalogueRow row) { actual.rows.push_back(std::move(row)); };
    if (farm)
        ReadFarmRows(text, pump, addRow);
    else
        ReadPastureRows(text, pump, addRow);

    for (std::size_t i = 0; i < actual.rows.size(); ++i) {
        const auto& cells = actual.rows[i].cells;
        const std::string& type = cells[CatalogueRow::TypeName];
        if (farm ? !IsTypeName(type) : type != "-" && type != gbk::kBackground)
            Fail("type cell", i);
        if (!IsDays(cells[CatalogueRow::ValidDays]))
            Fail("validity cell", i);
    }

    const ReferenceReading expected =
        farm ? ReferenceFarm(std::string(text)) : ReferencePasture(std::string(text));
    if (actual.pumps != expected.pumps)
        Fail("message pumps differ from the reference", actual.rows.size());
    if (actual.rows.size() != expected.rows.size())
        Fail("row count differs from the reference", std::min(actual.rows.size(), expected.rows.size()));
    for (std::size_t i = 0; i < actual.rows.size(); ++i)
        if (actual.rows[i].cells != expected.rows[i].cells)
            Fail("cell differs from the reference", i);

    // The view readers, over a copy the farm reader may mend in place.
    std::string copy(text);
    std::size_t viewed = 0;
    const auto addView = [&](const CatalogueRowView& view) {
        if (viewed >= expected.rows.size())
            Fail("view reader gives more rows", viewed);
        for (int c = 0; c < CatalogueRow::kColumnCount; ++c)
            if (view.cells[c] != expected.rows[viewed].cells[c])
                Fail("view reader's cell differs from the reference", viewed);
        ++viewed;
    };
    if (farm)
        ReadFarmRowViews(copy, addView);
    else
        ReadPastureRowViews(copy, addView);
    if (viewed != expected.rows.size())
        Fail("view reader gives fewer rows", viewed);
    return 0;
}
