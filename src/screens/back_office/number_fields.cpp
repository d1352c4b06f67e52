/*
 * Reads a number typed into a line edit, shows the matching message under it or clears it, and
 * returns nullopt when the text doesn't read. readAboveZero also turns away zero and negative
 * values, each with its own message key.
 */
#include "screens/back_office/number_fields.h"

#include "format.h"
#include "l10n.h"
#include "widgets/field_check.h"

#include <QLabel>
#include <QLineEdit>

namespace numberfields {

std::optional<double> readNumber(QLineEdit *field, QLabel *error, std::optional<double> whenEmpty)
{
    const QString text = field->text();
    // Blank text gives whenEmpty without parsing: a whenEmpty of 0 makes a blank field read as 0,
    // and nullopt makes it an error.
    std::optional<double> value = text.trimmed().isEmpty() ? whenEmpty : typedNumber(text);
    showFieldError(error, value ? QString() : L10n::t(QStringLiteral("typedNumberInvalid")));
    return value;
}

std::optional<double> readAboveZero(QLineEdit *field, QLabel *error, const QString &belowKey)
{
    const std::optional<double> value = readNumber(field, error);
    if (!value || *value > 0)
        return value;
    showFieldError(error, L10n::t(belowKey));
    return std::nullopt;
}

} // namespace numberfields
