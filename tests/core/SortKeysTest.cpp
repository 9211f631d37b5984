/*
 * Checks how catalogue rows are ordered by one column, from the classing of columns as numeric or
 * text, through the comparison of two rows, to the order of a whole list. RowsWith builds rows
 * from bare cell texts, SortRows puts them through SortOrder, and CellsOf reads a column back.
 * Hand-written cases pin down single rules, while larger generated lists are compared with the
 * reference functions. ReferenceSortKey and ReferenceCompareKeys are themselves held to literal
 * expectations, so that agreement with them carries weight.
 */
#include "SortKeys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SortReference.h"

namespace {

using Column = CatalogueRow::Column;

// Rows whose cell `column` holds the given texts; the ID cell numbers the rows
// in their original order (unless the column is the ID itself).
std::vector<CatalogueRow> RowsWith(Column column, const std::vector<std::string>& cells)
{
    std::vector<CatalogueRow> rows(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // The fillers in the numeric columns (the ID, price, experience and valid days) are valid
        // integers, so an InvalidInteger can come only from the cell under test.
        rows[i].cells = {std::to_string(i), "suit", "-", "name", "0", "0", "30"};
        rows[i].cells[column] = cells[i];
    }
    return rows;
}

std::vector<std::string> CellsOf(const std::vector<CatalogueRow>& rows, Column column)
{
    std::vector<std::string> cells;
    for (const CatalogueRow& row : rows)
        cells.push_back(row.cells[column]);
    return cells;
}

// Comparisons promise a sign and not a size, so tests reduce both sides to -1, 0 or 1 first; -7
// gives 0 - 1 = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

// The rows reordered as SortOrder says, as the list's model reorders them.
void SortRows(std::vector<CatalogueRow>& rows, Column column, int sign)
{
    // The whole order is worked out before any row is moved. If SortOrder throws, the rows are
    // therefore still as they were, which InvalidCellThrowsBeforeAnyRowMoves relies on.
    const std::vector<std::size_t> order = SortOrder(rows, column, sign);
    std::vector<CatalogueRow> sorted;
    // Each entry is the old index of the row that comes next, so {1, 2, 0} turns 30, 10, 20 into
    // 10, 20, 30. The entries must be a permutation, as a repeated index would move from the same
    // row twice.
    for (const std::size_t from : order)
        sorted.push_back(std::move(rows[from]));
    rows = std::move(sorted);
}

} // namespace

TEST(SortKeys, InvalidIntegerMessageHasNoFullStop)
{
    EXPECT_STREQ(InvalidInteger("-").what(), "'-' is not a valid integer value");
    EXPECT_STREQ(InvalidInteger("").what(), "'' is not a valid integer value");
}

// The names stand for the list's data positions, the numbers the window's
// SortColumn holds.
TEST(SortKeys, NumericColumns)
{
    const struct
    {
        Column column;
        int position;
        bool numeric;
    } columns[] = {
        {CatalogueRow::Id, 0, true},        {CatalogueRow::SuitSeries, 1, false},
        {CatalogueRow::TypeName, 2, false}, {CatalogueRow::ItemName, 3, false},
        {CatalogueRow::Price, 4, true},     {CatalogueRow::Experience, 5, true},
        {CatalogueRow::ValidDays, 6, true},
    };
    // A new column without an entry in this table stops the build.
    static_assert(std::size(columns) == CatalogueRow::kColumnCount);
    for (const auto& c : columns) {
        // The enumerators index the cells directly, and the fillers in RowsWith are laid out by
        // these positions, so renumbering them would put texts into the wrong columns.
        EXPECT_EQ(int(c.column), c.position);
        EXPECT_EQ(IsNumericColumn(c.column), c.numeric) << c.position;
    }
}

// The reference writes the keys out as the rules give them.
TEST(SortReference, NumericKeysAreTheValueAsTenDigits)
{
    // The sign comes on top of the ten digits, which makes a negative key eleven bytes long. A "$"
    // starts a hexadecimal number taken as a 32-bit pattern, so $FFFFFFFF is -1 and not an
    // overflow.
    const struct
    {
        const char* cell;
        const char* key;
    } cases[] = {
        {"5", "0000000005"},          {"-5", "-0000000005"},
        {"0", "0000000000"},          {"10", "0000000010"},
        {"010", "0000000010"},        {"+10", "0000000010"},
        {" 10", "0000000010"},        {"$A", "0000000010"},
        {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"},
        {"$FFFFFFFF", "-0000000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReferenceSortKey(RowsWith(CatalogueRow::Price, {c.cell})[0], CatalogueRow::Price), c.key)
            << c.cell;
        EXPECT_EQ(ReferenceSortKey(RowsWith(CatalogueRow::Id, {c.cell})[0], CatalogueRow::Id), c.key)
            << c.cell;
    }
}

TEST(SortReference, TextKeysAreTheCellUnchanged)
{
    // A numeric column would turn "007" into "0000000007"; here the zeros, the outer blanks and
    // the high bytes must all survive.
    for (const char* cell : {"", " a B ", "\xB1\xB3\xBE\xB0", "007"})
        EXPECT_EQ(ReferenceSortKey(RowsWith(CatalogueRow::ItemName, {cell})[0], CatalogueRow::ItemName),
                  cell);
}

// Cells that the rules turn into one key compare equal in the list's own
// comparison, which never writes the keys out.
TEST(CompareRows, CellsOfOneValueAreEqual)
{
    const std::vector<CatalogueRow> rows = RowsWith(CatalogueRow::Price, {"10", "010", "+10", " 10", "$A"});
    // Each row meets all five, itself included, so equality is checked in both argument orders.
    for (const CatalogueRow& a : rows) {
        for (const CatalogueRow& b : rows)
            EXPECT_EQ(CompareRows(a, b, CatalogueRow::Price), 0)
                << a.cells[CatalogueRow::Price] << " vs " << b.cells[CatalogueRow::Price];
    }
}

TEST(CompareRows, InvalidNumericCellThrowsNamingIt)
{
    const CatalogueRow valid = RowsWith(CatalogueRow::ValidDays, {"7"})[0];
    // These are a lone sign, no text, a trailing blank (a leading one is accepted), a fraction,
    // letters, and one more than the largest 32-bit integer.
    for (const char* cell : {"-", "", "10 ", "1.5", "abc", "2147483648"}) {
        const CatalogueRow invalid = RowsWith(CatalogueRow::ValidDays, {cell})[0];
        // The bad cell is tried on either side, since a comparison that parsed only one argument
        // would pass half of the cases.
        for (const bool first : {true, false}) {
            try {
                CompareRows(first ? invalid : valid, first ? valid : invalid, CatalogueRow::ValidDays);
                // Reached only when nothing was thrown; without it a comparison that accepts the
                // bad cell would go unnoticed.
                ADD_FAILURE() << "no error for '" << cell << "'";
            } catch (const InvalidInteger& error) {
                EXPECT_EQ(std::string(error.what()),
                          "'" + std::string(cell) + "' is not a valid integer value");
            }
        }
    }
}

// The list's comparison, which ListView1Compare runs, gives the order of the
// keys written out, for every column.
TEST(CompareRows, AgreesWithTheKeyTexts)
{
    const char* const words[] = {"Rose", "rose", "\xB1\xB3\xBE\xB0", "ab", "", "Zed", "_x", "\xCE\xDD"};
    // Several texts share a value, such as "9" and " 9", "+5" and "05", "-1" and "$FFFFFFFF", or
    // "-2147483648" and "$80000000", so ties between different spellings can turn up.
    const char* const numbers[] = {"0",  "-1",         "1",           "-2",        "-10",       "10", "9",
                                   " 9", "2147483647", "-2147483648", "$FFFFFFFF", "$80000000", "+5", "05"};
    // The raw generator output is used with a fixed seed, so the same rows are built on every run
    // and a failure can be repeated.
    std::mt19937 random(2024);
    std::vector<CatalogueRow> rows(60);
    for (CatalogueRow& row : rows) {
        for (int column = 0; column < CatalogueRow::kColumnCount; ++column)
            row.cells[column] = IsNumericColumn(Column(column)) ? numbers[random() % std::size(numbers)]
                                                                : words[random() % std::size(words)];
    }
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column) {
        for (const CatalogueRow& a : rows) {
            for (const CatalogueRow& b : rows) {
                // The keys are dereferenced without a check, so whatever is added to the numbers
                // above must be a valid integer.
                const int expected = ReferenceCompareKeys(*ReferenceSortKey(a, Column(column)),
                                                          *ReferenceSortKey(b, Column(column)));
                ASSERT_EQ(Sign(CompareRows(a, b, Column(column))), Sign(expected))
                    << "column " << column << ": " << a.cells[column] << " vs " << b.cells[column];
            }
        }
    }
}

TEST(CompareKeys, FoldsLettersAndPutsPrefixesFirst)
{
    // Letters fold to upper case: "z" becomes 'Z' (0x5A) and precedes '[' (0x5B), although
    // unfolded it would follow. In the last case '-' (0x2D) is below '0' (0x30), which puts
    // negative keys ahead of the others.
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},
        {"ab", "abc", -1},
        {"ax", "_x", -1}, // 'X' < '_' once folded; unfolded it would be the other way
        {"", "a", -1},
        {"", "", 0},
        {"Z", "[", -1},
        {"z", "[", -1},
        {"~", "a", 1},
        {"\xB1\xB3", "z", 1}, // bytes count unsigned
        {"\xB1\xB3", "\xB9\xB7", -1},
        {"-0000000001", "0000000000", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(CompareKeys(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, without which a sort would have no consistent
        // order to work with.
        EXPECT_EQ(Sign(CompareKeys(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
        EXPECT_EQ(Sign(ReferenceCompareKeys(c.a, c.b)), c.sign) << "reference: " << c.a << " vs " << c.b;
    }
}

TEST(SortOrder, NumericColumnAscendingAndDescending)
{
    // Negative numbers run by growing magnitude because the key texts decide: "-0000000001"
    // precedes "-0000000002", then "-0000000010", then "0000000000". A plain integer comparison
    // would put -10 first.
    std::vector<CatalogueRow> rows = RowsWith(CatalogueRow::Price, {"25", "-1", "0", "-10", "3", "-2"});
    SortRows(rows, CatalogueRow::Price, 1);
    EXPECT_EQ(CellsOf(rows, CatalogueRow::Price),
              (std::vector<std::string>{"-1", "-2", "-10", "0", "3", "25"}));
    SortRows(rows, CatalogueRow::Price, -1);
    EXPECT_EQ(CellsOf(rows, CatalogueRow::Price),
              (std::vector<std::string>{"25", "3", "0", "-10", "-2", "-1"}));
}

TEST(SortOrder, TypeNamesInCodePageOrder)
{
    // "栅栏", "-", "屋子", "背景", "狗窝" in code page 936.
    std::vector<CatalogueRow> rows =
        RowsWith(CatalogueRow::TypeName,
                 {"\xD5\xA4\xC0\xB8", "-", "\xCE\xDD\xD7\xD3", "\xB1\xB3\xBE\xB0", "\xB9\xB7\xCE\xD1"});
    // The first bytes 0x2D, 0xB1, 0xB9, 0xCE and 0xD5 already settle this order, provided that
    // they are compared unsigned; as signed values the high bytes would come before "-".
    SortRows(rows, CatalogueRow::TypeName, 1);
    EXPECT_EQ(CellsOf(rows, CatalogueRow::TypeName),
              (std::vector<std::string>{"-", "\xB1\xB3\xBE\xB0", "\xB9\xB7\xCE\xD1", "\xCE\xDD\xD7\xD3",
                                        "\xD5\xA4\xC0\xB8"}));
}

TEST(SortOrder, WholeRowsMoveAndEqualKeysKeepTheirOrder)
{
    // Case folding makes three groups: rows 1 and 3, rows 0, 2 and 5, then row 4. Within a group
    // the original order stands, whichever case comes first.
    std::vector<CatalogueRow> rows = RowsWith(CatalogueRow::ItemName, {"b", "A", "B", "a", "c", "b"});
    SortRows(rows, CatalogueRow::ItemName, 1);
    EXPECT_EQ(CellsOf(rows, CatalogueRow::Id), (std::vector<std::string>{"1", "3", "0", "2", "5", "4"}));
    EXPECT_EQ(CellsOf(rows, CatalogueRow::ItemName),
              (std::vector<std::string>{"A", "a", "b", "B", "b", "c"}));

    // Ties keep their order in the descending direction too. Reversing an ascending result would
    // give 4, 3, 2, 1, 0, 5 and fail here.
    rows = RowsWith(CatalogueRow::Price, {"10", "010", "+10", " 10", "$A", "9"});
    SortRows(rows, CatalogueRow::Price, -1);
    EXPECT_EQ(CellsOf(rows, CatalogueRow::Id), (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

TEST(SortOrder, SignZeroLeavesTheOrder)
{
    // The cells are neither ascending nor descending, so a zero treated as either direction would
    // show.
    std::vector<CatalogueRow> rows = RowsWith(CatalogueRow::Price, {"3", "1", "2"});
    SortRows(rows, CatalogueRow::Price, 0);
    EXPECT_EQ(CellsOf(rows, CatalogueRow::Price), (std::vector<std::string>{"3", "1", "2"}));
}

TEST(SortOrder, EmptyAndSingleRowLists)
{
    std::vector<CatalogueRow> none;
    SortRows(none, CatalogueRow::Price, 1);
    EXPECT_TRUE(none.empty());
    std::vector<CatalogueRow> one = RowsWith(CatalogueRow::ValidDays, {"7"});
    SortRows(one, CatalogueRow::ValidDays, -1);
    EXPECT_EQ(CellsOf(one, CatalogueRow::ValidDays), std::vector<std::string>{"7"});
}

TEST(SortOrder, InvalidCellThrowsBeforeAnyRowMoves)
{
    // Two different texts are invalid here, "-" and the empty one, and the error must name "-" in
    // both directions.
    const std::vector<CatalogueRow> original =
        RowsWith(CatalogueRow::ValidDays, {"30", "7", "-", "1", "", "-"});
    for (const int sign : {1, -1}) {
        std::vector<CatalogueRow> rows = original;
        try {
            SortRows(rows, CatalogueRow::ValidDays, sign);
            ADD_FAILURE() << "no error";
        } catch (const InvalidInteger& error) {
            EXPECT_STREQ(error.what(), "'-' is not a valid integer value");
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].cells, original[i].cells) << i;
        // SortOrder throws here by default; only NonIntegerCells::Last makes it accept such cells.
        EXPECT_THROW(SortOrder(rows, CatalogueRow::ValidDays, sign), InvalidInteger);
    }
}

// diff's order: what is not an integer follows the integers, in either
// direction, in the order it came.
TEST(SortOrder, NonIntegerCellsLastWhenAsked)
{
    // The integers sort to rows 4, 2, 0 (1, 7, 30) and descending to 0, 2, 4, while rows 1 and 3
    // stay behind them in that order both times.
    const std::vector<CatalogueRow> rows = RowsWith(CatalogueRow::ValidDays, {"30", "-", "7", "", "1"});
    EXPECT_EQ(SortOrder(rows, CatalogueRow::ValidDays, 1, NonIntegerCells::Last),
              (std::vector<std::size_t>{4, 2, 0, 1, 3}));
    EXPECT_EQ(SortOrder(rows, CatalogueRow::ValidDays, -1, NonIntegerCells::Last),
              (std::vector<std::size_t>{0, 2, 4, 1, 3}));
}

TEST(SortOrder, GivesTheOldPositionOfEachNewRow)
{
    // The smallest cell, 10, was at index 1, so 1 comes first. The inverse mapping, from old to
    // new position, would be {2, 0, 1}, so the two cannot be confused.
    const std::vector<CatalogueRow> rows = RowsWith(CatalogueRow::Price, {"30", "10", "20"});
    EXPECT_EQ(SortOrder(rows, CatalogueRow::Price, 1), (std::vector<std::size_t>{1, 2, 0}));
    EXPECT_EQ(SortOrder(rows, CatalogueRow::Price, -1), (std::vector<std::size_t>{0, 2, 1}));
}

// The numeric sort may skip forming the "%.10d" texts; it must still give the
// order that comparing those texts gives, ties included.
TEST(SortOrder, NumericOrderEqualsTheOrderOfTheKeyTexts)
{
    // The fixed cells cover both ends of the int range, where negating the lowest value would
    // overflow, values with and without zero padding, and equal values in different spellings.
    std::vector<std::string> cells = {"0",          "-1",          "1",           "-2",
                                      "-10",        "10",          "9",           "-9",
                                      "2147483647", "-2147483648", "-2147483647", "$FFFFFFFF",
                                      "$80000000",  "1000000000",  "-999999999",  "0"};
    std::mt19937 random(936);
    std::uniform_int_distribution<std::int64_t> anyValue(INT_MIN, INT_MAX);
    // Two hundred draws from 101 possible values are bound to repeat, which tests ties; the wide
    // range alone would hardly give one.
    std::uniform_int_distribution<int> smallValue(-50, 50);
    for (int i = 0; i < 400; ++i)
        cells.push_back(std::to_string(i % 2 ? anyValue(random) : smallValue(random)));

    const std::vector<CatalogueRow> rows = RowsWith(CatalogueRow::Price, cells);
    for (const int sign : {1, -1, 0})
        EXPECT_EQ(SortOrder(rows, CatalogueRow::Price, sign),
                  ReferenceSortOrder(rows, CatalogueRow::Price, sign))
            << "sign " << sign;
}

// Text keys that share long prefixes, differ only in letter case, hold zero and
// high bytes or end early, so that comparisons are decided past the eighth byte too.
TEST(SortOrder, TextOrderEqualsTheKeyComparison)
{
    // The zero byte needs the counted constructor, because a string made from the literal "\0"
    // would be empty.
    const std::string pieces[] = {"a", "A", "b",        "_",    "z",
                                  "Z", "[", "\xB1\xB3", "\xFF", std::string(1, '\0')};
    std::mt19937 random(36);
    std::uniform_int_distribution<int> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    std::vector<std::string> cells;
    for (int i = 0; i < 600; ++i) {
        // Two cells in three start with the same eight bytes, so those are told apart from the
        // ninth byte on. A length of zero leaves the bare prefix or an empty cell.
        std::string cell = i % 3 ? "prefix__" : "";
        for (int n = length(random); n > 0; --n)
            cell += pieces[piece(random)];
        cells.push_back(cell);
    }
    const std::vector<CatalogueRow> rows = RowsWith(CatalogueRow::ItemName, cells);
    for (const int sign : {1, -1, 0})
        EXPECT_EQ(SortOrder(rows, CatalogueRow::ItemName, sign),
                  ReferenceSortOrder(rows, CatalogueRow::ItemName, sign))
            << "sign " << sign;
}
