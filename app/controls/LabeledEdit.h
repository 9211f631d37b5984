#pragma once

#include <QLineEdit>

class QLabel;

// An edit box with a caption label kept 3 pixels above its left edge. The
// label is a sibling in the same parent, placed whenever the box moves or the
// label's font changes. A form sets the caption as the property labelCaption.
class TLabeledEdit final : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString labelCaption READ labelCaption WRITE setLabelCaption)

public:
    explicit TLabeledEdit(QWidget* parent);

    QString labelCaption() const;
    void setLabelCaption(const QString& caption);

    QLabel* EditLabel;

protected:
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeLabel();
};
