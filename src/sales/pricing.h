#pragma once

#include "data/models.h"

#include <QList>
#include <QPair>
#include <optional>

// The pricing rules of a sale, shared by the register and the invoice editor: subtotal, tax
// per rate, promotion, loyalty and punch-card rewards, and the total. Pure and unrounded: every
// amount is computed afresh from the input, and rounding happens only where amounts are shown.
namespace sales {

// One line as the rules see it. The editor passes its parsed row fields (an empty field as 0).
struct PriceLine
{
    OptId itemId; // none for a row typed by hand
    OptId parentItemId; // the item whose variant the line sells; a promotion on it covers the line
    double qty = 0;
    double price = 0; // unit price
    double taxPercent = 0;
    // Whether the line is written on the document. The editor prices every row it shows, so its
    // totals follow each keystroke, but leaves out a row without a name or of quantity 0; such a
    // row neither gives nor spends the punch-card reward.
    bool saved = true;
};

// What a stored document brings back when it is opened again in the editor: its booked
// rewards stand in place of the computed ones.
struct StoredRewards
{
    double promotionDiscount = 0;
    double loyaltyDiscount = 0;
    bool punchCardRedeemed = false;
};

// Everything the rules read.
struct PricingInput
{
    QList<PriceLine> lines;
    double manualDiscount = 0; // as typed; see PricingResult::manualDiscount
    std::optional<Promotion> promotion;
    QList<qint64> eligibleItemIds; // the promotion's items; empty means every line
    std::optional<LoyaltyAccount> loyaltyAccount;
    bool redeemPoints = false;
    bool redeemPunchCard = false;
    double pointValue = 0.01;    // loyaltyPointValueInCurrency: the money value of one point
    qint64 punchCardTarget = 10; // punches needed for the reward

    // The invoice editor's options.
    bool reverseCharge = false;        // no tax at all: empty breakdown, tax total 0
    bool taxTotalOverAllRates = false; // tax total over every rate, rates of 0 or below included
    std::optional<StoredRewards> stored;
};

// Every amount of a sale.
struct PricingResult
{
    double subtotal = 0;
    // The manual discount in effect: the typed one, at least 0 and at most what is left of the
    // subtotal after the promotion, the punch-card reward and a stored loyalty discount. It is the
    // discount that is shown and stored, so a document never names more than it took off.
    double manualDiscount = 0;
    QList<QPair<double, double>> taxByRate; // (rate, tax), rates above 0, highest rate first
    double taxTotal = 0;
    double eligibleSubtotal = 0;
    double buy2Get1Discount = 0;
    double promotionDiscount = 0;
    double maxLoyaltyDiscount = 0;
    double loyaltyDiscount = 0;
    double loyaltyPointsToRedeem = 0;
    bool punchCardReady = false;
    // Whether the punch-card reward counts in this sale (what a document stores as
    // punchCardRedeemed).
    bool punchCardInEffect = false;
    double punchCardDiscount = 0;
    double total = 0; // before the tip
};

// Sum of qty × price over the lines, in order.
double subtotalOf(const QList<PriceLine> &lines);

// Tax per rate over the undiscounted line amounts, highest rate first; lines at 0 % or below
// make no entry.
QList<QPair<double, double>> taxByRateOf(const QList<PriceLine> &lines);

// Whether a line counts for the promotion: every line when `eligibleItemIds` is empty, else a
// line whose item id or whose parent item's id is listed (a promotion on an item covers its
// variants).
bool isEligible(const PriceLine &line, const QList<qint64> &eligibleItemIds);

// Every third unit price of the eligible units sorted from the most expensive: in each run of
// three units the cheapest is free.
double buy2Get1DiscountOf(const QList<PriceLine> &lines, const QList<qint64> &eligibleItemIds);

// The discount of `promotion` on the lines (0 without a promotion). A negative percentage gives
// 0 rather than raising the bill; a fixed amount on an eligible subtotal below 0 gives 0.
double promotionDiscountOf(const std::optional<Promotion> &promotion, const QList<PriceLine> &lines,
                           const QList<qint64> &eligibleItemIds);

// Whether the account's punch card holds the reward.
bool punchCardReadyFor(const std::optional<LoyaltyAccount> &account, qint64 target);

// The lowest unit price among the lines that are saved (one unit of the cheapest line is free),
// so the reward the total takes off is the one the stored document shows; 0 without such lines.
double cheapestPrice(const QList<PriceLine> &lines);

// The most a manual discount can take off the sale described by `in`: the subtotal less the
// promotion, the punch-card reward and a stored loyalty discount, never below 0.
double manualDiscountRoom(const PricingInput &in);

// Every amount of the sale described by `in`. With `stored` rewards, the points to redeem are 0:
// the stored document keeps the points it booked.
PricingResult computePricing(const PricingInput &in);

// The tax rate of a line whose item has none of its own: the first preset rate of the business
// country, or 0 when the country has none.
double defaultTaxPercent(const QString &businessCountryCode);

// A rate as the totals label it: whole ("22") when whole, else its shortest decimal form ("5.5").
QString rateText(double rate);

} // namespace sales
