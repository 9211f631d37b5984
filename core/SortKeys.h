#pragma once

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

// The key of a row for a column: the cell itself for text columns, the cell's
// value as "%.10d" for numeric ones. Throws InvalidInteger.
std::string SortKey(const CatalogueRow& row, CatalogueRow::Column column);

// Byte order with a-z folded to A-Z; a prefix sorts first.
int CompareKeys(std::string_view a, std::string_view b);

// The order of the rows sorted by one column, ascending for sign > 0,
// descending for sign < 0, as old positions: result[i] is the position of the
// row that moves to position i. Rows with equal keys keep their order. Every
// key is formed first, so an invalid cell throws InvalidInteger, naming the
// first such cell in row order, before anything is ordered.
std::vector<std::size_t> SortOrder(const std::vector<CatalogueRow>& rows, CatalogueRow::Column column,
                                   int sign);

// Reorders the rows as SortOrder says; on an invalid cell it throws before any
// row moves, so no row is ever lost or duplicated.
void SortRows(std::vector<CatalogueRow>& rows, CatalogueRow::Column column, int sign);
