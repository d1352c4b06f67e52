#include "widgets/field_check.h"

#include "text/format.h"
#include "text/l10n.h"

#include <QLabel>
#include <QLineEdit>

std::optional<double> typedNumber(const QString &text)
{
    // parseNum answers 0 for what it can't read. With the comma turned into a point, the
    // point-only reader takes exactly the texts that parseNum takes, and tells the rest apart.
    return parsePointNum(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
}

void showFieldError(QLabel *error, const QString &message)
{
    error->setText(message);
    error->setVisible(!message.isEmpty());
}

bool checkNumberField(const QLineEdit *field, QLabel *error)
{
    const bool ok = field->text().trimmed().isEmpty() || typedNumber(field->text()).has_value();
    showFieldError(error, ok ? QString() : L10n::t(QStringLiteral("fieldNotANumber")));
    return ok;
}

void hideErrorOnEdit(QLineEdit *field, QLabel *error)
{
    QObject::connect(field, &QLineEdit::textEdited, error, [error] { showFieldError(error, QString()); });
}
