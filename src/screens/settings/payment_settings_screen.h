#pragma once

#include "widgets/screen_base.h"

class QLineEdit;

// The business's bank, e-invoicing and wallet identifiers, with the fields the business
// country calls for. Every value is stored trimmed on Save, shown or not; none is checked.
class PaymentSettingsScreen : public ScreenBase
{
    Q_OBJECT
public:
    PaymentSettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                          QWidget *parent = nullptr);

private:
    void save();

    QLineEdit *_iban;
    QLineEdit *_bic;
    QLineEdit *_sdi;
    QLineEdit *_pec;
    QLineEdit *_bin;
    QLineEdit *_bkash;
    QLineEdit *_nagad;
    QLineEdit *_link;
};
