#include "CatalogueDiff.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "SortKeys.h"

namespace {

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
