// The conditions of --where: an argument as a command line may give it, and,
// when it is one, how it matches a few rows. The input's first line is the
// argument; each later line a row, its cells parted by tabs, in code page 936
// as a catalogue's cells are.
//
// What must hold whatever the bytes: a refused argument says why in one line
// of UTF-8 naming the option; the comparisons of one column and value agree
// with each other (exactly one of <, = and > on a text column, != the
// negation of =, a numeric column's non-integer cell matching none of them);
// a cell holding the value as it stands is equal to it and contains it; and
// an ASCII value is looked for without regard to its letters' case.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiCase.h"
#include "CatalogueRow.h"
#include "RowFilter.h"
#include "SortKeys.h"
#include "Utf8Bytes.h"

namespace {

// Enough rows to meet a few shapes of cell in one input; the input's length
// bounds the cells.
constexpr std::size_t kMaxRows = 8;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "row conditions: %s\n", what);
    std::abort();
}

std::vector<CatalogueRow> ReadRows(std::string_view text)
{
    std::vector<CatalogueRow> rows;
    while (!text.empty() && rows.size() < kMaxRows) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        CatalogueRow& row = rows.emplace_back();
        for (std::string& cell : row.cells) {
            const std::size_t tab = line.find('\t');
            cell = line.substr(0, tab);
            line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
        }
    }
    return rows;
}

bool MatchesWith(RowCondition condition, RowCondition::Operator op, const CatalogueRow& row)
{
    condition.op = op;
    return condition.Matches(row);
}

void CheckComparisons(const RowCondition& condition, const CatalogueRow& row)
{
    using Op = RowCondition::Operator;
    const bool less = MatchesWith(condition, Op::Less, row);
    const bool equal = MatchesWith(condition, Op::Equal, row);
    const bool greater = MatchesWith(condition, Op::Greater, row);
    const bool notEqual = MatchesWith(condition, Op::NotEqual, row);
    if (MatchesWith(condition, Op::LessOrEqual, row) != (less || equal))
        Fail("<= is not < or =");
    if (MatchesWith(condition, Op::GreaterOrEqual, row) != (greater || equal))
        Fail(">= is not > or =");
    const std::string& cell = row.cells[static_cast<std::size_t>(condition.column)];
    if (condition.numeric && !NumericKeyRank(cell)) {
        if (less || equal || greater || notEqual)
            Fail("a cell that is not an integer matches a numeric comparison");
        return;
    }
    if (less + equal + greater != 1)
        Fail("not exactly one of <, = and >");
    if (notEqual == equal)
        Fail("!= is not the negation of =");
}

void CheckContains(RowCondition condition, const CatalogueRow& row)
{
    const bool found = condition.Matches(row);
    if (!std::all_of(condition.value.begin(), condition.value.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return;
    for (char& c : condition.value)
        c = AsciiUpper(c) == c ? AsciiLower(c) : AsciiUpper(c);
    if (condition.Matches(row) != found)
        Fail("an ASCII value is looked for with regard to case");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    const std::string_view argument = input.substr(0, end);
    const ParsedCondition parsed = ParseCondition(argument);
    if (!parsed.problem.empty()) {
        if (!parsed.problem.starts_with("--where: "))
            Fail("a problem that does not name --where");
        if (!IsUtf8(parsed.problem) || parsed.problem.find('\n') != std::string::npos)
            Fail("a problem that is not one line of UTF-8");
        return 0;
    }
    const RowCondition& condition = parsed.condition;
    if (condition.numeric &&
        (condition.op == RowCondition::Operator::Contains || !IsNumericColumn(condition.column)))
        Fail("a numeric comparison that is no comparison of a numeric column");
    if (condition.op == RowCondition::Operator::Contains && condition.value.empty())
        Fail("a value to contain that is empty");

    std::vector<CatalogueRow> rows =
        ReadRows(end == std::string_view::npos ? std::string_view() : input.substr(end + 1));
    // The value itself as a cell: equal to itself, and holding itself.
    rows.emplace_back().cells[static_cast<std::size_t>(condition.column)] = condition.value;
    const CatalogueRow& itself = rows.back();
    if (condition.op == RowCondition::Operator::Contains) {
        if (!condition.Matches(itself))
            Fail("a cell that is the value does not contain it");
    } else if (!MatchesWith(condition, RowCondition::Operator::Equal, itself)) {
        Fail("a cell that is the value is not equal to it");
    }

    for (const CatalogueRow& row : rows) {
        if (condition.op == RowCondition::Operator::Contains)
            CheckContains(condition, row);
        else
            CheckComparisons(condition, row);
    }
    return 0;
}
