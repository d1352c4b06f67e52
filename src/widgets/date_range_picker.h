#pragma once

#include <QDate>
#include <QDialog>
#include <QFuture>
#include <optional>

class QCalendarWidget;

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

class DocumentRangeDialog : public QDialog
{
    Q_OBJECT
public:
    DocumentRangeDialog(const DateRange &start, const QDate &min, const QDate &max, QWidget *parent);

    DateRange range() const;
    QCalendarWidget *firstCalendar() const { return _first; }
    QCalendarWidget *lastCalendar() const { return _last; }

private:
    QCalendarWidget *_first;
    QCalendarWidget *_last;
};
