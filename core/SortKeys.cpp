#include "SortKeys.h"
// Placeholder until the sort keys land.
InvalidInteger::InvalidInteger(const std::string& cell) : std::runtime_error("'" + cell + "' is not a valid integer value") {}
bool IsNumericColumn(int column) { return column == 0 || column >= 4; }
std::string SortKey(const CatalogueRow& row, int column) { return row.cells.at(column); }
int CompareKeys(std::string_view a, std::string_view b) { return a.compare(b); }
std::vector<std::size_t> SortOrder(const std::vector<CatalogueRow>& rows, int, int) { std::vector<std::size_t> o(rows.size()); for (std::size_t i = 0; i < o.size(); ++i) o[i] = i; return o; }
void SortRows(std::vector<CatalogueRow>&, int, int) {}
