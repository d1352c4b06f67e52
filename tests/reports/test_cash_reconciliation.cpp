// The figures and texts of the cash reconciliation screen.

#include "reports/cash_reconciliation.h"

#include <gtest/gtest.h>

namespace {

// Builds a session with id 1 and the given float. Expected and counted amounts stay empty unless
// passed, and the last variance checks rely on that.
CashSession session(double opening, std::optional<double> expected = {}, std::optional<double> counted = {})
{
    CashSession s;
    s.id = 1;
    s.openingAmount = opening;
    s.expectedClosingAmount = expected;
    s.actualClosingAmount = counted;
    return s;
}

// expectedCash adds only the entries keyed "cash" to the opening amount. A float of 100 plus 25 in
// cash gives 125, and the 20 on card is ignored. A negative cash entry takes 50 down to 45.
TEST(CashReconciliation, ExpectedCashIsTheFloatPlusTheCashPayments)
{
    EXPECT_DOUBLE_EQ(expectedCash(session(100), {{QStringLiteral("cash"), 25}, {QStringLiteral("card"), 20}}),
                     125);
    EXPECT_DOUBLE_EQ(expectedCash(session(100), {{QStringLiteral("card"), 20}}), 100);
    EXPECT_DOUBLE_EQ(expectedCash(session(50), {{QStringLiteral("cash"), -5}}), 45)
        << "cash refunds lower it";
}

// Each row pins one side of the one-cent threshold. A variance of 100.005 − 100 is under a cent
// and stays green. A variance of 100.01 − 100 reaches a full cent and turns orange, while 99.99 −
// 100 turns red. A shortfall of 0.009 (99.991) is still green, yet it prints rounded as "€-0.01".
// Positive texts put "+" before the symbol, and negative ones put the minus after it.
TEST(CashReconciliation, VarianceColours)
{
    const struct
    {
        double counted, expected;
        Tone tone;
        const char *text;
    } cases[] = {
        {150, 150, Tone::Green, "+€0.00"},    {100.005, 100, Tone::Green, "+€0.00"},
        {99.991, 100, Tone::Green, "€-0.01"}, {100.01, 100, Tone::Orange, "+€0.01"},
        {10.01, 10, Tone::Orange, "+€0.01"}, // 0.00999… in doubles: still a full cent
        {99.99, 100, Tone::Red, "€-0.01"},    {9.99, 10, Tone::Red, "€-0.01"},
        {120, 100, Tone::Orange, "+€20.00"},  {80, 100, Tone::Red, "€-20.00"},
    };
    for (const auto &c : cases) {
        // The table rows have no names, so each failure is labelled with its counted amount.
        SCOPED_TRACE(c.counted);
        const std::optional<double> v = sessionVariance(session(0, c.expected, c.counted));
        // Stops this case before an empty variance would be dereferenced.
        ASSERT_TRUE(v);
        EXPECT_EQ(varianceTone(*v), c.tone);
        EXPECT_EQ(varianceText(*v, QStringLiteral("€")), QString::fromUtf8(c.text));
    }
    // The tone thresholds checked directly. A positive variance below 0.01 or a negative one above
    // −0.01 is green. Exactly 0.01 is orange, and exactly −0.01 is red.
    EXPECT_EQ(varianceTone(0.005), Tone::Green);
    EXPECT_EQ(varianceTone(-0.009), Tone::Green);
    EXPECT_EQ(varianceTone(0.01), Tone::Orange);
    EXPECT_EQ(varianceTone(-0.01), Tone::Red);
    // Equal amounts that went through different sums still read as "+".
    EXPECT_EQ(varianceText(0.1 + 0.2 - 0.3, QStringLiteral("€")), QStringLiteral("+€0.00"));
    // Without a counted amount there is no variance, whether or not an expected amount is set.
    EXPECT_FALSE(sessionVariance(session(100)));
    EXPECT_FALSE(sessionVariance(session(100, 120)));
}

// The subtitle joins its parts with " • ". Expected cash appears only when it is set, and each
// staff name appears only when it is non-empty, so any one name can show without the other.
TEST(CashReconciliation, SubtitleAndPrefill)
{
    const QString eur = QStringLiteral("€");
    EXPECT_EQ(sessionSubtitle(session(100), eur), QStringLiteral("Opening amount: €100.00"))
        << "an open session without names ends after the amount";
    CashSession closed = session(100, 125, 120);
    EXPECT_EQ(sessionSubtitle(closed, eur),
              QStringLiteral("Opening amount: €100.00 • Expected cash: €125.00"));
    closed.openedByStaffName = QStringLiteral("Ann");
    EXPECT_EQ(sessionSubtitle(closed, eur),
              QStringLiteral("Opening amount: €100.00 • Expected cash: €125.00 • Opened by: Ann"));
    closed.closedByStaffName = QStringLiteral("Bob");
    EXPECT_EQ(sessionSubtitle(closed, eur),
              QStringLiteral("Opening amount: €100.00 • Expected cash: €125.00 • "
                             "Opened by: Ann • Closed by: Bob"));
    closed.openedByStaffName.clear();
    EXPECT_EQ(sessionSubtitle(closed, eur),
              QStringLiteral("Opening amount: €100.00 • Expected cash: €125.00 • Closed by: Bob"));

    EXPECT_EQ(countedAmountPrefill(150), QStringLiteral("150.00"));
    EXPECT_EQ(countedAmountPrefill(1234.5), QStringLiteral("1234.50")) << "no grouping";
    // −0.001 rounds to zero and prints with no sign, while −12.5 keeps its minus.
    EXPECT_EQ(countedAmountPrefill(-0.001), QStringLiteral("0.00"));
    EXPECT_EQ(countedAmountPrefill(-12.5), QStringLiteral("-12.50"));
}

} // namespace
