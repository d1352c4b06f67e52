/*
 * Tests how paymentQrPayload picks the content of a payment QR code from the settings and a
 * document, and when payableByQr refuses a document. The fixture sets a business name, a non-euro
 * currency sign and a document with a total of 123.45 and a tip of 10. The cases show the order in
 * which the ways of paying are taken, that wallet texts show the total without the tip, and that a
 * return, or an amount a transfer cannot carry, gives no code.
 */
#include "text/format.h"
#include "data/models.h"
#include "documents/payment_qr.h"
#include "documents/payment_qr_choice.h"
#include "data/settings.h"
#include "test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

class PaymentQrChoice : public ::testing::Test
{
public:
    testsupport::TempDir tmp;
    // Built on a path in the fixture's folder, after `tmp`, and never loaded or saved; tests set
    // its fields directly.
    AppSettings settings{tmp.path("settings.ini")};
    Invoice doc;

    void SetUp() override
    {
        settings.bizName = QStringLiteral("Bar Centrale");
        settings.currency = QStringLiteral("৳");
        doc.number = QStringLiteral("INV-0042");
        doc.total = 123.45;
        // The tip is set so the tests can show it is left out of every payload.
        doc.tipAmount = 10;
    }
};

} // namespace

TEST_F(PaymentQrChoice, TheFirstWayThatIsSetDecides)
{
    // With no way of paying set, there is neither an offer nor a payload.
    EXPECT_FALSE(offersPaymentQr(settings));
    EXPECT_EQ(paymentQrPayload(settings, doc), std::nullopt);

    settings.nagadNumber = QStringLiteral("01700000002");
    EXPECT_TRUE(offersPaymentQr(settings));
    // A wallet text shows 123.45 in the settings currency, formatted by money(), and does not add
    // the tip of 10.
    EXPECT_EQ(paymentQrPayload(settings, doc), "Nagad: 01700000002 — " + money(123.45, settings.currency));

    settings.bkashNumber = QStringLiteral("01700000001");
    // The wallet number set here takes over from the one set before.
    EXPECT_EQ(paymentQrPayload(settings, doc), "bKash: 01700000001 — " + money(123.45, settings.currency));

    settings.paymentLinkUrl = QStringLiteral("https://pay.example/bar?x=1&y=2");
    // A payment link takes over from both wallet numbers and is given as it is, query string
    // included.
    EXPECT_EQ(paymentQrPayload(settings, doc), QStringLiteral("https://pay.example/bar?x=1&y=2"));

    // With an IBAN and a payment link both set, the SEPA transfer wins; the tip is not asked for.
    settings.businessIban = QStringLiteral("it60 x054 2811 1010 0000 0123 456");
    settings.businessBic = QStringLiteral("BPMOIT22XXX");
    // The transfer payload is in EUR even though the settings currency is another sign. The IBAN
    // is passed raw and normalized by the builder.
    EXPECT_EQ(paymentQrPayload(settings, doc),
              buildSepaQrPayload(QStringLiteral("Bar Centrale"), QStringLiteral("BPMOIT22XXX"),
                                 settings.businessIban, QStringLiteral("INV-0042"), 123.45));
    EXPECT_TRUE(paymentQrPayload(settings, doc)->endsWith(QStringLiteral("EUR123.45\n\n\nINV-0042")));
}

TEST_F(PaymentQrChoice, OnlyABkashNumberGivesTheWalletTextWithTheTotal)
{
    settings.bkashNumber = QStringLiteral("01811111111");
    EXPECT_EQ(paymentQrPayload(settings, doc), "bKash: 01811111111 — " + money(123.45, settings.currency));
}

TEST_F(PaymentQrChoice, NoCodeForAReturnOrAnAmountATransferCannotCarry)
{
    settings.businessIban = QStringLiteral("IT60X0542811101000000123456");
    settings.paymentLinkUrl = QStringLiteral("https://pay.example");
    Invoice ret = doc;
    ret.docType = QStringLiteral("return");
    // A return is never payable by QR, whichever ways of paying are set.
    EXPECT_FALSE(payableByQr(ret));
    EXPECT_EQ(paymentQrPayload(settings, ret), std::nullopt);
    settings.businessIban.clear();
    EXPECT_EQ(paymentQrPayload(settings, ret), std::nullopt) << "no way of paying asks for a refund";
    settings.businessIban = QStringLiteral("IT60X0542811101000000123456");

    // 0.005 rounds to 0.01, and 999999999.994 to 999999999.99, the highest amount accepted.
    // 999999999.996 rounds up to 1e9 and is refused, as are zero, negative amounts, NaN and
    // infinity.
    const struct
    {
        double total;
        bool payable;
    } amounts[] = {{0.01, true},         {0.005, true}, // rounds to 0.01
                   {0.004, false},       {0, false},
                   {-5, false},          {999999999.99, true},
                   {999999999.994, true}, {999999999.996, false},
                   {1e9, false},         {1e300, false},
                   {std::nan(""), false}, {std::numeric_limits<double>::infinity(), false}};
    for (const auto &a : amounts) {
        SCOPED_TRACE(a.total);
        Invoice d = doc;
        d.total = a.total;
        EXPECT_EQ(payableByQr(d), a.payable);
        EXPECT_EQ(paymentQrPayload(settings, d).has_value(), a.payable);
    }
}

TEST_F(PaymentQrChoice, AnIbanTooLongForTheCodeGivesNoCode)
{
    // An IBAN of 400 characters gives no code at all rather than a shortened IBAN.
    settings.businessIban = QString(400, QLatin1Char('X'));
    EXPECT_EQ(paymentQrPayload(settings, doc), std::nullopt);
}
