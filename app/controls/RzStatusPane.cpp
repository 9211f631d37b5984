/*
 * Turns a left press followed by a left release inside the pane into one clicked signal; a release
 * outside cancels it.
 */
#include "RzStatusPane.h"

#include <QMouseEvent>

TRzStatusPane::TRzStatusPane(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(2);
}

void TRzStatusPane::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TRzStatusPane::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, so pressed_ is already cleared when a slot runs.
    if (click)
        emit clicked();
}
