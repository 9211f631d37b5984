#pragma once

#include <vector>

#include "CatalogueRow.h"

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
