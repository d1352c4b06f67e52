/*
 * Maps a currency symbol to its three-letter code through a fixed table, falling back to EUR for
 * any symbol not in it.
 */
#include "einvoice/currency.h"

const QList<QPair<QString, QString>> &currencyCodes()
{
    // The function-local static is built once, on the first call; C++ makes that initialisation
    // thread-safe.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("€"), QStringLiteral("EUR")},   {QStringLiteral("£"), QStringLiteral("GBP")},
        {QStringLiteral("$"), QStringLiteral("USD")},   {QStringLiteral("৳"), QStringLiteral("BDT")},
        {QStringLiteral("kr"), QStringLiteral("SEK")},  {QStringLiteral("zł"), QStringLiteral("PLN")},
        {QStringLiteral("Kč"), QStringLiteral("CZK")},  {QStringLiteral("Ft"), QStringLiteral("HUF")},
        {QStringLiteral("lei"), QStringLiteral("RON")},
    };
    return table;
}

QString currencyCodeFor(const QString &symbol)
{
    // The symbol is trimmed, then matched exactly and case-sensitively, so " kr " gives "SEK",
    // while "KR" or an empty symbol gives "EUR".
    const QString s = symbol.trimmed();
    for (const auto &entry : currencyCodes()) {
        if (entry.first == s)
            return entry.second;
    }
    return QStringLiteral("EUR");
}
