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

// True for the columns that sort by number (ID, price, experience, validity).
bool IsNumericColumn(int column);

// The key of a row for a column: the cell itself for text columns, the cell's
// value as "%.10d" for numeric ones. Throws InvalidInteger.
std::string SortKey(const CatalogueRow& row, int column);

// Byte order with a-z folded to A-Z; a prefix sorts first.
int CompareKeys(std::string_view a, std::string_view b);

// The order SortRows would give, as old positions: result[i] is the position of
// the row that moves to position i. Throws InvalidInteger before returning.
std::vector<std::size_t> SortOrder(const std::vector<CatalogueRow>& rows, int column, int sign);

// Orders rows by column, ascending for sign > 0, descending for sign < 0.
// Forms every key first, then sorts stably; on an invalid cell it throws before
// any row moves, so no row is ever lost or duplicated.
void SortRows(std::vector<CatalogueRow>& rows, int column, int sign);
