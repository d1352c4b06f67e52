/*
 * Tests PaymentMethodField, a combo box of payment method keys in a given order, shown with labels
 * from paymentMethodLabel. The sale list has five methods, including gift_card; the refund list
 * has four and leaves gift_card out. The changed signal fires with the key when the user picks a
 * method, but not when setValue is called. Keys are matched exactly, so any unknown key gets the
 * label for "other".
 */
#include "reference/payment_method.h"
#include "test_support.h"
#include "widgets/payment_method_field.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(PaymentMethodField, OffersTheGivenMethodsInOrder)
{
    PaymentMethodField sale(PaymentMethodField::saleMethods(), QStringLiteral("card"));
    auto *combo = sale.findChild<QComboBox *>(QStringLiteral("paymentMethodCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 5);
    const QStringList keys = {QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("mobile_wallet"),
                              QStringLiteral("gift_card"), QStringLiteral("other")};
    for (int i = 0; i < 5; ++i) {
        // Each entry keeps its key as item data and shows paymentMethodLabel of that key as its
        // text.
        EXPECT_EQ(combo->itemData(i).toString(), keys[i]);
        EXPECT_EQ(combo->itemText(i), paymentMethodLabel(keys[i]));
    }
    EXPECT_EQ(sale.value(), QStringLiteral("card"));

    PaymentMethodField refund(PaymentMethodField::refundMethods(), QStringLiteral("cash"));
    auto *refundCombo = refund.findChild<QComboBox *>(QStringLiteral("paymentMethodCombo"));
    EXPECT_EQ(refundCombo->count(), 4);
    // The gift card is missing from refunds both as data and as a label.
    EXPECT_EQ(refundCombo->findData(QStringLiteral("gift_card")), -1);
    EXPECT_EQ(refundCombo->findText(paymentMethodLabel(QStringLiteral("gift_card"))), -1);
}

TEST(PaymentMethodField, ChoosingCallsBackWithTheKey)
{
    QWidget host;
    auto *field = new PaymentMethodField(PaymentMethodField::saleMethods(), QStringLiteral("cash"), &host);
    host.show();
    QSignalSpy spy(field, &PaymentMethodField::changed);
    auto *combo = field->findChild<QComboBox *>(QStringLiteral("paymentMethodCombo"));
    combo->setFocus();
    // Down moves the selection from cash to the next entry, card, and emits changed once.
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("card"));
    EXPECT_EQ(field->value(), QStringLiteral("card"));
    // A call to setValue changes the value without emitting changed.
    field->setValue(QStringLiteral("other"));
    EXPECT_EQ(spy.size(), 1);
}

TEST(PaymentMethodField, LabelOfAnUnknownKeyIsOther)
{
    // Matching is case-sensitive: "CASH" is labelled like an unknown key.
    for (const QString &key : {QString(), QStringLiteral("bitcoin"), QStringLiteral("CASH")})
        EXPECT_EQ(paymentMethodLabel(key), paymentMethodLabel(QStringLiteral("other")));
    EXPECT_NE(paymentMethodLabel(QStringLiteral("cash")), paymentMethodLabel(QStringLiteral("other")));
}
