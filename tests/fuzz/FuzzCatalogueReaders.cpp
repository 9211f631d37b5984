// The farm and pasture readers on arbitrary text. The first byte picks the
// reader (even: farm, odd: pasture); the rest is the catalogue text. Every row
// must be well formed, and the rows and the number of message pumps must equal
// those of the rules applied step by step with the in-place reference cut.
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
#include "ReferenceCut.h"
#include "TextCut.h"

namespace {

struct Reading
{
    std::vector<CatalogueRow> rows;
    int pumps = 0;
};

bool Contains(std::string_view text, std::string_view marker)
{
    return ReferenceFind(text, marker) != std::string_view::npos;
}

std::string Trimmed(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
        s.remove_suffix(1);
    return std::string(s);
}

// Deletes every "}, left to right, a character at a time, up to the first
// zero byte; what follows that byte stays as it is.
std::string WithoutJoints(std::string_view text)
{
    constexpr std::string_view joint = R"("},)";
    const std::size_t stop = std::min(text.find('\0'), text.size());
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (i + joint.size() <= stop && text.substr(i, joint.size()) == joint) {
            i += joint.size();
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c >= 0x81 && c <= 0xFE ? 2 : 1;
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

CatalogueRow Row(std::string id, std::string desc, std::string type, std::string name, std::string price,
                 std::string exp, std::string valid)
{
    return CatalogueRow{{std::move(id), std::move(desc), std::move(type), std::move(name), std::move(price),
                         std::move(exp), std::move(valid)}};
}

Reading ReferenceFarm(std::string text)
{
    Reading reading;
    std::string items = ReferenceCutBetween(text, R"({"item_info": )", "</item_info>");
    ++reading.pumps;
    items = WithoutJoints(items);
    while (Contains(items, R"("FBPrice":)")) {
        ++reading.pumps;
        if (!Contains(items, R"({"FBPrice":)"))
            break;
        std::string record = ReferenceCutBetween(items, R"({"FBPrice":)", "}");
        if (Contains(record, R"("price": 0,)"))
            continue;
        std::string desc = ReferenceCutBetween(record, R"("desc": ")", R"(")");
        std::string exp = ReferenceCutBetween(record, R"("exp": )", ",");
        if (exp == "0")
            continue;
        std::string id = ReferenceCutBetween(record, R"("id": )", ",");
        std::string name = ReferenceCutBetween(record, R"("name": ")", R"(")");
        std::string price = ReferenceCutBetween(record, R"("price": )", ",");
        const std::string type = Trimmed(ReferenceCutBetween(record, R"("type": )", ","));

        const std::size_t found = ReferenceFind(record, R"("valid": )");
        const long long position = found == std::string_view::npos ? 0 : static_cast<long long>(found) + 1;
        const long long n = static_cast<long long>(record.size()) - position - 8;
        const std::string valid = n > 0 ? record.substr(record.size() - static_cast<std::size_t>(n)) : "";

        reading.rows.push_back(Row(std::move(id), std::move(desc), FarmTypeName(type), std::move(name),
                                   std::move(price), std::move(exp), ValidDays(valid)));
    }
    return reading;
}

Reading ReferencePasture(std::string text)
{
    Reading reading;
    ++reading.pumps;
    while (Contains(text, R"("itemId":)")) {
        ++reading.pumps;
        if (!Contains(text, "{"))
            break;
        std::string record = ReferenceCutBetween(text, "{", "}");
        if (Contains(record, R"("price":0)"))
            continue;
        std::string id = ReferenceCutBetween(record, R"("itemId":)", ",");
        std::string name = ReferenceCutBetween(record, R"("itemName":")", R"(")");
        std::string desc = ReferenceCutBetween(record, R"("itemDesc":")", R"(")");
        const std::string type = ReferenceCutBetween(record, R"("itemType":)", ",");
        const std::string validTime = ReferenceCutBetween(record, R"("itemValidTime":)", ",");
        std::string price = ReferenceCutBetween(record, R"("price":)", ",");
        std::string exp = ReferenceCutBetween(record, R"("exp":)", ",");
        if (exp == "0")
            continue;
        reading.rows.push_back(Row(std::move(id), std::move(desc), PastureTypeName(type), std::move(name),
                                   std::move(price), std::move(exp), ValidDays(validTime)));
    }
    return reading;
}

bool IsTypeName(const std::string& cell)
{
    static const std::array<std::string_view, 5> names = {
        "-",
        "\xB1\xB3\xBE\xB0", // background
        "\xCE\xDD\xD7\xD3", // house
        "\xD5\xA4\xC0\xB8", // fence
        "\xB9\xB7\xCE\xD1", // kennel
    };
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
    Reading actual;
    const auto pump = [&actual] { ++actual.pumps; };
    const auto addRow = [&actual](CatalogueRow row) { actual.rows.push_back(std::move(row)); };
    if (farm)
        ReadFarmRows(text, pump, addRow);
    else
        ReadPastureRows(text, pump, addRow);

    for (std::size_t i = 0; i < actual.rows.size(); ++i) {
        const auto& cells = actual.rows[i].cells;
        if (farm ? !IsTypeName(cells[2]) : cells[2] != "-" && cells[2] != "\xB1\xB3\xBE\xB0")
            Fail("type cell", i);
        if (!IsDays(cells[6]))
            Fail("validity cell", i);
    }

    const Reading expected = farm ? ReferenceFarm(std::string(text)) : ReferencePasture(std::string(text));
    if (actual.pumps != expected.pumps)
        Fail("message pumps differ from the reference", actual.rows.size());
    if (actual.rows.size() != expected.rows.size())
        Fail("row count differs from the reference", std::min(actual.rows.size(), expected.rows.size()));
    for (std::size_t i = 0; i < actual.rows.size(); ++i)
        for (std::size_t c = 0; c < 7; ++c)
            if (actual.rows[i].cells[c] != expected.rows[i].cells[c])
                Fail("cell differs from the reference", i);
    return 0;
}
