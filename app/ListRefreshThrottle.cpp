#include "ListRefreshThrottle.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QTimer>

namespace {

constexpr int kRefreshInterval = 40; // ms

} // namespace

ListRefreshThrottle::ListRefreshThrottle(QAbstractItemView& list) : QObject(&list), list_(list)
{
    list_.installEventFilter(this);
}

void ListRefreshThrottle::RowAppended()
{
    if (!list_.updatesEnabled())
        return;
    list_.setUpdatesEnabled(false);
    QTimer::singleShot(kRefreshInterval, this, [this] { list_.setUpdatesEnabled(true); });
}

bool ListRefreshThrottle::eventFilter(QObject* watched, QEvent* event)
{
    // The view lays its rows out from a zero timer of its own that each
    // insertion starts; while nothing is painted that layout can wait as well.
    // The timer keeps firing until the view has run it, so it runs once
    // painting resumes. So Qt 6.4.2 schedules the layout, on both platforms;
    // ListRefreshThrottleTest fails where a Qt lays out otherwise.
    return watched == &list_ && event->type() == QEvent::Timer && !list_.updatesEnabled();
}
