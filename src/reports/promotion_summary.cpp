/*
 * Turns a promotion into localized text: promotionSummary puts the formatted value before "off"
 * for the percent and fixed-amount kinds, and promotionKindLabel names the kind alone. Any kind
 * not recognised falls through to the buy-two-get-one text.
 */
#include "promotion_summary.h"

#include "text/format.h"
#include "text/l10n.h"

QString promotionSummary(const Promotion &promotion)
{
    if (promotion.kind == QStringLiteral("percent_off"))
        return qtyStr(promotion.value) + QStringLiteral("% ") + L10n::t(QStringLiteral("off"));
    if (promotion.kind == QStringLiteral("fixed_amount_off"))
        return money(promotion.value) + QLatin1Char(' ') + L10n::t(QStringLiteral("off"));
    return L10n::t(QStringLiteral("promoBuy2Get1"));
}

QString promotionKindLabel(const QString &kind)
{
    if (kind == QStringLiteral("percent_off"))
        return L10n::t(QStringLiteral("promoPercentOff"));
    if (kind == QStringLiteral("fixed_amount_off"))
        return L10n::t(QStringLiteral("promoFixedAmountOff"));
    return L10n::t(QStringLiteral("promoBuy2Get1"));
}
