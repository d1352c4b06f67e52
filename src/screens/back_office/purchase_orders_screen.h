#pragma once

#include "base/clock.h"
#include "data/models.h"
#include "widgets/screen_base.h"

#include <QColor>
#include <QDialog>
#include <QList>

class FloatingAddButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ScreenHeader;

// The label and colour of an order's status: "received" and "cancelled" as they are, every
// other value as "ordered".
QString statusLabel(const QString &status);
QColor statusColor(const QString &status);

// What the list shows as an order's total: the ordered quantities at their unit costs.
double purchaseOrderTotal(const PurchaseOrder &order);

// One line of the order being composed, as typed so far.
struct PoLineDraft
{
    OptId itemId;
    QString name;
    QString qty = QStringLiteral("1");
    QString unitCost;

    // A new line for `item`: quantity 1 at the item's price, with two decimals and a point.
    static PoLineDraft fromItem(const Item &item);
};

// Every purchase order, newest first. New orders ask for "managePurchaseOrders" before the
// new-order screen opens; the list reloads after a saved order and whenever an order's
// screen is closed.
class PurchaseOrdersScreen : public ScreenBase
{
    Q_OBJECT
public:
    PurchaseOrdersScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                         Clock clock = systemClock(), QWidget *parent = nullptr);

    const QList<PurchaseOrder> &orders() const { return _orders; }

private:
    void load();
    void showOrders(const QList<PurchaseOrder> &orders);
    void newOrder();
    void openDetail(qint64 id);

    QList<PurchaseOrder> _orders;
    QScrollArea *_scroll;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    QLabel *_empty;
    FloatingAddButton *_add;
};

// Composes a new order: supplier, note and one line per item picked. Save (or the check mark
// in the title bar) writes it and closes; Back discards it. A quantity or unit cost that holds
// no number is named under its field and nothing is written.
class NewPurchaseOrderScreen : public ScreenBase
{
    Q_OBJECT
public:
    NewPurchaseOrderScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                           Clock clock = systemClock(), QWidget *parent = nullptr);

    const QList<PoLineDraft> &drafts() const { return _drafts; }
    // Appends a line for `item` (what Add item does once an item or variant is chosen).
    void addLine(const Item &item);

signals:
    // The order was written; the screen closes right after.
    void saved(qint64 orderId);

private:
    void addItem();
    void removeLine(QWidget *card);
    bool linesRead();
    void save();
    // The order being written: the screen is busy and its writing buttons are off.
    void setSaving(bool saving);

    QLineEdit *_supplier;
    QLineEdit *_note;
    QVBoxLayout *_linesLayout;
    QPushButton *_addItem;
    QPushButton *_save;
    QWidget *_check;
    QList<PoLineDraft> _drafts;
    QList<QWidget *> _cards; // one per draft, in the same order
    int _serial = 0;         // names the cards, never reused
};

// "Receive qty" for one line: filled with what is still to come; only the Receive button
// confirms (Enter does not), and only a quantity above 0: else the reason shows under it.
class ReceiveQtyDialog : public QDialog
{
    Q_OBJECT
public:
    ReceiveQtyDialog(const PurchaseOrderLine &line, QWidget *parent);
    QString text() const;

private:
    void confirm();

    QLineEdit *_qty;
    QLabel *_error;
};

// One order with its lines: receiving a line into stock, cancelling an untouched order.
// Counts as loaded after each load that found the order (or found it gone).
class PurchaseOrderDetailScreen : public ScreenBase
{
    Q_OBJECT
public:
    PurchaseOrderDetailScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, qint64 orderId,
                              QWidget *parent = nullptr);

    const std::optional<PurchaseOrder> &order() const { return _order; }

private:
    void load();
    void showOrder();
    void receive(const PurchaseOrderLine &line);
    void cancelOrder();

    qint64 _orderId;
    std::optional<PurchaseOrder> _order;
    ScreenHeader *_header;
    QStackedWidget *_stack;
    QWidget *_content;
    QVBoxLayout *_contentLayout;
    QLabel *_missing;
};
