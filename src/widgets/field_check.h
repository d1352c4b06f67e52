#pragma once

#include <QString>
#include <optional>

class QLabel;
class QLineEdit;

// A form's number fields read before anything is stored: a field whose text is not a number
// says so in the red line under it (settingsform::errorLine) instead of counting as 0.

// A typed number as parseNum reads it (a comma counts as the decimal point, blanks around it
// are ignored); none for text that parseNum would count as 0 without reading a number in it
// ("abc", "1.2.3", "inf"), and for blank text, which each form gives its own meaning.
std::optional<double> typedNumber(const QString &text);

// Shows `message` in the error line `error`; an empty message hides the line.
void showFieldError(QLabel *error, const QString &message);

// For a Save: true when `field` is blank or holds a number, and its error line is hidden;
// otherwise the line says what to type and the answer is false. What was typed stays.
bool checkNumberField(const QLineEdit *field, QLabel *error);

// Hides `error` once the user changes the text of `field`, so a message never outlives what it
// was about; the next Save checks again.
void hideErrorOnEdit(QLineEdit *field, QLabel *error);
