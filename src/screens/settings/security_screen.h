#pragma once

#include "widgets/screen_base.h"

#include <QDialog>

class PinField;
class QLabel;
class QPushButton;

// "Change my PIN": the current PIN, then the new one twice. Accepts only when all three pass.
class ChangePinDialog : public QDialog
{
    Q_OBJECT
public:
    ChangePinDialog(const QString &pinHash, const QString &pinSalt, QWidget *parent);
    // The new PIN without blanks at either end, once accepted.
    QString newPin() const;

private:
    void save();

    QString _hash;
    QString _salt;
    PinField *_current;
    PinField *_newPin;
    PinField *_confirm;
    QLabel *_error;
};

// Every signed-in member changes their own PIN here; members who manage staff also find the
// staff list.
class SecuritySettingsScreen : public ScreenBase
{
    Q_OBJECT
public:
    SecuritySettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                           QWidget *parent = nullptr);

private:
    void changeMyPin();

    QPushButton *_changePin;
};
