#pragma once

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;

// The number fields of the back-office forms (till amounts, table seats, order lines,
// gift-card amounts): a text that holds no number is named on the red line under its field
// instead of counting as 0, and the form stores nothing until it is mended.
namespace numberfields {

// Reads `field` through typedNumber (widgets/field_check.h) and says on `error` when it holds no number. An
// empty field gives `whenEmpty` when the form has a value for it, else it is refused as well.
std::optional<double> readNumber(QLineEdit *field, QLabel *error,
                                 std::optional<double> whenEmpty = std::nullopt);

// As readNumber, for a field that takes amounts below 0 as well (the till amounts): a refused
// text that begins with a minus sign is answered with an example below 0, so the message does
// not suggest that the sign is what is wrong.
std::optional<double> readSignedNumber(QLineEdit *field, QLabel *error);

// As readNumber, and a number of 0 or less is refused as well, with the text of `belowKey`.
std::optional<double> readAboveZero(QLineEdit *field, QLabel *error, const QString &belowKey);

} // namespace numberfields
