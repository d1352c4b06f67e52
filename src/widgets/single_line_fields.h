#pragma once

#include <QValidator>

class QCoreApplication;

// Single-line fields keep no line break or tab: a name pasted from a spreadsheet or a mail
// would otherwise be stored with them and print as "?" on a receipt.

// Line breaks (a CR LF pair counting as one) and tabs in `text` become blanks; `pos`, a cursor
// position in `text`, stays after the same characters.
void flattenLineBreaks(QString &text, int &pos);

// The rule as a validator: what is typed, pasted or dropped into the field is flattened as it
// arrives. A field that hides what is typed (a PIN) is left as typed.
class SingleLineValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// From now on every QLineEdit of the application that has no validator of its own gets a
// SingleLineValidator before it is first shown or takes the focus. A field with its own validator
// keeps it (numbers, spin boxes; the VAT id field applies the rule itself).
void installSingleLineFields(QCoreApplication &app);
