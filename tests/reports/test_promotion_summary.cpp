/*
 * Checks how promotionSummary and promotionKindLabel turn a promotion kind into text. Percent
 * kinds show their value with "%" and the localised word for "off". Fixed-amount kinds show the
 * value as money with the same word. Any other kind, including an empty one, falls back to the
 * buy-2-get-1 text. Expected texts are built with L10n::t and money, so they follow the current
 * language and money format.
 */
#include "text/format.h"
#include "text/l10n.h"
#include "reports/promotion_summary.h"

#include <gtest/gtest.h>

TEST(PromotionSummary, DescribesEachKind)
{
    const QString off = L10n::t(QStringLiteral("off"));
    const QString b2g1 = L10n::t(QStringLiteral("promoBuy2Get1"));
    struct Case
    {
        QString kind;
        double value;
        QString expected;
    };
    // Percent values print without trailing zeros, 10 and 12.5. The buy-2-get-1 text ignores the
    // value entirely.
    const QList<Case> cases = {
        {QStringLiteral("percent_off"), 10, QStringLiteral("10% ") + off},
        {QStringLiteral("percent_off"), 12.5, QStringLiteral("12.5% ") + off},
        {QStringLiteral("fixed_amount_off"), 5, money(5) + QStringLiteral(" ") + off},
        {QStringLiteral("buy2get1"), 0, b2g1},
        {QStringLiteral("something_else"), 3, b2g1},
        {QString(), 3, b2g1},
    };
    for (const Case &c : cases) {
        Promotion p;
        p.kind = c.kind;
        p.value = c.value;
        EXPECT_EQ(promotionSummary(p), c.expected) << c.kind.toStdString();
    }
}

TEST(PromotionSummary, KindLabels)
{
    EXPECT_EQ(promotionKindLabel(QStringLiteral("percent_off")), L10n::t(QStringLiteral("promoPercentOff")));
    EXPECT_EQ(promotionKindLabel(QStringLiteral("fixed_amount_off")),
              L10n::t(QStringLiteral("promoFixedAmountOff")));
    for (const char *other : {"buy2get1", "", "whatever"})
        EXPECT_EQ(promotionKindLabel(QString::fromLatin1(other)), L10n::t(QStringLiteral("promoBuy2Get1")));
}
