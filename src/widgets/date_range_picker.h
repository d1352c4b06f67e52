#pragma once

#include <QDate>
#include <QFuture>
#include <optional>

class QWidget;

// A range of whole days, both ends included.
struct DateRange
{
    QDate first;
    QDate last;

    bool operator==(const DateRange &) const = default;
};

// Asks for a range of days with two calendars (first day, last day), each limited to `min`
// and `max`, starting on `start`. Answers the range chosen with "Done", or none when cancelled
// or dismissed. The last day never lies before the first.
QFuture<std::optional<DateRange>> showDateRangePicker(QWidget *screen, const DateRange &start,
                                                      const QDate &min, const QDate &max);
