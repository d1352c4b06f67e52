#include "widgets/best_sellers_chart.h"

#include "app_root.h"
#include "bar_chart_geometry.h"

#include <QPainter>

BestSellersChart::BestSellersChart(const QList<TopItemStat> &rows, QWidget *parent)
    : QWidget(parent), _rows(rows)
{
    setFixedHeight(int(barchart::kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BestSellersChart::sizeHint() const
{
    return QSize(320, int(barchart::kHeight));
}

void BestSellersChart::paintEvent(QPaintEvent *)
{
    const barchart::Geometry g = barchart::layout(_rows, size());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The theme's primary colour; a card with a style sheet does not pass the window's palette on.
    p.setBrush(paletteFromSeed(QColor::fromRgba(InvoiceApp::kSeedColour)).color(QPalette::Highlight));
    for (const QRectF &bar : g.bars) {
        if (bar.height() > 0)
            p.drawRoundedRect(bar, barchart::kBarRadius, barchart::kBarRadius);
    }
    QFont f = font();
    f.setPixelSize(barchart::kLabelFontPixels);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    for (const barchart::Label &l : g.labels)
        p.drawText(l.rect, Qt::AlignHCenter | Qt::AlignVCenter, l.text);
}
