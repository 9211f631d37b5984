#pragma once

#include <QLabel>

// A label that sizes itself to its caption, growing to the right from its left
// edge; its height stays as placed.
class TRzLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit TRzLabel(QWidget* parent);

    // Hides QLabel::setText so that every caption change resizes the label.
    void setText(const QString& caption);
};
