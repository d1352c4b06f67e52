#include "widgets/date_range_dialog.h"

#include "l10n.h"
#include "widgets/mnemonic_text.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DateRangeDialog::DateRangeDialog(const QDate &first, const QDate &last, const QDate &minDay,
                                 const QDate &maxDay, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dateRangeDialog"));
    setWindowTitle(L10n::t(QStringLiteral("custom")));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    auto calendar = [&](const QString &name, const QDate &day) {
        auto *c = new QCalendarWidget(this);
        c->setObjectName(name);
        c->setMinimumDate(minDay);
        c->setMaximumDate(maxDay);
        c->setFirstDayOfWeek(Qt::Monday);
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        c->setSelectedDate(day);
        return c;
    };
    _first = calendar(QStringLiteral("rangeFirst"), first);
    _last = calendar(QStringLiteral("rangeLast"), last);
    auto *fromLabel = new QLabel(L10n::t(QStringLiteral("dateFrom")), this);
    auto *toLabel = new QLabel(L10n::t(QStringLiteral("dateTo")), this);
    fromLabel->setBuddy(_first);
    toLabel->setBuddy(_last);
    grid->addWidget(fromLabel, 0, 0);
    grid->addWidget(toLabel, 0, 1);
    grid->addWidget(_first, 1, 0);
    grid->addWidget(_last, 1, 1);
    layout->addLayout(grid);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("rangeCancel"));
    cancel->setAutoDefault(false);
    _ok = buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("dateRangeOk"))),
                             QDialogButtonBox::AcceptRole);
    _ok->setObjectName(QStringLiteral("rangeOk"));
    _ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_ok, &QPushButton::clicked, this, [this] {
        if (lastDay() >= firstDay())
            accept();
    });
    layout->addWidget(buttons);

    for (QCalendarWidget *c : {_first, _last}) {
        connect(c, &QCalendarWidget::selectionChanged, this, &DateRangeDialog::update);
        // The day grid takes Enter for itself; here it confirms the dialog as anywhere else.
        for (QAbstractItemView *grid : c->findChildren<QAbstractItemView *>())
            grid->installEventFilter(this);
    }
    update();
    _first->setFocus();
}

bool DateRangeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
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
    _ok->setEnabled(lastDay() >= firstDay());
}
