#pragma once

#include <QObject>

class QStyle;
class QWidget;

// Paints the menus of one window in its own style: a shaded icon bar along the
// left edge, the item under the pointer on a shaded bar inside a frame, the
// background in the window colour. Owns the style it lends to the menus.
class TRzMenuController final : public QObject
{
    Q_OBJECT

public:
    explicit TRzMenuController(QWidget* owner);

    // Takes over every menu that belongs to the owner window; called once the
    // window is built.
    void attachMenus();

    QStyle* menuStyle() const { return style_; }

private:
    QWidget* owner_;
    QStyle* style_;
};
