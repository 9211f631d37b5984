#pragma once

#include <QTabWidget>

// A page control whose tab strip is a fixed 18 pixels deep and which never
// takes the keyboard focus itself.
class TRzPageControl final : public QTabWidget
{
    Q_OBJECT

public:
    static constexpr int kTabHeight = 18;

    explicit TRzPageControl(QWidget* parent);
};
