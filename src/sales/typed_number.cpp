#include "sales/typed_number.h"

#include "text/format.h"

namespace sales {

std::optional<double> typedValue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    // With the comma turned into a point, the point-only reader takes exactly the texts that
    // parseNum takes, and tells the rest apart.
    return parsePointNum(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
}

NumberProblem quantityProblemOf(std::optional<double> value)
{
    if (!value)
        return NumberProblem::Unreadable;
    return *value < 0 ? NumberProblem::BelowZero : NumberProblem::None;
}

NumberProblem priceProblemOf(std::optional<double> value)
{
    return value ? NumberProblem::None : NumberProblem::Unreadable;
}

NumberProblem quantityProblem(const QString &text)
{
    return quantityProblemOf(typedValue(text));
}

NumberProblem priceProblem(const QString &text)
{
    return priceProblemOf(typedValue(text));
}

QString problemTextKey(NumberProblem problem)
{
    switch (problem) {
    case NumberProblem::Unreadable:
        return QStringLiteral("fieldNotANumber");
    case NumberProblem::BelowZero:
        return QStringLiteral("qtyBelowZero");
    case NumberProblem::None:
        break;
    }
    return {};
}

} // namespace sales
