/*
 * Lists the staff members and adds, edits or deactivates them through a modal dialog.
 * StaffSettingsScreen loads the list from the database and draws one row per member. A row or the
 * add button first asks for the "manageStaff" permission, then opens StaffEditDialog. Once the
 * dialog closes, its answer is copied into a plain struct, and write() builds the Staff record and
 * inserts, updates or deactivates it. The screen stays busy from edit() until the dialog is
 * dismissed or the write settles, and a successful write reloads the list.
 */
#include "screens/settings/staff_list_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "access/pin_hash.h"
#include "access/staff_session.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/elided_label.h"
#include "widgets/list_rows.h"
#include "widgets/mnemonic_text.h"
#include "widgets/permission_prompt.h"
#include "widgets/pin_field.h"
#include "widgets/screen_header.h"
#include "widgets/scrolled_rows.h"
#include "widgets/theme.h"
#include "widgets/write_actions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

// A member means editing. Its permissions and active flag are copied into the dialog's own fields,
// which the checkboxes then keep up to date; adding starts with none ticked.
StaffEditDialog::StaffEditDialog(const std::optional<Staff> &member, QWidget *parent)
    : QDialog(parent), _editing(member.has_value())
{
    setObjectName(QStringLiteral("staffDialog"));
    setWindowTitle(L10n::t(_editing ? QStringLiteral("editStaff") : QStringLiteral("addStaff")));
    setFixedWidth(360);
    if (member) {
        _permissions = member->permissions;
        _active = member->active;
    }

    keepDialogOnScreen(this);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 8, 0);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("staffName")), form));
    _name = new QLineEdit(member ? member->name : QString(), form);
    _name->setObjectName(QStringLiteral("staffName"));
    layout->addWidget(_name);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("newPin")), form));
    _pin = new PinField(form);
    _pin->setObjectName(QStringLiteral("staffPin"));
    layout->addWidget(_pin);
    // Only an edit may leave the PIN blank, so the hint shows only then.
    if (_editing) {
        auto *hint = new QLabel(L10n::t(QStringLiteral("leaveBlankToKeep")), form);
        hint->setObjectName(QStringLiteral("staffPinHint"));
        hint->setStyleSheet(theme::textStyle(theme::muted));
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }
    // Stays empty until save() refuses a PIN; it sits under the new-PIN field and is never
    // cleared, so an old message remains until the next refusal replaces it.
    _error = new QLabel(form);
    _error->setObjectName(QStringLiteral("staffError"));
    _error->setStyleSheet(theme::textStyle(theme::error));
    _error->setWordWrap(true);
    layout->addWidget(_error);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("confirmPin")), form));
    _confirm = new PinField(form);
    _confirm->setObjectName(QStringLiteral("staffConfirm"));
    layout->addWidget(_confirm);

    // New members get no checkbox, because write() always stores them as active.
    if (_editing) {
        auto *active = new QCheckBox(mnemonicSafe(L10n::t(QStringLiteral("active"))), form);
        active->setObjectName(QStringLiteral("staffActive"));
        active->setChecked(_active);
        connect(active, &QCheckBox::toggled, this, [this](bool on) { _active = on; });
        layout->addWidget(active);
    }

    auto *heading = new QLabel(L10n::t(QStringLiteral("permissions")), form);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addSpacing(8);
    layout->addWidget(heading);
    // One box per key, in the order permissionKeys() gives.
    for (const QString &key : permissionKeys()) {
        // "Manage staff & permissions" shows its "&" as written.
        auto *box = new QCheckBox(mnemonicSafe(permissionLabel(key)), form);
        box->setObjectName(QStringLiteral("perm_") + key);
        box->setChecked(_permissions.contains(key));
        // Ticked keys go to the end of the set; unticked ones leave it.
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) {
            if (on && !_permissions.contains(key))
                _permissions << key;
            else if (!on)
                _permissions.removeAll(key);
        });
        layout->addWidget(box);
    }
    layout->addStretch();
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    auto *buttons = new DialogButtons(this);
    // Deactivate sets its choice and accepts directly, so it skips save()'s name and PIN checks;
    // whatever was typed is ignored by write() on that path.
    if (_editing) {
        QPushButton *deactivate = buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("deactivateStaff"))),
                                                     QDialogButtonBox::DestructiveRole);
        deactivate->setObjectName(QStringLiteral("staffDeactivate"));
        deactivate->setStyleSheet(theme::textStyle(theme::error));
        deactivate->setAutoDefault(false);
        connect(deactivate, &QPushButton::clicked, this, [this] {
            _choice = Choice::Deactivate;
            accept();
        });
    }
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("staffCancel"));
    cancel->setAutoDefault(false);
    QPushButton *save =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("staffSave"));
    // Enter in a field saves; it never deactivates or drops what was typed.
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &StaffEditDialog::save);
    outer->addWidget(buttons);
    resize(360, 560);
    // Adding starts with the name; editing leaves the focus where the dialog puts it.
    if (!_editing)
        setDefaultFocus(this, _name);
}

// Both getters trim, so "  1234 " counts as the four-character PIN "1234".
QString StaffEditDialog::name() const
{
    return _name->text().trimmed();
}
QString StaffEditDialog::newPin() const
{
    return _pin->text().trimmed();
}

// Checks run in order and stop at the first failure. Adding with an empty or "123" PIN gives
// pinTooShort. Editing with a blank PIN keeps the old one and skips both PIN checks, even if the
// confirm field has text. "1234" against a confirm of "1235" gives pinMismatch.
void StaffEditDialog::save()
{
    if (name().isEmpty())
        return; // refused without a word
    const QString pin = newPin();
    const bool keepPin = _editing && pin.isEmpty();
    if (!keepPin && pin.size() < 4) {
        _error->setText(L10n::t(QStringLiteral("pinTooShort")));
        return;
    }
    if (!pin.isEmpty() && pin != _confirm->text().trimmed()) {
        _error->setText(L10n::t(QStringLiteral("pinMismatch")));
        return;
    }
    // The choice is set before accept() so the result reader in edit() sees Save rather than None.
    _choice = Choice::Save;
    accept();
}

StaffSettingsScreen::StaffSettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                         QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("staffSettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    ScreenHeader *header = addHeader(layout, L10n::t(QStringLiteral("manageStaff")), QStringLiteral("staff"));
    _add = header->addRoundAddButton(QStringLiteral("staffAdd"), L10n::t(QStringLiteral("addStaff")));
    offerOnlyWhenWritable(_add, _db);

    const EmptyAndRows body = addEmptyAndRows(this, layout, L10n::t(QStringLiteral("noStaffYet")),
                                              QStringLiteral("staffEmpty"), QStringLiteral("staffScroll"));
    _empty = body.empty;
    _rows = body.rows;
    _rowsLayout = body.rowsLayout;

    connect(_add, &QToolButton::clicked, this, [this] { edit(std::nullopt); });
    // The first member, or the add button while there is none.
    setFocusTarget([this]() -> QWidget * {
        for (int i = 0; i < _rowsLayout->count(); ++i)
            if (auto *row = qobject_cast<QPushButton *>(_rowsLayout->itemAt(i)->widget()))
                return row;
        return _add;
    });
    load();
}

void StaffSettingsScreen::load()
{
    // The load is asynchronous; showMembers runs with the list when it arrives.
    loadFrom(_db.staffList(), [this](const QList<Staff> &members) { showMembers(members); });
}

void StaffSettingsScreen::showMembers(const QList<Staff> &members)
{
    // Every load rebuilds all rows from scratch. A divider goes before each row but the first.
    clearLayout(_rowsLayout);
    _empty->setVisible(members.isEmpty());
    for (int i = 0; i < members.size(); ++i) {
        const Staff &m = members[i];
        if (i > 0) {
            QFrame *line = divider(_rows);
            _rowsLayout->addWidget(line);
            line->show();
        }
        // A member without an id gets the suffix 0, so several unsaved members would share one
        // object name.
        const ListRow listRow = beginListRow(_rows, QStringLiteral("staffRow_%1").arg(m.id.value_or(0)), {});
        QPushButton *row = listRow.button;
        row->setAutoDefault(true); // Enter opens the focused member
        ElidedLabel *name = addRowTitle(listRow, m.name, QStringLiteral("staffRowName"));
        if (!m.active)
            name->setStyleSheet(theme::textStyle(theme::muted));
        // For example, three keys give "3 permissions".
        addRowSubtitle(listRow,
                       QString::number(m.permissions.size()) + QLatin1Char(' ') +
                           L10n::t(QStringLiteral("permissions")).toLower(),
                       QStringLiteral("staffRowSubtitle"));
        if (!m.active) {
            auto *inactive = new QLabel(L10n::t(QStringLiteral("inactive")), row);
            inactive->setObjectName(QStringLiteral("staffRowInactive"));
            listRow.layout->addWidget(inactive);
        }
        // The member is captured by value, so the row edits the record as it was when loaded.
        connect(row, &QPushButton::clicked, this, [this, m] { edit(m); });
        endListRow(_rowsLayout, row);
    }
    _rowsLayout->addStretch();
    // The rows were made anew: the focused one is gone.
    restoreFocus();
}

void StaffSettingsScreen::edit(const std::optional<Staff> &member)
{
    // A refused beginBusy means an edit is already running, and this click is dropped.
    if (!beginBusy())
        return;
    whenPermitted(
        QStringLiteral("manageStaff"),
        [this, member] {
            // The screen may have been hidden while the permission prompt was open; the busy state
            // must still be ended.
            if (!isVisible()) {
                endBusy();
                return;
            }
            auto *dialog = new StaffEditDialog(member, this);
            // The buttons are found by the object names the dialog set; an add dialog has no
            // staffDeactivate button.
            for (const char *writes : {"staffSave", "staffDeactivate"})
                offerOnlyWhenWritable(dialog->findChild<QPushButton *>(QString::fromLatin1(writes)), _db);
            // The values are copied out while the dialog still exists; the default None stands for
            // any rejection, such as Cancel, Escape or closing the window.
            struct Answer
            {
                StaffEditDialog::Choice choice = StaffEditDialog::Choice::None;
                QString name, pin;
                QStringList permissions;
                bool active = true;
            };
            settle(openForResult<Answer>(dialog,
                                         [](QDialog *d, int r) {
                                             auto *dlg = static_cast<StaffEditDialog *>(d);
                                             if (r != QDialog::Accepted)
                                                 return Answer{};
                                             return Answer{dlg->choice(), dlg->name(), dlg->newPin(),
                                                           dlg->permissions(), dlg->active()};
                                         }),
                   this, [this, member](const Answer &a) {
                       // Nothing is written for a dismissed dialog, but the busy state still has
                       // to end.
                       if (a.choice == StaffEditDialog::Choice::None) {
                           endBusy();
                           return;
                       }
                       write(member, a.choice, a.name, a.pin, a.permissions, a.active);
                   });
        },
        [this] { endBusy(); });
}

void StaffSettingsScreen::write(const std::optional<Staff> &member, StaffEditDialog::Choice choice,
                                const QString &name, const QString &newPin, const QStringList &permissions,
                                bool active)
{
    // Shared by all three writes. A StaffLockoutError gets its own message; any other error is
    // shown as its text.
    auto writeFailed = [this](const std::exception &e) {
        // The dialog is closed; the list stays as it was.
        endBusy();
        if (dynamic_cast<const StaffLockoutError *>(&e))
            failed(L10n::t(QStringLiteral("staffLockout")));
        else
            failed(errorText(e));
    };
    // Deactivation needs a stored id. Without one, the code falls through and saves the typed
    // values instead.
    if (choice == StaffEditDialog::Choice::Deactivate && member && member->id) {
        // The session is left alone, also for the active member: they stay signed in.
        settle(
            _db.deactivateStaff(*member->id), this,
            [this] {
                endBusy();
                load();
            },
            writeFailed);
        return;
    }
    const std::optional<Staff> actor = _session.current();
    Staff s;
    s.id = member ? member->id : std::nullopt;
    s.name = name;
    // A new PIN always gets a fresh salt. A new member always reaches this branch, since save()
    // demanded at least four characters. An edit with a blank PIN keeps the stored hash and salt
    // as a pair.
    if (!newPin.isEmpty()) {
        s.pinSalt = generateSalt();
        s.pinHash = hashPin(newPin, s.pinSalt);
    } else if (member) {
        s.pinHash = member->pinHash;
        s.pinSalt = member->pinSalt;
    }
    s.permissions = permissions;
    // The dialog's active flag counts only when editing; inserts are always active.
    s.active = member ? active : true;
    // A new member's creator is the signed-in actor. An existing member keeps their creator; only
    // a missing creator id is filled from the actor, while the creator name is left as stored.
    if (!member) {
        s.createdByStaffId = actor ? actor->id : std::nullopt;
        s.createdByStaffName = actor ? actor->name : QString();
    } else {
        s.createdByStaffId = member->createdByStaffId;
        s.createdByStaffName = member->createdByStaffName;
        if (!s.createdByStaffId)
            s.createdByStaffId = actor ? actor->id : std::nullopt;
    }
    // The updater is the actor on inserts too.
    s.updatedByStaffId = actor ? actor->id : std::nullopt;
    s.updatedByStaffName = actor ? actor->name : QString();

    // After either write succeeds, the record is compared with the session; a match replaces the
    // session's copy before the list reloads.
    auto saved = [this](Staff record) {
        // A member editing themself works with the new name and permissions at once.
        const auto &current = _session.current();
        // Both ids must be present, so two records without ids never count as the same member.
        if (current && current->id && current->id == record.id)
            _session.set(record);
        endBusy();
        load();
    };
    if (!member) {
        settle(
            _db.insertStaff(s), this,
            [s, saved](qint64 id) mutable {
                s.id = id;
                saved(s);
            },
            writeFailed);
    } else {
        settle(
            _db.updateStaff(s), this, [s, saved] { saved(s); }, writeFailed);
    }
}
