#include "LabeledEdit.h"

#include <QLabel>

namespace {
constexpr int kLabelSpacing = 3;
constexpr int kLabelHeight = 12;
} // namespace

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), EditLabel(new QLabel(parent))
{
    EditLabel->setBuddy(this);
    EditLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    placeLabel();
}

void TLabeledEdit::setLabelCaption(const QString& caption)
{
    EditLabel->setText(caption);
    placeLabel();
}

void TLabeledEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void TLabeledEdit::placeLabel()
{
    const int width = EditLabel->fontMetrics().horizontalAdvance(EditLabel->text());
    EditLabel->setGeometry(x(), y() - kLabelSpacing - kLabelHeight, width, kLabelHeight);
}
