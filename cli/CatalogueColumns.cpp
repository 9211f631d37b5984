/*
 * Looks a typed column name up in kColumns, entry by entry, and returns the first match.
 */
#include "CatalogueColumns.h"

#include <algorithm>

#include "AnsiText.h"

namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Sizes are compared first because std::equal reads as many characters from b as a holds.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<CatalogueRow::Column> FindColumn(std::string_view name)
{
    for (const ColumnName& column : kColumns) {
        if (SameIgnoringAsciiCase(name, column.english) || name == column.caption ||
            name == Utf8ToAnsi(column.caption))
            return column.column;
    }
    // An empty name ends here too.
    return std::nullopt;
}
