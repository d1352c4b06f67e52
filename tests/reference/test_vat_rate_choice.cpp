/*
 * Tests map a stored VAT value to a key of the rate picker and build the picker's entries.
 * vatKeyFor picks the key of a matching rate in a country's list, kVatInheritKey when there is no
 * value, and kVatCustomKey otherwise. vatRateKey gives each rate's key, and vatRateEntries builds
 * the rows, with an optional Default row first, optional rate names, and Custom last in every case
 * tested.
 */
#include "text/l10n.h"
#include "reference/vat_rate_choice.h"
#include "reference/vat_rates.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(VatRateChoice, KeyForAValue)
{
    const QList<VatRate> it = ratesFor(QStringLiteral("IT"));
    const QList<VatRate> fr = ratesFor(QStringLiteral("FR"));
    struct Case
    {
        std::optional<double> value;
        const QList<VatRate> *rates;
        QString key;
    };
    // A key is the rate written as number text ("22", "5.5"). A value absent from the given
    // country's list becomes custom, as with 22.000001 or France's 5.5 checked against Italy's
    // list; nullopt becomes inherit.
    const Case cases[] = {
        {22.0, &it, QStringLiteral("22")}, {4.0, &it, QStringLiteral("4")},
        {0.0, &it, QStringLiteral("0")},   {19.0, &it, kVatCustomKey},
        {22.000001, &it, kVatCustomKey}, // only an exact match selects a rate
        {-22.0, &it, kVatCustomKey},       {std::nullopt, &it, kVatInheritKey},
        {5.5, &fr, QStringLiteral("5.5")}, {5.5, &it, kVatCustomKey},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vatKeyFor(c.value, *c.rates), c.key) << c.value.value_or(-1);
}

TEST(VatRateChoice, KeysAreUniqueWithinEveryCountry)
{
    // Keys must differ from one another and from the two special keys, or choosing an entry would
    // be ambiguous.
    for (const char *country : {"IT", "FR", "DE", "FI", "BD", "US", "IE", "LU"}) {
        QSet<QString> keys;
        const QList<VatRate> rates = ratesFor(QString::fromLatin1(country));
        for (const VatRate &r : rates) {
            const QString key = vatRateKey(r.rate);
            EXPECT_NE(key, kVatInheritKey);
            EXPECT_NE(key, kVatCustomKey);
            keys.insert(key);
        }
        EXPECT_EQ(keys.size(), rates.size()) << country;
    }
}

TEST(VatRateChoice, EntriesInOrderWithAndWithoutNames)
{
    L10n::setLanguage(QStringLiteral("en"));
    const QList<VatRate> it = ratesFor(QStringLiteral("IT"));
    auto texts = [](const QList<VatRateEntry> &entries) {
        QStringList out;
        for (const VatRateEntry &e : entries)
            out << e.text;
        return out;
    };
    // The first flag adds the Default row and the second adds the rate names; rates are shown with
    // a trailing %.
    EXPECT_EQ(texts(vatRateEntries(it, true, true)),
              (QStringList{"Default (country standard rate)", "Standard 22%", "Reduced 10%", "Reduced 5%",
                           "Super-reduced 4%", "Zero/exempt 0%", "Custom…"}));
    EXPECT_EQ(texts(vatRateEntries(it, false, false)),
              (QStringList{"22%", "10%", "5%", "4%", "0%", "Custom…"}));
    EXPECT_EQ(texts(vatRateEntries(ratesFor(QStringLiteral("FR")), false, false)),
              (QStringList{"20%", "10%", "5.5%", "0%", "Custom…"}));
    // A country without rates of its own: the single 0 rate.
    const QList<VatRateEntry> us = vatRateEntries(ratesFor(QStringLiteral("US")), true, false);
    EXPECT_EQ(texts(us), (QStringList{"Default (country standard rate)", "0%", "Custom…"}));
    EXPECT_EQ(us[0].key, kVatInheritKey);
    EXPECT_EQ(us[1].rate, 0.0);
    EXPECT_EQ(us[2].key, kVatCustomKey);
    EXPECT_FALSE(us[0].rate.has_value());
    EXPECT_FALSE(us[2].rate.has_value());

    L10n::setLanguage(QStringLiteral("it"));
    // The Default and Custom texts come from the L10n keys vatDefaultRate and vatCustomRate; the
    // language is reset to "en" afterwards.
    EXPECT_EQ(vatRateEntries(it, true, true).first().text, L10n::lookup("it", "vatDefaultRate"));
    EXPECT_EQ(vatRateEntries(it, true, true).last().text, L10n::lookup("it", "vatCustomRate"));
    L10n::setLanguage(QStringLiteral("en"));
}
