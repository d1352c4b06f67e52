#include "bar_chart_geometry.h"

#include "base/text_cut.h"

#include <algorithm>

namespace barchart {

QString labelText(const QString &name)
{
    // Counted in characters as a reader sees them, so an emoji or a flag is never cut in half.
    const QString head = leftCharacters(name, kLabelChars);
    if (head.size() == name.size())
        return name;
    return head + QStringLiteral("…");
}

Geometry layout(const QList<TopItemStat> &rows, const QSizeF &size)
{
    Geometry g;
    double top = 0;
    for (const TopItemStat &r : rows)
        top = std::max(top, r.revenue);
    g.axisTop = 1.2 * top;
    g.plot = QRectF(0, 0, size.width(), std::max(0.0, size.height() - kLabelBand));
    if (rows.isEmpty())
        return g;
    const double slot = size.width() / double(rows.size());
    const double base = g.plot.bottom();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double centre = slot * (double(i) + 0.5);
        const double revenue = rows[i].revenue;
        // Nothing divides by an axis of 0: with only returns every bar lies flat.
        const double h = revenue > 0 && g.axisTop > 0 ? g.plot.height() * revenue / g.axisTop : 0;
        g.bars << QRectF(centre - kBarWidth / 2, base - h, kBarWidth, h);
        g.labels << Label{labelText(rows[i].name), QRectF(slot * double(i), base, slot, kLabelBand)};
    }
    return g;
}

int rowAt(qsizetype rowCount, const QSizeF &size, const QPointF &point)
{
    if (rowCount <= 0 || size.width() <= 0 || point.x() < 0 || point.y() < 0 || point.x() >= size.width() ||
        point.y() >= size.height())
        return -1;
    // The same slots as the layout's.
    const double slot = size.width() / double(rowCount);
    return std::min(int(point.x() / slot), int(rowCount) - 1);
}

} // namespace barchart
