/*
 * Keeps the list of European Union member codes and derives two things from a country code:
 * membership, by an upper-cased lookup in that list, and a flag, by mapping each letter to a
 * regional indicator symbol.
 */
#include "business_country.h"

const QStringList &euCountryCodes()
{
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // program.
    static const QStringList codes = {
        QStringLiteral("AT"), QStringLiteral("BE"), QStringLiteral("BG"), QStringLiteral("HR"),
        QStringLiteral("CY"), QStringLiteral("CZ"), QStringLiteral("DK"), QStringLiteral("EE"),
        QStringLiteral("FI"), QStringLiteral("FR"), QStringLiteral("DE"), QStringLiteral("GR"),
        QStringLiteral("HU"), QStringLiteral("IE"), QStringLiteral("IT"), QStringLiteral("LV"),
        QStringLiteral("LT"), QStringLiteral("LU"), QStringLiteral("MT"), QStringLiteral("NL"),
        QStringLiteral("PL"), QStringLiteral("PT"), QStringLiteral("RO"), QStringLiteral("SK"),
        QStringLiteral("SI"), QStringLiteral("ES"), QStringLiteral("SE"),
    };
    return codes;
}

bool isEuCountry(const QString &code)
{
    return euCountryCodes().contains(code.toUpper());
}

QString flagEmoji(const QString &isoCode)
{
    // "A".."Z" shifted by this offset are the regional indicator symbols U+1F1E6..U+1F1FF.
    constexpr char32_t kOffset = 127397;
    std::u32string out;
    // Each code point is shifted by the same offset. For example, "it" becomes "IT" and then
    // U+1F1EE U+1F1F9, which together display as one flag.
    for (char32_t c : isoCode.toUpper().toStdU32String())
        out.push_back(c + kOffset);
    return QString::fromStdU32String(out);
}
