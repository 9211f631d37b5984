#include "DiffCommand.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "CatalogueDiff.h"
#include "ExitCodes.h"
#include "RowOutput.h"
#include "RowSteps.h"

namespace {

// The words of the status column, the same in every format so that scripts
// can pick them out.
std::string_view StatusWord(RowChange::Kind kind)
{
    switch (kind) {
    case RowChange::Kind::Added:
        return "added";
    case RowChange::Kind::Removed:
        return "removed";
    case RowChange::Kind::Changed:
        break;
    }
    return "changed";
}

bool Kept(const std::vector<RowCondition>& where, const RowChange& change)
{
    return MatchesAll(where, *change.row) || (change.old != nullptr && MatchesAll(where, *change.old));
}

} // namespace

int RunDiff(const DiffRequest& request, std::istream& in, std::ostream& out, std::ostream& err)
{
    const RowOptions& options = request.rows;
    // Both texts stay whole while they are compared: the rows are views of them.
    std::optional<SourceText> oldText = ReadSourceStep(options, request.oldSource, in, err);
    if (!oldText)
        return kDiffTrouble;
    std::optional<SourceText> newText = ReadSourceStep(options, request.newSource, in, err);
    if (!newText)
        return kDiffTrouble;

    TextComparison compared = CompareCatalogueTexts(options.kind, oldText->Bytes(), newText->Bytes());
    std::vector<RowChange>& changes = compared.changes;
    if (!options.where.empty())
        std::erase_if(changes, [&options](const RowChange& change) { return !Kept(options.where, change); });
    if (options.sortColumn) {
        std::vector<CatalogueRow> sortRows;
        sortRows.reserve(changes.size());
        for (const RowChange& change : changes)
            sortRows.push_back(*change.row);
        // A row kept is a row printed: a cell that is not an integer goes
        // after the integers, as the IDs of diff's own order do.
        const std::optional<std::vector<std::size_t>> order =
            SortStep(sortRows, options, NonIntegerCells::Last, err);
        if (!order)
            return kDiffTrouble;
        std::vector<RowChange> sorted;
        sorted.reserve(changes.size());
        for (const std::size_t position : *order)
            sorted.push_back(changes[position]);
        changes = std::move(sorted);
    }

    RowOutput output(options, true, out);
    output.Begin();
    for (const RowChange& change : changes) {
        if (options.ids && change.kind != RowChange::Kind::Added)
            continue;
        output.DiffRow(StatusWord(change.kind), *change.row, change.old);
    }
    return output.Finish(err, changes.empty() ? kDiffSame : kDiffDifferent, kDiffTrouble);
}
