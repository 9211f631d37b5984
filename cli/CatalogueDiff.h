#pragma once

#include <iosfwd>
#include <vector>

#include "CatalogueRow.h"

struct CommandOptions;

// Exit codes of velkor-catalogue diff, as diff(1) has them; a wrong command
// line is still kExitUsage.
inline constexpr int kDiffSame = 0;
inline constexpr int kDiffDifferent = 1;
inline constexpr int kDiffTrouble = 2;

// One difference between two catalogues. `row` is the added or removed row,
// or a changed row's new one, with `old` beside it; rows point into the
// vectors given to CompareCatalogues.
struct RowChange
{
    enum class Kind
    {
        Added,
        Removed,
        Changed,
    };
    Kind kind = Kind::Added;
    const CatalogueRow* row = nullptr;
    const CatalogueRow* old = nullptr; // Changed only
};

// The rows of `newRows` that `oldRows` lacks, those it has that `newRows`
// lacks, and those whose other cells differ, matched by the exact text of
// their ID. An ID listed more than once pairs its rows that are identical in
// every cell first, then the rest in the order they are listed; rows left
// over are added or removed. Comes in the order of the IDs' numeric sort
// keys, IDs that are not integers after the others in their text's order;
// within one ID, the changed rows, then the removed, then the added, each in
// catalogue order. Identical rows give nothing. Linear after sorting each
// side's IDs once.
std::vector<RowChange> CompareCatalogues(const std::vector<CatalogueRow>& oldRows,
                                         const std::vector<CatalogueRow>& newRows);

// The whole of `velkor-catalogue diff KIND OLD NEW`: both sources read as an
// export reads one, compared, kept by --where (a changed row when its old or
// its new row matches), sorted by --sort (a changed row by its new cell) and
// written in the chosen format after a status column. Returns kDiffSame,
// kDiffDifferent or kDiffTrouble; never throws.
int RunCatalogueDiff(const CommandOptions& options, std::istream& in, std::ostream& out, std::ostream& err);
