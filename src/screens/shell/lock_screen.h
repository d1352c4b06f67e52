#pragma once

#include <QFuture>
#include <QWidget>

class ActiveStaffSession;
class PinField;
class QLabel;

// "Log out?" with "Cancel" and "Log out": true only for "Log out". Shared by the lock screen
// and the shell's log-out button.
QFuture<bool> confirmLogout(QWidget *parent);

// Covers the work of a locked session until the active member types their PIN again, or logs
// out.
class LockedScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LockedScreen(ActiveStaffSession &session, QWidget *parent = nullptr);

private:
    void submit();
    void logoutInstead();

    ActiveStaffSession &_session;
    PinField *_pin;
    QLabel *_error;
    bool _asking = false;
};
