#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CatalogueReader.h"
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

// One catalogue's rows as diff holds them: each cell a byte range of the
// catalogue's text, which must outlive the index, and the cells the readers
// make (type names, days) kept once each beside it. Some 56 bytes a row
// against the hundreds a row of strings takes: diff holds two catalogues.
class RowIndex
{
public:
    explicit RowIndex(std::string_view text);

    // Room for the rows a text of this size mostly holds.
    void ReserveFor(std::size_t textSize);
    // Throws std::length_error past 4 GB of text or 2^32 rows.
    void Add(const CatalogueRowView& row);

    std::size_t Size() const { return rows_.size(); }
    std::string_view Cell(std::size_t row, CatalogueRow::Column column) const
    {
        const Range range = rows_[row].cells[column];
        return range.offset < text_.size()
                   ? text_.substr(range.offset, range.length)
                   : std::string_view(made_).substr(range.offset - text_.size(), range.length);
    }
    // A copy of the row's cells.
    CatalogueRow Row(std::size_t row) const;

private:
    struct Range
    {
        std::uint32_t offset; // into the text, or past its end into made_
        std::uint32_t length;
    };
    struct IndexedRow
    {
        std::array<Range, CatalogueRow::kColumnCount> cells;
    };

    Range Place(std::string_view cell);

    std::string_view text_;
    std::string made_;
    std::unordered_map<std::string, std::uint32_t> madeAt_;
    std::vector<IndexedRow> rows_;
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

// The whole of `velkor-catalogue diff KIND OLD NEW`: both sources read as an
// export reads one, compared, kept by --where (a changed row when its old or
// its new row matches), sorted by --sort (a changed row by its new cell) and
// written in the chosen format after a status column. Returns kDiffSame,
// kDiffDifferent or kDiffTrouble; never throws.
int RunCatalogueDiff(const CommandOptions& options, std::istream& in, std::ostream& out, std::ostream& err);
