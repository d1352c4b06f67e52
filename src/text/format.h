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
// Where `money(amount)` takes the shop's symbol from. The settings store, which stands above
// these texts, names itself here when the program loads it.
void setCurrencySource(QString (*source)());

// A quantity, stock or points figure for display: rounded at the sixth decimal, so the noise of
// sums of doubles doesn't show (0.1 + 0.2 reads "0.3", 15.149999999999999 "15.15"), written
// without trailing zeros ("3", "2.5", "0.125"). What it shows can differ from the stored
// number: a field filled with it reads back through `unchangedOr`.
QString qtyStr(double value);

// The number a field filled with qtyStr(stored) stands for: the stored number itself while the
// field still holds that fill, so saving it unchanged keeps what was stored; else the typed
// text read with parseNum.
double unchangedOr(const QString &text, double stored);

// A text from the data (a name, a note) as a screen shows it: past what any window can show
// it is cut, ending in "…", so a megabyte written by another program lays out at once. What is
// stored stays whole.
QString shownText(const QString &text);
constexpr qsizetype kShownTextLength = 2000;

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
