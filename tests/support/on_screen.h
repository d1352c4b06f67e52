#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QScrollBar>
#include <QWidget>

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

} // namespace testsupport
