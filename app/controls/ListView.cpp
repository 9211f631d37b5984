#include "ListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include "ReportCellDelegate.h"

namespace {

// A sideways scroll step: a couple of characters of 12-pixel text.
constexpr int kSidewaysStep = 15;

// The column of the rows' captions, the IDs: typed text is looked for there.
constexpr int kCaptionColumn = 0;

} // namespace

TListView::TListView(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new ReportCellDelegate(this));
    // Sideways the list moves by pixels, as a report list's scroll bar does,
    // not by whole columns, and a key or an arrow click moves it a little,
    // not by half a page.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->setSingleStep(kSidewaysStep);
}

QString TListView::shownText(const QModelIndex& index) const
{
    const auto* delegate = dynamic_cast<const ReportCellDelegate*>(itemDelegateForIndex(index));
    if (!delegate || !index.isValid())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate->cellOption(option, index).text;
}

QRect TListView::rowRect(int row) const
{
    const int gridLine = showGrid() ? 1 : 0;
    const QHeaderView* header = horizontalHeader();
    return {header->sectionViewportPosition(header->logicalIndex(0)), rowViewportPosition(row),
            header->length() - gridLine, rowHeight(row) - gridLine};
}

QRect TListView::focusFrame() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? rowRect(current.row()) : QRect();
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit dblClick();
}

void TListView::keyPressEvent(QKeyEvent* event)
{
    // Focus frames show once the keyboard is in use, as on the platform,
    // where they stay hidden while the mouse alone is used.
    QWidget* top = window();
    if (!top->testAttribute(Qt::WA_KeyboardFocusChange)) {
        top->setAttribute(Qt::WA_KeyboardFocusChange);
        viewport()->update(focusFrame().adjusted(0, 0, 1, 1));
    }
    // The list's own copies are its double-click and its menu, each confirmed
    // in the status pane; the view's copy of the current cell would be a
    // silent one.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        event->accept();
        return;
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        event->accept();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

QModelIndex TListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    switch (cursorAction) {
    case MoveLeft:
    case MoveRight:
        // Left and Right scroll (keyPressEvent); the focus stays on its row.
        return current;
    case MoveHome:
    case MoveEnd: {
        // The first and the last row, not the ends of the current row.
        const QAbstractItemModel* rows = model();
        const int count = rows ? rows->rowCount(rootIndex()) : 0;
        if (count == 0)
            return {};
        const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndex(0);
        return rows->index(cursorAction == MoveHome ? 0 : count - 1, column, rootIndex());
    }
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void TListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* sideways = horizontalScrollBar();
    const int keep = sideways->value();
    QTableView::scrollTo(index, hint);
    sideways->setValue(keep);
}

// Qt 6.4's QAbstractItemView::keyboardSearch, with the list's own changes.
// As there: keys typed within QApplication::keyboardInputInterval of each
// other grow one text, a new text starts from the row after the focused one,
// wrapping, and a row fits when its text starts with the typed one, letter
// case aside. Changed: the text is looked for among the IDs whatever column
// has the focus, which keeps its column; and a character typed again and
// again first looks for the whole typed text from the focused row itself, so
// that a typed "2222" finds the ID 2222, and only when no ID starts with it
// steps to the next row that starts with the character, as a report list
// does. Qt 6.4 looks for the whole text from the next row alone and never
// steps.
void TListView::keyboardSearch(const QString& search)
{
    const QAbstractItemModel* rows = model();
    const int count = rows ? rows->rowCount(rootIndex()) : 0;
    if (search.isEmpty() || count == 0)
        return;
    if (!lastTyped_.isValid() || lastTyped_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    lastTyped_.start();
    typed_ += search;

    const QModelIndex current = currentIndex();
    const int focused = current.isValid() ? current.row() : 0;
    const int next = current.isValid() ? (focused + 1) % count : 0;
    const auto find = [&](const QString& text, int from) {
        const QModelIndexList found =
            rows->match(rows->index(from, kCaptionColumn, rootIndex()), Qt::DisplayRole, text, 1,
                        Qt::MatchStartsWith | Qt::MatchWrap);
        return found.isEmpty() ? -1 : found.front().row();
    };
    int row = -1;
    if (typed_.size() == search.size()) {
        row = find(typed_, next);
    } else {
        // A growing text may still fit the focused row itself.
        row = find(typed_, focused);
        if (row < 0 && typed_.count(typed_.front()) == typed_.size())
            row = find(typed_.left(1), next);
    }
    if (row < 0)
        return;
    // The focus keeps its column, as when an arrow key moves it.
    const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndex(0);
    setCurrentIndex(rows->index(row, column, rootIndex()));
}

void TListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The view repaints the two cells; the focus frame spans their rows.
    if (previous.isValid())
        viewport()->update(rowRect(previous.row()).adjusted(0, 0, 1, 1));
    if (current.isValid())
        viewport()->update(rowRect(current.row()).adjusted(0, 0, 1, 1));
}

void TListView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const QRect frame = focusFrame();
    if (!hasFocus() || frame.isEmpty() || !frame.intersects(event->rect()))
        return;
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = frame;
    const bool selected =
        selectionModel() && selectionModel()->isRowSelected(currentIndex().row(), rootIndex());
    option.backgroundColor = palette().color(selected ? QPalette::Highlight : QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
