/*
 * Turns the output format and writer options into one concrete writer, handed back as a RowSink
 * the caller owns.
 */
#include "RowSink.h"

#include "IdStringWriter.h"
#include "JsonWriter.h"
#include "TableWriter.h"
#include "WorkbookWriter.h"

std::unique_ptr<RowSink> MakeRowSink(OutputFormat format, const WriterOptions& options, std::ostream& out)
{
    if (options.ids)
        return std::make_unique<IdStringWriter>(out);
    switch (format) {
    case OutputFormat::Tsv:
        return std::make_unique<TableWriter>(kTabSeparated, options.excel, options.statusColumn, out);
    case OutputFormat::Csv:
        return std::make_unique<TableWriter>(kCommaSeparated, options.excel, options.statusColumn, out);
    case OutputFormat::Json:
        return std::make_unique<JsonWriter>(options.statusColumn, out);
    // Leaves the switch for the return below, which also takes a value outside the enumerators, so
    // every path yields a sink.
    case OutputFormat::Xlsx:
        break;
    }
    return std::make_unique<WorkbookWriter>(out, options.statusColumn);
}
