#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"
#include "widgets/unread_rows.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class ScreenHeader;

// The label of a loyalty ledger kind; any kind not listed reads as a manual adjustment.
QString ledgerKindLabel(const QString &kind);
// The amount of a ledger line: the points change, or the punch change when no points moved,
// with "+" before a positive amount.
QString ledgerAmountText(const LoyaltyLedgerEntry &entry);
// The number the amount of a line is coloured by: green from 0 up, red below.
double ledgerAmount(const LoyaltyLedgerEntry &entry);

// Adds points to a customer's account (a negative number removes them). The number takes a
// point as its only decimal separator; unreadable text or 0 closes the dialog without a
// change. The write happens while the dialog is open, which closes only once it has succeeded.
class AdjustPointsDialog : public QDialog
{
    Q_OBJECT
public:
    AdjustPointsDialog(AppDb &db, qint64 customerId, QWidget *parent);

    bool adjusted() const { return _adjusted; }
    // The reason as typed, trimmed. The ledger has no place for it, so it is not stored.
    QString reason() const;
    void reject() override;

private:
    void save();

    AppDb &_db;
    qint64 _customerId;
    QLineEdit *_points;
    QLineEdit *_reason;
    QPushButton *_save;
    bool _saving = false;
    bool _adjusted = false;
};

// One customer's page, over the whole window: contact details, the loyalty balance with its
// newest movements and a manual points adjustment, and the customer's documents. A customer
// that no longer exists keeps the page in its loading view (and the page is not loaded).
class CustomerDetailScreen : public ScreenBase
{
    Q_OBJECT
public:
    // The newest ledger entries the page lists.
    static constexpr int kLedgerLines = 20;

    CustomerDetailScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, qint64 customerId,
                         QWidget *parent = nullptr);

    void load();
    void editCustomer();
    void adjustPoints();

private:
    struct Page
    {
        Customer customer;
        std::optional<LoyaltyAccount> account;
        QList<LoyaltyLedgerEntry> ledger;
        QList<Invoice> documents;
    };
    void present(const Page &page);
    QWidget *contactCard(const Customer &c, QWidget *parent);
    QWidget *loyaltyCard(const Page &page, QWidget *parent);
    QWidget *purchaseCards(const QList<Invoice> &documents, QWidget *parent);
    void openDocument(qint64 id);

    qint64 _customerId;
    std::optional<Customer> _customer;
    ScreenHeader *_header;
    QToolButton *_edit;
    QStackedWidget *_stack;
    QScrollArea *_scroll;
    UnreadRowsNotice _unread;
};
