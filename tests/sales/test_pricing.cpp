/*
 * Tests computePricing and its helpers. It covers subtotal, tax per rate, promotion kinds
 * including buy-two-get-one, loyalty points and the punch card. It also covers reverse charge,
 * rewards carried from a stored document, the cap on the manual discount and promotions that cover
 * variants. Each test builds a PricingInput from the line, promo and account helpers, calls
 * computePricing and checks single fields of the PricingResult. Several also check
 * promotionDiscountOf, manualDiscountRoom or buy2Get1DiscountOf against the same inputs.
 */
#include "sales/pricing.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace sales;

namespace {

// A line without an item id stands for a typed row; such rows count for a promotion only when no
// item ids are listed.
PriceLine line(double qty, double price, double rate = 0, OptId itemId = {})
{
    PriceLine l;
    l.itemId = itemId;
    l.qty = qty;
    l.price = price;
    l.taxPercent = rate;
    return l;
}

// Id and name are fixed; only kind and value change between cases.
Promotion promo(const char *kind, double value)
{
    Promotion p;
    p.id = 7;
    p.name = QStringLiteral("Promo");
    p.kind = QString::fromLatin1(kind);
    p.value = value;
    return p;
}

// Ten punches make the card ready in these tests, nine do not.
LoyaltyAccount account(double points, qint64 punches = 0)
{
    LoyaltyAccount a;
    a.id = 1;
    a.pointsBalance = points;
    a.punchCount = punches;
    return a;
}

} // namespace

// A ready card that is being redeemed still gives 0 when there is no line to take the reward from.
TEST(Pricing, EmptyCartIsAllZero)
{
    PricingInput in;
    in.redeemPunchCard = true;
    in.loyaltyAccount = account(0, 10);
    const PricingResult r = computePricing(in);
    EXPECT_EQ(r.subtotal, 0);
    EXPECT_TRUE(r.taxByRate.isEmpty());
    EXPECT_EQ(r.taxTotal, 0);
    EXPECT_TRUE(r.punchCardReady);
    EXPECT_EQ(r.punchCardDiscount, 0);
    EXPECT_EQ(r.total, 0);
}

TEST(Pricing, TaxPerRateHighestFirstOnUndiscountedAmounts)
{
    PricingInput in;
    in.lines = {line(1, 100, 22), line(2, 25, 10), line(1, 50, 22), line(3, 10, 0)};
    in.manualDiscount = 20;
    in.promotion = promo("percent_off", 10);
    const PricingResult r = computePricing(in);
    // Tax is 22% of 100 + 50 = 33 and 10% of 50 = 5; the 0% line adds no entry. The subtotal is
    // 230, and the 10% promotion takes 23 off it.
    ASSERT_EQ(r.taxByRate.size(), 2);
    EXPECT_EQ(r.taxByRate[0].first, 22);
    EXPECT_DOUBLE_EQ(r.taxByRate[0].second, 33);
    EXPECT_EQ(r.taxByRate[1].first, 10);
    EXPECT_DOUBLE_EQ(r.taxByRate[1].second, 5);
    EXPECT_DOUBLE_EQ(r.taxTotal, 38);
    EXPECT_DOUBLE_EQ(r.subtotal, 230);
    // Discounts lower the net amount, never the tax: 230 - 20 - 23 + 38.
    EXPECT_DOUBLE_EQ(r.total, 225);
}

TEST(Pricing, DiscountsBeyondTheSubtotalStillOweTheTax)
{
    PricingInput in;
    in.lines = {line(1, 20, 22)};
    in.manualDiscount = 30;
    const PricingResult r = computePricing(in);
    // The net amount stops at 0 while the 22% tax on 20 stays due, so the total is just 4.40.
    EXPECT_DOUBLE_EQ(r.total, 4.40);
}

TEST(Pricing, PromotionKinds)
{
    // buy2get1 frees every third whole unit, dearest first. Singles at 10, 8, 6, 4 and 2 free 6
    // and leave an incomplete group. 3 × 9 plus 3 × 1 free 9 and 1. Quantities 2.5 and 0.5 count
    // as 2 and 0 units, which are too few, while 2.5 and 1 give units 4, 4, 3 and free 3. A
    // percentage is not capped at 100, a fixed amount is capped at the eligible subtotal, and an
    // unknown kind acts as buy2get1.
    const struct
    {
        const char *name;
        const char *kind;
        double value;
        QList<PriceLine> lines;
        QList<qint64> eligible;
        double discount;
    } cases[] = {
        {"percent of eligible", "percent_off", 10, {line(1, 30, 0, 1), line(1, 20, 0, 2)}, {}, 5},
        {"percent, no listed item in cart",
         "percent_off",
         10,
         {line(1, 30, 0, 1), line(1, 20, 0, 2)},
         {9},
         0},
        {"percent on listed items only", "percent_off", 10, {line(1, 30, 0, 1), line(1, 20, 0, 2)}, {2}, 2},
        {"percent above 100 has no cap", "percent_off", 150, {line(1, 10, 0, 1)}, {}, 15},
        {"negative percent gives 0", "percent_off", -10, {line(1, 50, 0, 1)}, {}, 0},
        {"fixed above eligible", "fixed_amount_off", 20, {line(1, 15, 0, 1)}, {}, 15},
        {"fixed within eligible", "fixed_amount_off", 5, {line(1, 15, 0, 1)}, {}, 5},
        {"fixed below 0", "fixed_amount_off", -5, {line(1, 15, 0, 1)}, {}, 0},
        {"fixed on a negative eligible subtotal", "fixed_amount_off", 5, {line(1, -15, 0, 1)}, {}, 0},
        {"typed rows count when nothing is listed",
         "percent_off",
         10,
         {line(1, 40), line(1, 60, 0, 1)},
         {},
         10},
        {"typed rows never count for a list", "percent_off", 10, {line(1, 40), line(1, 60, 0, 1)}, {1}, 6},
        {"b2g1 singles",
         "buy2get1",
         0,
         {line(1, 10, 0, 1), line(1, 8, 0, 2), line(1, 6, 0, 3), line(1, 4, 0, 4), line(1, 2, 0, 5)},
         {},
         6},
        {"b2g1 three of one", "buy2get1", 0, {line(3, 5, 0, 1)}, {}, 5},
        {"b2g1 two units", "buy2get1", 0, {line(2, 5, 0, 1)}, {}, 0},
        {"b2g1 six units", "buy2get1", 0, {line(3, 9, 0, 1), line(3, 1, 0, 2)}, {}, 10},
        {"b2g1 whole units only", "buy2get1", 0, {line(2.5, 4, 0, 1), line(0.5, 9, 0, 2)}, {}, 0},
        {"b2g1 2.5 + 1 gives three units", "buy2get1", 0, {line(2.5, 4, 0, 1), line(1, 3, 0, 2)}, {}, 3},
        {"unknown kind is b2g1", "something_else", 50, {line(3, 5, 0, 1)}, {}, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PricingInput in;
        in.lines = c.lines;
        in.promotion = promo(c.kind, c.value);
        in.eligibleItemIds = c.eligible;
        EXPECT_DOUBLE_EQ(computePricing(in).promotionDiscount, c.discount);
        // The standalone helper must agree with the discount computePricing reports.
        EXPECT_DOUBLE_EQ(promotionDiscountOf(in.promotion, c.lines, c.eligible), c.discount);
    }
    PricingInput none;
    none.lines = {line(3, 5, 0, 1)};
    // Without a promotion there is no promotion discount.
    EXPECT_EQ(computePricing(none).promotionDiscount, 0);
}

TEST(Pricing, LoyaltyPoints)
{
    PricingInput in;
    in.lines = {line(1, 100)};
    in.loyaltyAccount = account(500);
    // 500 points are worth 5.00 here, within the room the subtotal of 100 leaves.
    EXPECT_DOUBLE_EQ(computePricing(in).maxLoyaltyDiscount, 5.00);
    EXPECT_EQ(computePricing(in).loyaltyDiscount, 0) << "the switch is off";
    EXPECT_EQ(computePricing(in).loyaltyPointsToRedeem, 0);

    in.lines = {line(1, 10)};
    in.manualDiscount = 8;
    // A subtotal of 10 less a manual discount of 8 leaves room for 2.00, which is 200 points at
    // 0.01 each and brings the total to 0.
    EXPECT_DOUBLE_EQ(computePricing(in).maxLoyaltyDiscount, 2.00);
    in.redeemPoints = true;
    PricingResult r = computePricing(in);
    EXPECT_DOUBLE_EQ(r.loyaltyDiscount, 2.00);
    EXPECT_DOUBLE_EQ(r.loyaltyPointsToRedeem, 200);
    EXPECT_DOUBLE_EQ(r.total, 0);

    // The promotion narrows the room; the punch card does not.
    in.manualDiscount = 0;
    in.promotion = promo("fixed_amount_off", 7);
    in.redeemPunchCard = true;
    in.loyaltyAccount = account(500, 10);
    r = computePricing(in);
    // The fixed 7 off leaves 3 of room; the punch-card reward of 10, the only line, is not taken
    // from it.
    EXPECT_DOUBLE_EQ(r.maxLoyaltyDiscount, 3.00);
    EXPECT_DOUBLE_EQ(r.punchCardDiscount, 10);

    // A discount beyond the subtotal leaves no room, never a negative one.
    in.promotion.reset();
    in.redeemPunchCard = false;
    in.manualDiscount = 50;
    EXPECT_EQ(computePricing(in).maxLoyaltyDiscount, 0);

    // A point value of 0 gives nothing to redeem.
    in.manualDiscount = 0;
    in.pointValue = 0;
    r = computePricing(in);
    EXPECT_EQ(r.maxLoyaltyDiscount, 0);
    EXPECT_EQ(r.loyaltyPointsToRedeem, 0);

    // Fractional balances redeem fractional points.
    in.pointValue = 0.01;
    in.loyaltyAccount = account(12.5);
    r = computePricing(in);
    // 12.5 points at 0.01 are worth 0.125, well within the room of 10, so the whole balance is
    // redeemed.
    EXPECT_DOUBLE_EQ(r.loyaltyDiscount, 0.125);
    EXPECT_DOUBLE_EQ(r.loyaltyPointsToRedeem, 12.5);

    // No account, nothing to redeem whatever the switch.
    in.loyaltyAccount.reset();
    EXPECT_EQ(computePricing(in).loyaltyDiscount, 0);
}

TEST(Pricing, PunchCard)
{
    PricingInput in;
    in.lines = {line(3, 4.50, 0, 1), line(1, 2.00, 0, 2)};
    in.loyaltyAccount = account(0, 10);
    in.redeemPunchCard = true;
    PricingResult r = computePricing(in);
    EXPECT_TRUE(r.punchCardReady);
    EXPECT_TRUE(r.punchCardInEffect);
    // The reward is one unit of the cheapest line, 2.00, so 3 × 4.50 + 2.00 = 15.50 becomes 13.50.
    EXPECT_DOUBLE_EQ(r.punchCardDiscount, 2.00);
    EXPECT_DOUBLE_EQ(r.total, 13.50);

    in.loyaltyAccount = account(0, 9); // another customer, card not ready
    r = computePricing(in);
    EXPECT_FALSE(r.punchCardReady);
    EXPECT_FALSE(r.punchCardInEffect);
    EXPECT_EQ(r.punchCardDiscount, 0);

    in.loyaltyAccount = account(0, 10);
    in.redeemPunchCard = false;
    r = computePricing(in);
    // The card is reported ready even when the switch is off, but no reward is taken.
    EXPECT_TRUE(r.punchCardReady);
    EXPECT_EQ(r.punchCardDiscount, 0);

    // An unpriced row makes the reward 0.
    in.redeemPunchCard = true;
    in.lines = {line(1, 4.50), line(1, 0)};
    EXPECT_EQ(computePricing(in).punchCardDiscount, 0);

    // A line that the document will not hold neither gives nor takes the reward, and the manual
    // discount's room counts the reward that is taken.
    in.lines[1].saved = false;
    r = computePricing(in);
    // With the zero-priced line not saved, the cheapest saved unit is 4.50; the 4.50 subtotal less
    // that reward leaves no room for a manual discount.
    EXPECT_DOUBLE_EQ(r.punchCardDiscount, 4.50);
    EXPECT_DOUBLE_EQ(manualDiscountRoom(in), 0);
    in.lines = {line(1, 4.50)};
    in.lines[0].saved = false;
    r = computePricing(in);
    // With no saved line left, the card is still in effect but has nothing to give.
    EXPECT_TRUE(r.punchCardInEffect);
    EXPECT_EQ(r.punchCardDiscount, 0);
}

// The invoice editor's options.
TEST(Pricing, ReverseChargeAndTaxOverEveryRate)
{
    PricingInput in;
    in.lines = {line(1, 100, 22), line(1, 50, 10)};
    PricingResult r = computePricing(in);
    ASSERT_EQ(r.taxByRate.size(), 2);
    // 22% of 100 and 10% of 50; reverse charge removes both, so the total drops by 27.
    EXPECT_DOUBLE_EQ(r.taxByRate[0].second, 22.00);
    EXPECT_DOUBLE_EQ(r.taxByRate[1].second, 5.00);
    const double withTax = r.total;
    in.reverseCharge = true;
    r = computePricing(in);
    EXPECT_TRUE(r.taxByRate.isEmpty());
    EXPECT_EQ(r.taxTotal, 0);
    EXPECT_DOUBLE_EQ(withTax - r.total, 27);

    PricingInput neg;
    neg.lines = {line(1, 100, -5), line(1, 100, 22)};
    neg.taxTotalOverAllRates = true;
    // -5% of 100 is -5 and 22% of 100 is 22, so the total over all rates is 17 while the breakdown
    // lists only the 22% rate. The total is 200 + 17 = 217.
    r = computePricing(neg);
    ASSERT_EQ(r.taxByRate.size(), 1);
    EXPECT_EQ(r.taxByRate[0].first, 22);
    EXPECT_DOUBLE_EQ(r.taxTotal, 17);
    EXPECT_DOUBLE_EQ(r.total, 217);
    neg.taxTotalOverAllRates = false; // the register's rule: the breakdown is the total
    // Without that option the tax total is the breakdown's sum, 22.
    EXPECT_DOUBLE_EQ(computePricing(neg).taxTotal, 22);
}

TEST(Pricing, StoredRewardsStandInForComputedOnes)
{
    PricingInput in;
    in.lines = {line(1, 100, 22)};
    // The first stored field is the promotion discount: 100 + 22 - 10 = 112.
    in.stored = StoredRewards{10, 0, false};
    PricingResult r = computePricing(in);
    EXPECT_DOUBLE_EQ(r.promotionDiscount, 10);
    EXPECT_DOUBLE_EQ(r.total, 112);

    // The stored punch flag gives the cheapest row whether or not a card is ready.
    in.lines = {line(2, 4.50, 0, 1), line(1, 3.00, 0, 2)};
    // The stored loyalty discount of 1.25 applies as it is, with no points to redeem. The stored
    // punch flag takes the cheapest unit, 3.00, from a subtotal of 12.
    in.stored = StoredRewards{0, 1.25, true};
    r = computePricing(in);
    EXPECT_FALSE(r.punchCardReady);
    EXPECT_TRUE(r.punchCardInEffect);
    EXPECT_DOUBLE_EQ(r.punchCardDiscount, 3.00);
    EXPECT_DOUBLE_EQ(r.loyaltyDiscount, 1.25);
    EXPECT_EQ(r.loyaltyPointsToRedeem, 0);
    EXPECT_DOUBLE_EQ(r.total, 12 - 3 - 1.25);

    // A stored promotion discount replaces a promotion that would compute another amount.
    in.promotion = promo("percent_off", 50);
    in.stored = StoredRewards{1, 0, false};
    // The stored 1 wins over the 50% the live promotion would give.
    EXPECT_DOUBLE_EQ(computePricing(in).promotionDiscount, 1);
}

TEST(Pricing, DefaultRateAndRateText)
{
    // A known country code gives its standard rate, an unknown one 0.
    EXPECT_EQ(defaultTaxPercent(QStringLiteral("IT")), 22);
    EXPECT_EQ(defaultTaxPercent(QStringLiteral("ZZ")), 0);
    // Rates print without trailing zeros.
    EXPECT_EQ(rateText(22), QStringLiteral("22"));
    EXPECT_EQ(rateText(5.5), QStringLiteral("5.5"));
    EXPECT_EQ(rateText(0.1), QStringLiteral("0.1"));
}

// The free units are every third one, dearest first, counted over all eligible lines; counting
// them per price must give what listing every unit gives, and a typed quantity of millions
// must not list millions of units.
TEST(Pricing, BuyTwoGetOneCountsUnitsWithoutListingThem)
{
    // Reference that lists every whole unit, sorts dearest first and adds indexes 2, 5, 8 and so
    // on. It is only fed small quantities.
    auto listed = [](const QList<PriceLine> &lines) {
        std::vector<double> units;
        for (const PriceLine &l : lines)
            for (int n = 0; n < int(std::floor(l.qty)); ++n)
                units.push_back(l.price);
        std::sort(units.begin(), units.end(), std::greater<double>());
        double d = 0;
        for (size_t i = 2; i < units.size(); i += 3)
            d += units[i];
        return d;
    };
    const QList<QList<PriceLine>> cases = {
        {line(1, 9), line(1, 5), line(1, 1)},
        {line(4, 2), line(2, 7), line(5, 3)},
        {line(2.9, 4), line(1, 4), line(7, 0.5), line(0.4, 100)},
        {line(3, 1), line(3, 1), line(3, 2)},
        {line(10, 6), line(1, 8)},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(buy2Get1DiscountOf(c, {}), listed(c));
    // 3e9 units at 2 free 1e9 units, worth 2e9; the reference is not used here since it would list
    // every unit.
    EXPECT_DOUBLE_EQ(buy2Get1DiscountOf({line(3e9, 2)}, {}), 2e9);
    // 1e15 + 2 units sort as 5, 5, then ones, so every free unit costs 1, and there are (1e15 + 2)
    // / 3 = 333333333333334 of them.
    EXPECT_DOUBLE_EQ(buy2Get1DiscountOf({line(1e15, 1), line(2, 5)}, {}), 333333333333334.0);
}

// A manual discount counts between 0 and what is left after the other deductions, and that is
// the discount shown and stored: a document never names more than it took off.
TEST(Pricing, ManualDiscountIsCappedToWhatItCanTakeOff)
{
    // A discount of 3 on 4.50 leaves 1.50, and adding the 0.45 tax gives 1.95. A fixed 2 off 10
    // leaves 8 to take. The punch card takes 2 off 6.50, leaving 4.50, and a stored loyalty
    // discount of 1.25 leaves 8.75. A negative subtotal leaves nothing.
    const struct
    {
        const char *name;
        QList<PriceLine> lines;
        double typed;
        std::optional<Promotion> promotion;
        bool punchCard;
        std::optional<StoredRewards> stored;
        double counted;
        double total;
    } cases[] = {
        {"-50 counts as 0", {line(1, 100, 22)}, -50, {}, false, {}, 0, 122},
        {"within the subtotal", {line(1, 4.50, 10)}, 3, {}, false, {}, 3, 1.95},
        {"10 on a 4.50 sale", {line(1, 4.50, 10)}, 10, {}, false, {}, 4.50, 0.45},
        {"after a fixed promotion", {line(1, 10, 0, 1)}, 20, promo("fixed_amount_off", 2), false, {}, 8, 0},
        {"after the punch-card reward", {line(1, 4.50, 0, 1), line(1, 2, 0, 2)}, 20, {}, true, {}, 4.50, 0},
        {"after a stored loyalty discount",
         {line(1, 10)},
         20,
         {},
         false,
         StoredRewards{0, 1.25, false},
         8.75,
         0},
        {"a negative subtotal takes nothing", {line(1, -5)}, 3, {}, false, {}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PricingInput in;
        in.lines = c.lines;
        in.manualDiscount = c.typed;
        in.promotion = c.promotion;
        in.stored = c.stored;
        if (c.punchCard) {
            in.loyaltyAccount = account(0, 10);
            in.redeemPunchCard = true;
        }
        const PricingResult r = computePricing(in);
        EXPECT_DOUBLE_EQ(r.manualDiscount, c.counted);
        EXPECT_NEAR(r.total, c.total, 1e-9);
        // manualDiscountRoom is the upper bound, so clamping the typed amount between 0 and that
        // room gives the counted discount.
        EXPECT_DOUBLE_EQ(std::clamp(c.typed, 0.0, manualDiscountRoom(in)), c.counted);
    }

    // The loyalty points get the room the counted discount leaves.
    PricingInput in;
    in.lines = {line(1, 10)};
    in.manualDiscount = 30;
    in.loyaltyAccount = account(500);
    // A discount of 30 on 10 uses all the room; -30 below counts as 0, leaving the full 5 the 500
    // points are worth.
    EXPECT_EQ(computePricing(in).maxLoyaltyDiscount, 0);
    in.manualDiscount = -30;
    EXPECT_DOUBLE_EQ(computePricing(in).maxLoyaltyDiscount, 5) << "a negative discount makes no room";
}

// A promotion on an item covers its variants: a line of a variant counts when the variant or
// its parent is listed.
TEST(Pricing, APromotionOnAnItemCoversItsVariants)
{
    const qint64 beer = 10, media = 11, piccola = 12, wine = 20;
    // Builds a line for a variant whose parent is the given item.
    auto variant = [](double qty, double price, qint64 id, qint64 parent) {
        PriceLine l = line(qty, price, 0, id);
        l.parentItemId = parent;
        return l;
    };
    const struct
    {
        const char *name;
        QList<qint64> listed;
        double discount;
    } cases[] = {
        {"the parent listed", {beer}, 3.50},
        {"one variant listed", {piccola}, 0},
        {"both variants listed", {media, piccola}, 3.50},
        {"another item listed", {wine}, 0},
        {"every item: the wine joins the units", {}, 5.00},
    };
    // Two media at 5.00 and one piccola at 3.50, both variants of beer, plus one wine at 9.
    const QList<PriceLine> lines = {variant(2, 5.00, media, beer), variant(1, 3.50, piccola, beer),
                                    line(1, 9, 0, wine)};
    // Listing beer or both variants gives units 5, 5, 3.50 and frees 3.50, while piccola alone is
    // a single unit. With no list the wine joins as 9, 5, 5, 3.50, and the third dearest is 5.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PricingInput in;
        in.lines = lines;
        in.promotion = promo("buy2get1", 0);
        in.eligibleItemIds = c.listed;
        EXPECT_DOUBLE_EQ(computePricing(in).promotionDiscount, c.discount);
    }
    PricingInput pct;
    pct.lines = lines;
    pct.promotion = promo("percent_off", 10);
    pct.eligibleItemIds = {beer};
    const PricingResult r = computePricing(pct);
    // The percentage applies to the beer variants, 10 + 3.50 = 13.50, giving 1.35.
    EXPECT_DOUBLE_EQ(r.eligibleSubtotal, 13.50);
    EXPECT_DOUBLE_EQ(r.promotionDiscount, 1.35);
}
