/*
 * Builds the two-calendar range dialog: both calendars share the caller's bounds and the
 * interface's language, and the last one can be tied to the first. Every selection change runs
 * update, which enables the confirming button and hides the reason line only while the last day is
 * not before the first. Enter on a day grid is caught and turned into a click on that button.
 */
#include "widgets/date_range_dialog.h"

#include "text/l10n.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_frame.h"
#include "widgets/mnemonic_text.h"
#include "widgets/theme.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The calendars name months and weekdays in the interface's language, not the system's.
QLocale calendarLocale()
{
    // Italian and Bengali get their own locale; every other language falls back to US English.
    const QString language = L10n::language();
    if (language == QLatin1String("it"))
        return QLocale(QLocale::Italian, QLocale::Italy);
    if (language == QLatin1String("bn"))
        return QLocale(QLocale::Bengali, QLocale::Bangladesh);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QDate bounded(const QDate &d, const QDate &min, const QDate &max)
{
    // An invalid day becomes the lower bound; a valid one is clamped, so a day before min becomes
    // min and one after max becomes max.
    if (!d.isValid())
        return min;
    return qBound(min, d, max);
}

} // namespace

DateRangeDialog::DateRangeDialog(const QDate &first, const QDate &last, const Options &options,
                                 QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dateRangeDialog"));
    setWindowTitle(options.title);
    QVBoxLayout *layout = fittedDialogBody(this);
    auto *grid = new QGridLayout();
    auto calendar = [&](const QString &part) {
        auto *c = new QCalendarWidget(this);
        c->setObjectName(options.names + part);
        c->setLocale(calendarLocale());
        c->setDateRange(options.minDay, options.maxDay);
        c->setFirstDayOfWeek(Qt::Monday);
        c->setGridVisible(false);
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        return c;
    };
    _first = calendar(QStringLiteral("First"));
    _last = calendar(QStringLiteral("Last"));
    const QDate start = bounded(first, options.minDay, options.maxDay);
    _first->setSelectedDate(start);
    // When the last calendar follows the first, its earliest allowed day starts at the first
    // calendar's day and moves with each new choice there.
    if (options.lastFollowsFirst) {
        _last->setMinimumDate(start);
        connect(_first, &QCalendarWidget::selectionChanged, this,
                [this] { _last->setMinimumDate(_first->selectedDate()); });
    }
    // Bounded after that step, so when the last calendar follows the first, an invalid or too
    // early last day becomes the first day.
    _last->setSelectedDate(bounded(last, _last->minimumDate(), options.maxDay));
    auto addColumn = [&](int column, const QString &labelKey, QCalendarWidget *c) {
        auto *label = new QLabel(L10n::t(labelKey), this);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->setBuddy(c);
        grid->addWidget(label, 0, column);
        grid->addWidget(c, 1, column);
    };
    addColumn(0, QStringLiteral("dateFrom"), _first);
    addColumn(1, QStringLiteral("dateTo"), _last);
    layout->addLayout(grid);
    _reason = new QLabel(L10n::t(QStringLiteral("lastDayBeforeFirst")), this);
    _reason->setObjectName(QStringLiteral("dateRangeReason"));
    _reason->setWordWrap(true);
    _reason->setStyleSheet(theme::textStyle(theme::error));
    layout->addWidget(_reason);

    auto *buttons = new DialogButtons(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(options.names + QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    _ok = buttons->addButton(mnemonicSafe(options.acceptText), QDialogButtonBox::AcceptRole);
    _ok->setObjectName(options.acceptName);
    _ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The click repeats update's check, so the dialog is accepted only with the last day on or
    // after the first.
    connect(_ok, &QPushButton::clicked, this, [this] {
        if (lastDay() >= firstDay())
            accept();
    });

    for (QCalendarWidget *c : {_first, _last}) {
        connect(c, &QCalendarWidget::selectionChanged, this, &DateRangeDialog::update);
        // The day grid takes Enter for itself; here it confirms the dialog as anywhere else.
        for (QAbstractItemView *view : c->findChildren<QAbstractItemView *>())
            view->installEventFilter(this);
    }
    // Run once here so the button and reason line match the starting days before any selection
    // changes.
    update();
    setDefaultFocus(this, _first);
}

bool DateRangeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true stops the key at the filter, so the grid never sees it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            _ok->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QDate DateRangeDialog::firstDay() const
{
    return _first->selectedDate();
}
QDate DateRangeDialog::lastDay() const
{
    return _last->selectedDate();
}

void DateRangeDialog::update()
{
    // Equal days count as in order, so a one-day range is allowed.
    const bool inOrder = lastDay() >= firstDay();
    _ok->setEnabled(inOrder);
    _reason->setVisible(!inOrder);
}
