/*
 * Holds a fixed table of VAT rate presets keyed by upper-case country code and hands out one
 * country's list. Small helpers give each rate its English label, so each table line reads as
 * label and number only. ratesFor normalises the case of the code and falls back to a single
 * standard rate of 0.
 */
#include "vat_rates.h"

#include <QHash>

namespace {

VatRate standard(double r)
{
    return {QStringLiteral("Standard"), r};
}
VatRate reduced(double r)
{
    return {QStringLiteral("Reduced"), r};
}
VatRate superReduced(double r)
{
    return {QStringLiteral("Super-reduced"), r};
}
// Unlike the other helpers it takes no number: its rate is always 0.
VatRate zero()
{
    return {QStringLiteral("Zero/exempt"), 0};
}

// The labels stay in English in every interface language.
const QHash<QString, QList<VatRate>> &presets()
{
    // A function-local static: the table is built once, on the first call, and the same object
    // serves every later call.
    static const QHash<QString, QList<VatRate>> table = {
        {QStringLiteral("AT"), {standard(20), reduced(13), reduced(10), zero()}},
        {QStringLiteral("BE"), {standard(21), reduced(12), reduced(6), zero()}},
        {QStringLiteral("BG"), {standard(20), reduced(9), zero()}},
        {QStringLiteral("HR"), {standard(25), reduced(13), reduced(5), zero()}},
        {QStringLiteral("CY"), {standard(19), reduced(9), reduced(5), zero()}},
        {QStringLiteral("CZ"), {standard(21), reduced(12), zero()}},
        {QStringLiteral("DK"), {standard(25), zero()}},
        {QStringLiteral("EE"), {standard(22), reduced(9), zero()}},
        {QStringLiteral("FI"), {standard(25.5), reduced(14), reduced(10), zero()}},
        {QStringLiteral("FR"), {standard(20), reduced(10), reduced(5.5), zero()}},
        {QStringLiteral("DE"), {standard(19), reduced(7), zero()}},
        {QStringLiteral("GR"), {standard(24), reduced(13), reduced(6), zero()}},
        {QStringLiteral("HU"), {standard(27), reduced(18), reduced(5), zero()}},
        {QStringLiteral("IE"), {standard(23), reduced(13.5), reduced(9), zero()}},
        {QStringLiteral("IT"), {standard(22), reduced(10), reduced(5), superReduced(4), zero()}},
        {QStringLiteral("LV"), {standard(21), reduced(12), reduced(5), zero()}},
        {QStringLiteral("LT"), {standard(21), reduced(9), reduced(5), zero()}},
        {QStringLiteral("LU"), {standard(17), reduced(14), reduced(8), superReduced(3), zero()}},
        {QStringLiteral("MT"), {standard(18), reduced(7), reduced(5), zero()}},
        {QStringLiteral("NL"), {standard(21), reduced(9), zero()}},
        {QStringLiteral("PL"), {standard(23), reduced(8), reduced(5), zero()}},
        {QStringLiteral("PT"), {standard(23), reduced(13), reduced(6), zero()}},
        {QStringLiteral("RO"), {standard(21), reduced(11), zero()}},
        {QStringLiteral("SK"), {standard(23), reduced(19), reduced(5), zero()}},
        {QStringLiteral("SI"), {standard(22), reduced(9.5), reduced(5), zero()}},
        {QStringLiteral("ES"), {standard(21), reduced(10), superReduced(4), zero()}},
        {QStringLiteral("SE"), {standard(25), reduced(12), reduced(6), zero()}},
        {QStringLiteral("BD"), {standard(15), reduced(10), reduced(7.5), reduced(5), zero()}},
    };
    return table;
}

} // namespace

QList<VatRate> ratesFor(const QString &countryCode)
{
    // Only the case is normalised, not blanks: "it" finds IT's five rates, while " it" finds
    // nothing.
    const auto it = presets().constFind(countryCode.toUpper());
    if (it == presets().constEnd())
        return {standard(0)};
    // Returns a QList copy; changes the caller makes to it detach and never reach the table.
    return *it;
}
