#include "ListView.h"

#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>

namespace {

// The platform's report list lays a cell out so: the row's image 2 pixels in
// from the left of the first column and its text 1 pixel after the image;
// the other columns keep 2 pixels of air on either side of their text. With
// the 16-pixel image and the grid line this leaves 24 pixels of the 44-pixel
// ID column for the text: a four-digit ID of 6-pixel digits whole, or a
// longer one's first digit and the three periods.
constexpr int kImageIndent = 2;
constexpr int kImageGap = 1;
constexpr int kTextPadding = 2;

// A sideways scroll step: a couple of characters of 12-pixel text.
constexpr int kSidewaysStep = 15;

// The column of the rows' captions, the IDs: typed text is looked for there.
constexpr int kCaptionColumn = 0;

QString Ellipsis()
{
    return QStringLiteral("...");
}

QRect ImageRect(const QStyleOptionViewItem& option)
{
    const QSize size = option.decorationSize;
    return {option.rect.left() + kImageIndent, option.rect.top() + (option.rect.height() - size.height()) / 2,
            size.width(), size.height()};
}

QRect TextRect(const QStyleOptionViewItem& option)
{
    if (option.features & QStyleOptionViewItem::HasDecoration) {
        QRect text = option.rect;
        text.setLeft(ImageRect(option).right() + 1 + kImageGap);
        return text;
    }
    return option.rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
}

class ReportCellDelegate final : public QStyledItemDelegate
{
public:
    explicit ReportCellDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

    // A cell's option with the text it shows at its width.
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& base, const QModelIndex& index) const
    {
        QStyleOptionViewItem option = base;
        initStyleOption(&option, index);
        option.text = TListView::ElideEnd(option.text, QFontMetrics(option.font), TextRect(option).width());
        return option;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& base, const QModelIndex& index) const override
    {
        QStyleOptionViewItem option = cellOption(base, index);
        // The view frames the whole current row itself, never one cell.
        option.state &= ~QStyle::State_HasFocus;
        if ((option.state & QStyle::State_Selected) && !view_->hasFocus()) {
            // The view has already laid the selection colour under the cell.
            painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
            option.state &= ~QStyle::State_Selected;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();

        painter->save();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
        if (option.features & QStyleOptionViewItem::HasDecoration)
            option.icon.paint(painter, ImageRect(option), Qt::AlignCenter,
                              selected ? QIcon::Selected : QIcon::Normal);
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                   : QPalette::Inactive;
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        const QRect text = TextRect(option);
        painter->setClipRect(text.intersected(option.rect), Qt::IntersectClip);
        painter->drawText(text, static_cast<int>(option.displayAlignment) | Qt::TextSingleLine, option.text);
        painter->restore();
    }

private:
    QAbstractItemView* view_;
};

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

QString TListView::ElideEnd(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const int room = width - metrics.horizontalAdvance(Ellipsis());
    if (room <= 0)
        return Ellipsis();
    // Cut between characters as the reader sees them, never inside one; the
    // longest start that fits is found by halving, so a long cell costs a
    // few measurements, not one per character.
    std::vector<qsizetype> cuts;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype cut = characters.toNextBoundary(); cut > 0 && cut < text.size();
         cut = characters.toNextBoundary())
        cuts.push_back(cut);
    std::size_t fitting = 0; // how many of the cuts fit; none is the empty start
    std::size_t high = cuts.size();
    while (fitting < high) {
        const std::size_t middle = fitting + (high - fitting + 1) / 2;
        if (metrics.horizontalAdvance(text.left(cuts[middle - 1])) <= room)
            fitting = middle;
        else
            high = middle - 1;
    }
    return fitting == 0 ? Ellipsis() : text.left(cuts[fitting - 1]) + Ellipsis();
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

    // A new search, or one character again and again, moves on from the
    // focused row; a growing text may still fit the focused row itself.
    const bool oneCharacter = typed_.count(typed_.front()) == typed_.size();
    const QString wanted = oneCharacter ? typed_.left(1) : typed_;
    const QModelIndex current = currentIndex();
    int start = current.isValid() ? current.row() : 0;
    if (current.isValid() && (typed_.size() == search.size() || oneCharacter))
        start = (start + 1) % count;

    const QModelIndexList found =
        rows->match(rows->index(start, kCaptionColumn, rootIndex()), Qt::DisplayRole, wanted, 1,
                    Qt::MatchStartsWith | Qt::MatchWrap);
    if (found.isEmpty())
        return;
    // The focus keeps its column, as when an arrow key moves it.
    const int column = current.isValid() ? current.column() : horizontalHeader()->logicalIndex(0);
    setCurrentIndex(rows->index(found.front().row(), column, rootIndex()));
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
