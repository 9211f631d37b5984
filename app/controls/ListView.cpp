#include "ListView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class FocusSelectionDelegate final : public QStyledItemDelegate
{
public:
    explicit FocusSelectionDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (view_->hasFocus() || !(option.state & QStyle::State_Selected)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The view has already laid the selection colour under the cell.
        painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
        QStyleOptionViewItem unselected = option;
        unselected.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, unselected, index);
    }

private:
    QAbstractItemView* view_;
};

} // namespace

TListView::TListView(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new FocusSelectionDelegate(this));
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit dblClick();
}
