/*
 * Overrides only the height of each tab's size hint, so widths still follow the captions.
 */
#include "RzPageControl.h"

#include <QTabBar>

namespace {

class FixedDepthTabBar final : public QTabBar
{
public:
    explicit FixedDepthTabBar(QWidget* parent) : QTabBar(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    QSize tabSizeHint(int index) const override
    {
        return {QTabBar::tabSizeHint(index).width(), TRzPageControl::kTabHeight};
    }
};

} // namespace

TRzPageControl::TRzPageControl(QWidget* parent) : QTabWidget(parent)
{
    // QTabWidget requires its tab bar to be replaced before any page is added.
    setTabBar(new FixedDepthTabBar(this));
    setTabPosition(North);
    setFocusPolicy(Qt::NoFocus);
}
