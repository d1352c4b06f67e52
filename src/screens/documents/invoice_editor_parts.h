#pragma once

#include "data/models.h"
#include "sales/invoice_draft.h"

#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QFuture>
#include <QStringList>
#include <functional>
#include <optional>

#include "widgets/bottom_sheet.h"

class AppSettings;
class PaymentMethodField;
class QCalendarWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class VatRateField;

// The pieces of the invoice editor's screen: the card of one line row, one payment row, the
// date picker and the customer sheet.

// A card that acts as one button: a click, Enter or Space runs `onClick`.
class ClickableCard : public QFrame
{
public:
    explicit ClickableCard(QWidget *parent = nullptr);
    void setOnClick(std::function<void()> onClick) { _onClick = std::move(onClick); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> _onClick;
};

// The card of one line row. It keeps its fields while the user types; the editor hears each
// change and redraws only the amounts.
class EditorLineCard : public QFrame
{
    Q_OBJECT
public:
    EditorLineCard(const sales::DraftRow &row, AppSettings &settings, QWidget *parent = nullptr);

    void setAmountText(const QString &text);
    // The owner's redraw of the rate; the field is disabled while the reverse charge is in effect.
    void setRate(double rate, bool enabled);
    void setPhoto(const QString &base64);
    void setEditable(bool editable);
    // The messages under the quantity and price fields; an empty text hides one. Each hides
    // again as soon as its field is edited.
    void showQtyError(const QString &message);
    void showPriceError(const QString &message);

    QLineEdit *nameField() const { return _nameField; }
    QLineEdit *qtyField() const { return _qty; }
    QLineEdit *priceField() const { return _price; }
    VatRateField *rateField() const { return _rate; }
    QLabel *amountLabel() const { return _amount; }

    // The round picture of a catalog row: the photo, else the first letter of the name.
    static QPixmap avatar(const QString &name, const QString &photoBase64, int size, const QPalette &palette);

signals:
    void nameEdited(const QString &text);
    void qtyEdited(const QString &text);
    void priceEdited(const QString &text);
    void rateChosen(std::optional<double> rate);
    void removeRequested();

private:
    QString _name;
    QLabel *_picture = nullptr;
    QLineEdit *_nameField = nullptr;
    QLineEdit *_qty;
    QLineEdit *_price;
    QLabel *_qtyError;
    QLabel *_priceError;
    VatRateField *_rate;
    QLabel *_amount;
    QToolButton *_remove;
};

// One payment row: the method, the amount and, with two rows or more, a close button; under a
// looked-up gift card its balance.
class EditorPaymentRow : public QWidget
{
    Q_OBJECT
public:
    EditorPaymentRow(const QStringList &methods, const sales::DraftPayment &payment, bool removable,
                     QWidget *parent = nullptr);

    // Back to `method` after a cancelled look-up.
    void showMethod(const QString &method);
    void setAmountText(const QString &text);
    void setBalance(const std::optional<double> &balance);
    void setEditable(bool editable);
    PaymentMethodField *methodField() const { return _method; }
    QLineEdit *amountField() const { return _amount; }

signals:
    void methodChosen(const QString &key);
    void amountEdited(const QString &text);
    void removeRequested();

private:
    PaymentMethodField *_method;
    QLineEdit *_amount;
    QToolButton *_remove = nullptr;
    QLabel *_balance;
};

// The date picker: a calendar from 1 January 2020 to 1 January 2100. Answers the chosen day, or
// none when dismissed.
QFuture<std::optional<QDate>> showDatePicker(QWidget *screen, const QDate &current);

// What the customer sheet answers: a customer from the list, or the wish to add a new one.
struct CustomerChoice
{
    std::optional<Customer> customer;
    bool addNew = false;
};

// The customer sheet over the lower 72 % of the window: a search field, "New customer" and the
// list, the walk-in customer always first. None when dismissed.
QFuture<std::optional<CustomerChoice>> showCustomerChoice(QWidget *screen, const QList<Customer> &customers);

class CustomerChoiceSheet : public BottomSheet
{
    Q_OBJECT
public:
    CustomerChoiceSheet(const QList<Customer> &customers, QWidget *parent);

    const std::optional<CustomerChoice> &choice() const { return _choice; }
    // Whether `c` is listed for the search text `search`.
    static bool matches(const Customer &c, const QString &search);

private:
    void refill();

    QList<Customer> _customers;
    QLineEdit *_search;
    QListWidget *_list;
    std::optional<CustomerChoice> _choice;
};
