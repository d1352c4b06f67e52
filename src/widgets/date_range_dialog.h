#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QPushButton;

// Picks a range of whole days with two calendars, the first day and the last, both limited to
// the bounds the caller gives. The last day never lies before the first: the confirming button
// stays disabled while it would, with a line saying why, and where the caller asks, the last
// calendar offers no day before the first one chosen. Enter confirms, Escape cancels.
class DateRangeDialog : public QDialog
{
    Q_OBJECT
public:
    // What the screens asking for a range choose: the window title, the confirming button, the
    // object names (`names` followed by "First", "Last" and "Cancel" for the calendars and the
    // cancel button) and the bounds.
    struct Options
    {
        QString title;
        QString acceptText;
        QString acceptName;
        QString names;
        QDate minDay;
        QDate maxDay;
        // The last calendar starts at the day chosen in the first, and follows it.
        bool lastFollowsFirst = false;
    };

    // `first` and `last` are brought within the bounds; an invalid day becomes the earliest
    // one allowed.
    DateRangeDialog(const QDate &first, const QDate &last, const Options &options, QWidget *parent = nullptr);

    QDate firstDay() const;
    QDate lastDay() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QCalendarWidget *_first;
    QCalendarWidget *_last;
    QLabel *_reason;
    QPushButton *_ok;
};
