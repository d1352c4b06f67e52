#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace testsupport {

// Where `w` stands on the screen.
inline QRect globalRect(const QWidget *w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// Where `r`, in the coordinates of `w`, stands on the screen.
inline QRect globalRect(const QWidget *w, const QRect &r)
{
    return {w->mapToGlobal(r.topLeft()), r.size()};
}

// Scrolls `area` to its end, as far as a user can.
inline void scrollToEnd(QAbstractScrollArea *area)
{
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}

// Whether an empty `field` draws its placeholder whole, not cut with "…": the same field made
// much wider draws the same pixels up to the narrow field's right frame.
inline bool placeholderWhole(QLineEdit *field)
{
    const QSize size = field->size();
    const QImage narrow = field->grab().toImage();
    field->resize(size.width() + 400, size.height());
    const QImage wide = field->grab().toImage();
    field->resize(size);
    const QRect inside(0, 0, narrow.width() - 6 * narrow.devicePixelRatio(), narrow.height());
    return !field->placeholderText().isEmpty() && field->text().isEmpty() &&
           narrow.copy(inside) == wide.copy(inside);
}

// Where the thumb of a vertical scroll bar shows to the eye: the centre of the rows of its
// picture that are darker than halfway between its lightest and darkest rows, as a share of its
// height (0 at the top, 1 at the bottom); -1 when the bar shows no such part.
inline double shownThumbCentre(QScrollBar *bar)
{
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<double> rows;
    // The arrows at both ends are left out: they are no part of the track.
    const int arrow = bar->width();
    for (int y = arrow; y < image.height() - arrow; ++y) {
        double sum = 0;
        for (int x = 2; x < image.width() - 2; ++x)
            sum += qGray(image.pixel(x, y));
        rows << sum / std::max(1, image.width() - 4);
    }
    if (rows.isEmpty())
        return -1;
    const auto [lo, hi] = std::minmax_element(rows.begin(), rows.end());
    if (*hi - *lo < 24)
        return -1;
    const double middle = (*lo + *hi) / 2;
    double weighted = 0;
    int count = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i] < middle) {
            weighted += i;
            ++count;
        }
    }
    return count ? (weighted / count + arrow) / image.height() : -1;
}

} // namespace testsupport
