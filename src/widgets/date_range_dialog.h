#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

// Picks a range of whole days with two calendars, the first day and the last. Days outside
// `minDay`..`maxDay` can't be chosen; OK stays disabled while the last day lies before the
// first. Enter confirms, Escape cancels.
class DateRangeDialog : public QDialog
{
    Q_OBJECT
public:
    DateRangeDialog(const QDate &first, const QDate &last, const QDate &minDay, const QDate &maxDay,
                    QWidget *parent = nullptr);

    QDate firstDay() const;
    QDate lastDay() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QCalendarWidget *_first;
    QCalendarWidget *_last;
    QPushButton *_ok;
};
