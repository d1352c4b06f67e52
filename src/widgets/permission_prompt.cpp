/*
 * Guards an action by the active staff member's permissions and, when they lack one, runs a chain
 * of prompts: a "no permission" box, then a list of members to pick from, then the picked member's
 * PIN. Each prompt returns a QFuture, and the next step is chained with settle, using qApp as
 * receiver. Every branch in the chain ends by answering a shared QPromise. Between steps a
 * QPointer guard checks that the screen still exists and is visible, so no dialog opens over a
 * screen that went away while the previous one was open. `db` and `session` are captured by
 * reference in the callbacks, so both must outlive the prompt.
 */
#include "widgets/permission_prompt.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "access/pin_hash.h"
#include "access/staff_session.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/elided_label.h"
#include "widgets/mnemonic_text.h"
#include "widgets/pin_field.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A QPointer turns null once its widget is destroyed, so this is false both for a screen that was
// deleted and for one that is merely hidden.
bool stillShown(const QPointer<QWidget> &screen)
{
    return screen && screen->isVisible();
}

// An already finished future, used where the answer is known without asking anything.
template <class T> QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// Completes `promise` with `value`.
template <class T> void answer(const std::shared_ptr<QPromise<T>> &promise, T value)
{
    // The result is added before finish(), so whoever waits on the future finds it once the future
    // reports finished.
    promise->addResult(std::move(value));
    promise->finish();
}

// "Can't do that": true only for "Switch staff".
QFuture<bool> askSwitchStaff(QWidget *screen, const QString &memberName)
{
    auto *box = new QMessageBox(screen);
    box->setObjectName(QStringLiteral("noPermissionDialog"));
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(L10n::t(QStringLiteral("noPermissionTitle")));
    // A very long name must not stretch the box past the screen.
    const QString shownName = box->fontMetrics().elidedText(memberName, Qt::ElideRight, 320);
    // The localised body holds a "{name}" placeholder, which is replaced with the elided name.
    box->setText(L10n::t(QStringLiteral("noPermissionBody")).replace(QStringLiteral("{name}"), shownName));
    QPushButton *cancel =
        box->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("noPermissionCancel"));
    QPushButton *switchStaff =
        box->addButton(mnemonicSafe(L10n::t(QStringLiteral("switchStaff"))), QMessageBox::AcceptRole);
    switchStaff->setObjectName(QStringLiteral("noPermissionSwitch"));
    // Switch staff is the default button, so Enter in the box answers true.
    box->setDefaultButton(switchStaff);
    // True only when the button clicked is Switch staff; Cancel, Escape or closing the window give
    // false.
    return openForResult<bool>(box, [switchStaff](QDialog *d, int) {
        return static_cast<QMessageBox *>(d)->clickedButton() == switchStaff;
    });
}

// The list of members to choose from; closing it otherwise gives none.
class WhosWorkingDialog : public QDialog
{
public:
    // Keeps its own copy of the members, so chosen() can hand one back after the buttons are gone.
    WhosWorkingDialog(const QList<Staff> &members, QWidget *parent) : QDialog(parent), _members(members)
    {
        setObjectName(QStringLiteral("whosWorkingDialog"));
        setWindowTitle(L10n::t(QStringLiteral("whosWorking")));
        QVBoxLayout *layout = fittedDialogBody(this);
        auto *title = new QLabel(L10n::t(QStringLiteral("whosWorking")), this);
        QFont f = title->font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        f.setBold(true);
        title->setFont(f);
        layout->addWidget(title);
        QWidget *first = nullptr;
        // One button per member, in list order; the index `i` captured by each button ties the
        // click to `_members[i]`.
        for (int i = 0; i < _members.size(); ++i) {
            auto *b = new QPushButton(this);
            b->setObjectName(QStringLiteral("staffOption_%1").arg(_members[i].id.value_or(0)));
            b->setMinimumHeight(40);
            // Enter picks the name that has the focus.
            b->setAutoDefault(true);
            ElidedLabel::fill(b, _members[i].name);
            // A click records the index and accepts. `_chosen` stays -1 when the dialog is
            // cancelled or closed, and chosen() turns that into none.
            connect(b, &QPushButton::clicked, this, [this, i] {
                _chosen = i;
                accept();
            });
            layout->addWidget(b);
            if (!first)
                first = b;
        }
        // Many window managers show no title on a dialog: the way out is in the dialog itself.
        auto *buttons = new DialogButtons(this);
        QPushButton *cancel =
            buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("whosWorkingCancel"));
        // Unlike the member buttons, Cancel does not take the Enter key over when it has the
        // focus.
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setMinimumWidth(280);
        setDefaultFocus(this, first);
    }
    std::optional<Staff> chosen() const
    {
        // Maps the index recorded by a click back to its member; -1 gives nullopt.
        return _chosen >= 0 ? std::optional<Staff>(_members[_chosen]) : std::nullopt;
    }

private:
    QList<Staff> _members;
    int _chosen = -1;
};

} // namespace

// Builds the translation key from "permission" and the key with its first letter upper-cased. For
// example, "refund" becomes "permissionRefund". An empty key comes back empty, without a lookup.
QString permissionLabel(const QString &key)
{
    if (key.isEmpty())
        return key;
    return L10n::t(QStringLiteral("permission") + key.left(1).toUpper() + key.mid(1));
}

StaffPinDialog::StaffPinDialog(const Staff &member, QWidget *parent) : QDialog(parent), _member(member)
{
    setObjectName(QStringLiteral("staffPinDialog"));
    const QString title = L10n::t(QStringLiteral("enterPin")) + QStringLiteral(" — ") + member.name;
    setWindowTitle(title);
    QVBoxLayout *layout = fittedDialogBody(this);
    // Said inside too, since many window managers show no title on a dialog.
    auto *heading = new ElidedLabel(title, this);
    heading->setObjectName(QStringLiteral("pinDialogTitle"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    _pin = new PinField(this);
    _pin->setObjectName(QStringLiteral("pinDialogField"));
    layout->addWidget(_pin);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("pinDialogError"));
    // Stays empty until a wrong PIN is entered.
    _error->setStyleSheet(theme::textStyle(theme::error));
    layout->addWidget(_error);

    auto *buttons = new DialogButtons(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("pinDialogCancel"));
    QPushButton *unlock =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("unlock"))), QDialogButtonBox::ActionRole);
    unlock->setObjectName(QStringLiteral("pinDialogUnlock"));
    // Enter in the field submits; no button takes it over.
    for (QPushButton *b : {cancel, unlock}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(unlock, &QPushButton::clicked, this, &StaffPinDialog::submit);
    // Both the Unlock button and Enter in the field go through submit().
    connect(_pin, &QLineEdit::returnPressed, this, &StaffPinDialog::submit);
    setMinimumWidth(300);
    setDefaultFocus(this, _pin);
}

void StaffPinDialog::submit()
{
    // Compared as typed: blanks are part of what was entered.
    if (verifyPinAgainst(_pin->text(), _member.pinHash, _member.pinSalt)) {
        // Acceptance happens only here, so the dialog's Accepted result always means a matching
        // PIN.
        accept();
        return;
    }
    // On a mismatch, the dialog stays open with the message, the field is emptied and focus goes
    // back to it for the next try.
    _error->setText(L10n::t(QStringLiteral("wrongPin")));
    _pin->clear();
    restoreDefaultFocus(this);
}

QFuture<bool> verifyStaffPin(QWidget *screen, const Staff &member)
{
    auto *dialog = new StaffPinDialog(member, screen);
    // Cancel, Escape or closing the dialog give Rejected and so false.
    return openForResult<bool>(dialog, [](QDialog *, int result) { return result == QDialog::Accepted; });
}

QFuture<std::optional<Staff>> pickActiveStaff(QWidget *screen, AppDb &db, ActiveStaffSession &session)
{
    QPointer<QWidget> guard(screen);
    // The promise is started at once, so callers get an unfinished future to wait on while the
    // database is read.
    auto promise = std::make_shared<QPromise<std::optional<Staff>>>();
    promise->start();
    // The single "no member" answer, shared by every way the chain can end early.
    auto none = [promise] {
        answer(promise, std::optional<Staff>());
    };
    // The application as receiver: the promise is answered whatever becomes of the screen.
    settle(
        db.staffList(true), qApp,
        [guard, promise, none, &session](const QList<Staff> &members) {
            // With the screen gone or nobody to choose, the chain ends before any dialog opens.
            if (!stillShown(guard) || members.isEmpty())
                return none();
            // The list is parented to the screen, which was checked to be shown just above.
            auto *dialog = new WhosWorkingDialog(members, guard);
            settle(openForResult<std::optional<Staff>>(
                       dialog, [](QDialog *d, int) { return static_cast<WhosWorkingDialog *>(d)->chosen(); }),
                   qApp, [guard, promise, none, &session](const std::optional<Staff> &member) {
                       // A cancelled pick, or a screen that went away while the list was open,
                       // ends the chain before the PIN is asked.
                       if (!member || !stillShown(guard))
                           return none();
                       settle(verifyStaffPin(guard, *member), qApp,
                              [promise, none, member, &session](bool ok) {
                                  if (!ok)
                                      return none();
                                  // The member becomes active only after the right PIN, and before
                                  // the promise is answered, so callers see the session already
                                  // switched.
                                  session.set(*member);
                                  answer(promise, member);
                              });
                   });
        },
        [guard, none](const std::exception &e) {
            // The protected action does not go on, and the reason is shown.
            if (stillShown(guard))
                showToast(guard, errorText(e));
            // A failed read answers none, just as a cancelled pick does.
            none();
        });
    return promise->future();
}

QFuture<bool> requirePermission(QWidget *screen, const QString &permission, AppDb &db,
                                ActiveStaffSession &session)
{
    const std::optional<Staff> member = session.current();
    // Without an active member there is no one to ask, so the answer is false at once, with no
    // prompt.
    if (!member)
        return ready(false);
    // A member who already holds the permission passes with no dialog at all.
    if (member->hasPermission(permission))
        return ready(true);
    QPointer<QWidget> guard(screen);
    if (!stillShown(guard))
        return ready(false);

    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    settle(askSwitchStaff(screen, member->name), qApp,
           [guard, promise, permission, &db, &session](bool switchStaff) {
               // A refusal, or a screen that went away meanwhile, answers false without opening
               // the member list.
               if (!switchStaff || !stillShown(guard))
                   return answer(promise, false);
               settle(pickActiveStaff(guard, db, session), qApp,
                      [promise, permission](const std::optional<Staff> &picked) {
                          // The picked member stays active even when they lack the permission too;
                          // the answer is then false. Cancelling the pick gives false as well.
                          answer(promise, picked && picked->hasPermission(permission));
                      });
           });
    return promise->future();
}
