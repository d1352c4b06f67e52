#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"

#include <QDialog>
#include <optional>

class PinField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// Adds a member (no member given) or edits one: name, PIN twice, the active switch and the
// permissions. Changes stay in the dialog until saved.
class StaffEditDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Choice
    {
        None,
        Save,
        Deactivate
    };

    StaffEditDialog(const std::optional<Staff> &member, QWidget *parent);

    Choice choice() const { return _choice; }
    QString name() const;
    // Without blanks at either end; empty keeps the current PIN of a member.
    QString newPin() const;
    const QStringList &permissions() const { return _permissions; }
    bool active() const { return _active; }

private:
    void save();

    bool _editing;
    QLineEdit *_name;
    PinField *_pin;
    PinField *_confirm;
    QLabel *_error;
    QStringList _permissions;
    bool _active = true;
    Choice _choice = Choice::None;
};

// Every member, deactivated ones included; adds, edits and deactivates them.
class StaffSettingsScreen : public ScreenBase
{
    Q_OBJECT
public:
    StaffSettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                        QWidget *parent = nullptr);

    // Runs after every save or deactivation.
    void load();
    // Adds a member (none) or edits one, after the "manageStaff" check.
    void edit(const std::optional<Staff> &member);

private:
    void showMembers(const QList<Staff> &members);
    void write(const std::optional<Staff> &member, StaffEditDialog::Choice choice, const QString &name,
               const QString &newPin, const QStringList &permissions, bool active);

    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    QLabel *_empty;
    QToolButton *_add;
};
