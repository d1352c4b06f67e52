#pragma once

#include <QString>
#include <QStringList>

// The payment method keys stored with payments.
namespace PaymentMethod {
inline const QString Cash = QStringLiteral("cash");
inline const QString Card = QStringLiteral("card");
inline const QString MobileWallet = QStringLiteral("mobile_wallet");
inline const QString GiftCard = QStringLiteral("gift_card");
inline const QString Other = QStringLiteral("other");
} // namespace PaymentMethod

// The interface label of a payment method key; a key outside the five gives the label of "other".
QString paymentMethodLabel(const QString &method);
