#include "CatalogueDiff.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "AnsiText.h"
#include "CatalogueInput.h"
#include "CatalogueWriter.h"
#include "CommandLine.h"
#include "RowFilter.h"
#include "SortKeys.h"

namespace {

constexpr std::string_view kProgram = "velkor-catalogue: ";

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

// A row's place in ID order: integers by their numeric sort key, then the
// other IDs; the ID's exact text tells two IDs of one value apart ("010" and
// "10"), and the position keeps a repeated ID's rows in catalogue order.
struct IdKey
{
    std::uint64_t rank; // numeric sort key, or 2^32 for an ID that is not an integer
    std::string_view id;
    std::uint32_t position;
};

int CompareIds(const IdKey& a, const IdKey& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.rank > UINT32_MAX) {
        const int text = CompareKeys(a.id, b.id);
        if (text != 0)
            return text;
    }
    const int exact = a.id.compare(b.id);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

std::vector<IdKey> SortedIds(const std::vector<CatalogueRow>& rows)
{
    if (rows.size() > UINT32_MAX)
        throw std::length_error("too many rows to compare");
    std::vector<IdKey> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& id = rows[i].cells[CatalogueRow::Id];
        const std::optional<std::uint32_t> rank = NumericKeyRank(id);
        keys[i] = {rank ? *rank : std::uint64_t{1} << 32, id, static_cast<std::uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [](const IdKey& a, const IdKey& b) {
        const int order = CompareIds(a, b);
        return order != 0 ? order < 0 : a.position < b.position;
    });
    return keys;
}

// The rows of one ID on both sides (reordered here). Rows identical in every cell pair first:
// both sides sorted by their cells, then walked together; what is left pairs
// in catalogue order.
void CompareGroup(const std::vector<CatalogueRow>& oldRows, std::vector<std::uint32_t>& olds,
                  const std::vector<CatalogueRow>& newRows, std::vector<std::uint32_t>& news,
                  std::vector<RowChange>& changes)
{
    if (olds.size() == 1 && news.size() == 1) {
        if (oldRows[olds[0]].cells != newRows[news[0]].cells)
            changes.push_back({RowChange::Kind::Changed, &newRows[news[0]], &oldRows[olds[0]]});
        return;
    }
    const auto byCells = [](const std::vector<CatalogueRow>& rows) {
        return [&rows](std::uint32_t a, std::uint32_t b) {
            return rows[a].cells != rows[b].cells ? rows[a].cells < rows[b].cells : a < b;
        };
    };
    std::sort(olds.begin(), olds.end(), byCells(oldRows));
    std::sort(news.begin(), news.end(), byCells(newRows));
    std::vector<std::uint32_t> oldLeft;
    std::vector<std::uint32_t> newLeft;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < olds.size() && j < news.size()) {
        const auto& a = oldRows[olds[i]].cells;
        const auto& b = newRows[news[j]].cells;
        if (a == b) {
            ++i;
            ++j;
        } else if (a < b) {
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
        changes.push_back({RowChange::Kind::Changed, &newRows[newLeft[k]], &oldRows[oldLeft[k]]});
    for (std::size_t k = paired; k < oldLeft.size(); ++k)
        changes.push_back({RowChange::Kind::Removed, &oldRows[oldLeft[k]], nullptr});
    for (std::size_t k = paired; k < newLeft.size(); ++k)
        changes.push_back({RowChange::Kind::Added, &newRows[newLeft[k]], nullptr});
}

bool Kept(const std::vector<RowCondition>& where, const RowChange& change)
{
    return MatchesAll(where, *change.row) || (change.old != nullptr && MatchesAll(where, *change.old));
}

// Reads one side into `rows`; false with the message written on failure.
bool ReadRows(const CommandOptions& options, const std::string& source, std::istream& in,
              std::vector<CatalogueRow>& rows, std::ostream& err)
{
    const SourceText loaded = ReadCatalogueText(options.kind, source, in);
    if (!loaded.failure.empty()) {
        err << kProgram << loaded.failure << '\n';
        return false;
    }
    // About one row for every 130 bytes of a farm or pasture record: one
    // allocation for most catalogues, a few for the others, and never a
    // guess beyond some 100 MB catalogues' rows for text that holds none.
    constexpr std::size_t kReserveLimit = std::size_t{1} << 20;
    rows.reserve(std::min(loaded.Text().size() / 128, kReserveLimit));
    ForEachCatalogueRow(options.kind, loaded.Text(),
                        [&rows](CatalogueRow&& row) { rows.push_back(std::move(row)); });
    return true;
}

int Diff(const CommandOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    std::vector<CatalogueRow> oldRows;
    std::vector<CatalogueRow> newRows;
    if (!ReadRows(options, options.oldSource, in, oldRows, err) ||
        !ReadRows(options, options.newSource, in, newRows, err))
        return kDiffTrouble;

    std::vector<RowChange> changes = CompareCatalogues(oldRows, newRows);
    if (!options.where.empty()) {
        std::erase_if(changes, [&options](const RowChange& change) { return !Kept(options.where, change); });
    }
    if (options.sortColumn) {
        std::vector<CatalogueRow> sortRows;
        sortRows.reserve(changes.size());
        for (const RowChange& change : changes)
            sortRows.push_back(*change.row);
        try {
            const std::vector<std::size_t> order = SortOrder(sortRows, *options.sortColumn, options.sortSign);
            std::vector<RowChange> sorted;
            sorted.reserve(changes.size());
            for (const std::size_t position : order)
                sorted.push_back(changes[position]);
            changes = std::move(sorted);
        } catch (const InvalidInteger& error) {
            err << AnsiToUtf8(error.what()) << ".\n";
            return kDiffTrouble;
        }
    }

    CatalogueWriter writer(options, out);
    writer.Begin();
    for (const RowChange& change : changes) {
        if (options.ids && change.kind != RowChange::Kind::Added)
            continue;
        writer.DiffRow(StatusWord(change.kind), *change.row, change.old);
    }
    writer.Finish();
    if (!out) {
        err << kProgram << "cannot write the output\n";
        return kDiffTrouble;
    }
    return changes.empty() ? kDiffSame : kDiffDifferent;
}

} // namespace

std::vector<RowChange> CompareCatalogues(const std::vector<CatalogueRow>& oldRows,
                                         const std::vector<CatalogueRow>& newRows)
{
    const std::vector<IdKey> olds = SortedIds(oldRows);
    const std::vector<IdKey> news = SortedIds(newRows);
    std::vector<RowChange> changes;
    std::vector<std::uint32_t> oldGroup;
    std::vector<std::uint32_t> newGroup;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < olds.size() || j < news.size()) {
        const int order = i == olds.size() ? 1 : j == news.size() ? -1 : CompareIds(olds[i], news[j]);
        if (order < 0) {
            changes.push_back({RowChange::Kind::Removed, &oldRows[olds[i++].position], nullptr});
            continue;
        }
        if (order > 0) {
            changes.push_back({RowChange::Kind::Added, &newRows[news[j++].position], nullptr});
            continue;
        }
        // The same ID on both sides: all its rows on each.
        oldGroup.clear();
        newGroup.clear();
        const IdKey& id = olds[i];
        for (; i < olds.size() && CompareIds(olds[i], id) == 0; ++i)
            oldGroup.push_back(olds[i].position);
        for (; j < news.size() && CompareIds(news[j], id) == 0; ++j)
            newGroup.push_back(news[j].position);
        CompareGroup(oldRows, oldGroup, newRows, newGroup, changes);
    }
    return changes;
}

int RunCatalogueDiff(const CommandOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    try {
        return Diff(options, in, out, err);
    } catch (const std::exception& error) {
        // Out of memory on two huge catalogues, mostly.
        err << kProgram << error.what() << '\n';
        return kDiffTrouble;
    }
}
