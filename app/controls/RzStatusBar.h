#pragma once

#include <QWidget>

class QSizeGrip;

// The status bar: docked to the bottom edge of its parent across the parent's
// full width, with a size grip over its rightmost 13 pixels. Panes are plain
// children at fixed positions; they keep their widths when the bar changes.
class TRzStatusBar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBarHeight = 19;
    static constexpr int kGripWidth = 13;

    explicit TRzStatusBar(QWidget* parent);

    QSizeGrip* sizeGrip() const { return grip_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void dock();

    QSizeGrip* grip_ = nullptr;
};
