#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The ISO 4217 codes of the currency symbols the program knows, as (symbol, code).
const QList<QPair<QString, QString>> &currencyCodes();

// The ISO 4217 code of a currency symbol (blanks around it ignored); an unknown symbol is
// taken as the euro, "EUR".
QString currencyCodeFor(const QString &symbol);
