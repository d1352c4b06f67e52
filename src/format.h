#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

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

// The text a form field is filled with for a stored number: two decimals when they read back
// as the same number ("12.50", "3.00"), else the shortest text that does ("3.125", "0.005"),
// so saving a form unchanged never rounds what was stored. Always with a point.
QString prefillStr(double value);

// A typed number where a point is the only decimal separator (the loyalty settings and the
// points adjustment): blanks around it are ignored; none for anything unreadable, a comma,
// "inf", "nan" or a value too large for a double.
std::optional<double> parsePointNum(const QString &text);

// The bounds of whole days as date texts. The end admits every date text of that day,
// milliseconds ("…T23:59:59.999") and the microseconds of older files ("…T23:59:59.999999")
// alike, since date texts compare as text.
QString dayStartText(const QDate &day);
QString dayEndText(const QDate &day);
