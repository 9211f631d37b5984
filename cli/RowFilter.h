#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueRow.h"

// One --where condition: a column, an operator and a value ("price>=5000",
// "类型=背景", "name~江南"). Numeric columns compare as the list's numeric sort
// keys do, and a cell that is not an integer (the list's "-") matches no
// numeric comparison. Text compares character by character in code page 936,
// in the list's text order (ASCII letters without regard to case); "~" finds
// the value only where a character starts, never from the trail byte of a
// double-byte character.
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

// Code page 936 texts compared a character at a time in the list's order: an
// ASCII letter as its capital, a double-byte character by its two bytes; the
// shorter of two texts that agree as far as it goes comes first.
int CompareCharacters(std::string_view a, std::string_view b);

// True when `needle` occurs in `text` starting where a character of `text`
// starts, ASCII letters matched without regard to case.
bool ContainsCharacters(std::string_view text, std::string_view needle);
