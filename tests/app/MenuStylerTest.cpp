/*
 * Checks the form's popup menu, first its actions and texts, then its look by sampling pixels of
 * the rendered image. Each test starts from a freshly shown form whose single row windowShown()
 * has selected. The pixel tests go through openAndGrab(), which leaves the menu open, so the
 * caller can change it and grab again before closing it. Background samples are compared with the
 * menu palette's active Base colour.
 */
#include <memory>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "CatalogueModel.h"
#include "ListView.h"
#include "RzMenuController.h"
#include "TestRows.h"
#include "Unit2.h"
#include "WindowTestBase.h"
#include "WindowTestMain.h"

class MenuStylerTest : public WindowTestBase
{
    Q_OBJECT

private slots:
    void menuHoldsItsThreeItems();
    void stylerPaintsTheMenu();
    void hoveredItemSitsOnAFramedBar();

private:
    void windowShown() override;
    QImage openAndGrab(QMenu* menu);
};

// With a row selected the items are enabled and can show the hover bar.
void MenuStylerTest::windowShown()
{
    form->ListModel->appendRow(MakeRow({.id = "10001"}));
    form->ListView1->selectRow(0);
}

QImage MenuStylerTest::openAndGrab(QMenu* menu)
{
    // popup() returns at once, where exec() would block until the menu closes and leave no chance
    // to grab it.
    menu->popup(form->mapToGlobal(QPoint(40, 40)));
    if (!QTest::qWaitForWindowExposed(menu))
        return {};
    // grab() renders the widget itself, so other windows lying over the menu do not reach the
    // image.
    return menu->grab().toImage();
}

void MenuStylerTest::menuHoldsItsThreeItems()
{
    const QList<QAction*> items = form->PopupMenu2->actions();
    // Comparing the whole list of pointers pins the order and also fails on an extra or missing
    // action.
    QCOMPARE(items, (QList<QAction*>{form->N2, form->N3, form->ID1}));
    QCOMPARE(form->N2->text(), QStringLiteral("复制套装名称"));
    QCOMPARE(form->N3->text(), QStringLiteral("复制单品名称"));
    QCOMPARE(form->ID1->text(), QStringLiteral("组合选中项的ID串到下框"));
    for (const QAction* item : items) {
        QVERIFY(!item->isSeparator());
        QVERIFY(item->shortcut().isEmpty());
        QVERIFY(item->icon().isNull());
    }
    QCOMPARE(form->PopupMenu2->style(), form->RzMenuController1->menuStyle());
}

void MenuStylerTest::stylerPaintsTheMenu()
{
    const QImage styled = openAndGrab(form->PopupMenu2);
    QVERIFY(!styled.isNull());
    form->PopupMenu2->close();

    // The same items under the application's own style.
    QMenu plain(form.get());
    // A menu is a window of its own; this attribute lets it take the form's font and palette, so
    // that these alone do not make the two images differ.
    plain.setAttribute(Qt::WA_WindowPropagation);
    for (const QAction* item : form->PopupMenu2->actions())
        plain.addAction(item->text());
    const QImage reference = openAndGrab(&plain);
    plain.close();
    QVERIFY(!reference.isNull());
    QVERIFY(styled != reference);

    // A shaded icon bar along the left edge, the rest in the window colour.
    const QColor base = form->PopupMenu2->palette().color(QPalette::Active, QPalette::Base);
    const int middle = styled.height() / 2;
    QVERIFY(styled.pixelColor(8, middle) != base);
    QCOMPARE(styled.pixelColor(styled.width() - 4, middle), base);

    // A disabled item keeps the background of the others.
    QMenu mixed(form.get());
    // setStyle() passes no ownership: the style outlives this local menu and goes on serving the
    // form's own.
    mixed.setStyle(form->RzMenuController1->menuStyle());
    mixed.addAction(QStringLiteral("on"));
    QAction* off = mixed.addAction(QStringLiteral("off"));
    off->setEnabled(false);
    const QImage mixedImage = openAndGrab(&mixed);
    mixed.close();
    const QRect offItem = mixed.actionGeometry(off);
    QCOMPARE(mixedImage.pixelColor(offItem.right() - 4, offItem.center().y()), base);
}

void MenuStylerTest::hoveredItemSitsOnAFramedBar()
{
    QMenu* menu = form->PopupMenu2;
    const QImage idle = openAndGrab(menu);
    QVERIFY(!idle.isNull());
    // Highlights the item without moving the mouse; the second grab then shows the same open menu
    // in its new state.
    menu->setActiveAction(form->N2);
    const QImage hovered = menu->grab().toImage();
    menu->close();

    const QRect item = menu->actionGeometry(form->N2);
    // Two depths are sampled from the item's right edge: with right() at 150, x 144 lies in the
    // bar's fill and x 149 on its frame.
    const QPoint inside(item.right() - 6, item.center().y());
    const QColor base = menu->palette().color(QPalette::Active, QPalette::Base);
    QCOMPARE(idle.pixelColor(inside), base);
    QVERIFY(hovered.pixelColor(inside) != base);
    // The frame takes the highlight colour.
    QCOMPARE(hovered.pixelColor(item.right() - 1, item.center().y()),
             menu->palette().color(QPalette::Active, QPalette::Highlight));
    QVERIFY(form->N2->isEnabled());
    // Other items stay as they were.
    const QRect other = menu->actionGeometry(form->ID1);
    QCOMPARE(hovered.pixelColor(other.right() - 6, other.center().y()), base);
}

VELKOR_WINDOW_TEST_MAIN(MenuStylerTest)
#include "MenuStylerTest.moc"
