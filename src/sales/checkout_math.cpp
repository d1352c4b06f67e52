/*
 * Computes checkout figures from the sale total, the tip and the list of pending payments, summing
 * that list again on each call instead of keeping state. The tests for showing change or a
 * remaining amount allow a tiny tolerance, so floating-point noise never shows a one-cent line.
 * The split functions build new payment rows with the default cash method. The two capping
 * functions turn pending rows into stored InvoicePayment rows, trimming amounts in list order so
 * earlier rows keep their full amount.
 */
#include "sales/checkout_math.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace sales {

double grandTotal(double total, double tip)
{
    return total + tip;
}

double paidSoFar(const QList<PendingPayment> &payments)
{
    double sum = 0.0;
    for (const PendingPayment &p : payments)
        sum += p.amount;
    return sum;
}

double remainingOf(double total, double tip, const QList<PendingPayment> &payments)
{
    return grandTotal(total, tip) - paidSoFar(payments);
}

double changeOf(double total, double tip, const QList<PendingPayment> &payments)
{
    const double paid = paidSoFar(payments);
    const double grand = grandTotal(total, tip);
    // Never negative: a grand total of 42.30 paid with 50 gives 7.70, and an underpayment gives 0.
    return paid > grand ? paid - grand : 0;
}

namespace {
// A cent typed as such can come out a hair above 0.01 in doubles (42.31 - 42.30); it still
// counts as one cent.
constexpr double kNoise = 1e-9;
} // namespace

bool showsChange(double total, double tip, const QList<PendingPayment> &payments)
{
    // The threshold is 0.01 plus noise, so paying 42.31 for 42.30 shows no change, while 42.32
    // does.
    return changeOf(total, tip, payments) > kShownDifference + kNoise;
}

bool showsRemaining(double total, double tip, const QList<PendingPayment> &payments)
{
    // Change takes precedence, so the two lines never show together.
    return !showsChange(total, tip, payments) &&
           remainingOf(total, tip, payments) > kShownDifference + kNoise;
}

double suggestedAmount(double total, double tip, const QList<PendingPayment> &payments)
{
    const double left = remainingOf(total, tip, payments);
    // Once fully paid or overpaid, the whole grand total is offered again; for example, a total of
    // 30 with 30 paid suggests 30.
    return left > 0 ? left : grandTotal(total, tip);
}

QList<double> quickAmounts(double d)
{
    // Rounds to the cent first, so 20.000000000000004 becomes 20.
    const double cents = std::round(d * 100) / 100;
    QList<double> candidates;
    if (cents <= 0) {
        candidates = {10, 20, 50};
    } else {
        candidates = {cents};
        // Example: 37.5 gives candidates 37.5, 40, 40 and 50, and the duplicate is then dropped to
        // leave 37.5, 40 and 50.
        for (double step : {10.0, 20.0, 50.0})
            candidates << std::ceil(cents / step) * step;
    }
    QList<double> out;
    for (double v : candidates)
        if (v > 0 && !out.contains(v))
            out << v;
    std::sort(out.begin(), out.end());
    return out;
}

QList<double> tipAmounts(double total)
{
    // Not rounded: a total of 33.33 offers 3.333, 4.9995 and 6.666.
    return {0.0, 0.10 * total, 0.15 * total, 0.20 * total};
}

double giftCardRoom(qint64 cardId, double balance, const QList<PendingPayment> &payments)
{
    double taken = 0.0;
    for (const PendingPayment &p : payments)
        if (p.giftCardId && *p.giftCardId == cardId && p.amount > 0)
            taken += p.amount;
    return std::max(0.0, balance - taken);
}

std::optional<QList<PendingPayment>> splitEvenly(double total, double tip, double ways)
{
    // The negated test also rejects NaN. Example: std::round turns 2.5 into 3.
    if (!(ways >= 2))
        return std::nullopt;
    const double n = std::round(ways);
    // A mistyped huge count would build that many rows and hang the till.
    if (n > kMaxSplitWays)
        return std::nullopt;
    // Shares are not rounded: 100 split 3 ways gives 33.333… each.
    const double share = grandTotal(total, tip) / n;
    QList<PendingPayment> out;
    for (int i = 0; i < int(n); ++i) {
        PendingPayment p;
        p.amount = share;
        out << p;
    }
    return out;
}

std::optional<QList<PendingPayment>> splitBySeat(double total, double tip,
                                                 const QMap<qint64, double> &seatTotals)
{
    if (seatTotals.size() < 2)
        return std::nullopt;
    const double grand = grandTotal(total, tip);
    double sum = 0.0;
    for (double v : seatTotals)
        sum += v;
    QList<PendingPayment> out;
    for (auto it = seatTotals.constBegin(); it != seatTotals.constEnd(); ++it) {
        PendingPayment p;
        // Free seated lines only: nothing to weigh the shares by, so every seat pays alike.
        p.amount = sum > 0 ? grand * it.value() / sum : grand / double(seatTotals.size());
        out << p;
    }
    return out;
}

QList<InvoicePayment> capPayments(double grandTotal, const QList<PendingPayment> &payments)
{
    double left = grandTotal;
    QList<InvoicePayment> out;
    for (const PendingPayment &p : payments) {
        // The negated test also skips NaN amounts.
        if (!(p.amount > 0))
            continue;
        double amount = p.amount;
        // Example: a grand total of 50 with payments 30, 30 and 10 stores 30 and 20, and the 10 is
        // dropped.
        if (left <= 0)
            amount = 0;
        else if (amount >= left)
            amount = left;
        if (amount > 0) {
            InvoicePayment stored;
            stored.method = p.method;
            stored.amount = amount;
            stored.giftCardId = p.giftCardId;
            out << stored;
            left -= amount;
        }
    }
    return out;
}

QList<InvoicePayment> capEditorPayments(double grandTotal, const QList<PendingPayment> &payments)
{
    QList<InvoicePayment> out;
    // A negative grand total keeps every nonzero row unchanged, negatives included, with no card
    // limit.
    if (grandTotal < 0) {
        for (const PendingPayment &p : payments) {
            if (p.amount == 0)
                continue;
            InvoicePayment stored;
            stored.method = p.method;
            stored.amount = p.amount;
            stored.giftCardId = p.giftCardId;
            out << stored;
        }
        return out;
    }
    double left = grandTotal;
    QHash<qint64, double> cardTaken;
    for (const PendingPayment &p : payments) {
        if (!(p.amount > 0))
            continue;
        double amount = p.amount;
        if (left <= 0)
            amount = 0;
        else if (amount >= left)
            amount = left;
        // Only gift-card rows with a known balance are limited. cardTaken is keyed by card id, so
        // a row without an id is checked against the full balance.
        const bool limitedByCard = p.method == QLatin1String("gift_card") && p.giftCardBalance;
        if (limitedByCard) {
            double room = *p.giftCardBalance;
            if (p.giftCardId)
                room -= cardTaken.value(*p.giftCardId);
            // Example: a card of balance 15 used in two rows of 10 stores 10 and then 5.
            amount = std::min(amount, std::max(0.0, room));
        }
        if (amount > 0) {
            InvoicePayment stored;
            stored.method = p.method;
            stored.amount = amount;
            stored.giftCardId = p.giftCardId;
            out << stored;
            left -= amount;
            // Only the amount actually stored counts against the card.
            if (limitedByCard && p.giftCardId)
                cardTaken[*p.giftCardId] += amount;
        }
    }
    return out;
}

} // namespace sales
