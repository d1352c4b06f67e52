#include "format.h"

#include "l10n.h"

#include <QLocale>
#include <QRegularExpression>
#include <atomic>
#include <cmath>

namespace {
std::atomic<QString (*)()> currencySource{nullptr};
}

void setCurrencySource(QString (*source)())
{
    currencySource.store(source);
}

QString money(double amount)
{
    const auto source = currencySource.load();
    return money(amount, source ? source() : QString());
}

QString money(double amount, const QString &symbol)
{
    // Sums of doubles leave tiny negatives such as -1e-15 behind; they must read 0.00, not -0.00.
    if (std::abs(amount) < 0.005)
        amount = 0;
    if (L10n::language() == QLatin1String("it")) {
        static const QLocale italian(QLocale::Italian, QLocale::Italy);
        return italian.toString(amount, 'f', 2) + QLatin1Char(' ') + symbol;
    }
    // Bengali uses the English notation too, so amounts keep Western digits.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return symbol + english.toString(amount, 'f', 2);
}

QString qtyStr(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Six decimals, correctly rounded, then the zeros that carry nothing.
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    // A tiny negative rounds to "-0", which means nothing more than 0.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

double unchangedOr(const QString &text, double stored)
{
    return text == qtyStr(stored) ? stored : parseNum(text);
}

QString shownText(const QString &text)
{
    if (text.size() <= kShownTextLength)
        return text;
    qsizetype cut = kShownTextLength - 1;
    // A character outside the basic plane is kept whole or left out whole.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("…");
}

QString dateStr(const QDateTime &dt)
{
    // QDateTime::toString with a pattern formats with the C locale: Western digits.
    return dt.toString(QStringLiteral("dd/MM/yyyy"));
}

QString timeStr(const QDateTime &dt)
{
    return dt.toString(QStringLiteral("HH:mm"));
}

double parseNum(const QString &text)
{
    // Only ASCII digits: the readers of Qt and C would also take "inf", "nan" and hexadecimal.
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString s = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
    if (!decimal.match(s).hasMatch())
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // An exponent too large for a double would give infinity, which no field can use.
    if (!ok || !std::isfinite(v))
        return 0;
    return v;
}

QString prefillStr(double value)
{
    const QString two = QString::number(value, 'f', 2);
    if (QLocale::c().toDouble(two) == value)
        return two == QStringLiteral("-0.00") ? QStringLiteral("0.00") : two;
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> parsePointNum(const QString &text)
{
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString s = text.trimmed();
    if (!decimal.match(s).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString dayStartText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

QString dayEndText(const QDate &day)
{
    // Nine digits of fraction sort after any fraction a stored text can carry.
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T23:59:59.999999999");
}
