/*
 * Draws menus through a proxy style that takes over the panel, the frame, the empty area, the
 * items and their sizes, and hands the rest to the base style. Sizing and painting share the same
 * gap constants and split an item's text at the same tab, so a change to one needs the other to
 * follow. The controller holds one style object, and attachMenus lends it to the menus found under
 * the owner at that moment.
 */
#include "RzMenuController.h"

#include <algorithm>

#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kIconBarWidth = 24;
constexpr int kTextGap = 8;
constexpr int kItemMinHeight = 22;
constexpr int kSeparatorHeight = 5;

// Mixes channel by channel. With weightOfB from 0 to 1 the result stays in the range fromRgbF
// accepts: a base channel of 1.0 and a highlight of 0.2 at weight 0.15 give 0.85 + 0.03 = 0.88.
QColor Blend(const QColor& a, const QColor& b, double weightOfB)
{
    const double weightOfA = 1.0 - weightOfB;
    return QColor::fromRgbF(static_cast<float>(a.redF() * weightOfA + b.redF() * weightOfB),
                            static_cast<float>(a.greenF() * weightOfA + b.greenF() * weightOfB),
                            static_cast<float>(a.blueF() * weightOfA + b.blueF() * weightOfB));
}

// Every colour comes from the palette's active group, so the menu follows the
// system colours and a disabled item keeps the background of the others.
QColor ActiveColour(const QPalette& palette, QPalette::ColorRole role)
{
    return palette.color(QPalette::Active, role);
}

class MenuControllerStyle final : public QProxyStyle
{
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_PanelMenu:
            painter->fillRect(option->rect, ActiveColour(option->palette, QPalette::Base));
            drawIconBar(painter, option->rect, option->palette);
            return;
        case PE_FrameMenu:
            painter->save();
            painter->setPen(ActiveColour(option->palette, QPalette::Mid));
            // drawRect with a one-pixel pen reaches one pixel past the width and height, so the
            // rectangle is shrunk to keep the right and bottom edges inside.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, ActiveColour(option->palette, QPalette::Base));
            drawIconBar(painter, option->rect, option->palette);
            return;
        }
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        painter->save();
        const QPalette& palette = item->palette;
        const QRect rect = item->rect;
        painter->fillRect(rect, ActiveColour(palette, QPalette::Base));
        drawIconBar(painter, rect, palette);

        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            const int y = rect.center().y();
            painter->setPen(ActiveColour(palette, QPalette::Mid));
            painter->drawLine(rect.left() + kIconBarWidth + kTextGap, y, rect.right(), y);
            painter->restore();
            return;
        }

        const bool enabled = item->state & State_Enabled;
        // A disabled item gets no bar even while it is selected.
        if ((item->state & State_Selected) && enabled) {
            const QColor highlight = ActiveColour(palette, QPalette::Highlight);
            const QColor base = ActiveColour(palette, QPalette::Base);
            // The outline adds a pixel at the right and bottom: in an item 100 wide at x 0 it runs
            // from 1 to 98, leaving one free pixel on either side.
            const QRect bar = rect.adjusted(1, 1, -2, -2);
            QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
            shade.setColorAt(0.0, Blend(base, highlight, 0.15));
            shade.setColorAt(1.0, Blend(base, highlight, 0.40));
            painter->fillRect(bar, shade);
            painter->setPen(highlight);
            painter->drawRect(bar);
        }

        painter->setPen(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        QString text = item->text;
        QString shortcut;
        // "Open\tCtrl+O" splits at index 4 into "Open" and "Ctrl+O"; the shortcut is copied out
        // before truncate drops it.
        if (const auto tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            shortcut = text.mid(tab + 1);
            text.truncate(tab);
        }
        const QRect textRect = rect.adjusted(kIconBarWidth + kTextGap, 0, -kTextGap, 0);
        const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
        painter->setFont(item->font);
        painter->drawText(textRect, flags | Qt::AlignLeft, text);
        if (!shortcut.isEmpty())
            painter->drawText(textRect, flags | Qt::AlignRight, shortcut);
        painter->restore();
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {kIconBarWidth + 2 * kTextGap, kSeparatorHeight};
        const QFontMetrics metrics(item->font);
        QString text = item->text;
        // Painting insets the text by 32 on the left and 8 on the right, so these 48 leave 8
        // spare. A shortcut adds 16 more, which keeps it at least 24 from the caption.
        int width = kIconBarWidth + 3 * kTextGap;
        if (const auto tab = text.indexOf(QLatin1Char('\t')); tab >= 0) {
            width += metrics.horizontalAdvance(text.mid(tab + 1)) + 2 * kTextGap;
            text.truncate(tab);
        }
        // The mnemonic marker is not drawn as a character, so it is left out of the measured
        // width.
        width += metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
        return {width, std::max(kItemMinHeight, metrics.height() + 6)};
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        // Matches the one-pixel line drawn for PE_FrameMenu.
        case PM_MenuPanelWidth:
            return 1;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return 1;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

private:
    static void drawIconBar(QPainter* painter, const QRect& rect, const QPalette& palette)
    {
        const QRect bar(rect.left(), rect.top(), kIconBarWidth, rect.height());
        const QColor face = ActiveColour(palette, QPalette::Button);
        // The shading varies only from left to right, so the slices painted by stacked items join
        // into one bar.
        QLinearGradient shade(bar.topLeft(), bar.topRight());
        shade.setColorAt(0.0, face.lighter(108));
        shade.setColorAt(1.0, face.darker(112));
        painter->fillRect(bar, shade);
    }
};

} // namespace

TRzMenuController::TRzMenuController(QWidget* owner)
    : QObject(owner), owner_(owner), style_(new MenuControllerStyle)
{
    // QWidget::setStyle takes no ownership, so the controller becomes the style's parent and
    // deletes it with itself.
    style_->setParent(this);
}

void TRzMenuController::attachMenus()
{
    // The search covers all depths, so nested submenus are included; a menu created later is
    // missed until this runs again. owner_ must not be null here.
    for (QMenu* menu : owner_->findChildren<QMenu*>())
        menu->setStyle(style_);
}
