#pragma once

#include "widgets/screen_base.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The loyalty mode and its numbers: points earned per currency unit and the worth of a point,
// or the punches needed for a free item. Save asks manageLoyaltySettings.
class LoyaltySettingsScreen : public ScreenBase
{
    Q_OBJECT
public:
    LoyaltySettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                          QWidget *parent = nullptr);

    // Whether Save is on its way (asking for the permission).
    bool saving() const { return busy(); }

private:
    void redraw();
    void save();
    // Stores the form when every number reads; otherwise shows why under the fields.
    void store();

    QComboBox *_mode;
    QWidget *_pointsBox;
    QLineEdit *_perCurrency;
    QLabel *_perCurrencyError;
    QLineEdit *_pointValue;
    QLabel *_pointValueError;
    QWidget *_punchBox;
    QLineEdit *_punchTarget;
    QLabel *_punchTargetError;
    QLabel *_hiddenError;
};
