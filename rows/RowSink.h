#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "CatalogueRow.h"
#include "OutputFormat.h"

// Where rows go as they come, in one of the output formats, converted from
// code page 936 to UTF-8. What comes before the first row (a header, a
// byte-order mark) is written when the sink is made.
class RowSink
{
public:
    virtual ~RowSink() = default;

    virtual void Row(const CatalogueRow& row) = 0;
    // diff's rows, after its status column: an added or removed row as it
    // stands, a changed one with its old row beside it.
    virtual void DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old) = 0;
    // Ends the output and flushes it: "" once all of it is written, otherwise
    // one line saying what failed (without the program's name or the file).
    virtual std::string Finish() = 0;
};

// What shapes a writer's output besides its format.
struct WriterOptions
{
    bool ids = false;   // the comma-joined ID string alone, whatever the format
    bool excel = false; // tsv and csv for spreadsheets: a byte-order mark and no cell read as a formula
    bool statusColumn = false; // diff's rows, which start with their status
};

// The writer of `format` onto `out`, which outlives it; a workbook's stream
// must seek.
std::unique_ptr<RowSink> MakeRowSink(OutputFormat format, const WriterOptions& options, std::ostream& out);
