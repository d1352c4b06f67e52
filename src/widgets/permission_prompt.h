#pragma once

#include "data/models.h"

#include <QDialog>
#include <QFuture>
#include <optional>

class AppDb;
class ActiveStaffSession;
class PinField;
class QLabel;

// Whether the active member may do the action guarded by `permission` (one of
// permissionKeys()). When they may not, offers to switch staff on the spot over `screen`; the
// member picked stays active whatever the answer. False without an active member, when the
// prompt is refused, and when `screen` is gone or hidden by the time an answer comes.
QFuture<bool> requirePermission(QWidget *screen, const QString &permission, AppDb &db,
                                ActiveStaffSession &session);

// The switch-staff prompt: "Who's working?" over the active members, then that member's PIN.
// Gives the member, now active, or none (cancelled, nobody to pick, screen gone).
QFuture<std::optional<Staff>> pickActiveStaff(QWidget *screen, AppDb &db, ActiveStaffSession &session);

// Asks `member` for their PIN; true only once the right PIN was typed.
QFuture<bool> verifyStaffPin(QWidget *screen, const Staff &member);

// The interface text of a permission key (its label in the staff dialog).
QString permissionLabel(const QString &key);

// The PIN dialog of the switch-staff prompt. Wrong PINs keep it open, with no limit.
class StaffPinDialog : public QDialog
{
    Q_OBJECT
public:
    StaffPinDialog(const Staff &member, QWidget *parent);

private:
    void submit();

    Staff _member;
    PinField *_pin;
    QLabel *_error;
};
