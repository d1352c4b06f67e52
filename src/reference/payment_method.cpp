/*
 * Turns a stored payment method key into its interface label by exact comparison with the
 * PaymentMethod constants.
 */
#include "payment_method.h"

#include "text/l10n.h"

QString paymentMethodLabel(const QString &method)
{
    if (method == PaymentMethod::Cash)
        return L10n::t(QStringLiteral("paymentCash"));
    if (method == PaymentMethod::Card)
        return L10n::t(QStringLiteral("paymentCard"));
    if (method == PaymentMethod::MobileWallet)
        return L10n::t(QStringLiteral("paymentMobileWallet"));
    if (method == PaymentMethod::GiftCard)
        return L10n::t(QStringLiteral("paymentGiftCard"));
    // Comparison is exact and case-sensitive, so "Cash" or an empty key also lands here.
    return L10n::t(QStringLiteral("paymentOther"));
}
