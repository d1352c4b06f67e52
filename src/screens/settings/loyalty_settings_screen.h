#pragma once

#include <QWidget>

class AppDb;
class ActiveStaffSession;
class AppSettings;
class QComboBox;
class QLabel;
class QLineEdit;

// The loyalty mode and its numbers: points earned per currency unit and the worth of a point,
// or the punches needed for a free item. Save asks manageLoyaltySettings.
class LoyaltySettingsScreen : public QWidget
{
    Q_OBJECT
public:
    LoyaltySettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                          QWidget *parent = nullptr);

    bool saving() const { return _saving; }

private:
    void redraw();
    void save();
    // Stores the form when every number reads; otherwise shows why under the fields.
    void store();

    AppDb &_db;
    ActiveStaffSession &_session;
    AppSettings &_settings;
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
    bool _saving = false;
};
