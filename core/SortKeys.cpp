#include "SortKeys.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numeric>

#include "TextCut.h"

namespace {

std::int32_t CellValue(const std::string& cell)
{
    const auto value = StrToInt(cell);
    if (!value)
        throw InvalidInteger(cell);
    return *value;
}

// Orders values exactly as CompareKeys orders their "%.10d" keys: "-" sorts
// below every digit and every negative key has ten digits, so the negatives
// come first by growing magnitude (-1, -2, ..., -2147483648), then 0 upward.
std::uint32_t NumericRank(std::int32_t value)
{
    if (value < 0)
        return static_cast<std::uint32_t>(-(static_cast<std::int64_t>(value) + 1));
    return 0x80000000u + static_cast<std::uint32_t>(value);
}

unsigned char FoldCase(unsigned char byte)
{
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

const std::string& Cell(const CatalogueRow& row, int column)
{
    return row.cells.at(static_cast<std::size_t>(column));
}

} // namespace

InvalidInteger::InvalidInteger(const std::string& cell)
    : std::runtime_error("'" + cell + "' is not a valid integer value")
{
}

bool IsNumericColumn(int column)
{
    return column == 0 || (column >= 4 && column <= 6);
}

std::string SortKey(const CatalogueRow& row, int column)
{
    const std::string& cell = Cell(row, column);
    if (!IsNumericColumn(column))
        return cell;
    char key[16];
    std::snprintf(key, sizeof key, "%.10d", static_cast<int>(CellValue(cell)));
    return key;
}

int CompareKeys(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldCase(static_cast<unsigned char>(a[i]));
        const unsigned char y = FoldCase(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::vector<std::size_t> SortOrder(const std::vector<CatalogueRow>& rows, int column, int sign)
{
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});

    // Every key is formed before anything is ordered, so an invalid cell is
    // reported as the first one in row order, and the rows stay as they are.
    if (IsNumericColumn(column)) {
        std::vector<std::uint32_t> ranks(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            ranks[i] = NumericRank(CellValue(Cell(rows[i], column)));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int comparison = ranks[a] < ranks[b] ? -1 : (ranks[a] > ranks[b] ? 1 : 0);
            return comparison * sign < 0;
        });
    } else {
        std::vector<std::string_view> keys(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            keys[i] = Cell(rows[i], column);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return CompareKeys(keys[a], keys[b]) * sign < 0;
        });
    }
    return order;
}

void SortRows(std::vector<CatalogueRow>& rows, int column, int sign)
{
    std::vector<std::size_t> order = SortOrder(rows, column, sign);

    // Follows each cycle of the permutation, so every row moves once and in
    // place; moving rows cannot throw, so none is lost half way.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        CatalogueRow held = std::move(rows[start]);
        std::size_t to = start;
        while (order[to] != start) {
            const std::size_t from = order[to];
            rows[to] = std::move(rows[from]);
            order[to] = to;
            to = from;
        }
        rows[to] = std::move(held);
        order[to] = to;
    }
}
