#include "RowFilter.h"

#include <algorithm>
#include <optional>

#include "AnsiText.h"
#include "AsciiCase.h"
#include "CatalogueColumns.h"
#include "Cp936Bytes.h"
#include "SortKeys.h"
#include "Utf8Bytes.h"

namespace {

constexpr std::string_view kOperators = "= != < <= > >= ~";

// A lead byte takes the byte after it as its trail, whatever that byte is, as
// every search in catalogue text pairs them.
std::size_t CharacterLength(std::string_view text, std::size_t at)
{
    return IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

unsigned char Folded(char byte)
{
    return static_cast<unsigned char>(AsciiUpper(byte));
}

// Does `needle` stand in `text` at `at`, a character start? Letters are folded
// only where they are characters of their own, never as trail bytes.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view needle)
{
    if (text.size() - at < needle.size())
        return false;
    for (std::size_t j = 0; j < needle.size();) {
        const std::size_t length = CharacterLength(needle, j);
        if (length == 1) {
            if (Folded(text[at + j]) != Folded(needle[j]))
                return false;
        } else if (text[at + j] != needle[j] || text[at + j + 1] != needle[j + 1]) {
            return false;
        }
        j += length;
    }
    return true;
}

ParsedCondition Problem(std::string problem)
{
    ParsedCondition parsed;
    parsed.problem = "--where: " + std::move(problem);
    return parsed;
}

std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

bool ContainsCharacters(std::string_view text, std::string_view needle)
{
    // Linear in the cell for a given value; the value is the user's own,
    // a few characters long.
    for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at)) {
        if (MatchesAt(text, at, needle))
            return true;
    }
    return needle.empty();
}

bool RowCondition::Matches(const CatalogueRow& row) const
{
    const std::string& cell = row.cells[static_cast<std::size_t>(column)];
    if (op == Operator::Contains)
        return ContainsCharacters(cell, value);

    int order = 0;
    if (numeric) {
        const std::optional<std::uint32_t> cellRank = NumericKeyRank(cell);
        if (!cellRank)
            return false;
        order = *cellRank < rank ? -1 : (*cellRank > rank ? 1 : 0);
    } else {
        order = CompareKeys(cell, value);
    }
    switch (op) {
    case Operator::Equal:
        return order == 0;
    case Operator::NotEqual:
        return order != 0;
    case Operator::Less:
        return order < 0;
    case Operator::LessOrEqual:
        return order <= 0;
    case Operator::Greater:
        return order > 0;
    case Operator::GreaterOrEqual:
        return order >= 0;
    case Operator::Contains:
        break;
    }
    return false;
}

bool MatchesAll(const std::vector<RowCondition>& conditions, const CatalogueRow& row)
{
    return std::all_of(conditions.begin(), conditions.end(),
                       [&row](const RowCondition& condition) { return condition.Matches(row); });
}

ParsedCondition ParseCondition(std::string_view argument)
{
    // Arguments come as UTF-8 (a Windows command line is read wide and made
    // so): other bytes would be read as some other character, or half of one.
    if (!IsUtf8(argument))
        return Problem(ShownAsUtf8(argument).insert(0, 1, '\'') + "' is not UTF-8 text");
    const std::string quoted = std::string(argument).insert(0, 1, '\'') + '\'';
    // Column names hold none of the operators' characters; the value may.
    const std::size_t at = argument.find_first_of("=!<>~");
    if (at == std::string_view::npos)
        return Problem(quoted + " has no operator (" + std::string(kOperators) + ")");

    RowCondition condition;
    std::size_t length = 1;
    const bool equalsNext = at + 1 < argument.size() && argument[at + 1] == '=';
    switch (argument[at]) {
    case '=':
        condition.op = RowCondition::Operator::Equal;
        break;
    case '~':
        condition.op = RowCondition::Operator::Contains;
        break;
    case '!':
        if (!equalsNext)
            return Problem(quoted + ": '!' is no operator (" + std::string(kOperators) + ")");
        condition.op = RowCondition::Operator::NotEqual;
        length = 2;
        break;
    case '<':
        condition.op = equalsNext ? RowCondition::Operator::LessOrEqual : RowCondition::Operator::Less;
        length = equalsNext ? 2 : 1;
        break;
    default:
        condition.op = equalsNext ? RowCondition::Operator::GreaterOrEqual : RowCondition::Operator::Greater;
        length = equalsNext ? 2 : 1;
        break;
    }

    const std::string_view name = TrimSpaces(argument.substr(0, at));
    // Spaces around the operator are the writer's layout, never part of a
    // value, for text as for numbers.
    const std::string_view value = TrimSpaces(argument.substr(at + length));
    if (name.empty())
        return Problem(quoted + " names no column");
    const std::optional<CatalogueRow::Column> column = FindColumn(name);
    if (!column)
        return Problem("no column '" + std::string(name) + "' (" + ColumnNameList() +
                       " or a header caption)");
    condition.column = *column;

    if (condition.op == RowCondition::Operator::Contains) {
        if (value.empty())
            return Problem(quoted + " has nothing to look for");
    } else if (IsNumericColumn(*column)) {
        const std::optional<std::uint32_t> rank = NumericKeyRank(value);
        if (!rank)
            return Problem(quoted + ": " + std::string(name) + " compares numbers, and '" +
                           std::string(value) + "' is not an integer");
        condition.numeric = true;
        condition.rank = *rank;
    }
    // The value as the cells hold it; a character the code page lacks would
    // become a stand-in and match that.
    std::string cellText = Utf8ToAnsi(value);
    if (AnsiToUtf8(cellText) != value)
        return Problem(quoted + " has a character that code page 936 lacks, which no cell can hold");
    condition.value = std::move(cellText);

    ParsedCondition parsed;
    parsed.condition = std::move(condition);
    return parsed;
}
