#include "CatalogueDiff.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "CatalogueSteps.h"
#include "LargePages.h"
#include "SortKeys.h"

namespace {

// A row's place in ID order: integers by their numeric sort key, then the
// other IDs; the ID's exact text tells two IDs of one value apart ("010" and
// "10"), and the position keeps a repeated ID's rows in catalogue order.
// Both in one word, 8 bytes a row: the rank (the numeric sort key, or 2^32
// for an ID that is not an integer) above the row's position.
class IdKey
{
public:
    static constexpr std::size_t kPositionBits = 31;
    IdKey(std::uint64_t rank, std::size_t position) : word_(rank << kPositionBits | position) {}
    std::uint64_t rank() const { return word_ >> kPositionBits; }
    std::uint32_t position() const { return static_cast<std::uint32_t>(word_ & ((1u << kPositionBits) - 1)); }

private:
    std::uint64_t word_;
};

int CompareIds(const RowIndex& rowsA, const IdKey& a, const RowIndex& rowsB, const IdKey& b)
{
    if (a.rank() != b.rank())
        return a.rank() < b.rank() ? -1 : 1;
    const std::string_view idA = rowsA.Cell(a.position(), CatalogueRow::Id);
    const std::string_view idB = rowsB.Cell(b.position(), CatalogueRow::Id);
    if (a.rank() > UINT32_MAX) {
        const int text = CompareKeys(idA, idB);
        if (text != 0)
            return text;
    }
    const int exact = idA.compare(idB);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

std::vector<IdKey> SortedIds(const RowIndex& rows)
{
    std::vector<IdKey> keys;
    keys.reserve(rows.Size());
    AdviseLargePages(keys.data(), keys.capacity() * sizeof(IdKey));
    for (std::size_t i = 0; i < rows.Size(); ++i) {
        const std::optional<std::uint32_t> rank = NumericKeyRank(rows.Cell(i, CatalogueRow::Id));
        keys.emplace_back(rank ? *rank : std::uint64_t{1} << 32, i);
    }
    std::sort(keys.begin(), keys.end(), [&rows](const IdKey& a, const IdKey& b) {
        const int order = CompareIds(rows, a, rows, b);
        return order != 0 ? order < 0 : a.position() < b.position();
    });
    return keys;
}

// Two rows' cells in a fixed order, column by column: all that pairing needs.
int CompareCells(const RowIndex& rowsA, std::uint32_t a, const RowIndex& rowsB, std::uint32_t b)
{
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column) {
        const auto c = static_cast<CatalogueRow::Column>(column);
        const int order = rowsA.Cell(a, c).compare(rowsB.Cell(b, c));
        if (order != 0)
            return order;
    }
    return 0;
}

// The rows of one ID on both sides (reordered here). Rows identical in every cell pair first:
// both sides sorted by their cells, then walked together; what is left pairs
// in catalogue order.
void CompareGroup(const RowIndex& oldRows, std::vector<std::uint32_t>& olds, const RowIndex& newRows,
                  std::vector<std::uint32_t>& news, std::vector<IndexChange>& changes)
{
    if (olds.size() == 1 && news.size() == 1) {
        if (CompareCells(oldRows, olds[0], newRows, news[0]) != 0)
            changes.push_back({RowChange::Kind::Changed, news[0], olds[0]});
        return;
    }
    const auto byCells = [](const RowIndex& rows) {
        return [&rows](std::uint32_t a, std::uint32_t b) {
            const int order = CompareCells(rows, a, rows, b);
            return order != 0 ? order < 0 : a < b;
        };
    };
    std::sort(olds.begin(), olds.end(), byCells(oldRows));
    std::sort(news.begin(), news.end(), byCells(newRows));
    std::vector<std::uint32_t> oldLeft;
    std::vector<std::uint32_t> newLeft;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < olds.size() && j < news.size()) {
        const int order = CompareCells(oldRows, olds[i], newRows, news[j]);
        if (order == 0) {
            ++i;
            ++j;
        } else if (order < 0) {
            oldLeft.push_back(olds[i++]);
        } else {
            newLeft.push_back(news[j++]);
        }
    }
    oldLeft.insert(oldLeft.end(), olds.begin() + static_cast<std::ptrdiff_t>(i), olds.end());
    newLeft.insert(newLeft.end(), news.begin() + static_cast<std::ptrdiff_t>(j), news.end());
    std::sort(oldLeft.begin(), oldLeft.end());
    std::sort(newLeft.begin(), newLeft.end());

    const std::size_t paired = std::min(oldLeft.size(), newLeft.size());
    for (std::size_t k = 0; k < paired; ++k)
        changes.push_back({RowChange::Kind::Changed, newLeft[k], oldLeft[k]});
    for (std::size_t k = paired; k < oldLeft.size(); ++k)
        changes.push_back({RowChange::Kind::Removed, oldLeft[k], 0});
    for (std::size_t k = paired; k < newLeft.size(); ++k)
        changes.push_back({RowChange::Kind::Added, newLeft[k], 0});
}

// The changes as rows of their own, copied from the two indexes.
TextComparison Materialize(const RowIndex& oldRows, const RowIndex& newRows,
                           const std::vector<IndexChange>& changes)
{
    TextComparison result;
    std::size_t count = 0;
    for (const IndexChange& change : changes)
        count += change.kind == RowChange::Kind::Changed ? 2 : 1;
    // Reserved whole first: the changes point into it.
    result.rows.reserve(count);
    result.changes.reserve(changes.size());
    for (const IndexChange& change : changes) {
        const RowIndex& side = change.kind == RowChange::Kind::Removed ? oldRows : newRows;
        result.rows.push_back(side.Row(change.row));
        const CatalogueRow* row = &result.rows.back();
        const CatalogueRow* old = nullptr;
        if (change.kind == RowChange::Kind::Changed) {
            result.rows.push_back(oldRows.Row(change.old));
            old = &result.rows.back();
        }
        result.changes.push_back({change.kind, row, old});
    }
    return result;
}

} // namespace

RowIndex::RowIndex(std::string_view text) : text_(text) {}

void RowIndex::ReserveFor(std::size_t textSize)
{
    // A record in the game's layout takes at least some 95 bytes: room for
    // every row of most catalogues at once, since growing would copy the rows
    // and touch fresh memory twice. Rows never made cost no memory, only
    // address space; past some 80 MB of text the rows grow as they come.
    constexpr std::size_t kReserveLimit = std::size_t{1} << 20;
    rows_.reserve(std::min(textSize / 80, kReserveLimit));
    AdviseLargePages(rows_.data(), rows_.capacity() * sizeof(IndexedRow));
}

std::size_t RowIndex::MadeCell(std::string_view cell)
{
    auto found = madeAt_.find(cell);
    if (found == madeAt_.end()) {
        made_.emplace_back(cell);
        found = madeAt_.emplace(made_.back(), made_.size() - 1).first;
    }
    return found->second;
}

void RowIndex::Add(const CatalogueRowView& row)
{
    // Row numbers fit IdKey's 31 bits.
    if (rows_.size() >= std::size_t{1} << 31)
        throw std::length_error("too many rows to compare");
    // The cells in the text start the row at the first of them.
    const auto begin = reinterpret_cast<std::uintptr_t>(text_.data());
    const auto inText = [&](std::string_view cell) {
        const auto where = reinterpret_cast<std::uintptr_t>(cell.data());
        return !cell.empty() && where >= begin && where - begin <= text_.size() &&
               cell.size() <= text_.size() - (where - begin);
    };
    std::size_t base = SIZE_MAX;
    for (const std::string_view cell : row.cells)
        if (inText(cell))
            base = std::min(base, static_cast<std::size_t>(cell.data() - text_.data()));
    if (base == SIZE_MAX)
        base = 0;

    IndexedRow indexed{static_cast<std::uint32_t>(base), {}, {}};
    std::array<std::string_view, CatalogueRow::kColumnCount> wide{};
    bool fits = base <= UINT32_MAX;
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column) {
        const std::string_view cell = row.cells[column];
        if (cell.empty())
            continue;
        if (inText(cell)) {
            const auto from = static_cast<std::size_t>(cell.data() - text_.data()) - base;
            fits = fits && from < kMade && cell.size() <= UINT16_MAX;
            indexed.from[column] = static_cast<std::uint16_t>(from);
            indexed.length[column] = static_cast<std::uint16_t>(cell.size());
            wide[column] = cell;
        } else {
            // A type name or a day count: a few bytes each, few distinct ones.
            const std::size_t made = MadeCell(cell);
            fits = fits && made < kMade - 1;
            indexed.from[column] = static_cast<std::uint16_t>(kMade | (made & (kMade - 1)));
            wide[column] = made_[made];
        }
    }
    if (!fits) {
        indexed = {static_cast<std::uint32_t>(wide_.size()), {}, {}};
        indexed.from[0] = kWide;
        if (wide_.size() >= UINT32_MAX)
            throw std::length_error("too many rows to compare");
        wide_.push_back(wide);
    }
    rows_.push_back(indexed);
}

CatalogueRow RowIndex::Row(std::size_t row) const
{
    CatalogueRow copy;
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column)
        copy.cells[column] = std::string(Cell(row, static_cast<CatalogueRow::Column>(column)));
    return copy;
}

std::vector<IndexChange> CompareCatalogues(const RowIndex& oldRows, const RowIndex& newRows)
{
    const std::vector<IdKey> olds = SortedIds(oldRows);
    const std::vector<IdKey> news = SortedIds(newRows);
    std::vector<IndexChange> changes;
    std::vector<std::uint32_t> oldGroup;
    std::vector<std::uint32_t> newGroup;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < olds.size() || j < news.size()) {
        const int order = i == olds.size()   ? 1
                          : j == news.size() ? -1
                                             : CompareIds(oldRows, olds[i], newRows, news[j]);
        if (order < 0) {
            changes.push_back({RowChange::Kind::Removed, olds[i++].position(), 0});
            continue;
        }
        if (order > 0) {
            changes.push_back({RowChange::Kind::Added, news[j++].position(), 0});
            continue;
        }
        // The same ID on both sides: all its rows on each.
        oldGroup.clear();
        newGroup.clear();
        const IdKey id = olds[i];
        for (; i < olds.size() && CompareIds(oldRows, olds[i], oldRows, id) == 0; ++i)
            oldGroup.push_back(olds[i].position());
        for (; j < news.size() && CompareIds(newRows, news[j], oldRows, id) == 0; ++j)
            newGroup.push_back(news[j].position());
        CompareGroup(oldRows, oldGroup, newRows, newGroup, changes);
    }
    return changes;
}

std::vector<RowChange> CompareCatalogues(const std::vector<CatalogueRow>& oldRows,
                                         const std::vector<CatalogueRow>& newRows)
{
    // Every cell of both sides in one text, each side indexed over it.
    std::string text;
    for (const auto* rows : {&oldRows, &newRows})
        for (const CatalogueRow& row : *rows)
            for (const std::string& cell : row.cells)
                text += cell;
    const auto indexed = [&text](const std::vector<CatalogueRow>& rows, std::size_t& offset) {
        RowIndex index(text);
        for (const CatalogueRow& row : rows) {
            CatalogueRowView view;
            for (int column = 0; column < CatalogueRow::kColumnCount; ++column) {
                view.cells[column] = std::string_view(text).substr(offset, row.cells[column].size());
                offset += row.cells[column].size();
            }
            index.Add(view);
        }
        return index;
    };
    std::size_t offset = 0;
    const RowIndex olds = indexed(oldRows, offset);
    const RowIndex news = indexed(newRows, offset);
    std::vector<RowChange> changes;
    for (const IndexChange& change : CompareCatalogues(olds, news)) {
        const bool removed = change.kind == RowChange::Kind::Removed;
        changes.push_back({change.kind, removed ? &oldRows[change.row] : &newRows[change.row],
                           change.kind == RowChange::Kind::Changed ? &oldRows[change.old] : nullptr});
    }
    return changes;
}

TextComparison CompareCatalogueTexts(CatalogueKind kind, std::span<char> oldText, std::span<char> newText)
{
    const auto indexed = [kind](std::span<char> text) {
        RowIndex index(std::string_view(text.data(), text.size()));
        index.ReserveFor(text.size());
        ReadCatalogueRowViews(kind, text, [&index](const CatalogueRowView& row) { index.Add(row); });
        return index;
    };
    const RowIndex olds = indexed(oldText);
    const RowIndex news = indexed(newText);
    return Materialize(olds, news, CompareCatalogues(olds, news));
}
