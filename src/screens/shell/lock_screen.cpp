/*
 * Holds the log-out confirmation shared by the shell and the lock screen, and the lock screen
 * itself. The lock screen shows the active member's name and a PIN field. submit checks the typed
 * PIN against that member's stored hash and salt and asks the session to unlock; a wrong PIN shows
 * an error and clears the field. Its log-out button goes through the same confirmation, guarded by
 * the busy state, and logs out only on yes.
 */
#include "screens/shell/lock_screen.h"

#include "base/answer.h"
#include "text/l10n.h"
#include "access/pin_hash.h"
#include "access/staff_session.h"
#include "widgets/centered_column.h"
#include "widgets/dialog_future.h"
#include "widgets/elided_label.h"
#include "widgets/mnemonic_text.h"
#include "widgets/pin_field.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

QFuture<bool> confirmLogout(QWidget *parent)
{
    // Parented to the caller so it opens over the caller's window.
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("logoutDialog"));
    box->setWindowTitle(L10n::t(QStringLiteral("logoutQ")));
    box->setText(L10n::t(QStringLiteral("logoutQ")));
    QPushButton *cancel =
        box->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("logoutCancel"));
    QPushButton *logout =
        box->addButton(mnemonicSafe(L10n::t(QStringLiteral("logout"))), QMessageBox::AcceptRole);
    logout->setObjectName(QStringLiteral("logoutConfirm"));
    // Cancel is the default, so Enter on the open box does not log out.
    box->setDefaultButton(cancel);
    // The mapping answers true only when the clicked button is Log out; any other way of closing
    // the box gives false.
    return openForResult<bool>(
        box, [logout](QDialog *d, int) { return static_cast<QMessageBox *>(d)->clickedButton() == logout; });
}

LockedScreen::LockedScreen(const ScreenContext &context, QWidget *parent)
    : ScreenBase(context, Placement::InSection, parent)
{
    setObjectName(QStringLiteral("lockedScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new CenteredColumn(320, this);
    outer->addWidget(frame);
    QVBoxLayout *col = frame->column();

    col->addWidget(CenteredColumn::icon(QStringLiteral("lock"), this));
    col->addWidget(CenteredColumn::title(L10n::t(QStringLiteral("locked")), this));
    // Without an active member no name line is added, and submit does nothing either.
    if (_session.current()) {
        auto *name = new ElidedLabel(_session.current()->name, this);
        name->setObjectName(QStringLiteral("lockMemberName"));
        name->setAlignment(Qt::AlignHCenter);
        name->setStyleSheet(theme::textStyle(theme::muted));
        col->addWidget(name);
    }
    col->addWidget(new QLabel(L10n::t(QStringLiteral("enterPin")), this));
    _pin = new PinField(this);
    _pin->setObjectName(QStringLiteral("lockPin"));
    _pin->setAlignment(Qt::AlignCenter);
    col->addWidget(_pin);
    _error = CenteredColumn::error(this);
    _error->setObjectName(QStringLiteral("lockError"));
    col->addWidget(_error);
    auto *unlock = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("unlockToResume"))), this);
    unlock->setObjectName(QStringLiteral("lockUnlock"));
    unlock->setMinimumHeight(theme::touchHeight);
    unlock->setAutoDefault(true);
    col->addWidget(unlock);
    auto *logout = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("logOutInstead"))), this);
    logout->setObjectName(QStringLiteral("lockLogout"));
    logout->setFlat(true);
    logout->setAutoDefault(true);
    col->addWidget(logout);

    connect(unlock, &QPushButton::clicked, this, &LockedScreen::submit);
    // Both Enter in the PIN field and the Unlock button lead to submit.
    connect(_pin, &QLineEdit::returnPressed, this, &LockedScreen::submit);
    connect(logout, &QPushButton::clicked, this, &LockedScreen::logoutInstead);
    // Also after "Log out instead" was cancelled: the PIN can be typed straight away.
    setFocusTarget(_pin);
}

void LockedScreen::submit()
{
    const auto &member = _session.current();
    // With no active member there is no PIN to compare against, so nothing happens.
    if (!member)
        return;
    // Only the active member's PIN unlocks; compared as typed.
    if (verifyPinAgainst(_pin->text(), member->pinHash, member->pinSalt)) {
        _session.unlock(); // the gate replaces this screen with a new shell
        return;
    }
    // A wrong PIN clears the field, so the next try starts empty.
    _error->setText(L10n::t(QStringLiteral("wrongPin")));
    _pin->clear();
    // After a click on the button too, the next try is typed straight into the field.
    restoreFocus();
}

void LockedScreen::logoutInstead()
{
    // While the confirmation is open, further clicks are ignored.
    if (!beginBusy())
        return;
    settle(confirmLogout(this), this, [this](bool yes) {
        // The busy state ends on either answer, so after a cancel the button works again.
        endBusy();
        if (yes)
            _session.logout();
    });
}
