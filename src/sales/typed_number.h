#pragma once

#include <QString>
#include <optional>

// What the editors' quantity and price fields may hold before anything is stored. Their totals
// still read a field with parseNum as it is typed; Save refuses a field that holds no number
// or a quantity below 0, and the field says why, instead of storing 0 or a negative line.
namespace sales {

enum class NumberProblem
{
    None,
    Unreadable, // text that is no number ("abc", "1e999")
    BelowZero,  // a quantity below 0
};

// The number a typed text holds as parseNum reads it (a comma counts as the decimal point,
// blanks around it are ignored); 0 for blank text, none for text that holds no number.
std::optional<double> typedValue(const QString &text);

// A quantity field: blank counts 0, which stores no line.
NumberProblem quantityProblem(const QString &text);
// A price field: blank counts 0; a price below 0 is a price like any other.
NumberProblem priceProblem(const QString &text);
// The same for a number a field stands for: `value` none when the text holds no number.
NumberProblem quantityProblemOf(std::optional<double> value);
NumberProblem priceProblemOf(std::optional<double> value);

// The key of the interface text that says what to type; empty for NumberProblem::None.
QString problemTextKey(NumberProblem problem);

} // namespace sales
