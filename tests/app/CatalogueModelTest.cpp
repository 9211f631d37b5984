/*
 * Checks the catalogue's table model on rows built in memory: what a cell shows, how rows sort,
 * and what happens when a sort or a colour callback throws. Each test builds its own model, so no
 * state passes between tests. Rows go in through appendRow(), and results are read back either
 * through indexes and data(), as a view reads them, or through Ids(), which lists the stored id
 * cells in row order.
 */
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAbstractItemModelTester>
#include <QColor>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

#include "CatalogueModel.h"
#include "SortKeys.h"
#include "TestRows.h"
#include "WindowTestMain.h"

namespace {

std::vector<std::string> Ids(const CatalogueModel& model)
{
    std::vector<std::string> ids;
    for (const CatalogueRow& row : model.rows())
        ids.push_back(row.cells[CatalogueRow::Id]);
    return ids;
}

} // namespace

class CatalogueModelTest : public QObject
{
    Q_OBJECT

private slots:
    void passesTheModelTester();
    void showsCodePage936CellsAsText();
    void sortKeepsSelectionAndCurrentWithTheirRows();
    void failedSortMovesNothing();
    void backgroundComesFromTheHandlerAndFailuresAreSwallowed();
};

void CatalogueModelTest::passesTheModelTester()
{
    CatalogueModel model;
    // The tester follows the model's signals, so it is attached before the first row goes in and
    // sees the changes below as they happen. In QtTest mode a broken model rule fails this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Ids fall from 1000 to 981 while prices repeat 0 to 6, so the sort by price meets equal keys
    // and the sort by id has to move rows again.
    for (int i = 0; i < 20; ++i)
        model.appendRow(MakeRow({.id = std::to_string(1000 - i), .price = std::to_string(i % 7)}));
    model.setRowImage(QIcon(QPixmap(16, 16)));
    model.sortRows(CatalogueRow::Price, 1);
    model.sortRows(CatalogueRow::Id, -1);
    model.clear();
    model.appendRow(MakeRow({.id = "1", .price = "2"}));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 7);
    QVERIFY(!(model.flags(model.index(0, CatalogueRow::Id)) & Qt::ItemIsEditable));
}

void CatalogueModelTest::showsCodePage936CellsAsText()
{
    CatalogueModel model;
    // The four bytes are two characters in code page 936. "-" and the empty string must come out
    // of data() unchanged.
    model.appendRow(
        MakeRow({.id = "10001", .suitSeries = "\xC5\xA9\xB3\xA1", .typeName = "-", .itemName = ""}));
    QCOMPARE(model.index(0, CatalogueRow::SuitSeries).data().toString(), QStringLiteral("农场"));
    QCOMPARE(model.index(0, CatalogueRow::TypeName).data().toString(), QStringLiteral("-"));
    QCOMPARE(model.index(0, CatalogueRow::ItemName).data().toString(), QString());
    // The conversion belongs to data() alone: the stored cell keeps its original bytes.
    QCOMPARE(model.row(0).cells[CatalogueRow::SuitSeries], std::string("\xC5\xA9\xB3\xA1"));
}

void CatalogueModelTest::sortKeepsSelectionAndCurrentWithTheirRows()
{
    CatalogueModel model;
    // Each id is the price plus 100, so an id list shows the price order: price 5 gives 105.
    // Compared as text, "5" would come last; the order expected below needs a comparison by
    // number.
    for (const char* price : {"30", "10", "20", "40", "5"})
        model.appendRow(MakeRow({.id = std::to_string(std::stoi(price) + 100), .price = price}));
    QItemSelectionModel selection(&model);
    // Select the rows priced 10 and 40; the current row is the one priced 20.
    selection.select(model.index(1, CatalogueRow::Id),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.select(model.index(3, CatalogueRow::Id),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the two selected rows.
    selection.setCurrentIndex(model.index(2, CatalogueRow::Price), QItemSelectionModel::NoUpdate);

    model.sortRows(CatalogueRow::Price, 1);
    QCOMPARE(Ids(model), (std::vector<std::string>{"105", "110", "120", "130", "140"}));

    std::vector<std::string> selected;
    for (const QModelIndex& index : selection.selectedRows())
        selected.push_back(model.row(index.row()).cells[CatalogueRow::Id]);
    // selectedRows() promises no order, so the ids are sorted before they are compared.
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, (std::vector<std::string>{"110", "140"}));
    QCOMPARE(selection.currentIndex().row(), 2);
    QCOMPARE(selection.currentIndex().column(), int(CatalogueRow::Price));
    QCOMPARE(model.row(selection.currentIndex().row()).cells[CatalogueRow::Price], std::string("20"));

    // Reversing moves the selected rows from 1 and 4 to 3 and 0, and the selection has to follow
    // them.
    model.sortRows(CatalogueRow::Price, -1);
    QCOMPARE(Ids(model), (std::vector<std::string>{"140", "130", "120", "110", "105"}));
    QCOMPARE(selection.selectedRows().size(), 2);
    QVERIFY(selection.isRowSelected(0) && selection.isRowSelected(3));
}

void CatalogueModelTest::failedSortMovesNothing()
{
    CatalogueModel model;
    model.appendRow(MakeRow({.id = "3", .price = "1", .validDays = "7"}));
    model.appendRow(MakeRow({.id = "1", .price = "1", .validDays = "-"}));
    model.appendRow(MakeRow({.id = "2", .price = "1", .validDays = "9"}));
    // A sort that gets as far as announcing a layout change is counted here. Zero means the bad
    // cell was met before views were told of anything.
    QSignalSpy layout(&model, &QAbstractItemModel::layoutAboutToBeChanged);

    try {
        model.sortRows(CatalogueRow::ValidDays, 1);
        // QFAIL leaves the test function, so the checks after the try block run only when the sort
        // threw.
        QFAIL("sorting by a column holding \"-\" must fail");
    } catch (const InvalidInteger& error) {
        QCOMPARE(std::string(error.what()), std::string("'-' is not a valid integer value"));
    }
    QCOMPARE(layout.size(), 0);
    QCOMPARE(Ids(model), (std::vector<std::string>{"3", "1", "2"}));
}

void CatalogueModelTest::backgroundComesFromTheHandlerAndFailuresAreSwallowed()
{
    CatalogueModel model;
    for (int i = 0; i < 6; ++i)
        model.appendRow(MakeRow({.id = std::to_string(i), .price = "1"}));
    QVERIFY(!model.index(0, CatalogueRow::Id).data(Qt::BackgroundRole).isValid());

    // The handler is given a row position. Position 0 gets the colour in each column, position 1
    // gets an invalid value, and position 4 throws although its even number would have earned the
    // colour, so its missing background comes from the swallowed error.
    model.setRowBackground([](int position) -> QVariant {
        if (position == 4)
            throw std::runtime_error("no colour");
        return position % 2 == 0 ? QVariant(QColor(166, 202, 240)) : QVariant();
    });
    for (int column = 0; column < CatalogueRow::kColumnCount; ++column)
        QCOMPARE(model.index(0, column).data(Qt::BackgroundRole).value<QColor>(), QColor(166, 202, 240));
    QVERIFY(!model.index(1, CatalogueRow::Id).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model.index(4, CatalogueRow::Id).data(Qt::BackgroundRole).isValid());
}

// The test class is defined in this source file, so the moc output included below has to come
// after it.
VELKOR_WINDOW_TEST_MAIN(CatalogueModelTest)
#include "CatalogueModelTest.moc"
