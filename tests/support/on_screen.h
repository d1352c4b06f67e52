#pragma once

#include <QAbstractScrollArea>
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

} // namespace testsupport
