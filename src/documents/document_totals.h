#pragma once

#include "data/models.h"

#include <QList>
#include <QPair>
#include <QString>

// The rows a stored document shows between its subtotal and its total, the same on the
// receipt, the invoice PDF and the detail screen, so that every one of them adds up.

// An amount taken off the subtotal: the text key of its label and the amount (above 0).
struct Deduction
{
    QString key;
    double amount = 0;
};

// The punch-card reward the document's total counted: one unit of its cheapest line, 0 when
// the card was not redeemed.
double punchCardRewardOf(const Invoice &doc);

// The deductions that are above 0, in this order: the manual discount ("discount"), the
// promotion ("promotion"), the loyalty discount ("loyaltyDiscount") and the punch-card reward
// ("punchCardReward").
QList<Deduction> deductionsOf(const Invoice &doc);

// Tax per rate, highest rate first, as a document shows it. A return keeps a positive subtotal
// and total while its lines, and so the tax computed from them, are negative: its rows take
// the sign of its subtotal. The stored values stay as they are.
QList<QPair<double, double>> shownTaxByRate(const Invoice &doc);
