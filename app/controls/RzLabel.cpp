#include "RzLabel.h"

TRzLabel::TRzLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TRzLabel::setText(const QString& caption)
{
    QLabel::setText(caption);
    resize(fontMetrics().horizontalAdvance(caption), height());
}
