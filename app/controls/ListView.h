#pragma once

#include <QTableView>

// The catalogue list: a report view whose double-click is a list event (not an
// item event), raised after the click has been applied to the selection. The
// selection is hidden while the list does not have the keyboard focus.
class TListView final : public QTableView
{
    Q_OBJECT

public:
    explicit TListView(QWidget* parent);

signals:
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
