/*
 * Tests the register's payment arithmetic. It covers capping pending payments at the grand total,
 * change and remaining with their 0.01 display threshold, suggested and quick amounts, tip
 * presets, gift card room, even and per-seat bill splits, and the editor's capping with gift card
 * balances. The helpers build PendingPayment rows and compare the stored InvoicePayment lists.
 * Table cases run under SCOPED_TRACE so a failure names its case.
 */
#include "sales/checkout_math.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

// Gift card id and balance default to empty, so only rows that pass them act as gift card
// payments, and only those given a balance have a known one.
PendingPayment pay(const char *method, double amount, OptId card = {}, std::optional<double> balance = {})
{
    PendingPayment p;
    p.method = QString::fromLatin1(method);
    p.amount = amount;
    p.giftCardId = card;
    p.giftCardBalance = balance;
    return p;
}

struct Stored
{
    const char *method;
    double amount;
};

// Sizes are asserted first so the loop never indexes past either list; amounts are compared within
// 1e-9 because results such as 42.30 - 20 are not exact in doubles.
void expectPayments(const QList<InvoicePayment> &got, const std::vector<Stored> &want)
{
    ASSERT_EQ(size_t(got.size()), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[qsizetype(i)].method, QString::fromLatin1(want[i].method));
        EXPECT_NEAR(got[qsizetype(i)].amount, want[i].amount, 1e-9);
    }
}

} // namespace

TEST(CheckoutMath, CappingAtTheGrandTotal)
{
    // Each row lists the grand total, the pending payments in entry order and what should be
    // stored. Each payment takes at most what the earlier ones left, so with 42.30 due, card 20
    // then cash 50 stores card 20 and cash 22.30. A payment with nothing left to cover is dropped,
    // a short one is kept as it is, and zero or negative amounts are skipped.
    const struct
    {
        const char *name;
        double total;
        QList<PendingPayment> pending;
        std::vector<Stored> stored;
    } cases[] = {
        {"cash over", 42.30, {pay("cash", 50)}, {{"cash", 42.30}}},
        {"card then cash", 42.30, {pay("card", 20), pay("cash", 50)}, {{"card", 20}, {"cash", 22.30}}},
        {"cash then card", 42.30, {pay("cash", 30), pay("card", 20)}, {{"cash", 30}, {"card", 12.30}}},
        {"second one dropped", 10, {pay("cash", 10), pay("card", 5)}, {{"cash", 10}}},
        {"short payment stored as it is", 40, {pay("card", 25)}, {{"card", 25}}},
        {"zero and negative skipped",
         20,
         {pay("gift_card", 0, 3), pay("cash", -5), pay("card", 20)},
         {{"card", 20}}},
        {"total of 0 stores nothing", 0, {pay("cash", 10)}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectPayments(capPayments(c.total, c.pending), c.stored);
    }
    // The gift card id goes with its payment.
    const auto withCard = capPayments(30, {pay("gift_card", 12, 5)});
    // Asserted so the index below stays in range.
    ASSERT_EQ(withCard.size(), 1);
    EXPECT_EQ(withCard[0].giftCardId, OptId(5));
}

TEST(CheckoutMath, ChangeAndRemaining)
{
    // Change is what was paid beyond the grand total: 50 - 42.30 = 7.70.
    EXPECT_NEAR(changeOf(42.30, 0, {pay("cash", 50)}), 7.70, 1e-9);
    EXPECT_TRUE(showsChange(42.30, 0, {pay("cash", 50)}));
    EXPECT_FALSE(showsRemaining(42.30, 0, {pay("cash", 50)}));

    // 0.01 or less shows neither.
    EXPECT_FALSE(showsRemaining(42.30, 0, {pay("cash", 42.29)}));
    EXPECT_FALSE(showsChange(42.30, 0, {pay("cash", 42.29)}));
    // 0.02 left is above the threshold, so remaining shows and remainingOf returns that amount.
    EXPECT_TRUE(showsRemaining(42.30, 0, {pay("cash", 42.28)}));
    EXPECT_NEAR(remainingOf(42.30, 0, {pay("cash", 42.28)}), 0.02, 1e-9);
    EXPECT_FALSE(showsChange(42.30, 0, {pay("cash", 42.31)})) << "0.010000000000005 in doubles is 0.01";

    // The tip counts in everything at once.
    EXPECT_EQ(grandTotal(40, 6), 46);
    // The grand total is 40 + 6 = 46, so a card payment of 40 still leaves 6 remaining and gives
    // no change.
    EXPECT_NEAR(remainingOf(40, 6, {pay("card", 40)}), 6, 1e-9);
    EXPECT_EQ(changeOf(40, 6, {pay("card", 40)}), 0);
    EXPECT_EQ(paidSoFar({}), 0);
    // remainingOf is not clamped at 0: paying 15 on 10 gives -5.
    EXPECT_DOUBLE_EQ(remainingOf(10, 0, {pay("cash", 15)}), -5);
}

TEST(CheckoutMath, SuggestionAndQuickAmounts)
{
    // The suggestion is what remains, 40 - 15 = 25. When nothing remains it falls back to the
    // grand total, and with nothing paid that total includes the tip, 40 + 5 = 45.
    EXPECT_DOUBLE_EQ(suggestedAmount(40, 0, {pay("card", 15)}), 25);
    EXPECT_DOUBLE_EQ(suggestedAmount(40, 0, {pay("card", 50)}), 40) << "nothing left: the grand total";
    EXPECT_DOUBLE_EQ(suggestedAmount(40, 5, {}), 45);

    // Expected quick amounts per due value: the due amount leads the list followed by round values
    // above it, while 0, a negative amount and 0.004 instead give 10, 20 and 50.
    const struct
    {
        double d;
        QList<double> amounts;
    } cases[] = {
        {23.40, {23.40, 30, 40, 50}}, {20, {20, 50}}, {47.50, {47.50, 50, 60}}, {0, {10, 20, 50}},
        {-3, {10, 20, 50}},           {50, {50, 60}}, {0.004, {10, 20, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.d);
        const QList<double> got = quickAmounts(c.d);
        ASSERT_EQ(got.size(), c.amounts.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.amounts[i]);
    }
    // 12.20 paid of 32.20 leaves 20.000000000000004 in doubles: still 20 and 50.
    const double left = suggestedAmount(32.20, 0, {pay("card", 12.20)});
    // Checked so the case really exercises a value a hair above 20 rather than 20 itself.
    EXPECT_NE(left, 20.0);
    const QList<double> got = quickAmounts(left);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], 20.0);
    EXPECT_EQ(got[1], 50.0);
}

TEST(CheckoutMath, Tips)
{
    // On 40 the presets are no tip, then 4, 6 and 8, that is 10, 15 and 20 percent.
    const QList<double> t = tipAmounts(40);
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0], 0);
    EXPECT_DOUBLE_EQ(t[1], 4);
    EXPECT_DOUBLE_EQ(t[2], 6);
    EXPECT_DOUBLE_EQ(t[3], 8);
}

TEST(CheckoutMath, GiftCardRoomCountsPendingPaymentsOfTheSameCard)
{
    // A card holding 15 with 40 remaining: the keypad starts at 15, typing 30 adds 15.
    QList<PendingPayment> pending;
    // With no pending rows the room is the full balance of 15, which caps both the suggested 40
    // and a typed 30.
    double room = giftCardRoom(3, 15, pending);
    EXPECT_EQ(std::min(suggestedAmount(40, 0, pending), room), 15);
    EXPECT_EQ(std::min(30.0, room), 15);
    pending << pay("gift_card", 15, 3);
    // The same card again: nothing left on it, so it cannot pay 30 in all.
    room = giftCardRoom(3, 15, pending);
    EXPECT_EQ(room, 0);
    // Another card and other methods do not count against it.
    pending << pay("cash", 5) << pay("gift_card", 4, 8);
    // Card 8 holds 10 with 4 pending on it, leaving 6; card 3 holds 20 with 15 pending, leaving 5;
    // the cash row counts against neither.
    EXPECT_EQ(giftCardRoom(8, 10, pending), 6);
    EXPECT_EQ(giftCardRoom(3, 20, pending), 5);
}

TEST(CheckoutMath, SplitEvenly)
{
    // 100 over three gives three cash rows of 100/3 each, with no gift card and no label.
    auto three = splitEvenly(100, 0, 3);
    ASSERT_TRUE(three);
    ASSERT_EQ(three->size(), 3);
    for (const PendingPayment &p : *three) {
        EXPECT_EQ(p.method, QStringLiteral("cash"));
        EXPECT_DOUBLE_EQ(p.amount, 100.0 / 3);
        EXPECT_FALSE(p.giftCardId);
        EXPECT_TRUE(p.label.isEmpty());
    }
    ASSERT_TRUE(splitEvenly(90, 10, 2.5));
    EXPECT_EQ(splitEvenly(90, 10, 2.5)->size(), 3) << "halves away from 0";
    // Tip included: (90 + 10) / 2 = 50 per share.
    EXPECT_DOUBLE_EQ(splitEvenly(90, 10, 2)->first().amount, 50) << "the tip is shared too";
    // Counts of 1, 1.9 and 0 give no split, and neither do 101 or 1e12, while exactly 100 still
    // splits.
    EXPECT_FALSE(splitEvenly(100, 0, 1));
    EXPECT_FALSE(splitEvenly(100, 0, 1.9));
    EXPECT_FALSE(splitEvenly(100, 0, 0));
    ASSERT_TRUE(splitEvenly(100, 0, 100));
    EXPECT_EQ(splitEvenly(100, 0, 100)->size(), 100);
    EXPECT_FALSE(splitEvenly(100, 0, 101)) << "a mistyped count does nothing";
    EXPECT_FALSE(splitEvenly(100, 0, 1e12));
}

TEST(CheckoutMath, SplitBySeat)
{
    // Pairs of seat and seated amount: seats 2 and 1 hold 10 and 30 of 40, so the grand total of
    // 44 splits in proportion, 30/40 × 44 = 33 for seat 1 and 11 for seat 2, ordered by seat.
    auto shares = splitBySeat(44, 0, {{2, 10}, {1, 30}});
    ASSERT_TRUE(shares);
    ASSERT_EQ(shares->size(), 2);
    EXPECT_DOUBLE_EQ((*shares)[0].amount, 33) << "seat 1 first";
    EXPECT_DOUBLE_EQ((*shares)[1].amount, 11);
    EXPECT_EQ((*shares)[0].method, QStringLiteral("cash"));

    // Fewer than two seats give no split.
    EXPECT_FALSE(splitBySeat(44, 0, {{1, 30}}));
    EXPECT_FALSE(splitBySeat(44, 0, {}));

    // Only free seated lines: the grand total is shared evenly.
    auto free = splitBySeat(30, 3, {{1, 0}, {2, 0}, {5, 0}});
    // The grand total 30 + 3 = 33 over three seats is 11 each.
    ASSERT_TRUE(free);
    ASSERT_EQ(free->size(), 3);
    for (const PendingPayment &p : *free)
        EXPECT_DOUBLE_EQ(p.amount, 11);
}

// capEditorPayments caps at the grand total like capPayments and also limits gift card rows with a
// known balance, counting earlier rows of the same card: two rows of 10 on a balance of 15 store
// 10 and 5.
TEST(CheckoutMath, EditorCapping)
{
    // As the register's at or above 0.
    expectPayments(capEditorPayments(42.30, {pay("card", 20), pay("cash", 50)}),
                   {{"card", 20}, {"cash", 22.30}});
    expectPayments(capEditorPayments(0, {pay("cash", 5)}), {});
    // A looked-up card pays at most its balance; a carried-over one only the total.
    expectPayments(capEditorPayments(40, {pay("gift_card", 30, 3, 15.0)}), {{"gift_card", 15}});
    expectPayments(capEditorPayments(40, {pay("gift_card", 30, 3)}), {{"gift_card", 30}});
    // Two rows of one card share its balance.
    expectPayments(capEditorPayments(40, {pay("gift_card", 10, 3, 15.0), pay("gift_card", 10, 3, 15.0)}),
                   {{"gift_card", 10}, {"gift_card", 5}});
    // Below 0 every row but those of 0 is kept as typed.
    expectPayments(capEditorPayments(-10, {pay("cash", -10), pay("card", 0), pay("card", 3)}),
                   {{"cash", -10}, {"card", 3}});
}
