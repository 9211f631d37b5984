#include "LabeledEdit.h"

#include <QEvent>
#include <QLabel>

namespace {
constexpr int kLabelSpacing = 3;
constexpr int kLabelHeight = 12;
} // namespace

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), EditLabel(new QLabel(parent))
{
    EditLabel->setBuddy(this);
    EditLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    EditLabel->installEventFilter(this);
    placeLabel();
}

QString TLabeledEdit::labelCaption() const
{
    return EditLabel->text();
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

// The label takes its parent's font after the box does: a form places the
// box before the page holding both reaches the window's font.
bool TLabeledEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditLabel && event->type() == QEvent::FontChange)
        placeLabel();
    return QLineEdit::eventFilter(watched, event);
}

void TLabeledEdit::placeLabel()
{
    const int width = EditLabel->fontMetrics().horizontalAdvance(EditLabel->text());
    EditLabel->setGeometry(x(), y() - kLabelSpacing - kLabelHeight, width, kLabelHeight);
}
