#pragma once

// The list's sort rules read step by step, which the core's sort is held
// against: every key formed as the rules write it (a numeric key as "%.10d"
// text), keys compared a byte at a time, and the rows put in order by a
// stable sort. The core forms its keys once per row and never writes the
// numeric texts. Like CatalogueReference, nothing here calls into the core.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueRow.h"

// A row's key for a column: the cell for the text columns, the cell's value as
// "%.10d" for the numeric ones; nothing when a numeric cell is no integer.
std::optional<std::string> ReferenceSortKey(const CatalogueRow& row, CatalogueRow::Column column);

// Byte by byte, each byte unsigned with a-z taken as A-Z; a key that ends first
// is the smaller. Negative, zero or positive.
int ReferenceCompareKeys(std::string_view a, std::string_view b);

// The rows' old positions in the order a stable sort by the compared keys,
// times the sign, gives; nothing when some numeric cell is no integer.
std::optional<std::vector<std::size_t>> ReferenceSortOrder(const std::vector<CatalogueRow>& rows,
                                                           CatalogueRow::Column column, int sign);
