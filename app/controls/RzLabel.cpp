/*
 * Refits the width to the caption's advance in the current font after each setText and each font
 * change, leaving the height alone.
 */
#include "RzLabel.h"

#include <QEvent>

TRzLabel::TRzLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TRzLabel::setText(const QString& caption)
{
    QLabel::setText(caption);
    fitCaption();
}

void TRzLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitCaption();
}

void TRzLabel::fitCaption()
{
    resize(fontMetrics().horizontalAdvance(text()), height());
}
