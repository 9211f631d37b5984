#include "ReportCellDelegate.h"

#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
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

} // namespace

ReportCellDelegate::ReportCellDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

QString ReportCellDelegate::ElideEnd(const QString& text, const QFontMetrics& metrics, int width)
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

QStyleOptionViewItem ReportCellDelegate::cellOption(const QStyleOptionViewItem& base,
                                                    const QModelIndex& index) const
{
    QStyleOptionViewItem option = base;
    initStyleOption(&option, index);
    option.text = ElideEnd(option.text, QFontMetrics(option.font), TextRect(option).width());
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
