#include "SortKeys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "AsciiCase.h"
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

unsigned char FoldedByte(char byte)
{
    return static_cast<unsigned char>(AsciiUpper(byte));
}

// The first eight bytes of a text key, folded, as one big-endian number padded
// with zero bytes: two keys whose prefixes differ compare as their prefixes do.
std::uint64_t FoldedPrefix(std::string_view key)
{
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = prefix << 8 | (i < key.size() ? FoldedByte(key[i]) : 0u);
    return prefix;
}

const std::string& Cell(const CatalogueRow& row, CatalogueRow::Column column)
{
    return row.cells.at(static_cast<std::size_t>(column));
}

} // namespace

InvalidInteger::InvalidInteger(const std::string& cell)
    : std::runtime_error("'" + cell + "' is not a valid integer value")
{}

std::optional<std::uint32_t> NumericKeyRank(std::string_view cell)
{
    const auto value = StrToInt(cell);
    if (!value)
        return std::nullopt;
    return NumericRank(*value);
}

int CompareKeys(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = FoldedByte(a[i]);
        const unsigned char y = FoldedByte(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareRows(const CatalogueRow& a, const CatalogueRow& b, CatalogueRow::Column column)
{
    if (!IsNumericColumn(column))
        return CompareKeys(Cell(a, column), Cell(b, column));
    const std::uint32_t x = NumericRank(CellValue(Cell(a, column)));
    const std::uint32_t y = NumericRank(CellValue(Cell(b, column)));
    return x < y ? -1 : (x > y ? 1 : 0);
}

std::vector<std::size_t> SortOrder(const std::vector<CatalogueRow>& rows, CatalogueRow::Column column,
                                   int sign, NonIntegerCells nonIntegers)
{
    // The keys of CompareRows, each formed once: the numeric ranks, or the
    // text keys' folded prefixes with CompareKeys where those tie. Every key is
    // formed before anything is ordered, so an invalid cell is reported as the
    // first one in row order, and the rows stay as they are.
    if (IsNumericColumn(column)) {
        // Rank and row in one number: sorting those is sorting by rank with the
        // row breaking ties, the order of a stable sort. The list's model counts
        // rows in an int, so a row number always fits in the low half.
        if constexpr (sizeof(std::size_t) > sizeof(std::uint32_t)) {
            if (rows.size() > std::numeric_limits<std::uint32_t>::max())
                throw std::length_error("too many rows to sort");
        }
        std::vector<std::uint64_t> ranked;
        ranked.reserve(rows.size());
        std::vector<std::size_t> last;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string& cell = Cell(rows[i], column);
            std::uint32_t rank = 0;
            if (nonIntegers == NonIntegerCells::Throw) {
                rank = NumericRank(CellValue(cell));
            } else if (const std::optional<std::uint32_t> valid = NumericKeyRank(cell)) {
                rank = *valid;
            } else {
                last.push_back(i);
                continue;
            }
            const std::uint32_t directed = sign > 0 ? rank : (sign < 0 ? ~rank : 0u);
            ranked.push_back(std::uint64_t{directed} << 32 | i);
        }
        std::sort(ranked.begin(), ranked.end());
        std::vector<std::size_t> order(ranked.size());
        for (std::size_t i = 0; i < ranked.size(); ++i)
            order[i] = static_cast<std::size_t>(ranked[i] & 0xFFFFFFFFu);
        order.insert(order.end(), last.begin(), last.end());
        return order;
    }

    // The first eight folded bytes of each text key beside its row, so that the
    // sort runs on a small array and mostly without looking at the rows.
    struct Entry
    {
        std::uint64_t prefix;
        std::size_t row;
    };
    std::vector<Entry> entries(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        entries[i] = {FoldedPrefix(Cell(rows[i], column)), i};
    const int direction = sign > 0 ? 1 : (sign < 0 ? -1 : 0);
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        int comparison = a.prefix < b.prefix ? -1 : (a.prefix > b.prefix ? 1 : 0);
        if (comparison == 0)
            comparison = CompareKeys(Cell(rows[a.row], column), Cell(rows[b.row], column));
        comparison *= direction;
        return comparison != 0 ? comparison < 0 : a.row < b.row;
    });

    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].row;
    return order;
}
