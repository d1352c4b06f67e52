/*
 * Builds the first-run form that creates the administrator: a name, a PIN typed twice and a save
 * button in a centred column. submit checks the fields, hashes the trimmed PIN with a fresh salt,
 * grants every key from permissionKeys and asks the database to insert the member. On success the
 * returned id is set on a copy of that member, which becomes the session's active member. On
 * failure the busy state ends, the button comes back and the reason shows under the fields.
 */
#include "screens/shell/admin_setup_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "base/fonts.h"
#include "text/l10n.h"
#include "access/pin_hash.h"
#include "access/staff_session.h"
#include "widgets/centered_column.h"
#include "widgets/mnemonic_text.h"
#include "widgets/pin_field.h"
#include "widgets/staff_gate.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

AdminSetupScreen::AdminSetupScreen(const ScreenContext &context, QWidget *parent)
    : ScreenBase(context, Placement::InSection, parent)
{
    setObjectName(QStringLiteral("adminSetupScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new CenteredColumn(360, this);
    outer->addWidget(frame);
    QVBoxLayout *col = frame->column();

    col->addWidget(CenteredColumn::icon(QStringLiteral("person"), this));
    col->addWidget(CenteredColumn::title(L10n::t(QStringLiteral("setupAdminTitle")), this));
    col->addWidget(CenteredColumn::grey(L10n::t(QStringLiteral("setupAdminHint")), this));

    col->addWidget(new QLabel(L10n::t(QStringLiteral("staffName")), this));
    _name = new QLineEdit(this);
    _name->setObjectName(QStringLiteral("setupName"));
    // A name typed in Bengali shows in the program's own Bengali font.
    connect(_name, &QLineEdit::textChanged, this, [](const QString &text) { registerFontsFor(text); });
    col->addWidget(_name);

    col->addWidget(new QLabel(L10n::t(QStringLiteral("newPin")), this));
    _pin = new PinField(this);
    _pin->setObjectName(QStringLiteral("setupPin"));
    col->addWidget(_pin);

    col->addWidget(new QLabel(L10n::t(QStringLiteral("confirmPin")), this));
    _confirm = new PinField(this);
    _confirm->setObjectName(QStringLiteral("setupConfirm"));
    col->addWidget(_confirm);
    _error = CenteredColumn::error(this);
    _error->setObjectName(QStringLiteral("setupError"));
    col->addWidget(_error);

    _save = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), this);
    _save->setObjectName(QStringLiteral("setupSave"));
    _save->setMinimumHeight(theme::touchHeight);
    // Auto-default lets Enter press the button while it has the focus.
    _save->setAutoDefault(true);
    col->addWidget(_save);

    connect(_save, &QPushButton::clicked, this, &AdminSetupScreen::submit);
    // Enter walks down the form; in the last field it saves.
    connect(_name, &QLineEdit::returnPressed, _pin, qOverload<>(&QWidget::setFocus));
    connect(_pin, &QLineEdit::returnPressed, _confirm, qOverload<>(&QWidget::setFocus));
    connect(_confirm, &QLineEdit::returnPressed, this, &AdminSetupScreen::submit);
    setFocusTarget(_name);
}

void AdminSetupScreen::submit()
{
    // Enter in the confirmation field would otherwise insert a second administrator while the
    // first insert is still running.
    if (busy())
        return;
    // Both fields are trimmed before the checks, so blanks at either end neither count toward the
    // four-character minimum nor get hashed. For example " 12 " becomes "12", which has length 2
    // and is refused as too short.
    const QString name = _name->text().trimmed();
    const QString pin = _pin->text().trimmed();
    if (name.isEmpty() || pin.size() < 4) {
        _error->setText(L10n::t(QStringLiteral("pinTooShort")));
        return;
    }
    // The confirmation is trimmed the same way, so "1234 " matches "1234".
    if (pin != _confirm->text().trimmed()) {
        _error->setText(L10n::t(QStringLiteral("pinMismatch")));
        return;
    }
    // From here until the database answers, the busy() check above turns back further submits. The
    // button is also disabled so it cannot be clicked meanwhile.
    beginBusy();
    _save->setEnabled(false);
    _error->clear();

    Staff admin;
    admin.name = name;
    admin.pinSalt = generateSalt();
    admin.pinHash = hashPin(pin, admin.pinSalt);
    // The administrator is given every permission key when it is created.
    admin.permissions = permissionKeys();
    admin.active = true;
    settle(
        _db.insertStaff(admin), this,
        [this, admin](qint64 id) mutable {
            admin.id = id;
            _session.set(admin);
        },
        [this](const std::exception &e) {
            // Nothing was written; the form stays as it was so the save can be tried again.
            endBusy();
            _save->setEnabled(true);
            _error->setText(databaseProblemText(e));
        });
}
