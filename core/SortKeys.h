#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueRow.h"

// Raised when a numeric sort key meets a cell that is not an integer.
class InvalidInteger : public std::runtime_error
{
public:
    explicit InvalidInteger(const std::string& cell);
};

// The list's comparison of text, the one home of it: byte order with a-z
// folded to A-Z in every byte, a double-byte character's trail byte too (so
// 癮, B0 61, sorts as 癆, B0 41, before 癙, B0 50); a prefix sorts first.
// --where's text comparisons use it as well, so that they keep what the list
// would show above or below the value.
int CompareKeys(std::string_view a, std::string_view b);

// A numeric cell's place in the list's order: two cells order as their
// "%.10d" keys do exactly when their ranks do. Nothing for a cell that is not
// an integer (the list's "-").
std::optional<std::uint32_t> NumericKeyRank(std::string_view cell);

// How two rows order by one column, ascending: negative when `a` belongs above
// `b`. A text column compares its cells with CompareKeys; a numeric column
// orders the cells' values as CompareKeys orders their "%.10d" texts, without
// forming them. Throws InvalidInteger, naming a's cell first.
int CompareRows(const CatalogueRow& a, const CatalogueRow& b, CatalogueRow::Column column);

// What a numeric sort does with a cell that is not an integer: the list's
// error, or (a comparison's report, which must print every row it keeps) the
// row placed after all the integers, in either direction.
enum class NonIntegerCells
{
    Throw,
    Last,
};

// The order of the rows sorted by one column with CompareRows, ascending for
// sign > 0, descending for sign < 0, as old positions: result[i] is the
// position of the row that moves to position i. Rows with equal keys keep
// their order. Every key is formed first, so an invalid cell throws
// InvalidInteger, naming the first such cell in row order, before anything is
// ordered; with NonIntegerCells::Last such rows follow the others instead, in
// their own order.
std::vector<std::size_t> SortOrder(const std::vector<CatalogueRow>& rows, CatalogueRow::Column column,
                                   int sign, NonIntegerCells nonIntegers = NonIntegerCells::Throw);
