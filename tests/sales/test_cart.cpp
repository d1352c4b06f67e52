/*
 * Exercises sales::Cart, which holds a sale's lines together with its customer, promotion,
 * loyalty, discount and tab state. Tests drive it through addItem, quantity and price edits,
 * loading a saved tab, and reset. Results are read back through pricing(), seatTotals() and
 * snapshot(), while QSignalSpy checks which signal fires and which row it names.
 */
#include "sales/cart.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sales;

namespace {

// The unit is always "pc", so the snapshot's unit can be checked. An empty rate means the item has
// no tax rate of its own.
Item item(qint64 id, const char *name, double price, std::optional<double> rate = {})
{
    Item i;
    i.id = id;
    i.name = QString::fromLatin1(name);
    i.price = price;
    i.taxPercent = rate;
    i.unit = QStringLiteral("pc");
    return i;
}

// A walk-in customer is the default one and has no name; any other customer is named.
Customer customer(qint64 id, bool walkIn = false)
{
    Customer c;
    c.id = id;
    c.name = walkIn ? QString() : QStringLiteral("Ada");
    c.isDefault = walkIn;
    return c;
}

} // namespace

// addItem's second argument is the default rate. It is used only when the item has no rate, and
// only when a new line is created. Re-adding an item with the same id raises that line's quantity
// and emits lineChanged instead of lineAdded. After Tea is added three times and Cake once, there
// are two added signals and two changed signals.
TEST(Cart, MergeRuleAndDefaultRate)
{
    Cart cart;
    QSignalSpy added(&cart, &Cart::lineAdded);
    QSignalSpy changed(&cart, &Cart::lineChanged);

    EXPECT_FALSE(cart.addItem(item(1, "Tea", 3), 22).merged);
    EXPECT_EQ(cart.line(0).taxPercent, 22) << "no rate of its own: the default read now";
    EXPECT_EQ(cart.addItem(item(2, "Cake", 4, 10), 22).index, 1);
    EXPECT_EQ(cart.line(1).taxPercent, 10);

    // Three taps of the same tile give one line of 3.
    const Cart::Added again = cart.addItem(item(1, "Tea", 3), 5);
    EXPECT_TRUE(again.merged);
    EXPECT_EQ(again.index, 0);
    cart.addItem(item(1, "Tea", 3), 5);
    EXPECT_EQ(cart.lineCount(), 2);
    EXPECT_EQ(cart.line(0).qty, 3);
    EXPECT_EQ(cart.line(0).taxPercent, 22) << "a merge changes nothing but the quantity";
    EXPECT_EQ(added.count(), 2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 0) << "the row that changed is named";

    // An edited price stays when the item is added again.
    cart.setPrice(1, 2.00);
    cart.addItem(item(2, "Cake", 4, 10), 22);
    EXPECT_EQ(cart.line(1).qty, 2);
    EXPECT_EQ(cart.line(1).price, 2.00);

    // Items without an id never merge.
    Item typed;
    typed.name = QStringLiteral("Custom");
    cart.addItem(typed, 0);
    cart.addItem(typed, 0);
    EXPECT_EQ(cart.lineCount(), 4);
}

TEST(Cart, PlusMinusAndKeypadEdits)
{
    Cart cart;
    QSignalSpy removed(&cart, &Cart::lineRemoved);
    cart.addItem(item(1, "Tea", 3), 0);
    cart.addItem(item(2, "Cake", 4), 0);
    cart.plus(0);
    EXPECT_EQ(cart.line(0).qty, 2);
    cart.minus(0);
    EXPECT_EQ(cart.line(0).qty, 1);
    // minus removes a line once its quantity would not stay above zero. It emits lineRemoved with
    // the old row, and Cake moves up to row 0.
    cart.minus(0); // 1 - 1 is not above 0
    ASSERT_EQ(cart.lineCount(), 1);
    EXPECT_EQ(cart.line(0).item.name, QStringLiteral("Cake"));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 0);

    cart.setQty(0, 0.5);
    EXPECT_EQ(cart.line(0).qty, 0.5);
    cart.minus(0); // from 0.5 too
    EXPECT_TRUE(cart.isEmpty());

    cart.addItem(item(1, "Tea", 3), 0);
    cart.setPrice(0, 0);
    EXPECT_EQ(cart.lineCount(), 1) << "a price of 0 keeps the line";
    // A negative price is clamped to 0 rather than removing the line.
    cart.setPrice(0, -4);
    EXPECT_EQ(cart.line(0).price, 0);
    cart.setQty(0, 0);
    EXPECT_TRUE(cart.isEmpty()) << "a quantity of 0 removes it";

    // Out-of-range rows are ignored.
    cart.plus(3);
    cart.minus(-1);
    cart.setQty(9, 2);
    EXPECT_TRUE(cart.isEmpty());
}

TEST(Cart, SaleStateAndReset)
{
    Cart cart;
    cart.setLoyaltyRules(0.01, 10);
    // A cart with no customer counts as walk-in, and so does one holding the default customer.
    EXPECT_TRUE(cart.isWalkIn());
    cart.setCustomer(customer(1, true));
    EXPECT_TRUE(cart.isWalkIn());
    cart.setCustomer(customer(5));
    EXPECT_FALSE(cart.isWalkIn());

    cart.addItem(item(1, "Tea", 10), 0);
    cart.addItem(item(2, "Cake", 20), 0);
    cart.setManualDiscount(-3);
    EXPECT_EQ(cart.manualDiscount(), 0);
    cart.setManualDiscount(5);
    Promotion p;
    p.id = 4;
    p.kind = QStringLiteral("percent_off");
    p.value = 10;
    // 10% off, with only item 2 eligible: one Cake at 20 gives 2 off, and a second Cake gives 4.
    cart.setPromotion(p, {2});
    EXPECT_DOUBLE_EQ(cart.pricing().promotionDiscount, 2);
    // Lines added after the promotion count when their item is listed.
    cart.addItem(item(2, "Cake", 20), 0);
    EXPECT_DOUBLE_EQ(cart.pricing().promotionDiscount, 4);
    EXPECT_EQ(cart.itemIds(), (QSet<qint64>{1, 2}));

    // With setLoyaltyRules(0.01, 10), 300 points give 3 off and the punch card gives 10 off. The
    // total is 50 − 5 manual − 4 promotion − 3 − 10 = 28.
    LoyaltyAccount a;
    a.id = 1;
    a.pointsBalance = 300;
    a.punchCount = 10;
    cart.setLoyaltyAccount(a);
    cart.setRedeemPoints(true);
    cart.setRedeemPunchCard(true);
    PricingResult r = cart.pricing();
    EXPECT_DOUBLE_EQ(r.loyaltyDiscount, 3);
    EXPECT_DOUBLE_EQ(r.punchCardDiscount, 10);
    EXPECT_DOUBLE_EQ(r.total, 50 - 5 - 4 - 3 - 10);

    // Another account whose card is not ready: the switch stays, the reward does not count.
    a.punchCount = 2;
    cart.setLoyaltyAccount(a);
    EXPECT_TRUE(cart.redeemPunchCard());
    EXPECT_EQ(cart.pricing().punchCardDiscount, 0);

    cart.clearPromotion();
    EXPECT_FALSE(cart.promotion());
    EXPECT_TRUE(cart.eligibleItemIds().isEmpty());

    // reset emits linesReset once and clears the lines, promotion, loyalty, discount and tab. It
    // keeps customer 5.
    QSignalSpy reset(&cart, &Cart::linesReset);
    cart.reset();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(cart.isEmpty());
    EXPECT_FALSE(cart.promotion());
    EXPECT_FALSE(cart.loyaltyAccount());
    EXPECT_FALSE(cart.redeemPoints());
    EXPECT_FALSE(cart.redeemPunchCard());
    EXPECT_EQ(cart.manualDiscount(), 0);
    EXPECT_FALSE(cart.currentTab());
    EXPECT_EQ(cart.customer()->id, OptId(5)) << "the customer waits for the walk-in customer";
    EXPECT_EQ(cart.pricing().total, 0);

    cart.setLoyaltyAccount(a);
    cart.setRedeemPoints(true);
    // clearLoyalty drops the account and turns off the points switch.
    cart.clearLoyalty();
    EXPECT_FALSE(cart.loyaltyAccount());
    EXPECT_FALSE(cart.redeemPoints());
}

// Loading a tab replaces the lines with the tab's own lines and prices: 10 for Tea, not its
// current 99. It also drops the promotion, manual discount and points switch set on the earlier
// sale.
TEST(Cart, LoadedTabAndSeatTotals)
{
    Cart cart;
    cart.addItem(item(9, "Old", 1), 0);
    cart.setManualDiscount(2);
    cart.setRedeemPoints(true);
    Promotion p;
    p.id = 1;
    cart.setPromotion(p, {});

    SaleTab tab;
    tab.id = 12;
    tab.name = QStringLiteral("Table 5");
    SaleTabLine a;
    a.itemId = 1;
    a.qty = 2;
    a.price = 10; // the tab's price, not the item's current one
    a.taxPercent = 10;
    a.notes = QStringLiteral("no ice");
    a.seat = 1;
    SaleTabLine b = a;
    b.itemId = 2;
    b.qty = 1;
    b.price = 5;
    b.taxPercent = 0;
    b.seat = 2;
    SaleTabLine c = b;
    c.seat.reset();
    c.price = 7;
    const Item teaNow = item(1, "Tea", 99);
    cart.loadTab(tab,
                 {cartLineFromTab(a, teaNow), cartLineFromTab(b, item(2, "Cake", 4)),
                  cartLineFromTab(c, item(2, "Cake", 4))},
                 customer(5));
    EXPECT_EQ(cart.lineCount(), 3);
    EXPECT_EQ(cart.line(0).price, 10);
    EXPECT_EQ(cart.line(0).item.name, QStringLiteral("Tea"));
    EXPECT_EQ(cart.line(0).notes, QStringLiteral("no ice"));
    EXPECT_EQ(cart.currentTab()->id, OptId(12));
    EXPECT_FALSE(cart.promotion());
    EXPECT_EQ(cart.manualDiscount(), 0);
    EXPECT_FALSE(cart.redeemPoints());

    // Seat totals carry tax, no discount, and lines without a seat are left out.
    const QMap<qint64, double> seats = cart.seatTotals();
    ASSERT_EQ(seats.size(), 2);
    EXPECT_DOUBLE_EQ(seats.value(1), 22);
    EXPECT_DOUBLE_EQ(seats.value(2), 5);

    // The notes are trimmed. Moving line c, priced 7, to seat 2 raises that seat to 12.
    cart.setNotesAndSeat(2, QStringLiteral("  extra hot "), 2);
    EXPECT_EQ(cart.line(2).notes, QStringLiteral("extra hot"));
    EXPECT_DOUBLE_EQ(cart.seatTotals().value(2), 12);

    const SaleTabLine back = tabLineFromCart(cart.line(0));
    EXPECT_EQ(back.itemId, OptId(1));
    EXPECT_EQ(back.name, QStringLiteral("Tea"));
    EXPECT_EQ(back.seat, std::optional<qint64>(1));

    // The snapshot carries the tab id and each line's name, notes and unit. The subtotal is 20 + 5
    // + 7 = 32.
    const SaleSnapshot snap = cart.snapshot();
    EXPECT_EQ(snap.tabId, OptId(12));
    ASSERT_EQ(snap.lines.size(), 3);
    EXPECT_EQ(snap.lines[0].name, QStringLiteral("Tea"));
    EXPECT_EQ(snap.lines[0].notes, QStringLiteral("no ice"));
    EXPECT_EQ(snap.lines[0].unit, QStringLiteral("pc"));
    EXPECT_DOUBLE_EQ(snap.amounts.subtotal, 20 + 5 + 7);
}

TEST(Cart, ADiscountIsCappedWhereTypedAndVariantsCountForTheirParent)
{
    Cart cart;
    cart.addItem(item(1, "Tea", 4.50, 10), 0);
    // More than the sale can take off keeps what it can, and the sale stores that.
    EXPECT_DOUBLE_EQ(cart.setManualDiscount(10), 4.50);
    EXPECT_DOUBLE_EQ(cart.manualDiscount(), 4.50);
    EXPECT_DOUBLE_EQ(cart.pricing().total, 0.45);
    EXPECT_DOUBLE_EQ(cart.snapshot().manualDiscount, 4.50);
    EXPECT_EQ(cart.setManualDiscount(-2), 0);

    // Lines removed after the discount was typed lower the discount the sale counts.
    cart.addItem(item(2, "Cake", 10), 0);
    // The full 12 fits the 14.50 subtotal. Once Cake is removed, pricing and the snapshot both cap
    // the counted discount back to 4.50.
    EXPECT_DOUBLE_EQ(cart.setManualDiscount(12), 12);
    cart.removeLine(1);
    EXPECT_DOUBLE_EQ(cart.pricing().manualDiscount, 4.50);
    EXPECT_DOUBLE_EQ(cart.snapshot().manualDiscount, 4.50);

    // A beer sold as two variants: the promotion on the beer covers both, and the picker is
    // asked for the beer too.
    cart.reset();
    Item media = item(11, "Beer", 5);
    media.parentItemId = 10;
    media.variantLabel = QStringLiteral("Media");
    Item piccola = item(12, "Beer", 3.50);
    piccola.parentItemId = 10;
    piccola.variantLabel = QStringLiteral("Piccola");
    cart.addItem(media, 0);
    cart.addItem(media, 0);
    cart.addItem(piccola, 0);
    // Each variant brings its parent id 10 into itemIds. That is why a promotion listing only 10
    // covers both variants. Across the three beers it takes off 3.50, the Piccola's price and the
    // lower of the two.
    EXPECT_EQ(cart.itemIds(), (QSet<qint64>{10, 11, 12}));
    Promotion p;
    p.id = 3;
    p.kind = QStringLiteral("buy2get1");
    cart.setPromotion(p, {10});
    EXPECT_DOUBLE_EQ(cart.pricing().promotionDiscount, 3.50);
}
