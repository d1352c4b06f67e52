#pragma once

#include "data/models.h"
#include "reference/vies_lookup.h"

#include <QFuture>
#include <QUrl>
#include <optional>

#include "bottom_sheet.h"

class AppDb;
class AppSettings;
class ActiveStaffSession;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// Where the form gets what is not the customer: the program's own settings, staff session
// and VIES service unless a test gives others.
struct CustomerFormOptions
{
    AppSettings *settings = nullptr;
    ActiveStaffSession *session = nullptr;
    QUrl viesService = viesDefaultService();
    int viesTimeoutMs = 10000;
};

// The one form in which a customer is added (no `existing`) or edited. Answers the saved
// customer with its database id, or none when cancelled or dismissed. No field is required.
QFuture<std::optional<Customer>> showCustomerForm(QWidget *screen, AppDb &db,
                                                  const std::optional<Customer> &existing = std::nullopt,
                                                  const CustomerFormOptions &options = {});

class CustomerForm : public BottomSheet
{
    Q_OBJECT
public:
    CustomerForm(AppDb &db, const std::optional<Customer> &existing, const CustomerFormOptions &options,
                 QWidget *parent);

    const std::optional<Customer> &saved() const { return _saved; }
    // The customer the fields describe now, with the staff marks of a save at this moment.
    Customer customerFromFields() const;

private:
    void save();
    void validateVatId();
    void showVatResult();

    AppDb &_db;
    AppSettings &_settings;
    ActiveStaffSession &_session;
    std::optional<Customer> _existing;
    QUrl _viesService;
    int _viesTimeoutMs;

    QLineEdit *_name;
    QComboBox *_dial;
    QLineEdit *_phone;
    QLineEdit *_email;
    QLineEdit *_address;
    QPlainTextEdit *_notes;
    QLineEdit *_vatId = nullptr; // only for a business in the EU
    QToolButton *_vatCheck = nullptr;
    QProgressBar *_vatBusy = nullptr;
    QLabel *_vatResult = nullptr;
    QLabel *_error;
    QPushButton *_saveButton;

    bool _checking = false;
    std::optional<ViesResult> _lastCheck;
    bool _saving = false;
    std::optional<Customer> _saved;
};
