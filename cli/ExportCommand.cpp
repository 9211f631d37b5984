#include "ExportCommand.h"

#include <utility>
#include <vector>

#include "CommandLine.h"
#include "ExitCodes.h"
#include "RowOutput.h"
#include "RowSteps.h"

int RunExport(const ExportRequest& request, std::istream& in, std::ostream& out, std::ostream& err)
{
    const RowOptions& options = request.rows;
    const std::string source = request.source.empty() ? DefaultAddress(options.kind) : request.source;
    const std::optional<SourceText> loaded = ReadSourceStep(options, source, in, err);
    if (!loaded)
        return kExitFailure;
    const std::string_view text = loaded->Text();

    RowOutput output(options, false, out);
    if (!options.sortColumn) {
        // Rows go out as the reader finds them; nothing is kept.
        output.Begin();
        ForEachCatalogueRow(options.kind, text, [&](const CatalogueRow& row) {
            if (MatchesAll(options.where, row))
                output.Row(row);
        });
        return output.Finish(err, kExitSuccess, kExitFailure);
    }

    std::vector<CatalogueRow> rows;
    // Only the rows kept are sorted: a cell of a row left out cannot stop it.
    ForEachCatalogueRow(options.kind, text, [&](CatalogueRow&& row) {
        if (MatchesAll(options.where, row))
            rows.push_back(std::move(row));
    });
    // The window's error, as the list gives it.
    const std::optional<std::vector<std::size_t>> order =
        SortStep(rows, options, NonIntegerCells::Throw, err);
    if (!order)
        return kExitUnsortable;
    output.Begin();
    for (const std::size_t position : *order)
        output.Row(rows[position]);
    return output.Finish(err, kExitSuccess, kExitFailure);
}
