/*
 * Draws a fixed-height bar chart of the given rows, with layout and hit tests from barchart, and
 * shows each bar's full name as a tooltip over its slot.
 */
#include "widgets/best_sellers_chart.h"

#include "reports/bar_chart_geometry.h"
#include "widgets/theme.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

BestSellersChart::BestSellersChart(const QList<TopItemStat> &rows, QWidget *parent)
    : QWidget(parent), _rows(rows)
{
    // The height is fixed at the layout's height and the width grows with the space it is given;
    // the hint's 320 is only a starting width.
    setFixedHeight(int(barchart::kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BestSellersChart::sizeHint() const
{
    return QSize(320, int(barchart::kHeight));
}

bool BestSellersChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // A negative row means the pointer is over no bar, and any tooltip that is showing is
        // hidden.
        const int row = barchart::rowAt(_rows.size(), size(), help->pos());
        if (row >= 0) {
            // The slot as the tooltip's area: moving on to the next bar shows the next name.
            const double slot = width() / double(_rows.size());
            const QRect area(int(slot * row), 0, int(slot), height());
            QToolTip::showText(help->globalPos(), _rows[row].name, this, area);
        } else {
            QToolTip::hideText();
            // The event is marked as not handled, but returning true keeps the base class from
            // showing a tooltip of its own.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void BestSellersChart::paintEvent(QPaintEvent *)
{
    const barchart::Geometry g = barchart::layout(_rows, size());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The theme's primary colour; a card with a style sheet does not pass the window's palette on.
    p.setBrush(theme::palette().color(QPalette::Highlight));
    for (const QRectF &bar : g.bars) {
        // Bars with no height are skipped, so a zero value draws nothing rather than a flat
        // rounded shape.
        if (bar.height() > 0)
            p.drawRoundedRect(bar, barchart::kBarRadius, barchart::kBarRadius);
    }
    QFont f = font();
    f.setPixelSize(barchart::kLabelFontPixels);
    p.setFont(f);
    // The labels use the widget's own text colour, while the bars use the theme's.
    p.setPen(palette().color(QPalette::WindowText));
    for (const barchart::Label &l : g.labels)
        p.drawText(l.rect, Qt::AlignHCenter | Qt::AlignVCenter, l.text);
}
