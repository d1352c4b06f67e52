#pragma once

#include "widgets/screen_base.h"

#include <QWidget>

class PinField;
class QLabel;
class QLineEdit;
class QPushButton;

// First-run set-up while the staff table is empty: creates the administrator, who holds every
// permission, and signs them in.
class AdminSetupScreen : public ScreenBase
{
    Q_OBJECT
public:
    explicit AdminSetupScreen(const ScreenContext &context, QWidget *parent = nullptr);

    // While the administrator is being written.
    bool saving() const { return busy(); }

private:
    void submit();

    QLineEdit *_name;
    PinField *_pin;
    PinField *_confirm;
    QLabel *_error;
    QPushButton *_save;
};
