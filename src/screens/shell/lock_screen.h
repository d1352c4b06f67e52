#pragma once

#include "widgets/screen_base.h"

#include <QFuture>
#include <QWidget>

class PinField;
class QLabel;

// "Log out?" with "Cancel" and "Log out": true only for "Log out". Shared by the lock screen
// and the shell's log-out button.
QFuture<bool> confirmLogout(QWidget *parent);

// Covers the work of a locked session until the active member types their PIN again, or logs
// out.
class LockedScreen : public ScreenBase
{
    Q_OBJECT
public:
    explicit LockedScreen(const ScreenContext &context, QWidget *parent = nullptr);

private:
    void submit();
    void logoutInstead();

    PinField *_pin;
    QLabel *_error;
};
