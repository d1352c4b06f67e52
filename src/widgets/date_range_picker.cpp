#include "widgets/date_range_picker.h"

#include "l10n.h"
#include "widgets/dialog_answer.h"
#include "widgets/mnemonic_text.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QWidget *column(const QString &labelKey, QCalendarWidget *calendar, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(L10n::t(labelKey), box);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    layout->addWidget(label);
    layout->addWidget(calendar);
    return box;
}

QDate bounded(const QDate &d, const QDate &min, const QDate &max)
{
    if (!d.isValid())
        return min;
    return qBound(min, d, max);
}

} // namespace

DocumentRangeDialog::DocumentRangeDialog(const DateRange &start, const QDate &min, const QDate &max, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dateRangeDialog"));
    setWindowTitle(L10n::t(QStringLiteral("filterByDate")));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    _first = new QCalendarWidget(this);
    _first->setObjectName(QStringLiteral("dateRangeFirst"));
    _last = new QCalendarWidget(this);
    _last->setObjectName(QStringLiteral("dateRangeLast"));
    for (QCalendarWidget *c : {_first, _last}) {
        c->setDateRange(min, max);
        c->setGridVisible(false);
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    }
    const QDate first = bounded(start.first, min, max);
    _first->setSelectedDate(first);
    _last->setMinimumDate(first);
    _last->setSelectedDate(bounded(start.last, first, max));
    // The last day follows the first, so the range never runs backwards.
    connect(_first, &QCalendarWidget::selectionChanged, this,
            [this] { _last->setMinimumDate(_first->selectedDate()); });
    row->addWidget(column(QStringLiteral("dateFrom"), _first, this));
    row->addWidget(column(QStringLiteral("dateTo"), _last, this));
    layout->addLayout(row);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("dateRangeCancel"));
    QPushButton *done =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("done"))), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("dateRangeDone"));
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setDefaultFocus(this, _first);
}

DateRange DocumentRangeDialog::range() const
{
    return {_first->selectedDate(), _last->selectedDate()};
}

QFuture<std::optional<DateRange>> showDateRangePicker(QWidget *screen, const DateRange &start,
                                                      const QDate &min, const QDate &max)
{
    auto *dialog = new DocumentRangeDialog(start, min, max, screen);
    dialog->setWindowModality(Qt::WindowModal);
    return dialogs::answerOf<DateRange>(dialog,
                                        [dialog]() -> std::optional<DateRange> { return dialog->range(); });
}
