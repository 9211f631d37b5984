#pragma once

#include <QObject>

class QAbstractItemView;

// Holds a list's painting and layout back while rows pour in, letting both
// catch up a few times a second. The readers pump events at every record, and
// every appended row makes the next pump lay out and repaint the whole list,
// which costs far more than the row itself. Owned by the list.
class ListRefreshThrottle final : public QObject
{
public:
    explicit ListRefreshThrottle(QAbstractItemView& list);

    void RowAppended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView& list_;
};
