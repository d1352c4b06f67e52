#pragma once

#include "data/models.h"
#include "report_tone.h"

#include <QMap>
#include <QString>
#include <optional>

// The figures and texts of the cash reconciliation screen, worked out without widgets.

// The cash the drawer should hold: the opening amount plus the cash payments since the opening
// (`totals` as AppDb::paymentTotals gives them; cash refunds are negative and lower it).
double expectedCash(const CashSession &session, const QMap<QString, double> &totals);

// Counted minus expected cash; none until both are stored.
std::optional<double> sessionVariance(const CashSession &session);

// Green within a cent either way, orange from a cent over, red from a cent short.
Tone varianceTone(double variance);

// The variance at the right of a history row: "+€0.00", "+€2.50", "€-1.00".
QString varianceText(double variance, const QString &currencySymbol);

// The first line of a history row: the day and the time of day the till was opened
// ("01/06/2025 08:00"), so the sessions of one day can be told apart.
QString sessionTitle(const CashSession &session);

// The second line of a history row: the opening amount, the expected cash once the session is
// closed, and who opened and closed it where a name is recorded, joined with " • ".
QString sessionSubtitle(const CashSession &session, const QString &currencySymbol);

// What the counted-amount field of the close dialog starts with: two decimals and a point,
// no symbol and no grouping ("150.00").
QString countedAmountPrefill(double expected);
