#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "CatalogueRow.h"
#include "RowSink.h"
#include "TextOutput.h"

// What sets the two text tables apart: the character between cells, the end
// of a line, and how a cell that holds them (or the escape itself) is kept
// whole.
struct TableDialect
{
    char separator;
    std::string_view lineEnd;
    void (*appendCell)(std::string& out, std::string_view utf8);
};

// Tab-separated lines: a tab, a line break or a backslash in a cell becomes a
// backslash escape (\t \n \r \\).
extern const TableDialect kTabSeparated;
// RFC 4180: CRLF lines, and a cell with a comma, a quote or a line break in
// double quotes, its quotes doubled.
extern const TableDialect kCommaSeparated;

// A header line of the columns' captions, then one line for each row,
// converted from code page 936 to UTF-8. diff's changed cells read
// "old→new".
class TableWriter final : public RowSink
{
public:
    // `excel`: a byte-order mark ahead of the header, and a leading
    // apostrophe on each cell a spreadsheet would run as a formula.
    // `statusColumn`: diff's rows, which start with their status.
    TableWriter(const TableDialect& dialect, bool excel, bool statusColumn, std::ostream& out);

    void Row(const CatalogueRow& row) override;
    void DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old) override;
    std::string Finish() override;

private:
    void AppendCell(std::string_view utf8);

    const TableDialect& dialect_;
    bool excel_;
    bool status_;
    TextOutput output_;
    std::string converted_; // the current cell's UTF-8, where it needs converting
};
