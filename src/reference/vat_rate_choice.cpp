/*
 * Builds the keys and texts of the tax-rate input from a country's rate list. Keys and percent
 * texts both come from qtyStr, so rate 5.5 has key "5.5" and text "5.5%".
 */
#include "vat_rate_choice.h"

#include "text/format.h"
#include "text/l10n.h"

QString vatRateKey(double rate)
{
    return qtyStr(rate);
}

QString vatKeyFor(const std::optional<double> &value, const QList<VatRate> &rates)
{
    if (!value)
        return kVatInheritKey;
    for (const VatRate &r : rates)
        if (r.rate == *value)
            return vatRateKey(r.rate);
    return kVatCustomKey;
}

QString vatPercentText(double rate)
{
    return qtyStr(rate) + QLatin1Char('%');
}

QList<VatRateEntry> vatRateEntries(const QList<VatRate> &rates, bool allowInherit, bool showRateNames)
{
    QList<VatRateEntry> out;
    if (allowInherit)
        out << VatRateEntry{kVatInheritKey, L10n::t(QStringLiteral("vatDefaultRate")), std::nullopt};
    for (const VatRate &r : rates) {
        const QString percent = vatPercentText(r.rate);
        out << VatRateEntry{vatRateKey(r.rate),
                            showRateNames ? r.label + QLatin1Char(' ') + percent : percent, r.rate};
    }
    // The custom entry comes last even when `rates` is empty, so the list always has at least one
    // entry.
    out << VatRateEntry{kVatCustomKey, L10n::t(QStringLiteral("vatCustomRate")), std::nullopt};
    return out;
}
