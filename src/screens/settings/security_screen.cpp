/*
 * The PIN-change dialog checks the typed current PIN against the stored hash and salt, then asks
 * for a new PIN of at least four characters, typed the same way twice. The security screen opens
 * that dialog for the signed-in member and turns an accepted dialog into the new PIN. It hashes
 * that PIN with a fresh salt and writes only the PIN columns to the database. Busy state is taken
 * before the dialog opens and is released on every path: cancel, success or failure. On success,
 * the session's member is replaced only if that member is still the one signed in.
 */
#include "screens/settings/security_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "access/pin_hash.h"
#include "screens/settings/staff_list_screen.h"
#include "access/staff_session.h"
#include "widgets/app_icons.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/mnemonic_text.h"
#include "widgets/nav_entry.h"
#include "widgets/pin_field.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

ChangePinDialog::ChangePinDialog(const QString &pinHash, const QString &pinSalt, QWidget *parent)
    : QDialog(parent), _hash(pinHash), _salt(pinSalt)
{
    setObjectName(QStringLiteral("changePinDialog"));
    setWindowTitle(L10n::t(QStringLiteral("changeMyPin")));
    QVBoxLayout *layout = fittedDialogBody(this);
    // Each call adds a caption and then its PinField to the body, so the three calls below fix the
    // order from top to bottom: current, new, confirm.
    auto addField = [&](const char *labelKey, const char *name) {
        layout->addWidget(new QLabel(L10n::t(QString::fromLatin1(labelKey)), this));
        auto *f = new PinField(this);
        f->setObjectName(QString::fromLatin1(name));
        layout->addWidget(f);
        return f;
    };
    _current = addField("currentPinLabel", "currentPin");
    _newPin = addField("newPin", "changeNewPin");
    _confirm = addField("confirmPin", "changeConfirmPin");
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("changePinError"));
    _error->setStyleSheet(theme::textStyle(theme::error));
    layout->addWidget(_error);

    auto *buttons = new DialogButtons(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("changePinCancel"));
    // Cancel is not auto-default, so giving it focus does not take Enter away from Save.
    cancel->setAutoDefault(false);
    QPushButton *save =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("changePinSave"));
    // Enter in any field saves (and never cancels what was typed).
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Save runs the checks instead of closing the dialog; the dialog closes only through accept()
    // at the end of save().
    connect(save, &QPushButton::clicked, this, &ChangePinDialog::save);
    setMinimumWidth(320);
    setDefaultFocus(this, _current);
}

QString ChangePinDialog::newPin() const
{
    return _newPin->text().trimmed();
}

void ChangePinDialog::save()
{
    // The checks run in a fixed order. The first one that fails writes the single error label and
    // returns with the dialog still open, so a wrong current PIN is reported even when the new
    // PINs also differ.
    if (!verifyPinAgainst(_current->text().trimmed(), _hash, _salt)) {
        _error->setText(L10n::t(QStringLiteral("wrongPin")));
        return;
    }
    // Length is counted after trimming: "  123 " reads as "123", which has 3 characters and is
    // refused.
    if (newPin().size() < 4) {
        _error->setText(L10n::t(QStringLiteral("pinTooShort")));
        return;
    }
    if (newPin() != _confirm->text().trimmed()) {
        _error->setText(L10n::t(QStringLiteral("pinMismatch")));
        return;
    }
    accept();
}

SecuritySettingsScreen::SecuritySettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                               QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("securityScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    addHeader(layout, L10n::t(QStringLiteral("security")), QStringLiteral("security"));

    // Hidden, not prompted: who may not manage staff does not see the way there.
    QPushButton *first = nullptr;
    if (_session.current() && _session.current()->hasPermission(QStringLiteral("manageStaff"))) {
        auto *manage =
            new NavEntry(appIcon(QStringLiteral("people")), L10n::t(QStringLiteral("manageStaff")), this);
        manage->setObjectName(QStringLiteral("securityManageStaff"));
        connect(manage, &QPushButton::clicked, this,
                [this] { push(new StaffSettingsScreen(_db, _session, _settings)); });
        layout->addWidget(manage);
        first = manage;
    }
    _changePin = new NavEntry(appIcon(QStringLiteral("key")), L10n::t(QStringLiteral("changeMyPin")), this);
    _changePin->setObjectName(QStringLiteral("securityChangePin"));
    connect(_changePin, &QPushButton::clicked, this, &SecuritySettingsScreen::changeMyPin);
    offerOnlyWhenWritable(_changePin, _db);
    layout->addWidget(_changePin);
    layout->addStretch();
    // `first` is set only when the staff entry was added, so focus starts there for staff managers
    // and on the PIN entry for everyone else.
    setFocusTarget(first ? first : _changePin);
}

void SecuritySettingsScreen::changeMyPin()
{
    // Returns before opening any dialog when no one is signed in or beginBusy() refuses; every
    // later path calls endBusy() exactly once.
    if (!_session.current() || !beginBusy())
        return;
    // The member as the session held them when the dialog opened.
    const Staff member = *_session.current();
    auto *dialog = new ChangePinDialog(member.pinHash, member.pinSalt, this);
    settle(openForResult<QString>(dialog,
                                  [](QDialog *d, int r) {
                                      // Accepted maps to the new PIN and anything else maps to an
                                      // empty string. An accepted PIN always has at least four
                                      // characters, so an empty result downstream can only mean
                                      // cancelled.
                                      return r == QDialog::Accepted
                                                 ? static_cast<ChangePinDialog *>(d)->newPin()
                                                 : QString();
                                  }),
           this, [this, member](const QString &pin) {
               // A cancelled dialog, or a member with no id and so no row to update, only releases
               // the busy state.
               if (pin.isEmpty() || !member.id) {
                   endBusy();
                   return;
               }
               Staff updated = member;
               // Every change draws a new salt, and the new hash is computed from the trimmed PIN
               // with that salt.
               updated.pinSalt = generateSalt();
               updated.pinHash = hashPin(pin, updated.pinSalt);
               updated.updatedByStaffId = member.id;
               updated.updatedByStaffName = member.name;
               // Only the PIN columns are written: the session's copy of the member may be older than
               // the row (a member who deactivated themself), and rewriting the row from it would undo
               // that.
               QPointer<SecuritySettingsScreen> guard(this);
               ActiveStaffSession *session = &_session;
               // The write settles against the session rather than the screen, so the success path
               // can still refresh the session after the screen has closed. The screen is reached
               // only through guard, which is null once the screen is destroyed.
               settle(
                   _db.updateStaffPin(*member.id, updated.pinHash, updated.pinSalt, updated.updatedByStaffId,
                                      updated.updatedByStaffName),
                   session,
                   [guard, session, updated] {
                       // A member switched in meanwhile keeps the session.
                       if (session->current() && session->current()->id == updated.id)
                           session->set(updated);
                       if (guard) {
                           guard->endBusy();
                           if (guard->isVisible())
                               showToast(guard, L10n::t(QStringLiteral("saved")));
                       }
                   },
                   [guard](const QString &text) {
                       if (guard) {
                           guard->endBusy();
                           guard->failed(text);
                       }
                   });
           });
}
