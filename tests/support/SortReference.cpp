/*
 * Turns one column's cells into text keys and sorts row indices by them, so the rows themselves
 * are not moved. The ordering forms every key first and then compares only keys. One numeric cell
 * that does not parse leaves the whole list without an order.
 */
#include "SortReference.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <utility>

#include "CatalogueReference.h"

namespace {

bool IsNumeric(CatalogueRow::Column column)
{
    switch (column) {
    case CatalogueRow::Id:
    case CatalogueRow::Price:
    case CatalogueRow::Experience:
    case CatalogueRow::ValidDays:
        return true;
    default:
        return false;
    }
}

unsigned Folded(char c)
{
    // Without the unsigned step, bytes above 0x7F could turn negative and sort before ASCII.
    unsigned byte = static_cast<unsigned char>(c);
    if (byte >= 0x61 && byte <= 0x7A)
        byte -= 0x20;
    return byte;
}

} // namespace

std::optional<std::string> ReferenceSortKey(const CatalogueRow& row, CatalogueRow::Column column)
{
    const std::string& cell = row.cells[static_cast<std::size_t>(column)];
    if (!IsNumeric(column))
        return cell;
    const std::optional<std::int32_t> value = ReferenceStrToInt(cell);
    if (!value)
        return std::nullopt;
    char key[16];
    // 42 becomes "0000000042" and -5 "-0000000005", at most 11 characters and the terminator.
    // Equal widths make byte order follow value from zero up; negatives come first, but -1 before
    // -5.
    std::snprintf(key, sizeof key, "%.10d", static_cast<int>(*value));
    return std::string(key);
}

int ReferenceCompareKeys(std::string_view a, std::string_view b)
{
    for (std::size_t i = 0;; ++i) {
        if (i == a.size() || i == b.size())
            return (i == a.size() ? 0 : 1) - (i == b.size() ? 0 : 1);
        const unsigned x = Folded(a[i]);
        const unsigned y = Folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
}

std::optional<std::vector<std::size_t>> ReferenceSortOrder(const std::vector<CatalogueRow>& rows,
                                                           CatalogueRow::Column column, int sign)
{
    std::vector<std::string> keys;
    for (const CatalogueRow& row : rows) {
        std::optional<std::string> key = ReferenceSortKey(row, column);
        if (!key)
            return std::nullopt;
        keys.push_back(std::move(*key));
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Equal keys give 0 under either sign, so ties keep their old order in a descending sort
        // too.
        return ReferenceCompareKeys(keys[a], keys[b]) * sign < 0;
    });
    return order;
}
