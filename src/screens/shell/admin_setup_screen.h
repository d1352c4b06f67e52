#pragma once

#include <QWidget>

class AppDb;
class ActiveStaffSession;
class PinField;
class QLabel;
class QLineEdit;
class QPushButton;

// First-run set-up while the staff table is empty: creates the administrator, who holds every
// permission, and signs them in.
class AdminSetupScreen : public QWidget
{
    Q_OBJECT
public:
    AdminSetupScreen(AppDb &db, ActiveStaffSession &session, QWidget *parent = nullptr);

    bool saving() const { return _saving; }

private:
    void submit();

    AppDb &_db;
    ActiveStaffSession &_session;
    QLineEdit *_name;
    PinField *_pin;
    PinField *_confirm;
    QLabel *_error;
    QPushButton *_save;
    bool _saving = false;
};
