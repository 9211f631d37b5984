#pragma once

#include <QLabel>

// A label that sizes itself to its caption and its font, growing to the right
// from its left edge; its height stays as placed.
class TRzLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit TRzLabel(QWidget* parent);

    // Hides QLabel::setText so that every caption change resizes the label.
    void setText(const QString& caption);

protected:
    // A form sets the caption before the label reaches its window's font.
    void changeEvent(QEvent* event) override;

private:
    void fitCaption();
};
