#pragma once

#include <QLabel>

// One pane of the status bar: a fixed-width caption that reports clicks.
class TRzStatusPane final : public QLabel
{
    Q_OBJECT

public:
    explicit TRzStatusPane(QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
