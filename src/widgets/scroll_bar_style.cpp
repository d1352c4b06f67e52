#include "widgets/scroll_bar_style.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {

class ScrollBarStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The track and the arrows as the style draws them, the thumb over them.
        QStyleOptionSlider track = *bar;
        track.subControls &= ~SC_ScrollBarSlider;
        QProxyStyle::drawComplexControl(control, &track, painter, widget);

        const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        if (thumb.isEmpty() || bar->minimum == bar->maximum)
            return;
        // The text colour, partly see-through: dark on a light window, light on a dark one.
        QColor colour = bar->palette.color(QPalette::WindowText);
        const bool active = bar->activeSubControls & SC_ScrollBarSlider;
        colour.setAlphaF(active && (bar->state & State_Sunken)      ? 0.75
                         : active && (bar->state & State_MouseOver) ? 0.6
                                                                    : 0.45);
        const int inset = std::max(2, std::min(thumb.width(), thumb.height()) / 5);
        const QRectF shape = QRectF(thumb).adjusted(inset, inset, -inset, -inset);
        const qreal radius = std::min(shape.width(), shape.height()) / 2;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawRoundedRect(shape, radius, radius);
        painter->restore();
    }
};

} // namespace

void installScrollBarStyle(QApplication &)
{
    // On the style the program would have used; the application owns it from here on.
    QApplication::setStyle(new ScrollBarStyle(QApplication::style()->name()));
}
