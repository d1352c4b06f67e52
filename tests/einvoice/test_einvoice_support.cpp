#include "einvoice/einvoice_support.h"

#include <gtest/gtest.h>

using namespace einvoice;

TEST(EInvoiceSupport, AmountsRoundTheExactValueHalfAwayFromZero)
{
    EXPECT_EQ(amountText(0.125), QStringLiteral("0.13")); // exactly a half
    EXPECT_EQ(amountText(1.005), QStringLiteral("1.00")); // stored a little below 1.005
    EXPECT_EQ(amountText(-0.125), QStringLiteral("-0.13"));
    EXPECT_EQ(amountText(-0.001), QStringLiteral("0.00")); // no "-0.00"
    EXPECT_EQ(amountText(22), QStringLiteral("22.00"));
    EXPECT_EQ(amountText(1234567.891), QStringLiteral("1234567.89"));
    EXPECT_EQ(amountText(0.1 + 0.2), QStringLiteral("0.30"));
}

TEST(EInvoiceSupport, PostalCodeAndTownFromTheLastPartOfAnAddress)
{
    struct Row
    {
        const char *address;
        bool italian;
        const char *street, *cap, *town, *province;
    };
    const Row rows[] = {
        {"Via Roma 1, 00184 Roma", true, "Via Roma 1", "00184", "Roma", ""},
        {"Via Roma 1, 00184 Roma RM", true, "Via Roma 1", "00184", "Roma", "RM"},
        {"Via Dante 3\n50123 Firenze (FI)", true, "Via Dante 3", "50123", "Firenze", "FI"},
        {"Via Po 2, Scala B, 10123 San Mauro Torinese TO", true, "Via Po 2, Scala B", "10123",
         "San Mauro Torinese", "TO"},
        {"Via Roma 1, Roma", true, "Via Roma 1, Roma", "", "", ""},
        {"Via Roma 1 00184 Roma", true, "Via Roma 1 00184 Roma", "", "", ""},
        {"Hauptstraße 5, 10115 Berlin", false, "Hauptstraße 5", "10115", "Berlin", ""},
        {"Ring 1, 1010 Wien", false, "Ring 1", "1010", "Wien", ""},
        {"Ring 1, 1010 Wien", true, "Ring 1, 1010 Wien", "", "", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.address);
        const PostalAddress a = readPostalAddress(QString::fromUtf8(r.address), r.italian);
        EXPECT_EQ(a.street, QString::fromUtf8(r.street));
        EXPECT_EQ(a.postalCode, QString::fromUtf8(r.cap));
        EXPECT_EQ(a.town, QString::fromUtf8(r.town));
        EXPECT_EQ(a.province, QString::fromUtf8(r.province));
        EXPECT_EQ(a.found(), *r.cap != 0);
    }
}

TEST(EInvoiceSupport, VatNumbersAndTheirElectronicAddressScheme)
{
    const auto de = readVatNumber(QStringLiteral(" de 123.456-789 "), QStringLiteral("IT"));
    ASSERT_TRUE(de);
    EXPECT_EQ(de->full(), QStringLiteral("DE123456789"));
    EXPECT_EQ(vatEndpointScheme(de->country), QStringLiteral("9930"));
    EXPECT_EQ(vatEndpointValue(*de), QStringLiteral("DE123456789"));

    const auto home = readVatNumber(QStringLiteral("01234567897"), QStringLiteral("IT"));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->full(), QStringLiteral("IT01234567897"));
    EXPECT_EQ(vatEndpointScheme(home->country), QStringLiteral("0211"));
    EXPECT_EQ(vatEndpointValue(*home), QStringLiteral("01234567897"));

    const auto greek = readVatNumber(QStringLiteral("EL094259216"), QStringLiteral("IT"));
    ASSERT_TRUE(greek);
    EXPECT_EQ(greek->country, QStringLiteral("GR"));
    EXPECT_EQ(greek->full(), QStringLiteral("EL094259216"));
    EXPECT_EQ(vatEndpointScheme(QStringLiteral("FR")), QStringLiteral("9957"));

    EXPECT_FALSE(readVatNumber(QStringLiteral("  "), QStringLiteral("IT")));
    EXPECT_FALSE(vatEndpointScheme(QStringLiteral("FI")));
    EXPECT_FALSE(vatEndpointScheme(QStringLiteral("SE")));
    EXPECT_FALSE(vatEndpointScheme(QStringLiteral("US")));
}
