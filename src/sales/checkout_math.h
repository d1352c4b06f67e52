#pragma once

#include "data/models.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The arithmetic of taking payment, shared by the register's checkout and the invoice editor's
// payment rows: grand total, amount paid, remaining and change, the quick amounts and tips
// offered, gift-card limits, splitting a bill, and the capping that turns what the cashier
// entered into the payments a document stores. Pure functions over plain payment rows.
namespace sales {

// One payment entered but not stored yet (a pending payment of the checkout, a payment row of
// the editor).
struct PendingPayment
{
    QString method = QStringLiteral("cash");
    double amount = 0;
    OptId giftCardId;
    QString label; // shown under the method: the gift card's code
    // The card's balance when it was looked up; none when unknown (a row carried over from a
    // stored document).
    std::optional<double> giftCardBalance;
};

// What the checkout answers: the payments to store (never more than the total plus the tip)
// and the tip.
struct CheckoutResult
{
    QList<InvoicePayment> payments;
    double tip = 0;
};

// Below this difference the checkout shows neither the change nor a remaining amount.
constexpr double kShownDifference = 0.01;

// The total plus the tip.
double grandTotal(double total, double tip);
// The sum of the entered amounts, in order, from 0.
double paidSoFar(const QList<PendingPayment> &payments);
// Grand total less what was entered; below 0 when more was entered.
double remainingOf(double total, double tip, const QList<PendingPayment> &payments);
// What was entered beyond the grand total, else 0.
double changeOf(double total, double tip, const QList<PendingPayment> &payments);
// Whether the change line shows (change above 0.01).
bool showsChange(double total, double tip, const QList<PendingPayment> &payments);
// Whether the remaining line shows (no change shown and more than 0.01 left to collect).
bool showsRemaining(double total, double tip, const QList<PendingPayment> &payments);

// The amount a new payment suggests: what remains when above 0, else the grand total.
double suggestedAmount(double total, double tip, const QList<PendingPayment> &payments);

// The amounts offered on the keypad for a suggested amount `d`: d itself, then d rounded up to
// the next multiple of 10, 20 and 50 (10, 20 and 50 themselves when d is 0 or below), without
// duplicates, above 0, lowest first. `d` is taken to the cent first, so a remaining amount
// such as 20.000000000000004 offers 20 and 50.
QList<double> quickAmounts(double d);

// The amounts of the tip sheet: no tip, then 10 %, 15 % and 20 % of the total (discounts and
// tax included, never a previous tip).
QList<double> tipAmounts(double total);

// What a gift card can still pay: its balance less what payments of that card already entered
// take, never below 0. Without it, two payments of one card of 15 would pay 30.
double giftCardRoom(qint64 cardId, double balance, const QList<PendingPayment> &payments);

// The even split: `ways` rounded to the nearest whole number (halves away from 0) cash payments
// of the grand total divided by that number, without rounding. None (leave the payments as
// they are) below 2 ways or above 100.
std::optional<QList<PendingPayment>> splitEvenly(double total, double tip, double ways);
constexpr int kMaxSplitWays = 100;

// The split by seat: one cash payment per seat in ascending seat order, each the grand total in
// proportion to the seat's total; seat totals that sum to 0 or less share the grand total
// evenly. None when fewer than 2 seats hold a line.
std::optional<QList<PendingPayment>> splitBySeat(double total, double tip,
                                                 const QMap<qint64, double> &seatTotals);

// The register's capping: payments of 0 or below are skipped; each payment is limited to what
// is left of the grand total, and one that ends at 0 is dropped, so the stored payments never
// exceed the grand total and an overpayment is taken off the last payments.
QList<InvoicePayment> capPayments(double grandTotal, const QList<PendingPayment> &payments);

// The editor's capping: as capPayments while the grand total is 0 or more, with a gift-card row
// of known balance further limited to what that card has left after the rows before it. Below
// 0, every row whose amount is not 0 is kept as typed.
QList<InvoicePayment> capEditorPayments(double grandTotal, const QList<PendingPayment> &payments);

} // namespace sales
