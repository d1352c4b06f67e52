#pragma once

#include <QDateTime>
#include <QString>

// Formatting of amounts, quantities, dates and times for screens and documents, and the
// reader of numbers typed by the user.

// The amount with two decimals and grouped thousands: "1.234,50 €" while the interface is
// Italian, otherwise "€1,234.50" (the symbol stands before a minus sign: "€-5.00").
// Without a symbol, the currency symbol of the program's settings is used.
QString money(double amount);
QString money(double amount, const QString &symbol);

// A whole quantity without decimals ("3"), otherwise the shortest decimal text that reads
// back as the same number ("2.5", "0.125").
QString qtyStr(double value);

// "dd/MM/yyyy" and "HH:mm", with Western digits whatever the interface language.
QString dateStr(const QDateTime &dt);
QString timeStr(const QDateTime &dt);

// A typed number: "," counts as the decimal point and blanks around it are ignored. Anything
// that is not a plain finite decimal number (sign, digits, optional point and exponent) gives 0.
double parseNum(const QString &text);
