/*
 * Table-driven tests of the e-invoice support helpers: amount and price text, typographic folding,
 * postal address splitting by country, reading buyer and seller tax ids, and the electronic
 * address scheme for a VAT prefix. Each table test loops over its rows and sets a SCOPED_TRACE
 * first, so a failing expectation names the row it came from. The tests share no state and can run
 * in any order.
 */
#include "einvoice/einvoice_support.h"

#include <gtest/gtest.h>

using namespace einvoice;

// amountText rounds the double as stored to two decimals, half away from zero. 0.125 is exact in
// binary, so it becomes 0.13. 1.005 is stored just below 1.005, so it becomes 1.00.
TEST(EInvoiceSupport, AmountsRoundTheExactValueHalfAwayFromZero)
{
    EXPECT_EQ(amountText(0.125), QStringLiteral("0.13")); // exactly a half
    EXPECT_EQ(amountText(1.005), QStringLiteral("1.00")); // stored a little below 1.005
    EXPECT_EQ(amountText(-0.125), QStringLiteral("-0.13"));
    EXPECT_EQ(amountText(-0.001), QStringLiteral("0.00")); // no "-0.00"
    EXPECT_EQ(amountText(22), QStringLiteral("22.00"));
    EXPECT_EQ(amountText(1234567.891), QStringLiteral("1234567.89"));
    // 0.1 + 0.2 is stored as 0.30000000000000004, which rounds to 0.30.
    EXPECT_EQ(amountText(0.1 + 0.2), QStringLiteral("0.30"));
}

TEST(EInvoiceSupport, StoredPricesAndQuantitiesAreWrittenExactly)
{
    struct Row
    {
        double v;
        const char *exact; // PEPPOL's price
        const char *eight; // FatturaPA's price and quantity: 2 to 8 decimals
    };
    // exactAmountText writes enough digits to read back as the same double, with at least two
    // decimals: 1.2 gives 1.20 and 3 gives 3.00. decimalText(v, 2, 8) rounds to eight decimals and
    // then drops trailing zeros down to two. So 0.999999999 gives 1.00000000 and then 1.00, 2/3
    // rounds up to 0.66666667, and -1e-12 gives 0.00 with no sign.
    const Row rows[] = {
        {1.2, "1.20", "1.20"},
        {3, "3.00", "3.00"},
        {0.005, "0.005", "0.005"},
        {12.345, "12.345", "12.345"},
        {0.1 + 0.2, "0.30000000000000004", "0.30"},
        {1.0 / 3, "0.3333333333333333", "0.33333333"},
        {2.0 / 3, "0.6666666666666666", "0.66666667"},
        {0.999999999, "0.999999999", "1.00"},
        {9999.999999996, "9999.999999996", "10000.00"},
        {1e-9, "0.000000001", "0.00"},
        {-0.125, "-0.125", "-0.125"},
        {-1e-12, "-0.000000000001", "0.00"},
        {123456789.12345678, "123456789.12345678", "123456789.12345678"},
    };
    for (const Row &r : rows) {
        // The exact text names the row, because several rows print alike in the eight-decimal
        // column.
        SCOPED_TRACE(r.exact);
        EXPECT_EQ(exactAmountText(r.v), QString::fromLatin1(r.exact));
        EXPECT_EQ(decimalText(r.v, 2, 8), QString::fromLatin1(r.eight));
        // The PEPPOL text reads back as the stored number.
        EXPECT_EQ(QString::fromLatin1(r.exact).toDouble(), r.v);
    }
}

TEST(EInvoiceSupport, TypographicSignsFoldAsOnTheReceipt)
{
    // Curly quotes become straight ones, both dash kinds become a hyphen, the euro sign becomes
    // EUR and the ellipsis becomes three dots. Accented letters such as è are kept.
    EXPECT_EQ(foldTypography(QStringLiteral("L’“Osteria” – 5 € … ‘ok’ — è")),
              QStringLiteral("L'\"Osteria\" - 5 EUR ... 'ok' - è"));
}

TEST(EInvoiceSupport, PostalCodeAndTownByEachCountrysForm)
{
    struct Row
    {
        const char *address;
        const char *country;
        const char *street, *cap, *town, *province;
    };
    // The address is split only when a comma- or newline-separated part starts with the country's
    // postal code form; otherwise the whole text stays the street and the other fields are empty.
    // "Via Roma 1 00184 Roma" has no separator, so it is not split. "Ring 1, 1010 Wien" splits
    // under AT but not under IT, whose code has five digits. An Italian province of two letters
    // may follow the town, with or without parentheses.
    const Row rows[] = {
        {"Via Roma 1, 00184 Roma", "IT", "Via Roma 1", "00184", "Roma", ""},
        {"Via Roma 1, 00184 Roma RM", "IT", "Via Roma 1", "00184", "Roma", "RM"},
        {"Via Dante 3\n50123 Firenze (FI)", "IT", "Via Dante 3", "50123", "Firenze", "FI"},
        {"Via Po 2, Scala B, 10123 San Mauro Torinese TO", "IT", "Via Po 2, Scala B", "10123",
         "San Mauro Torinese", "TO"},
        {"Via Roma 1, Roma", "IT", "Via Roma 1, Roma", "", "", ""},
        {"Via Roma 1 00184 Roma", "IT", "Via Roma 1 00184 Roma", "", "", ""},
        {"Ring 1, 1010 Wien", "IT", "Ring 1, 1010 Wien", "", "", ""},
        {"Hauptstraße 5, 10115 Berlin", "DE", "Hauptstraße 5", "10115", "Berlin", ""},
        {"Ring 1, 1010 Wien", "AT", "Ring 1", "1010", "Wien", ""},
        {"Rue Neuve 1, 1000 Bruxelles", "BE", "Rue Neuve 1", "1000", "Bruxelles", ""},
        {"Gran Vía 1, 28013 Madrid", "ES", "Gran Vía 1", "28013", "Madrid", ""},
        // The Dutch code has four digits and two letters; the town is the rest.
        {"Damrak 1, 1012 LG Amsterdam", "NL", "Damrak 1", "1012 LG", "Amsterdam", ""},
        {"Damrak 1, 1012lg Amsterdam", "NL", "Damrak 1", "1012LG", "Amsterdam", ""},
        {"Damrak 1, 1012 Amsterdam", "NL", "Damrak 1, 1012 Amsterdam", "", "", ""},
        // An Eircode after the town, with it, or before it.
        {"1 Main Street, Dublin 2, D02 X285", "IE", "1 Main Street", "D02 X285", "Dublin 2", ""},
        {"1 Main Street, Dublin 2 D02X285", "IE", "1 Main Street", "D02 X285", "Dublin 2", ""},
        {"1 Main Street, D6W Y123 Dublin", "IE", "1 Main Street", "D6W Y123", "Dublin", ""},
        {"Main Street, D02 X285", "IE", "Main Street, D02 X285", "", "", ""},
        {"1 Main Street, Dublin 2", "IE", "1 Main Street, Dublin 2", "", "", ""},
        {"Rua Augusta 1, 1100-053 Lisboa", "PT", "Rua Augusta 1", "1100-053", "Lisboa", ""},
        {"ul. Prosta 1, 00-950 Warszawa", "PL", "ul. Prosta 1", "00-950", "Warszawa", ""},
        {"Drottninggatan 1, 111 51 Stockholm", "SE", "Drottninggatan 1", "111 51", "Stockholm", ""},
        {"Triq il-Merkanti 1, VLT 1117 Valletta", "MT", "Triq il-Merkanti 1", "VLT 1117", "Valletta", ""},
        {"Bahnhofstrasse 1, 8001 Zürich", "CH", "Bahnhofstrasse 1", "8001", "Zürich", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.address);
        const PostalAddress a =
            readPostalAddress(QString::fromUtf8(r.address), QString::fromLatin1(r.country));
        EXPECT_EQ(a.street, QString::fromUtf8(r.street));
        EXPECT_EQ(a.postalCode, QString::fromUtf8(r.cap));
        EXPECT_EQ(a.town, QString::fromUtf8(r.town));
        EXPECT_EQ(a.province, QString::fromUtf8(r.province));
        // In these rows found() is true exactly when a postal code was read.
        EXPECT_EQ(a.found(), *r.cap != 0);
    }
    // readTown needs no postal code: the last part becomes the town. With no comma the town stays
    // empty.
    const PostalAddress town = readTown(QStringLiteral("1 Main Street, Dublin 2"));
    EXPECT_EQ(town.street, QStringLiteral("1 Main Street"));
    EXPECT_EQ(town.town, QStringLiteral("Dublin 2"));
    EXPECT_TRUE(readTown(QStringLiteral("Main Street")).town.isEmpty());
}

TEST(EInvoiceSupport, TaxIdsOfBuyersAndSellers)
{
    struct Row
    {
        const char *typed;
        const char *home;
        const char *prefix, *country, *code; // the VAT number, or "" when there is none
        const char *taxCode;                 // the Italian tax code, or ""
    };
    // The typed id is cleaned of spaces, dots and dashes and uppercased before reading. A
    // two-letter country prefix gives a VAT number, with EL mapped to country GR and XI to GB.
    // With no prefix the home country is used, as for 01234567897 under IT. "CHE-123.456.789"
    // keeps the E in the code, since the prefix is only the two letters.
    const Row rows[] = {
        {" de 123.456-789 ", "IT", "DE", "DE", "123456789", ""},
        {"01234567897", "IT", "IT", "IT", "01234567897", ""},
        {"EL094259216", "IT", "EL", "GR", "094259216", ""},
        {"xi 123 4567 89", "IT", "XI", "GB", "123456789", ""},
        {"CHE-123.456.789", "IT", "CH", "CH", "E123456789", ""},
        {"FI12345678", "IT", "FI", "FI", "12345678", ""},
        {"B12345678", "ES", "ES", "ES", "B12345678", ""},
        // A consumer's tax code is not a Serbian VAT number.
        {"RSSMRA80A01H501U", "IT", "", "", "", "RSSMRA80A01H501U"},
        {"rss mra 80a01 h501u", "DE", "", "", "", "RSSMRA80A01H501U"},
        {"RSSMRALMA01H501U", "IT", "", "", "", "RSSMRALMA01H501U"},
        // Buyers outside the Union: any country code of ISO 3166 is a prefix.
        {"NO 923 609 016 MVA", "IT", "NO", "NO", "923609016MVA", ""},
        {"US 12-3456789", "DE", "US", "US", "123456789", ""},
        {"IS123456", "IT", "IS", "IS", "123456", ""},
        {"jp 1234567890123", "IT", "JP", "JP", "1234567890123", ""},
        {"GB123456789", "IT", "GB", "GB", "123456789", ""},
        // Two letters that are no country: reserved, user-assigned or unassigned codes.
        {"ZZ123456", "IT", "", "", "", ""},
        {"EU372000041", "IT", "", "", "", ""},
        {"XK123456", "IT", "", "", "", ""},
        {"UK123456789", "IT", "", "", "", ""},
        {"RSSMRA80A01H501", "IT", "RS", "RS", "SMRA80A01H501", ""},
        {"  ", "IT", "", "", "", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.typed);
        const TaxId id = readTaxId(QString::fromLatin1(r.typed), QString::fromLatin1(r.home));
        EXPECT_EQ(id.italianTaxCode, QString::fromLatin1(r.taxCode));
        // ASSERT stops this row before id.vat is dereferenced when no VAT number was read.
        ASSERT_EQ(id.vat.has_value(), *r.prefix != 0);
        if (id.vat) {
            EXPECT_EQ(id.vat->prefix, QString::fromLatin1(r.prefix));
            EXPECT_EQ(id.vat->country, QString::fromLatin1(r.country));
            EXPECT_EQ(id.vat->code, QString::fromLatin1(r.code));
        }
    }
    // The seller's id: typed with or without its prefix, never doubled.
    struct Seller
    {
        const char *typed, *country, *full, *code;
    };
    // readSellerVat adds the seller country's prefix unless the typed id already starts with it,
    // so the prefix is never doubled. Greece's prefix is EL. "XX999999999" under FR does not start
    // with FR, so it becomes FRXX999999999.
    const Seller sellers[] = {
        {"ATU12345675", "AT", "ATU12345675", "U12345675"},
        {"U12345675", "AT", "ATU12345675", "U12345675"},
        {"atu 1234 5675", "AT", "ATU12345675", "U12345675"},
        {"IT12345678903", "IT", "IT12345678903", "12345678903"},
        {"12345678903", "IT", "IT12345678903", "12345678903"},
        {"NL123456789B01", "NL", "NL123456789B01", "123456789B01"},
        {"123456789B01", "NL", "NL123456789B01", "123456789B01"},
        {"XX999999999", "FR", "FRXX999999999", "XX999999999"},
        {"094259216", "GR", "EL094259216", "094259216"},
    };
    for (const Seller &r : sellers) {
        SCOPED_TRACE(r.typed);
        const VatNumber v = readSellerVat(QString::fromLatin1(r.typed), QString::fromLatin1(r.country));
        EXPECT_EQ(v.full(), QString::fromLatin1(r.full));
        EXPECT_EQ(v.code, QString::fromLatin1(r.code));
    }
}

TEST(EInvoiceSupport, ElectronicAddressSchemes)
{
    // vatEndpointScheme returns a scheme code for a VAT prefix, and an empty optional for prefixes
    // without one, such as FI, SE and US.
    EXPECT_EQ(vatEndpointScheme(QStringLiteral("DE")), QStringLiteral("9930"));
    EXPECT_EQ(vatEndpointScheme(QStringLiteral("IT")), QStringLiteral("0211"));
    EXPECT_EQ(vatEndpointScheme(QStringLiteral("FR")), QStringLiteral("9957"));
    EXPECT_EQ(vatEndpointScheme(QStringLiteral("EL")), QStringLiteral("9933"));
    EXPECT_EQ(vatEndpointScheme(QStringLiteral("XI")), QStringLiteral("9932"));
    EXPECT_FALSE(vatEndpointScheme(QStringLiteral("FI")));
    EXPECT_FALSE(vatEndpointScheme(QStringLiteral("SE")));
    EXPECT_FALSE(vatEndpointScheme(QStringLiteral("US")));
    const auto de = readVatNumber(QStringLiteral("DE123456789"), QStringLiteral("IT"));
    ASSERT_TRUE(de);
    // The endpoint value keeps the prefix for a German number, but for an Italian one it is only
    // the code without IT.
    EXPECT_EQ(vatEndpointValue(*de), QStringLiteral("DE123456789"));
    const auto it = readVatNumber(QStringLiteral("01234567897"), QStringLiteral("IT"));
    ASSERT_TRUE(it);
    EXPECT_EQ(vatEndpointValue(*it), QStringLiteral("01234567897"));
}
