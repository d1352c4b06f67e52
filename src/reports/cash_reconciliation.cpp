/*
 * Derives the numbers, colours and texts of the cash reconciliation screen from a CashSession and
 * payment totals, formatting through money, dateStr and timeStr.
 */
#include "cash_reconciliation.h"

#include "text/format.h"
#include "text/l10n.h"

double expectedCash(const CashSession &session, const QMap<QString, double> &totals)
{
    // Without a "cash" key the expected cash is the opening amount alone: an opening of 100 with
    // 40 in cash gives 140, and with no cash payments gives 100.
    return session.openingAmount + totals.value(QStringLiteral("cash"), 0.0);
}

std::optional<double> sessionVariance(const CashSession &session)
{
    if (!session.actualClosingAmount || !session.expectedClosingAmount)
        return std::nullopt;
    return *session.actualClosingAmount - *session.expectedClosingAmount;
}

Tone varianceTone(double variance)
{
    // 10.01 counted against 10 expected is 0.00999999… in doubles: a full cent all the same.
    if (variance >= 0.01 - kMoneyNoise)
        return Tone::Orange;
    // Example: a variance of 0.004 passes neither test and stays green; -0.02 is red.
    if (variance <= -0.01 + kMoneyNoise)
        return Tone::Red;
    return Tone::Green;
}

QString varianceText(double variance, const QString &currencySymbol)
{
    const QString amount = money(variance, currencySymbol);
    // Zero and negatives within the noise get the "+" prefix; negatives beyond it get no prefix.
    return variance >= -kMoneyNoise ? QStringLiteral("+") + amount : amount;
}

QString sessionTitle(const CashSession &session)
{
    return dateStr(session.openedAt) + QLatin1Char(' ') + timeStr(session.openedAt);
}

QString sessionSubtitle(const CashSession &session, const QString &currencySymbol)
{
    const QString sep = QStringLiteral(" • ");
    const QString colon = QStringLiteral(": ");
    QString out =
        L10n::t(QStringLiteral("openingAmount")) + colon + money(session.openingAmount, currencySymbol);
    if (session.expectedClosingAmount)
        out += sep + L10n::t(QStringLiteral("expectedCash")) + colon +
               money(*session.expectedClosingAmount, currencySymbol);
    QStringList names;
    if (!session.openedByStaffName.isEmpty())
        names << L10n::t(QStringLiteral("openedBy")) + colon + session.openedByStaffName;
    if (!session.closedByStaffName.isEmpty())
        names << L10n::t(QStringLiteral("closedBy")) + colon + session.closedByStaffName;
    // Joined only when a name exists, so the text never ends in a bare separator.
    if (!names.isEmpty())
        out += sep + names.join(sep);
    return out;
}

QString countedAmountPrefill(double expected)
{
    const QString s = QString::number(expected, 'f', 2);
    // Rounding a small negative such as -0.001 to two decimals prints "-0.00", which is replaced
    // so the field starts at "0.00".
    return s == QStringLiteral("-0.00") ? QStringLiteral("0.00") : s;
}
