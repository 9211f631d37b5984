// Taking data out of the list: the copy commands with their status texts, the
// popup menu's items, and the join of the selected IDs, also while other
// handlers change the list between its rows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "AnsiText.h"
#include "Application.h"
#include "CatalogueModel.h"
#include "ClipboardTestSupport.h"
#include "LabeledEdit.h"
#include "ListView.h"
#include "PaintCounter.h"
#include "RzStatusPane.h"
#include "TestRows.h"
#include "Unit2.h"
#include "ViewFlags.h"
#include "WindowTestBase.h"
#include "WindowTestMain.h"

namespace {

// Counts the window's message pumps and runs a hook before each, so that a
// test can queue what other handlers would do while a command lets them run.
struct PumpWatch
{
    std::function<void(int pump)> beforePump;
    // Grows with each pump since the window was made or since a test last set it to zero, so a
    // test can compare it with the number of rows or menu items handled.
    int pumps = 0;
};

// Overrides the virtual PumpMessages, so a command that pumps through it on this form passes the
// hook first and then pumps as TForm2 does.
class PumpedForm final : public TForm2
{
public:
    // The form keeps a reference, not a copy, so a hook set or a count reset in the test after the
    // form is built takes effect at the next pump.
    explicit PumpedForm(PumpWatch& watch) : watch_(watch) {}

    void PumpMessages() override
    {
        // Raised before the hook runs, so the hook sees 1 at the first pump.
        ++watch_.pumps;
        if (watch_.beforePump)
            watch_.beforePump(watch_.pumps);
        // Comes after the hook, so that a call the hook has just queued can be delivered within
        // this same pump.
        TForm2::PumpMessages();
    }

private:
    PumpWatch& watch_;
};

} // namespace

// The tests fill the list, run a handler directly or through input, and compare what reaches the
// clipboard, the status pane or LabeledEdit1. The window is a PumpedForm tied to the member watch,
// which lets the join tests act between two rows.
class ListCommandsTest : public WindowTestBase
{
    Q_OBJECT

private slots:
    void copyCommandsTakeTheFirstSelectedRow_data();
    void copyCommandsTakeTheFirstSelectedRow();
    void doubleClickOnARowCopiesItsId();
    void copyWithoutSelectionChangesNothing();
    void statusPanePaintsAtOnceAndOnlyOnChange();
    void popupItemsFollowTheSelection();

    void joinSelectedIds_data();
    void joinSelectedIds();
    void joinKeepsEveryIdOfALongSelection();
    void joinFollowsTheSortedOrder();
    void joinReadsEachRowsSelectionAfterItsPump();
    void joinEndsWhereAClearedListEnds_data();
    void joinEndsWhereAClearedListEnds();

private:
    std::unique_ptr<TForm2> makeWindow() override;
    void windowShown() override;
    void fill(const std::vector<CatalogueRow>& rows);
    void clickRow(int position, Qt::KeyboardModifiers modifiers = {});
    void select(const std::vector<int>& positions);

    PumpWatch watch;
};

std::unique_ptr<TForm2> ListCommandsTest::makeWindow()
{
    // Drops the hook and count of an earlier test before the new form refers to them. A hook may
    // have captured that test's locals by reference and must not run after it.
    watch = {};
    return std::make_unique<PumpedForm>(watch);
}

void ListCommandsTest::windowShown()
{
    // A known text, so that a command which must leave the clipboard alone can be checked by
    // finding it still there.
    SetClipboardText(QStringLiteral("before"));
}

void ListCommandsTest::fill(const std::vector<CatalogueRow>& rows)
{
    for (const CatalogueRow& row : rows)
        form->AppendRow(row);
}

void ListCommandsTest::clickRow(int position, Qt::KeyboardModifiers modifiers)
{
    QTableView* list = form->ListView1;
    // The position counts rows as the list shows them now, so it means another row after a sort.
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list.
    const QRect cell = list->visualRect(list->model()->index(position, CatalogueRow::Price));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Replaces the selection through the selection model, without mouse events. The positions may come
// in any order and add up; the Rows flag widens the one ID cell to its whole row.
void ListCommandsTest::select(const std::vector<int>& positions)
{
    QItemSelectionModel* selection = form->ListView1->selectionModel();
    selection->clearSelection();
    for (const int position : positions)
        selection->select(form->ListModel->index(position, CatalogueRow::Id),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ListCommandsTest::copyCommandsTakeTheFirstSelectedRow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("status");

    // The first column is either "dblclick", which calls the handler directly, or the object name
    // under which the menu's action is looked up.
    QTest::newRow("double-click copies the ID") << "dblclick"
                                                << "10001"
                                                << "ID(10001)已经复制到剪贴板";
    QTest::newRow("N2 copies the suit series, Chinese as it shows") << "N2"
                                                                    << "农场套装"
                                                                    << "套装名称(农场套装)已经复制到剪贴板";
    QTest::newRow("N3 copies the item name, \"-\" as it stands") << "N3"
                                                                 << "-"
                                                                 << "单名名称(-)已经复制到剪贴板";
}

void ListCommandsTest::copyCommandsTakeTheFirstSelectedRow()
{
    QFETCH(QString, command);
    QFETCH(QString, copied);
    QFETCH(QString, status);

    // Positions 2 and 6 differ in all three copied fields, so a command that took the wrong one of
    // the two rows would show it: 10006 or "other" in place of 10001, the Chinese suit or "-".
    fill({MakeRow({.id = "10004"}), MakeRow({.id = "10003"}),
          MakeRow({.id = "10001", .suitSeries = Utf8ToAnsi("农场套装"), .itemName = "-"}),
          MakeRow({.id = "10002"}), MakeRow({.id = "10007"}), MakeRow({.id = "10005"}),
          MakeRow({.id = "10006", .suitSeries = "other", .itemName = "other"})});
    // Row 2 clicked, then row 6 with Ctrl: the last click was further down.
    clickRow(2);
    clickRow(6, Qt::ControlModifier);
    // These two checks secure the starting point: both rows are selected and the current one is
    // row 6. Only then does copying from row 2 show that list order decides, not the last click.
    QCOMPARE(form->ListView1->selectionModel()->selectedRows().size(), 2);
    QCOMPARE(form->ListView1->currentIndex().row(), 6);

    if (command == QStringLiteral("dblclick"))
        form->ListView1DblClick();
    else
        form->PopupMenu2->findChild<QAction*>(command)->trigger();

    QCOMPARE(ClipboardText(), copied);
    QCOMPARE(form->RzStatusPane1->text(), status);
}

// Through the list's own double-click, after the clicks have selected the row.
void ListCommandsTest::doubleClickOnARowCopiesItsId()
{
    fill({MakeRow({.id = "1001"}), MakeRow({.id = "1002"}), MakeRow({.id = "1003"})});
    QTableView* list = form->ListView1;
    // The click falls on the item name, yet the ID is what must be copied: the column under the
    // pointer plays no part.
    const QRect cell = list->visualRect(list->model()->index(1, CatalogueRow::ItemName));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(ClipboardText(), QStringLiteral("1002"));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("ID(1002)已经复制到剪贴板"));
}

void ListCommandsTest::copyWithoutSelectionChangesNothing()
{
    fill({MakeRow({.id = "1001"}), MakeRow({.id = "1002"})});
    // The handlers are called directly, so the empty selection is met by them and not held off by
    // disabled menu items.
    form->ListView1DblClick();
    form->N2Click();
    form->N3Click();
    QCOMPARE(ClipboardText(), QStringLiteral("before"));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("Ver Beta2"));
}

void ListCommandsTest::statusPanePaintsAtOnceAndOnlyOnChange()
{
    // Handles paints still pending from showing the window, so that they are not counted as paints
    // of the new text.
    QCoreApplication::processEvents();
    PaintCounter counter(form->RzStatusPane1);
    // ShowStatus takes ANSI text, so the Chinese part is converted first; the pane gives it back
    // as Unicode.
    form->ShowStatus("ID(1)" + Utf8ToAnsi("已经复制到剪贴板"));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("ID(1)已经复制到剪贴板"));
    QVERIFY(counter.paints > 0); // painted inside ShowStatus
    const int painted = counter.paints;
    form->ShowStatus("ID(1)" + Utf8ToAnsi("已经复制到剪贴板"));
    // Gives a merely scheduled repaint its chance to run, so an unchanged count means that the
    // same text caused none at all.
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, painted);
}

void ListCommandsTest::popupItemsFollowTheSelection()
{
    fill({MakeRow({.id = "1001"}), MakeRow({.id = "1002"})});
    const QList<QAction*> items{form->N2, form->N3, form->ID1};

    form->PopupMenu2Popup();
    for (QAction* item : items)
        QVERIFY(!item->isEnabled());

    select({1});
    // The earlier popup call may have pumped too; from zero, the count below belongs to one call
    // alone.
    watch.pumps = 0;
    form->PopupMenu2Popup();
    for (QAction* item : items)
        QVERIFY(item->isEnabled());
    QCOMPARE(watch.pumps, 3); // one before each item

    // Opened by a right click on the empty part of the list: nothing selected.
    QWidget* rows = form->ListView1->viewport();
    // Five pixels above the viewport's bottom edge, well below the two rows.
    const QPoint below(30, rows->height() - 5);
    // Clears the selection of row 1 made above. The items are still enabled from the last popup
    // call, so finding them disabled later shows that opening the menu updated them again.
    QTest::mouseClick(rows, Qt::LeftButton, {}, below);
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, below, rows->mapToGlobal(below));
    QApplication::sendEvent(rows, &byMouse);
    QTRY_VERIFY(form->PopupMenu2->isVisible());
    for (QAction* item : items)
        QVERIFY(!item->isEnabled());
    // An open popup holds mouse and keyboard input, so it must not stay up beyond this test.
    form->PopupMenu2->close();
}

void ListCommandsTest::joinSelectedIds_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("joined");

    const QStringList ids{"1001", "1002", "1005", "1100", "1230"};
    // Positions 0, 2 and 4 hold 1001, 1005 and 1230; selecting them as 4, 0, 2 must not change
    // that order.
    QTest::newRow("three rows, top to bottom") << ids << QList<int>{4, 0, 2} << "1001,1005,1230";
    QTest::newRow("one row alone") << ids << QList<int>{3} << "1100";
    QTest::newRow("every row") << ids << QList<int>{0, 1, 2, 3, 4} << "1001,1002,1005,1100,1230";
    QTest::newRow("nothing selected empties the box") << ids << QList<int>{} << "";
    // The two empty-ID cases fit a comma placed before an ID only when the text so far is not
    // empty: "" then 1001 gives "1001", while 1001, "" and 1002 give "1001,,1002".
    QTest::newRow("an empty ID first leaves no trace")
        << QStringList{"", "1001"} << QList<int>{0, 1} << "1001";
    QTest::newRow("an empty ID later leaves an empty field")
        << QStringList{"1001", "", "1002"} << QList<int>{0, 1, 2} << "1001,,1002";
}

void ListCommandsTest::joinSelectedIds()
{
    QFETCH(QStringList, ids);
    QFETCH(QList<int>, selected);
    QFETCH(QString, joined);

    for (const QString& id : ids)
        form->AppendRow(MakeRow({.id = id.toStdString()}));
    select({selected.begin(), selected.end()});
    // Old text in the box shows that the join replaces it, and empties the box when nothing is
    // selected.
    form->LabeledEdit1->setText(QStringLiteral("typed before"));

    form->ID1Click();
    QCOMPARE(form->LabeledEdit1->text(), joined);
    // One pump for each row of the list, selected or not: five rows with one selected still make
    // five. The count runs from the making of the window, so filling and selecting must not pump.
    QCOMPARE(watch.pumps, int(ids.size()));
    QCOMPARE(ClipboardText(), QStringLiteral("before"));
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("Ver Beta2"));
}

// Far more than a line edit takes by default (32767 characters).
void ListCommandsTest::joinKeepsEveryIdOfALongSelection()
{
    QString expected;
    // 8000 IDs of six digits and 7999 commas make 55999 characters.
    for (int id = 100000; id < 108000; ++id) {
        form->AppendRow(MakeRow({.id = std::to_string(id)}));
        expected += (expected.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
    }
    form->ListView1->selectAll();
    form->ID1Click();
    QCOMPARE(form->LabeledEdit1->text().size(), expected.size());
    QCOMPARE(form->LabeledEdit1->text(), expected);
}

void ListCommandsTest::joinFollowsTheSortedOrder()
{
    fill({MakeRow({.id = "1230", .suitSeries = "s", .itemName = "i", .price = "10"}),
          MakeRow({.id = "1001", .suitSeries = "s", .itemName = "i", .price = "30"}),
          MakeRow({.id = "1005", .suitSeries = "s", .itemName = "i", .price = "20"}),
          MakeRow({.id = "1002", .suitSeries = "s", .itemName = "i", .price = "5"})});
    // Selected in the order 1005, 1230, 1001.
    clickRow(2);
    clickRow(0, Qt::ControlModifier);
    clickRow(1, Qt::ControlModifier);
    form->ID1Click();
    // Positions 0, 1 and 2 in list order, whatever the order of the clicks.
    QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("1230,1001,1005"));

    // The selection must travel with its rows: 1002 moves to the top unselected, and the other
    // three follow by price 10, 20 and 30.
    form->ListView1ColumnClick(CatalogueRow::Price); // 1002, 1230, 1005, 1001
    form->ID1Click();
    QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("1230,1005,1001"));
}

// The selection is read at each row after the pump before it, so a change
// made by a handler that ran meanwhile counts for the rows still to come.
void ListCommandsTest::joinReadsEachRowsSelectionAfterItsPump()
{
    fill({MakeRow({.id = "1"}), MakeRow({.id = "2"}), MakeRow({.id = "3"}), MakeRow({.id = "4"}),
          MakeRow({.id = "5"}), MakeRow({.id = "6"})});
    select({0, 1, 2, 4});
    watch.beforePump = [this](int pump) {
        if (pump != 3)
            return;
        // Queued, so the change is made while the form pumps, as another handler's would be, and
        // not inside the hook.
        QMetaObject::invokeMethod(
            form.get(),
            [this] {
                QItemSelectionModel* selection = form->ListView1->selectionModel();
                const auto rows = QItemSelectionModel::Rows;
                selection->select(form->ListModel->index(1, CatalogueRow::Id),
                                  QItemSelectionModel::Deselect | rows);
                selection->select(form->ListModel->index(2, CatalogueRow::Id),
                                  QItemSelectionModel::Deselect | rows);
                selection->select(form->ListModel->index(5, CatalogueRow::Id),
                                  QItemSelectionModel::Select | rows);
            },
            Qt::QueuedConnection);
    };
    form->ID1Click();
    // Pump 3 comes before the row at position 2. Rows 1 and 2 were already taken, so deselecting
    // position 1 comes too late; 3 is dropped in time, 5 was selected all along, and 6 is added
    // before its turn.
    QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("1,2,5,6"));
}

void ListCommandsTest::joinEndsWhereAClearedListEnds_data()
{
    QTest::addColumn<int>("pump");
    QTest::addColumn<int>("refill");
    QTest::addColumn<QString>("joined");

    // Pump n precedes the nth row, so a clear at pump 4 leaves the first three IDs joined.
    QTest::newRow("cleared before the first row") << 1 << 0 << "";
    QTest::newRow("cleared at the fourth row") << 4 << 0 << "1,2,3";
    QTest::newRow("cleared and refilled with fewer rows") << 3 << 2 << "1,2";
    // With six rows again the row count looks unchanged, so the end of the join cannot rest on the
    // count alone; the new rows add nothing because they are unselected.
    QTest::newRow("cleared and refilled with as many rows") << 3 << 6 << "1,2";
}

// A load that empties the list while the join lets it run: no vanished row is
// read, and the rows the load brings are not selected.
void ListCommandsTest::joinEndsWhereAClearedListEnds()
{
    QFETCH(int, pump);
    QFETCH(int, refill);
    QFETCH(QString, joined);

    fill({MakeRow({.id = "1"}), MakeRow({.id = "2"}), MakeRow({.id = "3"}), MakeRow({.id = "4"}),
          MakeRow({.id = "5"}), MakeRow({.id = "6"})});
    select({0, 1, 2, 3, 4, 5});
    // Captures the test's locals by reference, which holds because ID1Click runs while they are in
    // scope. The queued call takes its own copy of refill, since it runs after the hook has
    // returned.
    watch.beforePump = [&](int current) {
        if (current != pump)
            return;
        QMetaObject::invokeMethod(
            form->ListModel,
            [this, refill] {
                form->ListModel->clear();
                for (int i = 0; i < refill; ++i)
                    form->ListModel->appendRow(MakeRow({.id = "new"}));
            },
            Qt::QueuedConnection);
    };
    form->ID1Click();
    QCOMPARE(form->LabeledEdit1->text(), joined);
    // Where refill is 0 or 2, this also shows that the queued load really ran, since the list
    // began with six rows.
    QCOMPARE(form->ListModel->rowCount(), refill);
}

VELKOR_WINDOW_TEST_MAIN(ListCommandsTest)
#include "ListCommandsTest.moc"
