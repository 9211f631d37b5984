#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CatalogueReader.h"
#include "CatalogueRow.h"

// One difference between two catalogues. `row` is the added or removed row,
// or a changed row's new one, with `old` beside it; rows point into the
// vectors given to CompareCatalogues, or into TextComparison::rows.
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

// One catalogue's rows as diff holds them: each cell a byte range of the
// catalogue's text, which must outlive the index, and the cells the readers
// make (type names, days) kept once each beside it. 32 bytes a row against
// the hundreds a row of strings takes: diff holds two catalogues.
class RowIndex
{
public:
    explicit RowIndex(std::string_view text);

    // Room for the rows a text of this size mostly holds.
    void ReserveFor(std::size_t textSize);
    // Throws std::length_error past 2^31 rows: the comparison sorts each
    // side's IDs with the row's number in 31 bits beside the ID's rank.
    void Add(const CatalogueRowView& row);

    std::size_t Size() const { return rows_.size(); }
    std::string_view Cell(std::size_t row, CatalogueRow::Column column) const
    {
        const IndexedRow& indexed = rows_[row];
        if (indexed.from[0] == kWide)
            return wide_[indexed.base][column];
        const std::uint16_t from = indexed.from[column];
        if ((from & kMade) != 0)
            return made_[from & ~kMade];
        return text_.substr(indexed.base + from, indexed.length[column]);
    }
    // A copy of the row's cells.
    CatalogueRow Row(std::size_t row) const;

private:
    // Most rows: their cells as distances from the row's first byte in the
    // text and lengths, or as a made cell's number with kMade set.
    struct IndexedRow
    {
        std::uint32_t base;
        std::array<std::uint16_t, CatalogueRow::kColumnCount> from;
        std::array<std::uint16_t, CatalogueRow::kColumnCount> length;
    };
    static constexpr std::uint16_t kMade = 0x8000;
    // from[0] of a row too long, too far into the text or with too many made
    // cells for the above: `base` is its place in wide_.
    static constexpr std::uint16_t kWide = 0xFFFF;

    std::size_t MadeCell(std::string_view cell);

    std::string_view text_;
    std::deque<std::string> made_; // stays where it is as it grows
    std::unordered_map<std::string_view, std::size_t> madeAt_;
    std::vector<IndexedRow> rows_;
    std::vector<std::array<std::string_view, CatalogueRow::kColumnCount>> wide_;
};

// One difference between two indexed catalogues, by row number.
struct IndexChange
{
    RowChange::Kind kind;
    std::uint32_t row; // the added or removed row, or a changed row's new one
    std::uint32_t old; // Changed only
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
std::vector<IndexChange> CompareCatalogues(const RowIndex& oldRows, const RowIndex& newRows);

// The same over rows of strings (indexed over a copy of their cells).
std::vector<RowChange> CompareCatalogues(const std::vector<CatalogueRow>& oldRows,
                                         const std::vector<CatalogueRow>& newRows);

// The changes between two catalogue texts prepared as a load prepares them
// (ReadCatalogueText), read by the kind's reader and compared: the rows of
// the changes alone copied into `rows`, which `changes` points into. The farm
// texts may have their joints deleted in place.
struct TextComparison
{
    std::vector<CatalogueRow> rows;
    std::vector<RowChange> changes;
};
TextComparison CompareCatalogueTexts(CatalogueKind kind, std::span<char> oldText, std::span<char> newText);
