/*
 * Opens the date range dialog with the date filter's texts and object names, window-modal over the
 * calling screen, and answers the chosen range.
 */
#include "widgets/date_range_picker.h"

#include "text/l10n.h"
#include "widgets/date_range_dialog.h"
#include "widgets/dialog_answer.h"

QFuture<std::optional<DateRange>> showDateRangePicker(QWidget *screen, const DateRange &start,
                                                      const QDate &min, const QDate &max)
{
    // lastFollowsFirst keeps the last calendar from offering days before the chosen first one.
    const DateRangeDialog::Options options{.title = L10n::t(QStringLiteral("filterByDate")),
                                           .acceptText = L10n::t(QStringLiteral("done")),
                                           .acceptName = QStringLiteral("dateRangeDone"),
                                           .names = QStringLiteral("dateRange"),
                                           .minDay = min,
                                           .maxDay = max,
                                           .lastFollowsFirst = true};
    auto *dialog = new DateRangeDialog(start.first, start.last, options, screen);
    dialog->setWindowModality(Qt::WindowModal);
    // The reader returns the two calendars' days, which the dialog accepts only when they are in
    // order.
    return dialogs::answerOf<DateRange>(dialog, [dialog]() -> std::optional<DateRange> {
        return DateRange{dialog->firstDay(), dialog->lastDay()};
    });
}
