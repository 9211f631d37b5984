#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueRow.h"

// One --where condition: a column, an operator and a value ("price>=5000",
// "类型=背景", "name~江南"). Numeric columns compare as the list's numeric sort
// keys do, and a cell that is not an integer (the list's "-") matches no
// numeric comparison. Text compares exactly as the list sorts it (CompareKeys:
// a-z folded in every byte, trail bytes too, so 癮 B0 61 equals 癆 B0 41).
// "~" matches whole characters: a double-byte character by its two bytes as
// they stand, a single-byte letter without regard to case, and only where a
// character of the cell starts.
struct RowCondition
{
    enum class Operator
    {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Contains,
    };

    CatalogueRow::Column column = CatalogueRow::Id;
    Operator op = Operator::Equal;
    std::string value; // code page 936, as the cells are
    bool numeric = false;
    std::uint32_t rank = 0; // the value's NumericKeyRank, for a numeric comparison

    bool Matches(const CatalogueRow& row) const;
};

// A condition as the command line gives it, or what is wrong with it (one
// line, UTF-8, naming the argument).
struct ParsedCondition
{
    RowCondition condition;
    std::string problem; // empty when the condition is right
};
ParsedCondition ParseCondition(std::string_view argument);

// True when the row matches every condition; no condition keeps every row.
bool MatchesAll(const std::vector<RowCondition>& conditions, const CatalogueRow& row);

// True when `needle` occurs in `text` starting where a character of `text`
// starts, ASCII letters matched without regard to case.
bool ContainsCharacters(std::string_view text, std::string_view needle);
