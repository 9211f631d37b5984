// The list as a report list, not a table: the keys move and extend a row
// selection or scroll sideways, the focus frame surrounds the whole row, and
// the view's own copy keys do nothing.

#include <memory>
#include <set>
#include <string>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTest>

#include "Application.h"
#include "CatalogueModel.h"
#include "ClipboardTestSupport.h"
#include "LabeledEdit.h"
#include "ListView.h"
#include "RzStatusPane.h"
#include "TestRows.h"
#include "Unit2.h"
#include "WindowTestBase.h"
#include "WindowTestMain.h"

namespace {

constexpr int kRows = 60;

std::set<int> SelectedRows(const QTableView& list)
{
    std::set<int> rows;
    for (const QModelIndex& index : list.selectionModel()->selectedRows())
        rows.insert(index.row());
    return rows;
}

} // namespace

class ListKeyboardTest : public WindowTestBase
{
    Q_OBJECT

private slots:
    void keysMoveTheFocusedRow_data();
    void keysMoveTheFocusedRow();
    void pageKeysMoveByAPage();
    void leftAndRightScrollSideways();
    void focusFrameSurroundsTheRow();
    void copyKeysDoNothing_data();
    void copyKeysDoNothing();
    void typingFindsARowByItsId_data();
    void typingFindsARowByItsId();

private:
    std::unique_ptr<TForm2> makeWindow() override;
    void windowShown() override;
    void clickRow(int row, int column);

    TListView* list = nullptr;
};

// The rows are in place before the window first shows.
std::unique_ptr<TForm2> ListKeyboardTest::makeWindow()
{
    auto window = WindowTestBase::makeWindow();
    for (int row = 0; row < kRows; ++row) {
        const std::string id = std::to_string(10000 + row);
        window->AppendRow(MakeRow({.id = id,
                                   .suitSeries = "suit " + id,
                                   .itemName = "item " + id,
                                   .price = "100",
                                   .experience = "5"}));
    }
    list = window->ListView1;
    return window;
}

void ListKeyboardTest::windowShown()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
}

void ListKeyboardTest::clickRow(int row, int column)
{
    const QRect cell = list->visualRect(form->ListModel->index(row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(list->currentIndex().row(), row);
}

void ListKeyboardTest::keysMoveTheFocusedRow_data()
{
    QTest::addColumn<QList<int>>("keys"); // key codes with their modifiers
    QTest::addColumn<int>("focused");
    QTest::addColumn<QList<int>>("selected");

    const int shift = Qt::ShiftModifier;
    const int control = Qt::ControlModifier;
    // Every case starts with row 3 clicked.
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << 4 << QList<int>{4};
    QTest::newRow("up") << QList<int>{Qt::Key_Up} << 2 << QList<int>{2};
    QTest::newRow("home: the first row, not the row's first cell")
        << QList<int>{Qt::Key_Home} << 0 << QList<int>{0};
    QTest::newRow("end: the last row") << QList<int>{Qt::Key_End} << kRows - 1 << QList<int>{kRows - 1};
    QTest::newRow("shift extends from the clicked row")
        << QList<int>{shift | Qt::Key_Down, shift | Qt::Key_Down} << 5 << QList<int>{3, 4, 5};
    QTest::newRow("shift back over the anchor")
        << QList<int>{shift | Qt::Key_Up, shift | Qt::Key_Up} << 1 << QList<int>{1, 2, 3};
    QTest::newRow("shift+home") << QList<int>{shift | Qt::Key_Home} << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("ctrl moves the focus alone")
        << QList<int>{control | Qt::Key_Down, control | Qt::Key_Down} << 5 << QList<int>{3};
    QTest::newRow("ctrl+space adds the focused row")
        << QList<int>{control | Qt::Key_Down, control | Qt::Key_Down, control | Qt::Key_Space} << 5
        << QList<int>{3, 5};
    QTest::newRow("ctrl+space takes it away again")
        << QList<int>{control | Qt::Key_Space} << 3 << QList<int>{};
    QTest::newRow("left and right leave the row alone")
        << QList<int>{Qt::Key_Left, Qt::Key_Right, shift | Qt::Key_Right} << 3 << QList<int>{3};
}

void ListKeyboardTest::keysMoveTheFocusedRow()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, focused);
    QFETCH(QList<int>, selected);

    clickRow(3, CatalogueRow::ItemName);
    for (const int key : keys) {
        QTest::keyClick(list, Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    }
    QCOMPARE(list->currentIndex().row(), focused);
    // The focus stays in the clicked column's cell; the frame spans the row.
    QCOMPARE(list->currentIndex().column(), int(CatalogueRow::ItemName));
    QCOMPARE(SelectedRows(*list), (std::set<int>(selected.begin(), selected.end())));
}

void ListKeyboardTest::pageKeysMoveByAPage()
{
    clickRow(0, CatalogueRow::Price);
    const int page = list->viewport()->height() / list->rowHeight(0);
    QVERIFY(page > 5);
    QTest::keyClick(list, Qt::Key_PageDown);
    const int down = list->currentIndex().row();
    QVERIFY2(down >= page - 1 && down <= page + 1, qPrintable(QString::number(down)));
    QCOMPARE(SelectedRows(*list), std::set<int>{down});
    QTest::keyClick(list, Qt::Key_PageDown, Qt::ShiftModifier);
    QVERIFY(list->currentIndex().row() > down);
    QCOMPARE(int(SelectedRows(*list).size()), list->currentIndex().row() - down + 1);
    QTest::keyClick(list, Qt::Key_PageUp);
    QVERIFY(list->currentIndex().row() < down + 2);
    QCOMPARE(SelectedRows(*list).size(), std::size_t{1});
}

// Wider columns than the list: Left and Right move the view sideways, and
// moving the focused row never pulls it back to the focused cell.
void ListKeyboardTest::leftAndRightScrollSideways()
{
    list->horizontalHeader()->resizeSection(CatalogueRow::ValidDays, 500);
    QScrollBar* sideways = list->horizontalScrollBar();
    QTRY_VERIFY(sideways->maximum() > 0);
    clickRow(2, CatalogueRow::Id);
    QCOMPARE(sideways->value(), 0);

    QTest::keyClick(list, Qt::Key_Right);
    const int step = sideways->value();
    QVERIFY(step > 0);
    QVERIFY2(step < sideways->pageStep() / 4, "a key moves the list a little, not by a page");
    QTest::keyClick(list, Qt::Key_Right);
    QCOMPARE(sideways->value(), 2 * step);
    QTest::keyClick(list, Qt::Key_Left);
    QCOMPARE(sideways->value(), step);

    sideways->setValue(sideways->maximum());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex(), form->ListModel->index(kRows - 1, CatalogueRow::Id));
    QCOMPARE(sideways->value(), sideways->maximum());
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(sideways->value(), sideways->maximum());
    QCOMPARE(list->verticalScrollBar()->value(), 0);
}

// The row with the focus is framed from its first column to its last; a
// focused cell would be framed alone.
void ListKeyboardTest::focusFrameSurroundsTheRow()
{
    // As on the platform, no frame shows until the keyboard is in use.
    QItemSelectionModel* selection = list->selectionModel();
    selection->setCurrentIndex(form->ListModel->index(1, CatalogueRow::ItemName),
                               QItemSelectionModel::NoUpdate);
    const QImage beforeKeys = list->viewport()->grab().toImage();
    selection->setCurrentIndex(form->ListModel->index(5, CatalogueRow::ItemName),
                               QItemSelectionModel::NoUpdate);
    QCOMPARE(list->viewport()->grab().toImage(), beforeKeys);

    // Ctrl+Up moves the focus without selecting, and shows the frame.
    selection->setCurrentIndex(form->ListModel->index(2, CatalogueRow::ItemName),
                               QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(list->currentIndex().row(), 1);
    QVERIFY(!selection->hasSelection());

    const QRect frame = list->focusFrame();
    const int columns = list->horizontalHeader()->length();
    QCOMPARE(frame, QRect(0, list->rowViewportPosition(1), columns - 1, list->rowHeight(1) - 1));

    const QImage framed = list->viewport()->grab().toImage();
    selection->setCurrentIndex(form->ListModel->index(5, CatalogueRow::ItemName),
                               QItemSelectionModel::NoUpdate);
    const QImage moved = list->viewport()->grab().toImage();

    // Where the two pictures differ in row 1: the frame that has left it.
    QRect changed;
    const int top = list->rowViewportPosition(1);
    for (int y = top; y < top + list->rowHeight(1); ++y) {
        for (int x = 0; x < framed.width(); ++x) {
            if (framed.pixel(x, y) != moved.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(!changed.isEmpty(), "no focus frame was drawn");
    QVERIFY2(changed.left() <= 2 && changed.right() >= columns - 4,
             qPrintable(QStringLiteral("frame spans x %1..%2 of %3")
                            .arg(changed.left())
                            .arg(changed.right())
                            .arg(columns)));

    // Without the focus the list shows no frame.
    form->LabeledEdit9->setFocus();
    QTRY_VERIFY(!list->hasFocus());
    selection->setCurrentIndex(form->ListModel->index(1, CatalogueRow::ItemName),
                               QItemSelectionModel::NoUpdate);
    const QImage unfocused = list->viewport()->grab().toImage();
    selection->setCurrentIndex(form->ListModel->index(5, CatalogueRow::ItemName),
                               QItemSelectionModel::NoUpdate);
    QCOMPARE(list->viewport()->grab().toImage(), unfocused);
}

void ListKeyboardTest::copyKeysDoNothing_data()
{
    QTest::addColumn<QKeySequence>("keys");
    // The platform's copy keys; Ctrl+C is among them everywhere.
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::Copy);
    QVERIFY(bindings.contains(QKeySequence(Qt::ControlModifier | Qt::Key_C)));
    for (const QKeySequence& keys : bindings)
        QTest::newRow(qPrintable(keys.toString())) << keys;
}

// The list's copies are its double-click and its menu, each confirmed in the
// status pane; the view's silent copy of the focused cell is gone.
void ListKeyboardTest::copyKeysDoNothing()
{
    QFETCH(QKeySequence, keys);
    SetClipboardText(QStringLiteral("before"));
    clickRow(7, CatalogueRow::ItemName);
    QTest::keySequence(list, keys);
    QCOMPARE(ClipboardText(), QStringLiteral("before"));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("Ver Beta2"));
    QCOMPARE(list->currentIndex(), form->ListModel->index(7, CatalogueRow::ItemName));
    QCOMPARE(SelectedRows(*list), std::set<int>{7});
}

void ListKeyboardTest::typingFindsARowByItsId_data()
{
    QTest::addColumn<bool>("sortedBySuit");
    QTest::addColumn<QString>("typed"); // "|" is a pause longer than the typing interval
    QTest::addColumn<QString>("found"); // the ID of the row focused and selected after it

    // Every case starts with a click on the top row's item name; the list
    // holds 3001 2019 2001 20 4002 2190 A17 2015 1500 2222 1111, then rows
    // 5000 to 5059 and 7777 at the bottom.
    QTest::newRow("a new search starts below the focused row") << false << "2"
                                                               << "2019";
    QTest::newRow("typed ID, whatever column has the focus") << false << "2019"
                                                             << "2019";
    QTest::newRow("a growing text moves on when the row stops fitting") << false << "200"
                                                                        << "2001";
    // One character again and again: the whole typed text first.
    QTest::newRow("2222: the whole ID, not the fourth row of 2") << false << "2222"
                                                                 << "2222";
    QTest::newRow("1111: the whole ID, below the row of the first 1") << false << "1111"
                                                                      << "1111";
    QTest::newRow("22: the first ID that starts with it") << false << "22"
                                                          << "2222";
    QTest::newRow("no ID starts with the whole text: the next row of 5") << false << "555"
                                                                         << "5002";
    QTest::newRow("without a pause, one text") << false << "2015"
                                               << "2015";
    QTest::newRow("a pause starts a new text") << false << "20|15"
                                               << "1500";
    QTest::newRow("letters without regard to case") << false << "a1"
                                                    << "A17";
    QTest::newRow("no row fits: the focus stays") << false << "9"
                                                  << "3001";
    QTest::newRow("wraps round to the top") << false << "2190|3"
                                            << "3001";
    QTest::newRow("found far down, scrolled into view") << false << "7"
                                                        << "7777";
    // Sorted by the suit column, the list stands in the reverse order: 7777
    // on top, then 5059 to 5000, 1111, 2222, 1500, 2015 ...
    QTest::newRow("a sorted list is searched in its order") << true << "2"
                                                            << "2222";
    QTest::newRow("a sorted list, from the bottom round to the top") << true << "3|7"
                                                                     << "7777";
}

void ListKeyboardTest::typingFindsARowByItsId()
{
    QFETCH(bool, sortedBySuit);
    QFETCH(QString, typed);
    QFETCH(QString, found);

    QStringList ids = {"3001", "2019", "2001", "20", "4002", "2190", "A17", "2015", "1500", "2222", "1111"};
    for (int id = 5000; id < 5060; ++id)
        ids << QString::number(id);
    ids << "7777";
    form->ListModel->clear();
    for (int row = 0; row < ids.size(); ++row) {
        // Suits in the reverse order of the rows, for the sorted cases.
        const std::string suit = std::string("s").append(std::to_string(900 - row));
        form->AppendRow(
            MakeRow({.id = ids[row].toStdString(), .suitSeries = suit, .price = "100", .experience = "5"}));
    }
    if (sortedBySuit) {
        QHeaderView* header = list->horizontalHeader();
        const int x = header->sectionViewportPosition(CatalogueRow::SuitSeries) +
                      header->sectionSize(CatalogueRow::SuitSeries) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(form->ListModel->row(0).cells[CatalogueRow::Id], std::string("7777"));
    }
    clickRow(0, CatalogueRow::ItemName);

    // The keys of one text are typed well within the typing interval, however
    // slow the machine; a pause shortens the interval to nothing, so that the
    // next key, typed a moment later, starts a new text.
    const int interval = QApplication::keyboardInputInterval();
    const QStringList parts = typed.split('|');
    for (int part = 0; part < parts.size(); ++part) {
        QString keys = parts[part];
        if (part > 0) {
            QApplication::setKeyboardInputInterval(0);
            QTest::qSleep(2);
            QTest::keyClick(list, keys.front().toLatin1());
            keys.remove(0, 1);
        }
        QApplication::setKeyboardInputInterval(60'000);
        QTest::keyClicks(list, keys);
    }
    QApplication::setKeyboardInputInterval(interval);

    const QModelIndex current = list->currentIndex();
    QCOMPARE(QString::fromStdString(form->ListModel->row(current.row()).cells[CatalogueRow::Id]), found);
    // As an arrow key leaves it: the focus in its column, the row alone
    // selected and in view.
    QCOMPARE(current.column(), int(CatalogueRow::ItemName));
    QCOMPARE(SelectedRows(*list), std::set<int>{current.row()});
    QVERIFY(list->viewport()->rect().contains(list->visualRect(current)));
}

VELKOR_WINDOW_TEST_MAIN(ListKeyboardTest)
#include "ListKeyboardTest.moc"
