/*
 * Tests for fixed reference tables: VAT rate presets by country, the list of countries with their
 * dial codes, the ISO country-code check, EU membership, flag emoji, currency codes by symbol, and
 * return-reason labels that follow the L10n language. rateText flattens a rate list so that a
 * whole preset can be compared as one string.
 */
#include "reference/business_country.h"
#include "reference/country_codes.h"
#include "einvoice/currency.h"
#include "text/l10n.h"
#include "reference/return_reasons.h"
#include "reference/vat_rates.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Joins the rates as "Label rate" separated by "; ", for example "Standard 22; Reduced 10; …" for
// Italy, so one comparison checks labels, values and order together.
QString rateText(const QList<VatRate> &rates)
{
    QStringList parts;
    for (const VatRate &r : rates)
        parts << r.label + QLatin1Char(' ') + QString::number(r.rate);
    return parts.join(QStringLiteral("; "));
}

TEST(VatRates, PresetCountriesInAnyCase)
{
    const QString italy =
        QStringLiteral("Standard 22; Reduced 10; Reduced 5; Super-reduced 4; Zero/exempt 0");
    // The country code is matched in any case; each preset lists Standard first, the lower rates
    // in descending order, and Zero/exempt last.
    EXPECT_EQ(rateText(ratesFor(QStringLiteral("IT"))), italy);
    EXPECT_EQ(rateText(ratesFor(QStringLiteral("it"))), italy);
    EXPECT_EQ(rateText(ratesFor(QStringLiteral("BD"))),
              QStringLiteral("Standard 15; Reduced 10; Reduced 7.5; Reduced 5; Zero/exempt 0"));
    EXPECT_EQ(rateText(ratesFor(QStringLiteral("FI"))),
              QStringLiteral("Standard 25.5; Reduced 14; Reduced 10; Zero/exempt 0"));
    EXPECT_EQ(rateText(ratesFor(QStringLiteral("DK"))), QStringLiteral("Standard 25; Zero/exempt 0"));
    EXPECT_EQ(rateText(ratesFor(QStringLiteral("LU"))),
              QStringLiteral("Standard 17; Reduced 14; Reduced 8; Super-reduced 3; Zero/exempt 0"));
}

TEST(VatRates, OtherCountriesGetOneZeroRate)
{
    // Any country without a preset gets a single "Standard 0" entry; this includes "EL" (which is
    // not accepted for Greece), the empty code and three-letter codes.
    for (const char *code : {"US", "GB", "CH", "EL", "", "ITA"})
        EXPECT_EQ(rateText(ratesFor(QString::fromLatin1(code))), QStringLiteral("Standard 0")) << code;
}

TEST(VatRates, EveryMemberStateHasPresetsEndingInZero)
{
    // The EU members plus Bangladesh are the countries with presets; each must have a positive
    // Standard rate first and a zero rate last.
    QStringList withPresets = euCountryCodes();
    withPresets << QStringLiteral("BD");
    for (const QString &code : withPresets) {
        const QList<VatRate> rates = ratesFor(code);
        ASSERT_GE(rates.size(), 2) << code.toStdString();
        EXPECT_EQ(rates.first().label, QStringLiteral("Standard")) << code.toStdString();
        EXPECT_GT(rates.first().rate, 0) << code.toStdString();
        EXPECT_EQ(rates.last().label, QStringLiteral("Zero/exempt")) << code.toStdString();
        EXPECT_EQ(rates.last().rate, 0) << code.toStdString();
    }
}

TEST(CountryCodes, ListAndUniqueDialCodes)
{
    const QList<CountryCode> &all = countryCodes();
    // There are 64 entries, Italy first and New Zealand last, and every ISO code is distinct.
    ASSERT_EQ(all.size(), 64);
    EXPECT_EQ(all.first().name, QStringLiteral("Italy"));
    EXPECT_EQ(all.first().iso2, QStringLiteral("IT"));
    EXPECT_EQ(all.first().dial, QStringLiteral("+39"));
    EXPECT_EQ(all.last().name, QStringLiteral("New Zealand"));
    EXPECT_EQ(all.last().dial, QStringLiteral("+64"));
    QSet<QString> iso;
    for (const CountryCode &c : all) {
        EXPECT_EQ(c.iso2.size(), 2) << c.name.toStdString();
        EXPECT_TRUE(c.dial.startsWith(QLatin1Char('+'))) << c.name.toStdString();
        iso.insert(c.iso2);
    }
    EXPECT_EQ(iso.size(), 64);

    // uniqueDialCodes keeps one entry per dial code, so 64 entries become 63. Canada, which shares
    // +1 with the US, is the entry dropped, and the US stays at index 1.
    const QList<CountryCode> unique = uniqueDialCodes();
    ASSERT_EQ(unique.size(), 63);
    QSet<QString> dials;
    for (const CountryCode &c : unique) {
        EXPECT_NE(c.iso2, QStringLiteral("CA"));
        dials.insert(c.dial);
    }
    EXPECT_EQ(dials.size(), 63);
    EXPECT_EQ(unique.at(1).iso2, QStringLiteral("US"));
    EXPECT_EQ(unique.last().iso2, QStringLiteral("NZ"));
}

TEST(CountryCodes, IsoCodesAreTheAssignedOnes)
{
    for (const CountryCode &c : countryCodes())
        EXPECT_TRUE(isIsoCountryCode(c.iso2)) << c.iso2.toStdString();
    // Lower case is accepted ("is"); user-assigned and reserved pairs are rejected further down.
    for (const char *code : {"NO", "is", "JP", "CH", "GB", "US", "SM", "AQ", "PS"})
        EXPECT_TRUE(isIsoCountryCode(QString::fromLatin1(code))) << code;
    // Reserved, user-assigned or no code at all.
    for (const char *code :
         {"EU", "XK", "XI", "EL", "UK", "IC", "AC", "ZZ", "QO", "AA", "N0", "NOR", "N", ""})
        EXPECT_FALSE(isIsoCountryCode(QString::fromLatin1(code))) << code;
    // The standard assigns 249 codes.
    int assigned = 0;
    // Tries all 676 uppercase pairs; adding each bool result counts the accepted codes.
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b)
            assigned += isIsoCountryCode(QString(QLatin1Char(a)) + QLatin1Char(b));
    }
    EXPECT_EQ(assigned, 249);
}

TEST(BusinessCountry, EuMembership)
{
    // There are 27 members, matched in any case; "GR" is accepted and "EL" is not.
    EXPECT_EQ(euCountryCodes().size(), 27);
    for (const char *code : {"IT", "it", "gr", "GR", "DE", "se", "CY"})
        EXPECT_TRUE(isEuCountry(QString::fromLatin1(code))) << code;
    for (const char *code : {"EL", "GB", "CH", "NO", "BD", "US", "", "ITA"})
        EXPECT_FALSE(isEuCountry(QString::fromLatin1(code))) << code;
}

TEST(BusinessCountry, FlagEmoji)
{
    // Each letter maps to a regional indicator symbol, 'A' to U+1F1E6 and 'Z' to U+1F1FF, lower
    // case included. A single letter gives one symbol and an empty code gives an empty string.
    EXPECT_EQ(flagEmoji(QStringLiteral("IT")), QStringLiteral("🇮🇹"));
    EXPECT_EQ(flagEmoji(QStringLiteral("bd")), QStringLiteral("🇧🇩"));
    EXPECT_EQ(flagEmoji(QStringLiteral("A")).toUcs4(), (QList<uint>{0x1F1E6}));
    EXPECT_EQ(flagEmoji(QStringLiteral("z")).toUcs4(), (QList<uint>{0x1F1FF}));
    EXPECT_EQ(flagEmoji(QString()), QString());
}

TEST(Currency, CodesBySymbol)
{
    EXPECT_EQ(currencyCodes().size(), 9);
    // Symbols are trimmed but matched by case ("KR" does not match); unknown symbols and the empty
    // symbol fall back to EUR.
    const std::pair<const char *, const char *> cases[] = {
        {"€", "EUR"},     {"£", "GBP"},  {"$", "USD"},  {"৳", "BDT"},  {"kr", "SEK"},
        {"  kr ", "SEK"}, {"zł", "PLN"}, {"Kč", "CZK"}, {"Ft", "HUF"}, {"lei", "RON"},
        {"CHF", "EUR"},   {"¥", "EUR"},  {"", "EUR"},   {"KR", "EUR"},
    };
    for (const auto &[symbol, code] : cases)
        EXPECT_EQ(currencyCodeFor(QString::fromUtf8(symbol)), QString::fromLatin1(code)) << symbol;
}

TEST(ReturnReasons, LabelsFollowTheInterfaceLanguage)
{
    // The stored codes are fixed while the labels follow L10n; an unknown code, an empty code and
    // a label passed as a code all map to "Other".
    ASSERT_EQ(returnReasons().size(), 4);
    EXPECT_EQ(returnReasons().at(0).code, QStringLiteral("defective"));
    EXPECT_EQ(returnReasons().at(1).code, QStringLiteral("wrong_item"));
    EXPECT_EQ(returnReasons().at(2).code, QStringLiteral("customer_changed_mind"));
    EXPECT_EQ(returnReasons().at(3).code, QStringLiteral("other"));

    EXPECT_EQ(returnReasonLabel(QStringLiteral("defective")), QStringLiteral("Defective"));
    EXPECT_EQ(returnReasonLabel(QStringLiteral("wrong_item")), QStringLiteral("Wrong item"));
    EXPECT_EQ(returnReasonLabel(QStringLiteral("customer_changed_mind")),
              QStringLiteral("Customer changed mind"));
    EXPECT_EQ(returnReasonLabel(QStringLiteral("other")), QStringLiteral("Other"));
    EXPECT_EQ(returnReasonLabel(QString()), QStringLiteral("Other"));
    EXPECT_EQ(returnReasonLabel(QStringLiteral("Defective")), QStringLiteral("Other"));

    // Labels change with the language; the test resets the language to "en" afterwards so later
    // tests see English.
    L10n::setLanguage(QStringLiteral("it"));
    EXPECT_EQ(returnReasonLabel(QStringLiteral("defective")), QStringLiteral("Difettoso"));
    EXPECT_EQ(returnReasonLabel(QStringLiteral("unknown")), QStringLiteral("Altro"));
    L10n::setLanguage(QStringLiteral("en"));
}

} // namespace
