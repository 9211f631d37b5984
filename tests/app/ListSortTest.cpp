// Header clicks on the catalogue list: the direction, the keys, the error box
// on a cell that is no integer, and the shading of every fourth farm row.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <QTest>

#include "AnsiTextQt.h"
#include "Application.h"
#include "CatalogueModel.h"
#include "ListView.h"
#include "PaintCounter.h"
#include "SortKeys.h"
#include "TestRows.h"
#include "Unit2.h"
#include "ViewFlags.h"
#include "WindowTestBase.h"
#include "WindowTestMain.h"

namespace {

// Compared exactly, both with the model's background data and with a pixel grabbed from the
// painted list.
const QColor kSkyBlue(166, 202, 240);

// The ten IDs of a small farm catalogue, in catalogue order; the prices put
// them in another order.
const std::vector<std::string> kFarmIds{"1007", "1002", "1009", "1001", "1010",
                                        "1004", "1003", "1008", "1006", "1005"};
// Paired with kFarmIds by index, so both lists must keep the same length: 1007 costs 300 and 1009,
// the cheapest, costs 100. No price occurs twice, so a sort by price has exactly one right order.
const std::vector<std::string> kFarmPrices{"300",  "900", "100", "700", "200",
                                           "1000", "500", "800", "600", "400"};

} // namespace

// Sorting is driven by flags outside the window: SortSign flips at each header click, whatever the
// column, and StripeSuits and FarmShown decide the shading. The expected orders therefore depend
// on how many clicks came before them in the same test. The first click gives sign 1, the second
// -1, and one click more or less in the middle reverses what follows.
class ListSortTest : public WindowTestBase
{
    Q_OBJECT

private slots:
    void directionAlternatesAtEveryHeaderClick();
    // Qt Test pairs a slot with the slot of the same name plus _data and runs it once for each row
    // that slot adds, so the two have to be renamed together.
    void numericKeys_data();
    void numericKeys();
    void textKeys_data();
    void textKeys();
    void sortedRowsFollowListView1Compare();
    void cellThatIsNoIntegerReachesTheErrorBox_data();
    void cellThatIsNoIntegerReachesTheErrorBox();
    void emptyOrSingleRowListChangesOnlyTheFlags();
    void draggedHeaderSortsByItsDataPosition();
    void rowsOfARunningFillAppendBelowTheSortedOnes();

    void farmRowsShadeEveryFourthAsTheHeadersAreClicked();
    void pastureRowsAreNeverShaded_data();
    void pastureRowsAreNeverShaded();
    void shadingIsPaintedAndRepaintedWhenSwitchedOff_data();
    void shadingIsPaintedAndRepaintedWhenSwitchedOff();

private:
    void fill(const std::vector<CatalogueRow>& rows);
    void fillFarm();
    void clickHeader(int column);
    std::vector<std::string> cells(int column) const;
    // The positions, counted from 0 in the order the list shows now, whose rows have the shading
    // background.
    std::vector<int> shadedPositions() const;
};

void ListSortTest::fill(const std::vector<CatalogueRow>& rows)
{
    // Rows go to the end and nothing is cleared first, so a second call extends the list.
    for (const CatalogueRow& row : rows)
        form->AppendRow(row);
}

// As a farm load leaves it: catalogue order, shading allowed, a farm shown.
void ListSortTest::fillFarm()
{
    // The model works out the shading from these two flags when it is asked for the background, so
    // a test may change either one after the rows are in.
    StripeSuits = true;
    FarmShown = true;
    for (std::size_t i = 0; i < kFarmIds.size(); ++i)
        form->AppendRow(MakeRow({.id = kFarmIds[i], .price = kFarmPrices[i]}));
}

// A real click on the header where the column stands now.
void ListSortTest::clickHeader(int column)
{
    QHeaderView* header = form->ListView1->horizontalHeader();
    // The position takes moved sections into account, so the click follows a dragged column. It
    // aims at the middle of the section because a press near an edge would grab the resize handle
    // instead of sorting.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// The values of one column from top to bottom, as the model holds them after any sort. The column
// is not range-checked.
std::vector<std::string> ListSortTest::cells(int column) const
{
    std::vector<std::string> values;
    for (const CatalogueRow& row : form->ListModel->rows())
        values.push_back(row.cells[static_cast<std::size_t>(column)]);
    return values;
}

std::vector<int> ListSortTest::shadedPositions() const
{
    // Faults come back as a list no test expects, since real positions are never negative: {-1}
    // when the cells of a row disagree, {-2} when a row has a background other than the sky blue.
    // The failed comparison then shows which of the two it was.
    std::vector<int> shaded;
    for (int position = 0; position < form->ListModel->rowCount(); ++position) {
        // An unshaded cell gives an invalid variant. Two invalid variants compare equal, so a row
        // without any background passes the whole-row check and is then skipped.
        const QVariant first = form->ListModel->index(position, CatalogueRow::Id).data(Qt::BackgroundRole);
        // The whole row or none of it.
        for (int column = CatalogueRow::SuitSeries; column < CatalogueRow::kColumnCount; ++column)
            if (form->ListModel->index(position, column).data(Qt::BackgroundRole) != first)
                return {-1};
        if (first.isValid()) {
            if (first.value<QColor>() != kSkyBlue)
                return {-2};
            shaded.push_back(position);
        }
    }
    return shaded;
}

void ListSortTest::directionAlternatesAtEveryHeaderClick()
{
    fill({MakeRow({.id = "3", .price = "20", .experience = "5"}),
          MakeRow({.id = "1", .price = "10", .experience = "7"}),
          MakeRow({.id = "2", .price = "30", .experience = "6"})});

    clickHeader(CatalogueRow::Id);
    QCOMPARE(cells(CatalogueRow::Id), (std::vector<std::string>{"1", "2", "3"}));
    // Sign 1 is ascending and -1 descending. The sign belongs to the list and not to a column,
    // which is why the click on another column below goes on to -1.
    QCOMPARE(SortSign, 1);

    // Another column: descending all the same.
    clickHeader(CatalogueRow::Price);
    QCOMPARE(cells(CatalogueRow::Price), (std::vector<std::string>{"30", "20", "10"}));
    QCOMPARE(SortSign, -1);
    QCOMPARE(SortColumn, int(CatalogueRow::Price));

    // "价格" then "经验": experience descending.
    clickHeader(CatalogueRow::Price);
    // The price click brings the sign from -1 to 1 and this one back to -1, so experience comes
    // out descending although it was never clicked before.
    clickHeader(CatalogueRow::Experience);
    QCOMPARE(cells(CatalogueRow::Experience), (std::vector<std::string>{"7", "6", "5"}));

    // A load empties the list but carries the direction on.
    form->ListModel->clear();
    fill({MakeRow({.id = "3"}), MakeRow({.id = "1"}), MakeRow({.id = "2"})});
    // The sign was -1 before the list was emptied, so this click makes it 1. Had the load reset or
    // flipped it, the two orders expected below would change.
    clickHeader(CatalogueRow::Id);
    QCOMPARE(cells(CatalogueRow::Id), (std::vector<std::string>{"1", "2", "3"}));
    clickHeader(CatalogueRow::Id);
    QCOMPARE(cells(CatalogueRow::Id), (std::vector<std::string>{"3", "2", "1"}));
    QVERIFY(errorBoxes().isEmpty());
}

void ListSortTest::numericKeys_data()
{
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QStringList>("ascending");
    QTest::addColumn<QStringList>("descending");

    // Equal keys keep the catalogue order, in either direction.
    const QStringList ten{"10", "010", "+10", " 10", "$A"};
    // The decimal spellings and the hexadecimal $A all parse to 10. The expected order is the same
    // both ways, so the sort has to be stable, and a descending sort can't be had by reversing the
    // ascending one.
    QTest::newRow("ten spelled five ways is one key") << ten << ten << ten;
    // Negative keys come before zero, but among themselves the one nearest to zero is first: -1,
    // -2, -10, then 0, 3, 25. A plain signed comparison would put -10 first and fail here.
    QTest::newRow("negatives first, by growing magnitude")
        << QStringList{"25", "-1", "0", "-10", "3", "-2"} << QStringList{"-1", "-2", "-10", "0", "3", "25"}
        << QStringList{"25", "3", "0", "-10", "-2", "-1"};
    // A comparison that subtracts one key from the other would overflow on this pair of limits.
    QTest::newRow("the extremes") << QStringList{"2147483647", "-2147483648", "0", "-1"}
                                  << QStringList{"-1", "-2147483648", "0", "2147483647"}
                                  << QStringList{"2147483647", "0", "-2147483648", "-1"};
    QTest::newRow("by value, not by text")
        << QStringList{"100", "9", "20"} << QStringList{"9", "20", "100"} << QStringList{"100", "20", "9"};
}

void ListSortTest::numericKeys()
{
    QFETCH(QStringList, prices);
    QFETCH(QStringList, ascending);
    QFETCH(QStringList, descending);

    // The ID is only the row's number in the input; the order is checked on the price texts, so
    // rows with equal keys can still be told apart by their spelling.
    for (int i = 0; i < prices.size(); ++i)
        form->AppendRow(MakeRow({.id = std::to_string(i), .price = prices[i].toStdString()}));
    const auto texts = [](const std::vector<std::string>& values) {
        QStringList list;
        for (const std::string& value : values)
            list.push_back(QString::fromStdString(value));
        return list;
    };

    form->ListView1ColumnClick(CatalogueRow::Price);
    QCOMPARE(texts(cells(CatalogueRow::Price)), ascending);
    // The second call starts from the rows as the first one left them and flips the sign to
    // descending.
    form->ListView1ColumnClick(CatalogueRow::Price);
    QCOMPARE(texts(cells(CatalogueRow::Price)), descending);
}

void ListSortTest::textKeys_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("ascending");

    // By Unicode code point 屋子 would come first of the four Chinese names and 背景 last, so this row
    // fails if the cells are compared as Unicode text.
    QTest::newRow("farm type names in code page 936 order")
        << QStringList{"栅栏", "屋子", "-", "狗窝", "背景"}
        << QStringList{"-", "背景", "狗窝", "屋子", "栅栏"};
    // The underscore stands after the capital letters and before the small ones, so _x is last
    // only when letters are folded to upper case. Folded that way abc and ABC are equal and keep
    // their catalogue order.
    QTest::newRow("letters compare as upper case, a prefix first")
        << QStringList{"_x", "abc", "ab", "ax", "ABC"} << QStringList{"ab", "abc", "ABC", "ax", "_x"};
    QTest::newRow("empty first") << QStringList{"b", "", "a"} << QStringList{"", "a", "b"};
}

void ListSortTest::textKeys()
{
    QFETCH(QStringList, types);
    QFETCH(QStringList, ascending);

    for (int i = 0; i < types.size(); ++i) {
        CatalogueRow row = MakeRow({.id = std::to_string(i)});
        // The cells hold text in the ANSI code page, not UTF-8, so the names are converted on the
        // way in and back again before they are compared.
        row.cells[CatalogueRow::TypeName] = ToAnsi(types[i]);
        form->AppendRow(std::move(row));
    }
    form->ListView1ColumnClick(CatalogueRow::TypeName);

    QStringList sorted;
    for (const std::string& type : cells(CatalogueRow::TypeName))
        sorted.push_back(FromAnsi(type));
    QCOMPARE(sorted, ascending);
}

// The list's sort is built for speed; the order it gives must still be the
// one ListView1Compare defines, for every column and both directions.
void ListSortTest::sortedRowsFollowListView1Compare()
{
    const char* const words[] = {"Rose", "rose", "\xB1\xB3\xBE\xB0", "ab", "", "Zed", "_x", "\xCE\xDD"};
    // A fixed seed gives the same rows at every run, so a failure can be repeated. The unsigned
    // arithmetic wraps by definition, and the shift drops the low bits, which repeat after a short
    // period in a generator of this kind.
    std::uint32_t state = 7;
    const auto next = [&state](std::uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    // With 300 rows and few distinct values, such as 50 IDs from -25 to 24 or 5 validities from -2
    // to 2, every column has many equal keys. The numeric columns get only valid integers, since
    // anything else would make the sort throw.
    for (int i = 0; i < 300; ++i) {
        form->AppendRow(MakeRow({.id = std::to_string(static_cast<int>(next(50)) - 25),
                                 .suitSeries = words[next(8)],
                                 .typeName = words[next(8)],
                                 .itemName = words[next(8)],
                                 .price = std::to_string(next(9) * 100),
                                 .experience = std::to_string(next(2000)),
                                 .validDays = std::to_string(static_cast<int>(next(5)) - 2)}));
    }
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column) {
        // Two calls in a row cover both signs for the column, whichever sign the previous column
        // ended with.
        for (int click = 0; click < 2; ++click) {
            form->ListView1ColumnClick(column);
            const std::vector<CatalogueRow>& rows = form->ListModel->rows();
            for (std::size_t i = 1; i < rows.size(); ++i) {
                // ListView1Compare already takes the direction into account, so a positive result
                // means a wrong order for both signs. Comparing neighbours is enough as long as
                // the comparison is transitive.
                if (form->ListView1Compare(rows[i - 1], rows[i]) > 0)
                    QFAIL(qPrintable(QStringLiteral("column %1, sign %2: rows %3 and %4 out of order")
                                         .arg(column)
                                         .arg(SortSign)
                                         .arg(i - 1)
                                         .arg(i)));
            }
        }
    }
}

void ListSortTest::cellThatIsNoIntegerReachesTheErrorBox_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    QTest::newRow("validity \"-\"") << int(CatalogueRow::ValidDays)
                                    << QStringLiteral("'-' is not a valid integer value.");
    QTest::newRow("empty price") << int(CatalogueRow::Price)
                                 << QStringLiteral("'' is not a valid integer value.");
}

void ListSortTest::cellThatIsNoIntegerReachesTheErrorBox()
{
    QFETCH(int, column);
    QFETCH(QString, message);

    // The two faulty rows have the same faulty texts, so the message does not depend on which of
    // them the sort reads first.
    fill({MakeRow({.id = "4", .price = "40"}), MakeRow({.id = "2", .price = "", .validDays = "-"}),
          MakeRow({.id = "3", .price = "30", .validDays = "7"}),
          MakeRow({.id = "1", .price = "", .validDays = "-"})});
    // Set so that the check after the click can tell that the handler cleared it before the sort
    // failed.
    StripeSuits = true;
    const std::vector<std::string> before = cells(CatalogueRow::Id);

    clickHeader(column);
    QCOMPARE(errorBoxes(), QStringList{message});
    QCOMPARE(cells(CatalogueRow::Id), before);
    // The click's flags stand, so the next click tries the other direction.
    QCOMPARE(StripeSuits, false);
    QCOMPARE(SortColumn, column);
    QCOMPARE(SortSign, 1);
    clickHeader(column);
    QCOMPARE(SortSign, -1);
    // Reading the boxes earlier left the first one in place, so both clicks are counted here.
    QCOMPARE(takeErrorBoxes().size(), 2);
    QCOMPARE(cells(CatalogueRow::Id), before);

    // What escapes the handler itself.
    try {
        // Called directly, the exception reaches the test instead of being turned into a box. Its
        // text lacks the full stop that the box shows.
        form->ListView1ColumnClick(column);
        QFAIL("the sort must fail");
    } catch (const InvalidInteger& error) {
        QCOMPARE(QString::fromLatin1(error.what()) + u'.', message);
    }
}

void ListSortTest::emptyOrSingleRowListChangesOnlyTheFlags()
{
    FarmShown = true;
    clickHeader(CatalogueRow::Price);
    QCOMPARE(SortSign, 1);
    QCOMPARE(SortColumn, int(CatalogueRow::Price));
    QCOMPARE(form->ListModel->rowCount(), 0);

    // A lone row is never compared, so a cell that is no number goes unnoticed.
    fill({MakeRow({.id = "7", .price = "5", .validDays = "-"})});
    clickHeader(CatalogueRow::ValidDays);
    QCOMPARE(SortSign, -1);
    QCOMPARE(SortColumn, int(CatalogueRow::ValidDays));
    // FarmShown is true throughout, so it is the click on a column other than the ID that takes
    // the shading away, and the click on the ID that brings it back.
    QCOMPARE(shadedPositions(), std::vector<int>{});
    clickHeader(CatalogueRow::Id);
    QCOMPARE(SortSign, 1);
    QCOMPARE(SortColumn, int(CatalogueRow::Id));
    QCOMPARE(StripeSuits, true);
    QCOMPARE(cells(CatalogueRow::Id), std::vector<std::string>{"7"});
    QCOMPARE(shadedPositions(), std::vector<int>{0});
    QVERIFY(errorBoxes().isEmpty());
}

void ListSortTest::draggedHeaderSortsByItsDataPosition()
{
    fillFarm();
    QHeaderView* header = form->ListView1->horizontalHeader();
    // "价格" dragged to the left of "ID号".
    header->moveSection(header->visualIndex(CatalogueRow::Price), 0);
    QCOMPARE(header->logicalIndexAt(QPoint(5, 5)), int(CatalogueRow::Price));

    // Price is now the leftmost section, so a click 5 pixels in has to report its data column and
    // not visual position 0, which would sort by ID. The order is numeric too: as text, 1000 would
    // follow 100.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(5, header->height() / 2));
    QCOMPARE(SortColumn, int(CatalogueRow::Price));
    QCOMPARE(cells(CatalogueRow::Price), (std::vector<std::string>{"100", "200", "300", "400", "500", "600",
                                                                   "700", "800", "900", "1000"}));
    QCOMPARE(shadedPositions(), std::vector<int>{});
}

// A header click while a load is still appending orders the rows present;
// the rows that follow come below them in the order they arrive.
void ListSortTest::rowsOfARunningFillAppendBelowTheSortedOnes()
{
    fill({MakeRow({.id = "30"}), MakeRow({.id = "10"}), MakeRow({.id = "20"})});
    clickHeader(CatalogueRow::Id);
    fill({MakeRow({.id = "5"}), MakeRow({.id = "40"}), MakeRow({.id = "1"})});
    QCOMPARE(cells(CatalogueRow::Id), (std::vector<std::string>{"10", "20", "30", "5", "40", "1"}));
}

void ListSortTest::farmRowsShadeEveryFourthAsTheHeadersAreClicked()
{
    fillFarm();
    QCOMPARE(shadedPositions(), (std::vector<int>{0, 4, 8}));

    // Shading belongs to positions and not to rows: 1007 is on top before this click and 1001
    // after it, yet 0, 4 and 8 stay shaded. A sort by another column removes the shading, and the
    // next sort by ID restores it in either direction.
    clickHeader(CatalogueRow::Id);
    QCOMPARE(cells(CatalogueRow::Id).front(), std::string("1001"));
    QCOMPARE(shadedPositions(), (std::vector<int>{0, 4, 8}));

    clickHeader(CatalogueRow::Id); // descending: still shaded
    QCOMPARE(cells(CatalogueRow::Id).front(), std::string("1010"));
    QCOMPARE(shadedPositions(), (std::vector<int>{0, 4, 8}));

    clickHeader(CatalogueRow::Price);
    QCOMPARE(shadedPositions(), std::vector<int>{});

    clickHeader(CatalogueRow::Id);
    QCOMPARE(shadedPositions(), (std::vector<int>{0, 4, 8}));

    // A new farm load shades again whatever was clicked last.
    clickHeader(CatalogueRow::SuitSeries);
    form->ListModel->clear();
    fillFarm();
    QCOMPARE(shadedPositions(), (std::vector<int>{0, 4, 8}));
}

void ListSortTest::pastureRowsAreNeverShaded_data()
{
    QTest::addColumn<int>("column");
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column)
        QTest::addRow("column %d", column) << column;
}

void ListSortTest::pastureRowsAreNeverShaded()
{
    QFETCH(int, column);

    fillFarm();
    // The rows are the same as for a farm; only the flag differs. The last click, on the ID, would
    // shade a farm again, so it shows that the flag outweighs the sort column.
    FarmShown = false; // the pasture load started last
    QCOMPARE(shadedPositions(), std::vector<int>{});
    form->ListView1ColumnClick(column);
    QCOMPARE(shadedPositions(), std::vector<int>{});
    form->ListView1ColumnClick(CatalogueRow::Id);
    QCOMPARE(shadedPositions(), std::vector<int>{});
}

void ListSortTest::shadingIsPaintedAndRepaintedWhenSwitchedOff_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("sortFails");

    QTest::newRow("a sort by price") << int(CatalogueRow::Price) << false;
    // No row moves, yet the shading is switched off and must go from the screen.
    QTest::newRow("a failed sort by validity") << int(CatalogueRow::ValidDays) << true;
}

void ListSortTest::shadingIsPaintedAndRepaintedWhenSwitchedOff()
{
    QFETCH(int, column);
    QFETCH(bool, sortFails);

    fillFarm();
    // The eleventh row is there for its validity: "-" is no integer, so a sort by that column
    // fails, while a sort by price does not read it.
    form->ListModel->appendRow(MakeRow({.id = "1011", .validDays = "-"}));
    QTableView* list = form->ListView1;
    const auto pixel = [list](int position) {
        // Left of the centred text.
        const QRect cell = list->visualRect(list->model()->index(position, CatalogueRow::ItemName));
        // Grabbing renders the viewport afresh, so the pixel shows what the list would paint now,
        // not what is on the screen. That is why a separate paint count is needed below.
        return list->viewport()->grab().toImage().pixelColor(cell.left() + 4, cell.center().y());
    };
    QTRY_COMPARE(pixel(0), kSkyBlue);
    QVERIFY(pixel(1) != kSkyBlue);
    QCOMPARE(pixel(4), kSkyBlue);

    // With the focus already in the list and the rows in place, nothing but
    // the click repaints it.
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    // Painting may still be held back after the rows were appended. Waiting for it and running the
    // pending events keeps those late repaints out of the count.
    QTRY_VERIFY(list->updatesEnabled());
    QCoreApplication::processEvents();
    PaintCounter counter(list->viewport());
    clickHeader(column);
    QCOMPARE(takeErrorBoxes().size(), sortFails ? 1 : 0);
    // This has to come before the next call of pixel(), whose grab makes the viewport paint by
    // itself and would hide a missing repaint.
    QTRY_VERIFY(counter.paints > 0);
    QVERIFY(pixel(0) != kSkyBlue);
    QVERIFY(pixel(4) != kSkyBlue);
}

VELKOR_WINDOW_TEST_MAIN(ListSortTest)
#include "ListSortTest.moc"
