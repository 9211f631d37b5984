#include "ReportCellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "ListView.h"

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

} // namespace

ReportCellDelegate::ReportCellDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

QStyleOptionViewItem ReportCellDelegate::cellOption(const QStyleOptionViewItem& base,
                                                    const QModelIndex& index) const
{
    QStyleOptionViewItem option = base;
    initStyleOption(&option, index);
    option.text = TListView::ElideEnd(option.text, QFontMetrics(option.font), TextRect(option).width());
    return option;
}

void ReportCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& base,
                               const QModelIndex& index) const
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
