/*
 * Derives the rows a stored document shows between its subtotal and total: the punch-card reward
 * is read from the cheapest line, deductionsOf gathers the positive deductions in a fixed order,
 * and shownTaxByRate adjusts the sign of a return's tax rows for display.
 */
#include "document_totals.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

double punchCardRewardOf(const Invoice &doc)
{
    if (!doc.punchCardRedeemed || doc.lines.isEmpty())
        return 0;
    // Ties keep the first cheapest line, and the reward is that line's unit price whatever its
    // quantity: prices 5, 3 and 3 give 3.
    const auto cheapest = std::min_element(doc.lines.cbegin(), doc.lines.cend(),
                                           [](const InvoiceLine &a, const InvoiceLine &b) {
                                               return a.price < b.price;
                                           });
    return cheapest->price;
}

QList<Deduction> deductionsOf(const Invoice &doc)
{
    QList<Deduction> out;
    const Deduction all[] = {
        {u"discount"_s, doc.discount},
        {u"promotion"_s, doc.promotionDiscount},
        {u"loyaltyDiscount"_s, doc.loyaltyDiscountAmount},
        {u"punchCardReward"_s, punchCardRewardOf(doc)},
    };
    // Zero and negative amounts are dropped, so a document with no discounts gives an empty list.
    for (const Deduction &d : all)
        if (d.amount > 0)
            out << d;
    return out;
}

QList<QPair<double, double>> shownTaxByRate(const Invoice &doc)
{
    QList<QPair<double, double>> rows = doc.taxByRate();
    if (doc.docType == u"return"_s) {
        for (auto &row : rows)
            row.second = std::copysign(std::abs(row.second), doc.subtotal);
    }
    return rows;
}
