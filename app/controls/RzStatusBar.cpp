/*
 * Watches its parent through an event filter, since a child widget is not told when its parent
 * resizes. Each parent resize docks the bar again, and the bar's own resize then moves the grip.
 */
#include "RzStatusBar.h"

#include <QChildEvent>
#include <QEvent>
#include <QSizeGrip>

TRzStatusBar::TRzStatusBar(QWidget* parent) : QWidget(parent)
{
    grip_ = new QSizeGrip(this);
    grip_->setObjectName(QStringLiteral("SizeGrip"));
    grip_->setCursor(Qt::SizeFDiagCursor);
    if (parent)
        parent->installEventFilter(this);
    dock();
}

bool TRzStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        dock();
    // Passes the event on, so the parent still handles its resize.
    return QWidget::eventFilter(watched, event);
}

void TRzStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    grip_->setGeometry(width() - kGripWidth, 0, kGripWidth, height());
    grip_->raise();
}

// Panes added after the grip would otherwise cover it.
void TRzStatusBar::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildPolished && grip_)
        grip_->raise();
}

void TRzStatusBar::dock()
{
    // A parent 400 high puts the bar at y 381.
    if (const QWidget* parent = parentWidget())
        setGeometry(0, parent->height() - kBarHeight, parent->width(), kBarHeight);
}
