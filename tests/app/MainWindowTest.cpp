/*
 * Exercises the main window as a user meets it: its frame, layout, fonts, hints, menus, mouse and
 * keyboard handling, and the names it gives to assistive tools. Each test works on `form`, the
 * window the base class holds, and drives it with synthetic Qt events or direct calls, then reads
 * back widget state. Web addresses the window would open are collected in `opened`, so tests can
 * count and compare them. Tests ending in `_data` fill tables whose rows are fed one at a time to
 * the test of the same name. Results that arrive through the event loop are polled with the QTRY
 * macros, while those settled at once are compared directly.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "Application.h"
#include "CatalogueModel.h"
#include "ImageList.h"
#include "LabeledEdit.h"
#include "ListView.h"
#include "ReportCellDelegate.h"
#include "RzLabel.h"
#include "RzPageControl.h"
#include "RzStatusBar.h"
#include "RzStatusPane.h"
#include "TestRows.h"
#include "UnderWine.h"
#include "Unit2.h"
#include "VelkorConfig.h"
#include "ViewFlags.h"
#include "WindowTestBase.h"
#include "WindowTestMain.h"
#include "ui_Unit2.h"

namespace {

// On Windows a press on the size grip hands the sizing to the system.
bool SystemSizesTheWindow()
{
    // The name is that of the Qt platform plugin in use, not of the operating system, so a run on
    // Windows with the offscreen plugin gives false and the grip tests run in full.
    return QGuiApplication::platformName() == QStringLiteral("windows");
}
// Shared by the two grip tests as the reason they give to QSKIP.
constexpr const char* kSystemSizingLoop =
    "on Windows a press on the size grip starts the system's own sizing "
    "loop, which follows the real pointer and not Qt Test's events";

} // namespace

// The tests are private slots because Qt Test finds them through the meta-object and calls them by
// name; a plain member function would compile but not be run.
class MainWindowTest : public WindowTestBase
{
    Q_OBJECT

private slots:
    void windowHasItsCaptionSizeAndButtons();
    // Qt Test pairs a `_data` slot with its test by name alone, so the two must be renamed
    // together. Without its table, the QFETCH calls of the test would find no columns.
    void controlsSitWhereTheyBelong_data();
    void controlsSitWhereTheyBelong();
    void windowIsItsDesignerForm();
    void captionsFitTheWindowsFaceWhateverTheApplicationsFont();
    void captionsAndStartState();
    void fontsRenderChinese();
    void idColumnShowsTheLeadingDigits();
    void cellsElideWithThreePeriods_data();
    void cellsElideWithThreePeriods();
    void editMenusAreChinese();
    void listIsAReportList();
    void everyRowShowsTheHouseImage();
    void selectionIsHiddenWithoutFocus();
    void tabCyclesThroughTheInputs();
    void enterPressesOnlyTheFocusedButton();
    void onlyThreeControlsHaveHints();
    void hintsUseTheWindowsTiming();
    void centredPosition_data();
    void centredPosition();
    void firstShowCentresTheWindow();
    void statusBarStaysDockedWhileContentStays();
    void sizeGripResizesTheWindow();
    void pressInTheGripIsNoPaneClick();
    void rightPaneOpensTheCommunityPage();
    void openLinkIgnoresAnEmptyAddress();
    void contextMenuOpensOnTheList();
    void headerRightClickOpensTheListMenu();
    void controlsHaveTheirAccessibleNames_data();
    void controlsHaveTheirAccessibleNames();
    void columnHeadersAndTheTabHaveTheirAccessibleNames();

private:
    // Skips the test, with the reason, where the list's 宋体 is not a Song
    // face of its metrics.
    bool songFaceMissing() const;
};

// The size compared is that of the client area, which leaves out the title bar and borders. The
// frame's own buttons are read from the window flags, because the window system draws them and no
// child widget stands for them.
void MainWindowTest::windowHasItsCaptionSizeAndButtons()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Velkor农牧场装饰助手 - Morvane社区"));
    QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Velkor农牧场装饰助手"));
    QCOMPARE(form->size(), QSize(587, 489));
    const Qt::WindowFlags flags = form->windowFlags();
    // The two hints that must be absent are tested one by one: a single test against both together
    // would still pass with one of them set only if it were written the wrong way round, and
    // separate lines name the culprit.
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!form->windowIcon().isNull());
    // This is the application-wide icon, set apart from the window's own one above. An icon can be
    // non-null yet hold no picture, so the list of sizes is checked here.
    QVERIFY(!QApplication::windowIcon().availableSizes().isEmpty());
    // The frame stays sizeable.
    QCOMPARE(form->minimumSize(), QSize(0, 0));
    // These are Qt's values for no limit at all: a fixed-size window would have equal minimum and
    // maximum sizes instead.
    QCOMPARE(form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// Geometry is relative to the parent named in the same row, so a control moved to another parent
// needs new numbers as well as a new name. The status bar ends at 470 + 19 = 489, the window's
// height, and the grip at 574 + 13 = 587, its width.
void MainWindowTest::controlsSitWhereTheyBelong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("page control") << "RzPageControl1"
                                  << "Form2" << QRect(2, 2, 583, 466);
    // The label widths follow from the 12-pixel face: three full-width characters make 36 pixels
    // here, and the four of the address label make 48.
    QTest::newRow("statistics label") << "RzLabel1"
                                      << "TabSheet6" << QRect(438, 4, 36, 12);
    QTest::newRow("address box") << "LabeledEdit9"
                                 << "TabSheet6" << QRect(4, 22, 351, 20);
    QTest::newRow("address label") << "LabeledEdit9Label"
                                   << "TabSheet6" << QRect(4, 7, 48, 12);
    QTest::newRow("list") << "ListView1"
                          << "TabSheet6" << QRect(4, 48, 571, 369);
    QTest::newRow("farm button") << "Button37"
                                 << "TabSheet6" << QRect(362, 18, 61, 25);
    QTest::newRow("pasture button") << "Button1"
                                    << "TabSheet6" << QRect(428, 18, 61, 25);
    QTest::newRow("combined-ID box") << "LabeledEdit1"
                                     << "TabSheet6" << QRect(4, 420, 569, 20);
    QTest::newRow("status bar") << "RzStatusBar1"
                                << "Form2" << QRect(0, 470, 587, 19);
    QTest::newRow("left pane") << "RzStatusPane1"
                               << "RzStatusBar1" << QRect(0, 0, 455, 19);
    // The pane runs to 455 + 134 = 589, two pixels past the bar's 587, and its last visible part
    // lies under the size grip.
    QTest::newRow("right pane") << "RzStatusPane2"
                                << "RzStatusBar1" << QRect(455, 0, 134, 19);
    QTest::newRow("size grip") << "SizeGrip"
                               << "RzStatusBar1" << QRect(574, 0, 13, 19);
}

// Runs once for each row of the table, looking the control up by object name at any depth below
// the window. The name and the parent are therefore part of what is tested, not only the place.
void MainWindowTest::controlsSitWhereTheyBelong()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);

    auto* widget = form->findChild<QWidget*>(name);
    // A failed check returns from the test, so the pointer is not used below when the control was
    // not found.
    QVERIFY2(widget, qPrintable(name));
    QVERIFY(widget->isVisible());
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
}

// The table above holds the window to its design; this holds the Designer form
// to the window: a bare widget built from the form alone has every control the
// window has, of the same class, in the same place, with the same caption and
// hint, so that a change made in the form is a change of the window. Designer
// itself shows less than the window: the promoted controls as their base
// classes, the address box without its caption label, no 12-pixel face and a
// list without columns, all of which the window adds in code.
void MainWindowTest::windowIsItsDesignerForm()
{
    QWidget bare;
    bare.setFont(form->font()); // the window's face, which a form cannot hold
    Ui::Form2 ui;
    ui.setupUi(&bare);
    bare.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bare));
    QCOMPARE(bare.objectName(), form->objectName());
    QCOMPARE(bare.size(), form->size());
    QCOMPARE(bare.windowTitle(), form->windowTitle());

    // Counts the controls that were really compared, so that a form whose names are all empty or
    // skipped cannot pass with a loop that checked nothing.
    int compared = 0;
    for (const QWidget* control : bare.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) // Qt's own parts
            continue;
        const auto* built = form->findChild<QWidget*>(name);
        QVERIFY2(built, qPrintable(name));
        // The class name comes from the meta-object, so a promoted control must be built as the
        // promoted class on both sides; the base class would show up as a different name.
        QCOMPARE(built->metaObject()->className(), control->metaObject()->className());
        QCOMPARE(built->parentWidget()->objectName(), control->parentWidget()->objectName());
        QCOMPARE(built->geometry(), control->geometry());
        QCOMPARE(built->toolTip(), control->toolTip());
        // The class names matched above, so when the form's control is a label the window's one is
        // too, and the cast on it gives no null pointer.
        if (const auto* label = qobject_cast<const QLabel*>(control))
            QCOMPARE(qobject_cast<const QLabel*>(built)->text(), label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            QCOMPARE(qobject_cast<const QAbstractButton*>(built)->text(), button->text());
        ++compared;
    }
    QVERIFY2(compared >= 11, "the form holds the eleven controls of the table above");
    // Menu items are actions and not widgets, so the loop above passes them by. They are looked up
    // below the window's popup menu, which also shows that the menu owns them.
    for (const QAction* item : {ui.N2, ui.N3, ui.ID1}) {
        const auto* built = form->PopupMenu2->findChild<QAction*>(item->objectName());
        QVERIFY2(built, qPrintable(item->objectName()));
        QCOMPARE(built->text(), item->text());
    }
}

// The form makes the page's controls before the page reaches the window's face:
// the statistics label and the address box's caption must fit that face, not
// the application's font they were captioned in (a larger one where the system
// asks for larger text).
void MainWindowTest::captionsFitTheWindowsFaceWhateverTheApplicationsFont()
{
    const QFont applicationFont = QApplication::font();
    // The guard restores the font on every way out, including the return a failed check makes.
    // Without it the larger font would stay for the tests that run later in the same process.
    const auto restore = qScopeGuard([&] { QApplication::setFont(applicationFont); });
    QFont larger = applicationFont;
    // Any size clearly above 12 pixels does: a caption still measured in this font would come out
    // wider and taller than the rectangles expected below.
    larger.setPixelSize(20);
    QApplication::setFont(larger);

    const TForm2 other; // not shown: the show would place the caption again
    QCOMPARE(other.RzLabel1->geometry(), QRect(438, 4, 36, 12));
    QCOMPARE(other.LabeledEdit9->EditLabel->geometry(), QRect(4, 7, 48, 12));
}

// Checks what the window shows before any command has run: an empty list, one page, enabled
// buttons and editable boxes.
void MainWindowTest::captionsAndStartState()
{
    QCOMPARE(form->RzPageControl1->count(), 1);
    QCOMPARE(form->RzPageControl1->tabText(0), QStringLiteral("农牧场装饰"));
    QCOMPARE(form->RzPageControl1->currentWidget(), form->TabSheet6);
    QCOMPARE(form->RzLabel1->text(), QStringLiteral("统计："));
    QCOMPARE(form->LabeledEdit9->EditLabel->text(), QStringLiteral("数据地址"));
    QCOMPARE(form->LabeledEdit9->text(), QStringLiteral(VELKOR_FARM_ADDRESS));
    // The line above compares with the configured address, whatever that is; this one fixes the
    // end of the path, so a changed configuration cannot swap the data file unnoticed.
    QVERIFY(form->LabeledEdit9->text().endsWith(QStringLiteral("/happyfarm/data/data_zh_CN_v_252.xml")));
    QVERIFY(!form->LabeledEdit9->isReadOnly());
    QCOMPARE(form->LabeledEdit1->EditLabel->text(), QString());
    QCOMPARE(form->LabeledEdit1->text(), QString());
    QVERIFY(!form->LabeledEdit1->isReadOnly());
    QCOMPARE(form->Button37->text(), QStringLiteral("获取农场"));
    QCOMPARE(form->Button1->text(), QStringLiteral("获取牧场"));
    QVERIFY(form->Button37->isEnabled());
    QVERIFY(form->Button1->isEnabled());
    QCOMPARE(form->RzStatusPane1->text(), QStringLiteral("Ver Beta2"));
    QVERIFY(!form->RzStatusPane2->text().isEmpty());
    QCOMPARE(form->RzStatusPane2->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(form->ListModel->rowCount(), 0);
    QCOMPARE(form->ImageList1->count(), 1);
    QCOMPARE(form->ImageList1->image(0).size(), QSize(16, 16));
    QVERIFY(!FarmShown);
    // Wide enough for its caption: the label grows to the right when the caption does.
    form->RzLabel1->setText(QStringLiteral("统计：共12345套"));
    // The left edge must stay while the width follows the text. In the 12-pixel Song face the new
    // caption takes five full-width characters and five digits, 60 + 30 = 90 pixels, where the
    // first one took 36.
    QCOMPARE(form->RzLabel1->x(), 438);
    QVERIFY(form->RzLabel1->width() >=
            form->RzLabel1->fontMetrics().horizontalAdvance(form->RzLabel1->text()));
}

void MainWindowTest::fontsRenderChinese()
{
    // The casts give the list one element type, since the members are pointers to different widget
    // classes and the loop could not deduce a common one.
    for (QWidget* widget : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(form->ListView1),
                            static_cast<QWidget*>(form->RzLabel1), static_cast<QWidget*>(form->Button37),
                            static_cast<QWidget*>(form->RzStatusPane1)}) {
        QCOMPARE(widget->font().pixelSize(), 12);
        // The font holds the size that was asked for, while QFontInfo reports the font the system
        // matched. Both are checked because a bitmap face or a substitute may come in another
        // size.
        QCOMPARE(QFontInfo(widget->font()).pixelSize(), 12);
        const QFontMetrics metrics(widget->font());
        // A face without one of these characters would leave the text to a fallback font or to
        // empty boxes, so each is looked up in the face itself.
        for (const char32_t character : {U'农', U'牧', U'场', U'统', U'计'})
            QVERIFY2(metrics.inFontUcs4(character), qPrintable(QFontInfo(widget->font()).family()));
    }
    QCOMPARE(form->RzLabel1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QCOMPARE(form->ListView1->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(form->palette().color(QPalette::Window), form->palette().color(QPalette::Button));
}

// Compares the face the system really matched, not the one asked for, and accepts either spelling
// of the Windows name. It only reports: the callers must do the skipping themselves, because QSKIP
// returns from the function it stands in.
bool MainWindowTest::songFaceMissing() const
{
    const QString face = QFontInfo(form->ListView1->font()).family();
    return face != QStringLiteral("AR PL UMing CN") && face != QStringLiteral("SimSun") &&
           face != QStringLiteral("宋体");
}

// With a Hei face's wider digits and ellipsis the 44-pixel ID column showed an
// ellipsis alone for every five-digit ID.
void MainWindowTest::idColumnShowsTheLeadingDigits()
{
    if (songFaceMissing())
        QSKIP(
            qPrintable(QStringLiteral("宋体 is rendered by %1, not by the Song face AR PL UMing CN; install "
                                      "fonts-arphic-uming (tools/install_packages.sh)")
                           .arg(QFontInfo(form->ListView1->font()).family())));
    const QFontMetrics metrics(form->ListView1->font());
    // The widths expected below rest on this one: five digits take 30 pixels, and one digit with
    // three periods takes 24.
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('0')), 6);
    // The widths decide what the column shows; the height differs under wine alone.
    if (UnderWine())
        QEXPECT_FAIL("",
                     "under wine, GDI measures AR PL UMing CN (standing in for 宋体) 13 pixels high, "
                     "where 宋体 is 12",
                     Continue);
    // The expected failure set above applies to this check alone, and its Continue mode lets the
    // test go on to the column. Should the height be 12 under wine after all, Qt Test reports an
    // unexpected pass.
    QCOMPARE(metrics.height(), 12);

    form->ListModel->appendRow(MakeRow({.id = "20900"}));
    TListView* list = form->ListView1;
    QCOMPARE(list->horizontalHeader()->sectionSize(CatalogueRow::Id), 44);
    const QString shown = list->shownText(form->ListModel->index(0, CatalogueRow::Id));
    // The text gets less than the full 44 pixels of the column. "2..." needs 24 and the whole ID
    // 30, so this result holds while the room left for text is between 24 and 29 pixels.
    QCOMPARE(shown, QStringLiteral("2..."));

    // Widened, the column shows the whole ID.
    list->horizontalHeader()->resizeSection(CatalogueRow::Id, 60);
    // The column grew by 16 pixels, which lifts the room for text from at least 24 to at least 40,
    // enough for the 30 of the whole ID.
    QCOMPARE(list->shownText(form->ListModel->index(0, CatalogueRow::Id)), QStringLiteral("20900"));
}

// The rows count on 6 pixels for a digit or a period and 12 for a Chinese character, so the three
// periods cost 18.
void MainWindowTest::cellsElideWithThreePeriods_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown");

    QTest::newRow("fits exactly") << "20900" << 30 << "20900";
    // 29 - 18 leaves 11 pixels, room for one digit of 6 but not for two.
    QTest::newRow("one pixel short") << "20900" << 29 << "2...";
    // The whole text needs 36 pixels. Of the 35 given, 17 remain beside the periods, which hold
    // two digits.
    QTest::newRow("two digits and the periods") << "209001" << 35 << "20...";
    QTest::newRow("room for the periods alone") << "20900" << 23 << "...";
    // The periods are kept even where they are wider than the cell, so a cut text never looks like
    // an empty cell.
    QTest::newRow("not even the periods fit") << "20900" << 10 << "...";
    // Four characters need 48 pixels; 47 - 18 leaves 29, room for two of them. A character is
    // dropped whole and not cut in the middle.
    QTest::newRow("Chinese, whole characters") << "农场套装" << 47 << "农场...";
    QTest::newRow("empty") << "" << 0 << "";
}

// Calls the elision directly with a width, so the table does not depend on cell margins or on the
// image in the first column. Skipping happens row by row, since the test runs once for each.
void MainWindowTest::cellsElideWithThreePeriods()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, shown);
    if (songFaceMissing())
        QSKIP("the widths in this table are those of the Song face AR PL UMing CN (fonts-arphic-uming)");
    QCOMPARE(ReportCellDelegate::ElideEnd(text, QFontMetrics(form->ListView1->font()), width), shown);
}

// Qt's own texts in the window are Chinese: the edit boxes' menu, opened as a
// right click opens it.
void MainWindowTest::editMenusAreChinese()
{
    const QStringList expected{QStringLiteral("撤消(&U)"), QStringLiteral("重做(&R)"),
                               QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"),
                               QStringLiteral("粘贴(&P)"), QStringLiteral("删除(&D)"),
                               QStringLiteral("全选(&A)")};
    for (QLineEdit* edit :
         {static_cast<QLineEdit*>(form->LabeledEdit9), static_cast<QLineEdit*>(form->LabeledEdit1)}) {
        const QPoint at(10, 10);
        // The event carries both the local and the global point, because Qt places the menu by the
        // global one.
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &byMouse);
        // Qt gives the edit box's standard menu this object name and makes it a child of the box,
        // which is how the open menu can be found.
        QMenu* menu = edit->findChild<QMenu*>(QStringLiteral("qt_edit_menu"));
        QVERIFY(menu);
        QStringList items;
        // Qt appends the shortcut to the text after a tab, so the part before the tab is taken: an
        // item reading "X", tab, "Ctrl+Z" is compared as "X". Separators have no text and are left
        // out.
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items << action->text().section(QLatin1Char('\t'), 0, 0);
        }
        QCOMPARE(items, expected);
        // The shortcuts Qt shows beside them stay.
        QVERIFY(menu->actions().first()->text().contains(QLatin1Char('\t')));
        // The menu is closed and deleted within the pass, so no popup is left open when the second
        // box gets its right click.
        menu->close();
        delete menu;
    }
}

void MainWindowTest::listIsAReportList()
{
    QTableView* list = form->ListView1;
    QHeaderView* header = list->horizontalHeader();
    const QStringList captions{QStringLiteral("ID号"),      QStringLiteral("套装系列"),
                               QStringLiteral("类型"),      QStringLiteral("单品名称"),
                               QStringLiteral("价格"),      QStringLiteral("经验"),
                               QStringLiteral("有效期(天)")};
    // The widths add up to 526 pixels, which fits the list's 571, so at the start all seven
    // columns can be seen without scrolling.
    const int widths[] = {44, 108, 62, 108, 62, 62, 80};
    QCOMPARE(form->ListModel->columnCount(), 7);
    for (int column = 0; column < 7; ++column) {
        QCOMPARE(form->ListModel->headerData(column, Qt::Horizontal).toString(), captions[column]);
        QCOMPARE(header->sectionSize(column), widths[column]);
        // The role's value may carry a vertical flag too, so the mask keeps the horizontal part
        // for the comparison.
        const auto alignment = form->ListModel->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)
                                   .value<Qt::Alignment>() &
                               Qt::AlignHorizontal_Mask;
        QCOMPARE(alignment, column == CatalogueRow::Id ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    QVERIFY(list->showGrid());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!list->isSortingEnabled());
    QVERIFY(header->sectionsClickable());
    QVERIFY(header->sectionsMovable());
    QVERIFY(!list->verticalHeader()->isVisible());
    QCOMPARE(list->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(list->frameShadow(), QFrame::Sunken);
    QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);

    // A dragged header keeps its data position: the handlers get logical indexes.
    header->moveSection(header->visualIndex(CatalogueRow::Price), 0);
    // The spy is set up after the move, so it holds nothing but the click that follows.
    QSignalSpy clicks(header, &QHeaderView::sectionClicked);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionSize(CatalogueRow::Price) / 2, 5));
    QCOMPARE(clicks.size(), 1);
    // The price column is now drawn first, so a click half its width from the left, at 31 pixels,
    // lands in it. The signal must still carry its logical index and not 0, the place where it is
    // drawn.
    QCOMPARE(clicks.at(0).at(0).toInt(), int(CatalogueRow::Price));
    QCOMPARE(form->ListModel->headerData(CatalogueRow::Price, Qt::Horizontal).toString(),
             QStringLiteral("价格"));
}

// Gives the rows the IDs 10000 to 10002 and checks that each carries the image in its first column
// and in no other.
void MainWindowTest::everyRowShowsTheHouseImage()
{
    for (int i = 0; i < 3; ++i)
        form->ListModel->appendRow(MakeRow({.id = "1000" + std::to_string(i)}));
    const QImage house = form->ImageList1->image(0).toImage();
    for (int row = 0; row < 3; ++row) {
        const auto icon =
            form->ListModel->index(row, CatalogueRow::Id).data(Qt::DecorationRole).value<QIcon>();
        // Two images of different pixel formats compare as unequal even when they look the same,
        // so the icon's image is converted first.
        QCOMPARE(icon.pixmap(16, 16).toImage().convertToFormat(house.format()), house);
        for (int column = CatalogueRow::SuitSeries; column < CatalogueRow::kColumnCount; ++column)
            QVERIFY(!form->ListModel->index(row, column).data(Qt::DecorationRole).isValid());
    }
    // A white wall under a green roof, on a transparent ground.
    QCOMPARE(house.pixelColor(5, 11), QColor(Qt::white));
    // The roof is tested by its strongest channel and not by an exact shade, so the green may
    // change without breaking the test.
    const QColor roof = house.pixelColor(8, 4);
    QVERIFY(roof.green() > roof.red() && roof.green() > roof.blue());
    QCOMPARE(roof.alpha(), 255);
    QCOMPARE(house.pixelColor(0, 0).alpha(), 0);
}

// Reads one pixel of the drawn row to see whether the selection shows, then moves the focus away
// and reads the same pixel again.
void MainWindowTest::selectionIsHiddenWithoutFocus()
{
    // The probe below sits above the type column's short text.
    form->ListModel->appendRow(MakeRow({.id = "10001", .typeName = "b"}));
    form->ListModel->appendRow(MakeRow({.id = "10002", .typeName = "b"}));
    form->activateWindow();
    // Keyboard focus takes effect only in the active window, so the test waits for activation
    // before it sets the focus.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->ListView1->setFocus();
    form->ListView1->selectRow(0);
    QVERIFY(form->ListView1->selectionModel()->isRowSelected(0));

    QWidget* rows = form->ListView1->viewport();
    const QRect first = form->ListView1->visualRect(form->ListModel->index(0, CatalogueRow::TypeName));
    // Two pixels below the row's top and halfway across the cell, the probe meets background and
    // no letter, so its colour tells the selection from the plain base.
    const QPoint inFirst(first.center().x(), first.top() + 2);
    const QColor base = form->ListView1->palette().color(QPalette::Base);
    // Each try grabs a fresh picture, because the focus change may reach the drawing only after
    // the event loop has run.
    QTRY_VERIFY(rows->grab().toImage().pixelColor(inFirst) != base);

    form->LabeledEdit9->setFocus();
    QTRY_COMPARE(rows->grab().toImage().pixelColor(inFirst), base);
    // Hidden, not lost.
    QVERIFY(form->ListView1->selectionModel()->isRowSelected(0));
}

// Walks the tab order once round and then back. The list of expected stops ends with the address
// box, where the focus starts, so reaching it proves that the cycle closes.
void MainWindowTest::tabCyclesThroughTheInputs()
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->LabeledEdit9));
    const QList<QWidget*> cycle{form->ListView1, form->Button37, form->Button1, form->LabeledEdit1,
                                form->LabeledEdit9};
    for (QWidget* expected : cycle) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    // The focus already rests on the last entry, so the way back starts one before it and takes
    // four steps, ending on the list.
    for (auto it = cycle.rbegin() + 1; it != cycle.rend(); ++it) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), *it);
    }
}

void MainWindowTest::enterPressesOnlyTheFocusedButton()
{
    // The load commands must not start here: they would fetch from the network.
    QObject::disconnect(form->Button37, nullptr, form.get(), nullptr);
    // Only connections to the window are cut. The spies below are separate receivers connected
    // afterwards, so they still count the clicks.
    QObject::disconnect(form->Button1, nullptr, form.get(), nullptr);
    QSignalSpy farm(form->Button37, &QPushButton::clicked);
    QSignalSpy pasture(form->Button1, &QPushButton::clicked);
    // A default button would answer Return from elsewhere in the window, which the second half of
    // the test rules out by behaviour too.
    QVERIFY(!form->Button37->isDefault());
    QVERIFY(!form->Button1->isDefault());

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->Button1->setFocus();
    QTest::keyClick(form->Button1, Qt::Key_Return);
    QCOMPARE(pasture.size(), 1);
    QCOMPARE(farm.size(), 0);
    QTest::keyClick(form->Button1, Qt::Key_Escape);
    form->LabeledEdit9->setFocus();
    QTest::keyClick(form->LabeledEdit9, Qt::Key_Return);
    QTest::keyClick(form->LabeledEdit9, Qt::Key_Escape);
    // The count is still the 1 from the first Return: neither Escape on the button nor Return and
    // Escape in the edit box added a click.
    QCOMPARE(pasture.size(), 1);
    QCOMPARE(farm.size(), 0);
}

// Collects the hints from every child widget rather than looking at three known ones, so a hint
// added anywhere else makes the test fail.
void MainWindowTest::onlyThreeControlsHaveHints()
{
    QStringList hinted;
    for (const QWidget* widget : form->findChildren<QWidget*>())
        if (!widget->toolTip().isEmpty())
            hinted << widget->objectName();
    // The search returns widgets in the order of the object tree, so sorting keeps the comparison
    // independent of the order in which they were made.
    hinted.sort();
    QCOMPARE(hinted, (QStringList{QStringLiteral("LabeledEdit1"), QStringLiteral("ListView1"),
                                  QStringLiteral("RzStatusPane2")}));
    QCOMPARE(form->ListView1->toolTip(), QStringLiteral("双击复制ID号"));
    QCOMPARE(form->LabeledEdit1->toolTip(), QStringLiteral("ID组合串(适用于Velkor自定义应用的参数堆中)"));
    QCOMPARE(form->RzStatusPane2->toolTip(), QStringLiteral("Morvane官方社区"));
}

void MainWindowTest::hintsUseTheWindowsTiming()
{
    QCOMPARE(TApplication::HintPause(), 70);
    QCOMPARE(TApplication::HintHidePause(), 9000);
    // This is the value in milliseconds that Qt itself asks for, so it shows that the
    // application's setting really reaches the style.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 70);

    // The list's own hint shows over its rows, where the pointer really rests.
    QWidget* rows = form->ListView1->viewport();
    QHelpEvent overList(QEvent::ToolTip, QPoint(20, 20), rows->mapToGlobal(QPoint(20, 20)));
    // The event goes to the viewport, the widget that lies under the pointer over the rows,
    // although the hint is set on the list.
    QApplication::sendEvent(rows, &overList);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("双击复制ID号"));
    QToolTip::hideText();
    // Hiding a tip may take effect a little later, so the test waits for it. A tip still showing
    // would make the check on the button below fail.
    QTRY_VERIFY(!QToolTip::isVisible());

    QHelpEvent overButton(QEvent::ToolTip, QPoint(5, 5), form->Button37->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form->Button37, &overButton);
    // The button has no hint of its own and must not show one taken from a parent.
    QVERIFY(!QToolTip::isVisible());

    QHelpEvent overPane(QEvent::ToolTip, QPoint(5, 5), form->RzStatusPane2->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(form->RzStatusPane2, &overPane);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Morvane官方社区"));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
}

// The expected points come from halving the desktop and the window separately, each rounded down,
// and then keeping the result inside the desktop's top left corner.
void MainWindowTest::centredPosition_data()
{
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");

    // Across, 1920 / 2 - 603 / 2 is 960 - 301 = 659; halving the difference of 1317 instead would
    // give 658. Down, 540 - 264 = 276.
    QTest::newRow("one screen") << QRect(0, 0, 1920, 1080) << QSize(603, 528) << QPoint(659, 276);
    QTest::newRow("halves rounded down") << QRect(0, 0, 1025, 769) << QSize(587, 489) << QPoint(219, 140);
    QTest::newRow("two screens side by side")
        << QRect(0, 0, 3840, 1080) << QSize(603, 528) << QPoint(1619, 276);
    // The desktop starts at -1920, so its middle is at 0 and the window at 0 - 301 = -301.
    // Negative positions are valid and must not be cut to zero.
    QTest::newRow("screen left of the primary")
        << QRect(-1920, 0, 3840, 1080) << QSize(603, 528) << QPoint(-301, 276);
    QTest::newRow("window larger than the desktop")
        << QRect(0, 0, 500, 400) << QSize(587, 489) << QPoint(0, 0);
    // The plain sum gives -1280 + 500 - 600 = -1380 and -200 + 150 - 250 = -300. Both lie outside
    // the desktop, so its own corner is taken and not (0, 0).
    QTest::newRow("never left of or above the corner")
        << QRect(-1280, -200, 1000, 300) << QSize(1200, 500) << QPoint(-1280, -200);
}

void MainWindowTest::centredPosition()
{
    QFETCH(QRect, desktop);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(TForm2::CentredPosition(desktop, window), expected);
}

void MainWindowTest::firstShowCentresTheWindow()
{
    const QRect desktop = form->screen()->virtualGeometry();
    // The frame's size is used, title bar and borders included, and the desktop spans all screens,
    // so the numbers differ from one machine to another and are worked out here.
    QCOMPARE(form->frameGeometry().topLeft(), TForm2::CentredPosition(desktop, form->frameGeometry().size()));

    // Later shows leave the window where the user put it.
    form->move(10, 20);
    form->hide();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Both move() and pos() count from the outer frame, so the two points can be compared
    // directly.
    QCOMPARE(form->pos(), QPoint(10, 20));
}

// Tries a larger and a smaller window and then the first size again. Only the bar and its grip may
// follow; the page and the panes keep their places, even at 300 x 200, where the window cuts them
// off.
void MainWindowTest::statusBarStaysDockedWhileContentStays()
{
    for (const QSize size : {QSize(700, 600), QSize(300, 200), QSize(587, 489)}) {
        form->resize(size);
        QTRY_COMPARE(form->size(), size);
        QCOMPARE(form->RzStatusBar1->geometry(), QRect(0, size.height() - 19, size.width(), 19));
        QCOMPARE(form->RzPageControl1->geometry(), QRect(2, 2, 583, 466));
        QCOMPARE(form->ListView1->geometry(), QRect(4, 48, 571, 369));
        QCOMPARE(form->RzStatusPane1->width(), 455);
        QCOMPARE(form->RzStatusPane2->geometry(), QRect(455, 0, 134, 19));
        // The grip keeps to the right edge whatever lies beneath: at a width of 300 it starts at
        // 287, over the left pane, and at 587 it is back at 574.
        QCOMPARE(form->RzStatusBar1->sizeGrip()->geometry(), QRect(size.width() - 13, 0, 13, 19));
    }
}

void MainWindowTest::sizeGripResizesTheWindow()
{
    if (SystemSizesTheWindow())
        QSKIP(kSystemSizingLoop);
    QSizeGrip* grip = form->RzStatusBar1->sizeGrip();
    QVERIFY(grip->isVisible());
    const QSize before = form->size();
    // Watches the pane that lies under the grip, to show that a drag of the grip is not also taken
    // for a click on it.
    QSignalSpy paneClicks(form->RzStatusPane2, &TRzStatusPane::clicked);

    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(6, 9));
    QTest::mouseMove(grip, QPoint(46, 39));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(46, 39));

    // The pointer went from (6, 9) to (46, 39), so the window must grow by exactly 40 and 30
    // pixels.
    QTRY_COMPARE(form->size(), before + QSize(40, 30));
    QCOMPARE(form->RzPageControl1->geometry(), QRect(2, 2, 583, 466));
    QCOMPARE(form->RzStatusBar1->geometry(), QRect(0, form->height() - 19, form->width(), 19));
    QCOMPARE(paneClicks.size(), 0);
    QVERIFY(opened.empty());
}

// Inside the grip's 13 pixels a press belongs to the grip, not to the pane.
void MainWindowTest::pressInTheGripIsNoPaneClick()
{
    // In a window 587 wide this is (581, 479), inside the grip's span from 574 to 586 and also
    // inside the right pane, which makes it a point where the two compete.
    const QPoint inGrip = form->RzStatusBar1->pos() + QPoint(form->width() - 6, 9);
    // Stands before the skip, so the stacking of grip and pane is checked on every platform, and
    // only the click is left out where the system takes it over.
    QCOMPARE(form->childAt(inGrip), static_cast<QWidget*>(form->RzStatusBar1->sizeGrip()));
    if (SystemSizesTheWindow())
        QSKIP(kSystemSizingLoop);
    // The click is sent to the native window and not to a widget, so Qt chooses the receiver as it
    // does for a real pointer.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, inGrip);
    QVERIFY(opened.empty());
}

void MainWindowTest::rightPaneOpensTheCommunityPage()
{
    QWindow* window = form->windowHandle();
    const QPoint bar = form->RzStatusBar1->pos();

    // The left pane does nothing.
    QTest::mouseClick(window, Qt::LeftButton, {}, bar + QPoint(100, 9));
    QVERIFY(opened.empty());

    const QString paneText = form->RzStatusPane1->text();
    QTest::mouseClick(window, Qt::LeftButton, {}, bar + QPoint(455 + 20, 9));
    // The whole list is compared, so a second opening by the same click would fail as surely as a
    // wrong address.
    QCOMPARE(opened, std::vector<std::string>{VELKOR_COMMUNITY_ADDRESS});
    QCOMPARE(form->RzStatusPane1->text(), paneText);

    // A press that leaves the pane before its release is no click.
    QTest::mousePress(window, Qt::LeftButton, {}, bar + QPoint(455 + 20, 9));
    // The release falls on the left pane, 375 pixels away from the press, so the count below must
    // stay at the one address opened before.
    QTest::mouseRelease(window, Qt::LeftButton, {}, bar + QPoint(100, 9));
    QCOMPARE(opened.size(), std::size_t{1});
}

void MainWindowTest::openLinkIgnoresAnEmptyAddress()
{
    form->OpenLink("");
    QVERIFY(opened.empty());
    // Shows that the same call does record an address that is not empty, so the check above cannot
    // pass merely because nothing is ever recorded.
    form->OpenLink("http://127.0.0.1:1/");
    QCOMPARE(opened, std::vector<std::string>{"http://127.0.0.1:1/"});
}

void MainWindowTest::contextMenuOpensOnTheList()
{
    QWidget* rows = form->ListView1->viewport();
    // The point is given in the coordinates of the rows' viewport. Measured from the list itself,
    // the header and frame would shift the place where the menu is expected.
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(30, 30), rows->mapToGlobal(QPoint(30, 30)));
    QApplication::sendEvent(rows, &byMouse);
    QTRY_VERIFY(form->PopupMenu2->isVisible());
    QCOMPARE(form->PopupMenu2->pos(), rows->mapToGlobal(QPoint(30, 30)));
    form->PopupMenu2->close();
    // The keyboard part must start with the menu closed, or its own wait would be met by the menu
    // opened with the mouse.
    QTRY_VERIFY(!form->PopupMenu2->isVisible());

    form->ListView1->setFocus();
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(10, 10), rows->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(rows, &byKey);
    QTRY_VERIFY(form->PopupMenu2->isVisible());
    form->PopupMenu2->close();
}

// The header is part of the list: a right click on it opens the list's menu,
// whose items follow the selection as they do for a right click on the rows.
void MainWindowTest::headerRightClickOpensTheListMenu()
{
    QTableView* list = form->ListView1;
    QHeaderView* header = list->horizontalHeader();
    QCOMPARE(header->contextMenuPolicy(), Qt::CustomContextMenu);
    form->ListModel->appendRow(MakeRow({.id = "10001"}));
    form->ListModel->appendRow(MakeRow({.id = "10002"}));
    const QList<QAction*> items{form->N2, form->N3, form->ID1};

    // Sends a right click to the header's viewport and waits for the menu. The position check uses
    // the same viewport, so a point mapped through the rows instead would be off by the header's
    // height.
    const auto rightClickHeader = [&](QPoint at) {
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &byMouse);
        QTRY_VERIFY(form->PopupMenu2->isVisible());
        QCOMPARE(form->PopupMenu2->pos(), header->viewport()->mapToGlobal(at));
    };

    // Nothing is selected yet, so the menu opens but its three items are disabled, although the
    // list has rows.
    rightClickHeader(QPoint(20, 5));
    for (QAction* item : items)
        QVERIFY(!item->isEnabled());
    form->PopupMenu2->close();
    QTRY_VERIFY(!form->PopupMenu2->isVisible());

    list->selectRow(1);
    // 300 pixels from the left lies in the fourth column, which spans 214 to 322, so the menu is
    // shown to open away from the ID column as well.
    rightClickHeader(QPoint(300, 5));
    for (QAction* item : items)
        QVERIFY(item->isEnabled());
    // The header's right click leaves the selection and the order alone.
    QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    QVERIFY(list->selectionModel()->isRowSelected(1));
    // Row 0 still holds the ID added first, which shows that the right click was not taken for a
    // header click that sorts.
    QCOMPARE(form->ListModel->row(0).cells[CatalogueRow::Id], std::string("10001"));
    form->PopupMenu2->close();
}

// What a screen reader hears for each control, through the interface Qt
// hands the platform's accessibility bus (AT-SPI on Linux, UI Automation on
// Windows). A box is named after its label; the combined-ID box, whose label
// is empty, after its hint.
void MainWindowTest::controlsHaveTheirAccessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("address box") << "LabeledEdit9" << QStringLiteral("数据地址");
    QTest::newRow("farm button") << "Button37" << QStringLiteral("获取农场");
    QTest::newRow("pasture button") << "Button1" << QStringLiteral("获取牧场");
    QTest::newRow("list") << "ListView1" << QStringLiteral("装饰列表");
    QTest::newRow("combined-ID box") << "LabeledEdit1"
                                     << QStringLiteral("ID组合串(适用于Velkor自定义应用的参数堆中)");
    QTest::newRow("statistics label") << "RzLabel1" << QStringLiteral("统计：");
    QTest::newRow("status pane") << "RzStatusPane1" << QStringLiteral("Ver Beta2");
    QTest::newRow("community pane") << "RzStatusPane2" << QString(); // its own caption
}

// Reads the name through the accessibility interface and not from the widget's property, so names
// that Qt derives from a caption count as well.
void MainWindowTest::controlsHaveTheirAccessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget);
    // An empty name in the table stands for the pane's own text, which is read from the window
    // here; the check after it keeps an empty caption from matching an empty name.
    if (name.isEmpty())
        name = form->RzStatusPane2->text();
    QVERIFY(!name.isEmpty());
    // Qt keeps and owns the interface it returns, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void MainWindowTest::columnHeadersAndTheTabHaveTheirAccessibleNames()
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form->ListView1);
    QVERIFY(list);
    QStringList headers;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* child = list->child(i);
        // The table's children may be cells and row headers as well as column headers, so they are
        // told apart by role and not by position.
        if (child && child->role() == QAccessible::ColumnHeader)
            headers << child->text(QAccessible::Name);
    }
    QCOMPARE(headers, (QStringList{"ID号", "套装系列", "类型", "单品名称", "价格", "经验", "有效期(天)"}));

    QAccessibleInterface* pages = QAccessible::queryAccessibleInterface(form->RzPageControl1);
    QVERIFY(pages);
    QStringList tabs;
    // The tabs sit two levels down, as children of a child of the page control. Other children at
    // that level, such as scroll buttons, have another role and are passed over.
    for (int i = 0; i < pages->childCount(); ++i) {
        QAccessibleInterface* child = pages->child(i);
        for (int k = 0; child && k < child->childCount(); ++k) {
            if (QAccessibleInterface* tab = child->child(k); tab && tab->role() == QAccessible::PageTab)
                tabs << tab->text(QAccessible::Name);
        }
    }
    QCOMPARE(tabs, QStringList{QStringLiteral("农牧场装饰")});
}

VELKOR_WINDOW_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
