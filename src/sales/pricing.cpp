#include "sales/pricing.h"

#include "data/line_amount.h"
#include "reference/vat_rates.h"

#include <QLocale>
#include <QMap>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace sales {

double subtotalOf(const QList<PriceLine> &lines)
{
    double sum = 0.0;
    for (const PriceLine &l : lines)
        sum += lineAmount(l.qty, l.price);
    return sum;
}

QList<QPair<double, double>> taxByRateOf(const QList<PriceLine> &lines)
{
    // Rates are matched as exact numbers; QMap keeps them sorted, read back highest first.
    QMap<double, double> byRate;
    for (const PriceLine &l : lines) {
        if (!(l.taxPercent > 0))
            continue;
        byRate[l.taxPercent] += lineAmount(l.qty, l.price) * l.taxPercent / 100;
    }
    QList<QPair<double, double>> out;
    out.reserve(byRate.size());
    for (auto it = byRate.constEnd(); it != byRate.constBegin();) {
        --it;
        out.append({it.key(), it.value()});
    }
    return out;
}

bool isEligible(const PriceLine &line, const QList<qint64> &eligibleItemIds)
{
    if (eligibleItemIds.isEmpty())
        return true;
    return (line.itemId && eligibleItemIds.contains(*line.itemId)) ||
           (line.parentItemId && eligibleItemIds.contains(*line.parentItemId));
}

namespace {

double eligibleSubtotalOf(const QList<PriceLine> &lines, const QList<qint64> &eligibleItemIds)
{
    if (eligibleItemIds.isEmpty())
        return subtotalOf(lines);
    double sum = 0.0;
    for (const PriceLine &l : lines)
        if (isEligible(l, eligibleItemIds))
            sum += lineAmount(l.qty, l.price);
    return sum;
}

} // namespace

double buy2Get1DiscountOf(const QList<PriceLine> &lines, const QList<qint64> &eligibleItemIds)
{
    // Every third of the eligible units, dearest first, is free. Units are counted per price
    // rather than listed one by one, so a quantity of a million costs no more than one of three.
    std::vector<std::pair<double, double>> groups; // price, whole units
    for (const PriceLine &l : lines) {
        if (!isEligible(l, eligibleItemIds))
            continue;
        // The whole units only: 2.5 kg counts twice, half a unit not at all.
        const double whole = std::floor(l.qty);
        if (whole >= 1)
            groups.emplace_back(l.price, whole);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    double discount = 0.0;
    double before = 0; // units that stand before this group
    for (const auto &[price, count] : groups) {
        // Free units are those at positions 2, 5, 8, ... counted from 0.
        const double free = std::floor((before + count) / 3) - std::floor(before / 3);
        discount += price * free;
        before += count;
    }
    return discount;
}

double promotionDiscountOf(const std::optional<Promotion> &promotion, const QList<PriceLine> &lines,
                           const QList<qint64> &eligibleItemIds)
{
    if (!promotion)
        return 0;
    const double eligible = eligibleSubtotalOf(lines, eligibleItemIds);
    if (promotion->kind == QLatin1String("percent_off")) {
        // A negative percentage would add to the bill under the name of a discount.
        if (!(promotion->value > 0))
            return 0;
        return eligible * promotion->value / 100;
    }
    if (promotion->kind == QLatin1String("fixed_amount_off")) {
        // Only a negative price can make the eligible subtotal negative; nothing is taken off then.
        if (eligible < 0)
            return 0;
        return std::clamp(promotion->value, 0.0, eligible);
    }
    return buy2Get1DiscountOf(lines, eligibleItemIds);
}

bool punchCardReadyFor(const std::optional<LoyaltyAccount> &account, qint64 target)
{
    return account && account->punchCount >= target;
}

double cheapestPrice(const QList<PriceLine> &lines)
{
    std::optional<double> lowest;
    for (const PriceLine &l : lines)
        if (l.saved)
            lowest = lowest ? std::min(*lowest, l.price) : l.price;
    return lowest.value_or(0);
}

namespace {

// The discounts that do not depend on the manual discount, so it can be capped by them.
struct FixedDeductions
{
    double promotion = 0;
    bool punchCardReady = false;
    bool punchCardInEffect = false;
    double punchCard = 0;
    double storedLoyalty = 0;
};

FixedDeductions fixedDeductionsOf(const PricingInput &in)
{
    FixedDeductions d;
    d.promotion = in.stored ? in.stored->promotionDiscount
                            : promotionDiscountOf(in.promotion, in.lines, in.eligibleItemIds);
    d.punchCardReady = punchCardReadyFor(in.loyaltyAccount, in.punchCardTarget);
    d.punchCardInEffect = in.stored ? in.stored->punchCardRedeemed : (in.redeemPunchCard && d.punchCardReady);
    d.punchCard = d.punchCardInEffect ? cheapestPrice(in.lines) : 0;
    d.storedLoyalty = in.stored ? in.stored->loyaltyDiscount : 0;
    return d;
}

double roomOf(double subtotal, const FixedDeductions &d)
{
    return std::max(0.0, subtotal - d.promotion - d.punchCard - d.storedLoyalty);
}

} // namespace

double manualDiscountRoom(const PricingInput &in)
{
    return roomOf(subtotalOf(in.lines), fixedDeductionsOf(in));
}

PricingResult computePricing(const PricingInput &in)
{
    PricingResult r;
    r.subtotal = subtotalOf(in.lines);

    if (!in.reverseCharge) {
        r.taxByRate = taxByRateOf(in.lines);
        if (in.taxTotalOverAllRates) {
            // A row at a negative custom rate lowers the tax total without a breakdown entry.
            double sum = 0.0;
            for (const PriceLine &l : in.lines)
                sum += lineAmount(l.qty, l.price) * l.taxPercent / 100;
            r.taxTotal = sum;
        } else {
            double sum = 0.0;
            for (const auto &entry : r.taxByRate)
                sum += entry.second;
            r.taxTotal = sum;
        }
    }

    r.eligibleSubtotal = eligibleSubtotalOf(in.lines, in.eligibleItemIds);
    r.buy2Get1Discount = buy2Get1DiscountOf(in.lines, in.eligibleItemIds);
    const FixedDeductions fixed = fixedDeductionsOf(in);
    r.promotionDiscount = fixed.promotion;
    r.punchCardReady = fixed.punchCardReady;
    r.punchCardInEffect = fixed.punchCardInEffect;
    r.punchCardDiscount = fixed.punchCard;
    // A discount below 0 would raise the bill under the name of a discount; one above what is
    // left would be stored and printed while the sale never took it off.
    r.manualDiscount = std::clamp(in.manualDiscount, 0.0, roomOf(r.subtotal, fixed));

    if (in.loyaltyAccount) {
        const double room = std::max(0.0, r.subtotal - r.manualDiscount - r.promotionDiscount);
        const double value = in.loyaltyAccount->pointsBalance * in.pointValue;
        r.maxLoyaltyDiscount = std::min(std::max(value, 0.0), room);
    }
    if (in.stored) {
        r.loyaltyDiscount = in.stored->loyaltyDiscount;
    } else {
        r.loyaltyDiscount = in.redeemPoints ? r.maxLoyaltyDiscount : 0;
    }
    if (!in.stored && in.redeemPoints && in.pointValue > 0)
        r.loyaltyPointsToRedeem = r.loyaltyDiscount / in.pointValue;

    const double net =
        r.subtotal - r.manualDiscount - r.promotionDiscount - r.loyaltyDiscount - r.punchCardDiscount;
    r.total = std::max(0.0, net) + r.taxTotal;
    return r;
}

double defaultTaxPercent(const QString &businessCountryCode)
{
    const QList<VatRate> rates = ratesFor(businessCountryCode);
    return rates.isEmpty() ? 0 : rates.first().rate;
}

QString rateText(double rate)
{
    if (rate == std::trunc(rate) && std::abs(rate) < 1e15)
        return QString::number(qint64(rate));
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

} // namespace sales
