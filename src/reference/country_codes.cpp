/*
 * Supplies the country table behind the business-country drop-down, and two functions beside it.
 * countryCodes holds one static list, built on first use. uniqueDialCodes walks that list in order
 * and drops repeated telephone codes. isIsoCountryCode does not use the list at all: it first
 * rejects malformed input and codes the standard only reserves, then asks Qt's locale data.
 */
#include "country_codes.h"

#include <QLocale>
#include <QSet>

const QList<CountryCode> &countryCodes()
{
    // Each entry is country name, two-letter code and telephone code. The order matters: the
    // drop-down shows the list as it stands, and uniqueDialCodes keeps the first country of a
    // shared code. The United States must therefore stay ahead of Canada for "+1" to name the
    // United States.
    static const QList<CountryCode> list = {
        {QStringLiteral("Italy"), QStringLiteral("IT"), QStringLiteral("+39")},
        {QStringLiteral("United States"), QStringLiteral("US"), QStringLiteral("+1")},
        {QStringLiteral("United Kingdom"), QStringLiteral("GB"), QStringLiteral("+44")},
        {QStringLiteral("France"), QStringLiteral("FR"), QStringLiteral("+33")},
        {QStringLiteral("Germany"), QStringLiteral("DE"), QStringLiteral("+49")},
        {QStringLiteral("Spain"), QStringLiteral("ES"), QStringLiteral("+34")},
        {QStringLiteral("Portugal"), QStringLiteral("PT"), QStringLiteral("+351")},
        {QStringLiteral("Switzerland"), QStringLiteral("CH"), QStringLiteral("+41")},
        {QStringLiteral("Austria"), QStringLiteral("AT"), QStringLiteral("+43")},
        {QStringLiteral("Belgium"), QStringLiteral("BE"), QStringLiteral("+32")},
        {QStringLiteral("Netherlands"), QStringLiteral("NL"), QStringLiteral("+31")},
        {QStringLiteral("Ireland"), QStringLiteral("IE"), QStringLiteral("+353")},
        {QStringLiteral("Sweden"), QStringLiteral("SE"), QStringLiteral("+46")},
        {QStringLiteral("Norway"), QStringLiteral("NO"), QStringLiteral("+47")},
        {QStringLiteral("Denmark"), QStringLiteral("DK"), QStringLiteral("+45")},
        {QStringLiteral("Finland"), QStringLiteral("FI"), QStringLiteral("+358")},
        {QStringLiteral("Poland"), QStringLiteral("PL"), QStringLiteral("+48")},
        {QStringLiteral("Czechia"), QStringLiteral("CZ"), QStringLiteral("+420")},
        {QStringLiteral("Greece"), QStringLiteral("GR"), QStringLiteral("+30")},
        {QStringLiteral("Romania"), QStringLiteral("RO"), QStringLiteral("+40")},
        {QStringLiteral("Hungary"), QStringLiteral("HU"), QStringLiteral("+36")},
        {QStringLiteral("Croatia"), QStringLiteral("HR"), QStringLiteral("+385")},
        {QStringLiteral("Slovenia"), QStringLiteral("SI"), QStringLiteral("+386")},
        {QStringLiteral("Albania"), QStringLiteral("AL"), QStringLiteral("+355")},
        {QStringLiteral("Turkey"), QStringLiteral("TR"), QStringLiteral("+90")},
        {QStringLiteral("Ukraine"), QStringLiteral("UA"), QStringLiteral("+380")},
        {QStringLiteral("Russia"), QStringLiteral("RU"), QStringLiteral("+7")},
        {QStringLiteral("Morocco"), QStringLiteral("MA"), QStringLiteral("+212")},
        {QStringLiteral("Tunisia"), QStringLiteral("TN"), QStringLiteral("+216")},
        {QStringLiteral("Egypt"), QStringLiteral("EG"), QStringLiteral("+20")},
        {QStringLiteral("Nigeria"), QStringLiteral("NG"), QStringLiteral("+234")},
        {QStringLiteral("Ghana"), QStringLiteral("GH"), QStringLiteral("+233")},
        {QStringLiteral("Senegal"), QStringLiteral("SN"), QStringLiteral("+221")},
        {QStringLiteral("Ivory Coast"), QStringLiteral("CI"), QStringLiteral("+225")},
        {QStringLiteral("Cameroon"), QStringLiteral("CM"), QStringLiteral("+237")},
        {QStringLiteral("Kenya"), QStringLiteral("KE"), QStringLiteral("+254")},
        {QStringLiteral("Ethiopia"), QStringLiteral("ET"), QStringLiteral("+251")},
        {QStringLiteral("South Africa"), QStringLiteral("ZA"), QStringLiteral("+27")},
        {QStringLiteral("India"), QStringLiteral("IN"), QStringLiteral("+91")},
        {QStringLiteral("Pakistan"), QStringLiteral("PK"), QStringLiteral("+92")},
        {QStringLiteral("Bangladesh"), QStringLiteral("BD"), QStringLiteral("+880")},
        {QStringLiteral("Sri Lanka"), QStringLiteral("LK"), QStringLiteral("+94")},
        {QStringLiteral("China"), QStringLiteral("CN"), QStringLiteral("+86")},
        {QStringLiteral("Japan"), QStringLiteral("JP"), QStringLiteral("+81")},
        {QStringLiteral("South Korea"), QStringLiteral("KR"), QStringLiteral("+82")},
        {QStringLiteral("Philippines"), QStringLiteral("PH"), QStringLiteral("+63")},
        {QStringLiteral("Indonesia"), QStringLiteral("ID"), QStringLiteral("+62")},
        {QStringLiteral("Malaysia"), QStringLiteral("MY"), QStringLiteral("+60")},
        {QStringLiteral("Singapore"), QStringLiteral("SG"), QStringLiteral("+65")},
        {QStringLiteral("Thailand"), QStringLiteral("TH"), QStringLiteral("+66")},
        {QStringLiteral("Vietnam"), QStringLiteral("VN"), QStringLiteral("+84")},
        {QStringLiteral("United Arab Emirates"), QStringLiteral("AE"), QStringLiteral("+971")},
        {QStringLiteral("Saudi Arabia"), QStringLiteral("SA"), QStringLiteral("+966")},
        {QStringLiteral("Qatar"), QStringLiteral("QA"), QStringLiteral("+974")},
        {QStringLiteral("Israel"), QStringLiteral("IL"), QStringLiteral("+972")},
        {QStringLiteral("Brazil"), QStringLiteral("BR"), QStringLiteral("+55")},
        {QStringLiteral("Argentina"), QStringLiteral("AR"), QStringLiteral("+54")},
        {QStringLiteral("Mexico"), QStringLiteral("MX"), QStringLiteral("+52")},
        {QStringLiteral("Colombia"), QStringLiteral("CO"), QStringLiteral("+57")},
        {QStringLiteral("Chile"), QStringLiteral("CL"), QStringLiteral("+56")},
        {QStringLiteral("Peru"), QStringLiteral("PE"), QStringLiteral("+51")},
        {QStringLiteral("Canada"), QStringLiteral("CA"), QStringLiteral("+1")},
        {QStringLiteral("Australia"), QStringLiteral("AU"), QStringLiteral("+61")},
        {QStringLiteral("New Zealand"), QStringLiteral("NZ"), QStringLiteral("+64")},
    };
    return list;
}

QList<CountryCode> uniqueDialCodes()
{
    // A fresh list is built on each call. In the table as it stands, only Canada's "+1" repeats,
    // so the result holds 63 of the 64 entries.
    QList<CountryCode> out;
    QSet<QString> seen;
    for (const CountryCode &c : countryCodes()) {
        // The set only remembers codes already taken. The order of `out` comes from walking the
        // table, not from the set, whose iteration order is unspecified.
        if (seen.contains(c.dial))
            continue;
        seen.insert(c.dial);
        out << c;
    }
    return out;
}

bool isIsoCountryCode(const QString &code)
{
    // Qt's locale data knows every assigned code, and a few that the standard merely reserves
    // for the European Union, Kosovo and some islands and regions.
    static const QStringList reservedOnly = {
        QStringLiteral("AC"), QStringLiteral("CP"), QStringLiteral("DG"),
        QStringLiteral("EA"), QStringLiteral("EU"), QStringLiteral("IC"),
        QStringLiteral("QO"), QStringLiteral("TA"), QStringLiteral("XK"),
    };
    // Upper-cased first, so "no" and "No" are both checked as "NO", and the reserved list, written
    // in capitals, matches any case.
    const QString c = code.toUpper();
    // The size test comes first and short-circuits, so at(0) and at(1) are only read on a
    // two-character string. The range tests then turn away digits, punctuation and non-ASCII
    // letters, such as "1A" or "É1", before any locale lookup.
    if (c.size() != 2 || c.at(0) < QLatin1Char('A') || c.at(0) > QLatin1Char('Z') ||
        c.at(1) < QLatin1Char('A') || c.at(1) > QLatin1Char('Z') || reservedOnly.contains(c))
        return false;
    // A well-formed code that Qt's data names no territory for, such as "ZZ", comes back as
    // AnyTerritory and gives false.
    return QLocale::codeToTerritory(c) != QLocale::AnyTerritory;
}
