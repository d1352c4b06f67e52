#pragma once

#include "data/models.h"

#include <QList>
#include <QString>
#include <optional>

// What the tax-rate input (VatRateField) offers, without any widget: the keys of its entries,
// the key a rate selects and the texts of the entries.

// The entry that means "no rate of its own": the default rate of the business country.
inline const QString kVatInheritKey = QStringLiteral("__inherit__");
// The entry with a number field for any other rate.
inline const QString kVatCustomKey = QStringLiteral("__custom__");

// The key of one of a country's rates, made from its number ("22", "5.5"); unique within the
// country's list, whose rates all differ.
QString vatRateKey(double rate);

// The entry a rate selects: the default-rate entry for none, the entry of the country's rate
// that equals it exactly, otherwise the custom entry.
QString vatKeyFor(const std::optional<double> &value, const QList<VatRate> &rates);

// A rate as the entries write it: a whole number without decimals, otherwise its shortest
// decimal form, then "%" ("22%", "5.5%").
QString vatPercentText(double rate);

struct VatRateEntry
{
    QString key;
    QString text;
    std::optional<double> rate; // none for the default-rate and the custom entry
};

// The entries in the order they are offered: the default-rate entry (only with
// `allowInherit`), one per rate ("Standard 22%" with `showRateNames`, else "22%"), the custom
// entry.
QList<VatRateEntry> vatRateEntries(const QList<VatRate> &rates, bool allowInherit, bool showRateNames);
