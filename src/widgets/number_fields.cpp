/*
 * Reads number fields and reports each refusal on the field's error label. Every reader goes
 * through readNumber, which sets that label's message each time. The other two readers only
 * replace the message in their own cases.
 */
#include "widgets/number_fields.h"

#include "text/format.h"
#include "text/l10n.h"
#include "widgets/field_check.h"

#include <QLabel>
#include <QLineEdit>

namespace numberfields {

std::optional<double> readNumber(QLineEdit *field, QLabel *error, std::optional<double> whenEmpty)
{
    const QString text = field->text();
    // Only whitespace counts as empty, so "  " gives whenEmpty too.
    std::optional<double> value = text.trimmed().isEmpty() ? whenEmpty : typedNumber(text);
    // The message is empty when a number was read, and the refusal text otherwise.
    showFieldError(error, value ? QString() : L10n::t(QStringLiteral("typedNumberInvalid")));
    return value;
}

namespace {

// The hyphen and the signs that keyboards, word processors and spreadsheets put in its place.
bool startsWithMinus(const QString &text)
{
    static const QString minusSigns = QStringLiteral("-\u2212\u2012\u2013\u2014\uFE63\uFF0D");
    const QString t = text.trimmed();
    return !t.isEmpty() && minusSigns.contains(t.front());
}

} // namespace

std::optional<double> readSignedNumber(QLineEdit *field, QLabel *error)
{
    const std::optional<double> value = readNumber(field, error);
    // Only a refused text that starts with a minus sign gets the other message; accepted values
    // are returned as read.
    if (!value && startsWithMinus(field->text()))
        showFieldError(error, L10n::t(QStringLiteral("typedNegativeNumberInvalid")));
    return value;
}

std::optional<double> readAboveZero(QLineEdit *field, QLabel *error, const QString &belowKey)
{
    const std::optional<double> value = readNumber(field, error);
    // Refused input keeps readNumber's message, and a value above 0 passes. "0" is read as 0 and
    // gets belowKey's text instead.
    if (!value || *value > 0)
        return value;
    showFieldError(error, L10n::t(belowKey));
    return std::nullopt;
}

} // namespace numberfields
