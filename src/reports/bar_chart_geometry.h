#pragma once

#include "data/models.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Where the best-sellers chart draws its bars and labels, worked out without a window.
namespace barchart {

constexpr double kHeight = 180; // the whole chart
constexpr double kBarWidth = 22;
constexpr double kBarRadius = 4;  // of the corners
constexpr double kLabelBand = 22; // below the bars, for the names
constexpr int kLabelFontPixels = 10;
constexpr int kLabelChars = 8; // longer names are cut to this many and "…"

struct Label
{
    QString text;
    QRectF rect; // the band below the bar's slot; the text is centred in it
};

struct Geometry
{
    // The value at the top of the plot: 1.2 × the largest revenue, 0 when none is above 0.
    double axisTop = 0;
    QRectF plot;        // the area above the label band
    QList<QRectF> bars; // one per row, in order; a revenue of 0 or less has no height
    QList<Label> labels;
};

// The name as the chart labels it.
QString labelText(const QString &name);

// One bar per row at the positions 0, 1, 2, … spread evenly over the width.
Geometry layout(const QList<TopItemStat> &rows, const QSizeF &size);

// The row whose slot (its bar, the space above it and its label) holds `point`, for a chart of
// `rowCount` rows and `size`; -1 outside every slot.
int rowAt(qsizetype rowCount, const QSizeF &size, const QPointF &point);

} // namespace barchart
