#include "screens/back_office/number_fields.h"

#include "format.h"
#include "l10n.h"

#include <QLabel>
#include <QLineEdit>

namespace numberfields {

std::optional<double> typedNumber(const QString &text)
{
    // parseNum gives 0 for "0" and for "abc" alike; the point-only reader tells them apart once
    // the comma that parseNum takes as a decimal point is a point.
    if (!parsePointNum(QString(text).replace(QLatin1Char(','), QLatin1Char('.'))))
        return std::nullopt;
    return parseNum(text);
}

std::optional<double> readNumber(QLineEdit *field, QLabel *error, std::optional<double> whenEmpty)
{
    const QString text = field->text();
    std::optional<double> value = text.trimmed().isEmpty() ? whenEmpty : typedNumber(text);
    showError(error, value ? QString() : L10n::t(QStringLiteral("typedNumberInvalid")));
    return value;
}

std::optional<double> readAboveZero(QLineEdit *field, QLabel *error, const QString &belowKey)
{
    const std::optional<double> value = readNumber(field, error);
    if (!value || *value > 0)
        return value;
    showError(error, L10n::t(belowKey));
    return std::nullopt;
}

void showError(QLabel *error, const QString &message)
{
    error->setText(message);
    error->setVisible(!message.isEmpty());
}

} // namespace numberfields
