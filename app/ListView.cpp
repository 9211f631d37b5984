/*
 * Shows selected rows as selected only while the list has focus, and reports left double clicks
 * through dblClick.
 */
#include "ListView.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

class FocusSelectionDelegate final : public QStyledItemDelegate
{
public:
    explicit FocusSelectionDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills in the state, so the flag can be cleared only afterwards. The
        // selection model is untouched.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!view_->hasFocus())
            option->state &= ~QStyle::State_Selected;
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
