#pragma once

#include <QLineEdit>

class QLabel;

// An edit box with a caption label kept 3 pixels above its left edge. The
// label is a sibling in the same parent, placed whenever the box moves.
class TLabeledEdit final : public QLineEdit
{
    Q_OBJECT

public:
    explicit TLabeledEdit(QWidget* parent);

    void setLabelCaption(const QString& caption);

    QLabel* EditLabel;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void placeLabel();
};
