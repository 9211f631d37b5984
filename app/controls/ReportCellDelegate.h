#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QFontMetrics;

// Paints one cell of the catalogue list as the platform's report list lays it
// out: the row's image, then the text as much of its start as the column's
// width shows, with "..." after a cut (ElideEnd). The view frames
// the whole current row itself, never one cell, and a selection shows only
// while the view has the keyboard focus.
class ReportCellDelegate final : public QStyledItemDelegate
{
public:
    explicit ReportCellDelegate(QAbstractItemView* view);

    // The whole text when it fits the width, otherwise the longest start of it
    // (whole characters) that fits with "..." after it, or "..." alone.
    static QString ElideEnd(const QString& text, const QFontMetrics& metrics, int width);

    // A cell's option with the text it shows at its width.
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& base, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& base, const QModelIndex& index) const override;

private:
    QAbstractItemView* view_;
};
