/*
 * Matches a name against the kColumns table or joins its English names, both in table order.
 */
#include "CatalogueColumns.h"

#include "AnsiText.h"
#include "AsciiCase.h"

std::optional<CatalogueRow::Column> FindColumn(std::string_view name)
{
    for (const ColumnName& column : kColumns) {
        // Captions must match byte for byte; only English names ignore case.
        if (AsciiEqualsNoCase(name, column.english) || name == column.Caption() ||
            name == Utf8ToAnsi(column.Caption()))
            return column.column;
    }
    return std::nullopt;
}

std::string ColumnNameList()
{
    std::string names;
    for (const ColumnName& column : kColumns) {
        // Still empty at the first name, so no separator leads.
        names += names.empty() ? "" : ", ";
        names += column.english;
    }
    return names;
}
