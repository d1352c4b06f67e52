#pragma once

#include "data/models.h"
#include "data/line_amount.h"
#include "sales/typed_number.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The selling logic of a return, a refund and an exchange, without any window: which lines of
// a document can still come back and how many, what the refund and the replacement come to,
// and the two documents that saving writes. The return editor keeps its typed texts in these
// drafts and asks this code for every figure it shows and every row it stores.

// One line of the returned document that can still come back.
struct ReturnLineDraft
{
    InvoiceLine line;
    // What earlier returns already took back of this line's item.
    double alreadyReturned = 0;
    // The quantity typed for this return; empty at the start.
    QString qtyText;

    // What may still come back: never below 0.
    double returnable() const;
    // The typed quantity clamped to 0 .. returnable(); unreadable text counts as 0.
    double qtyVal() const;
    // What Save refuses in the typed quantity: no number, or one below 0. One above what may
    // come back counts as the most that may.
    sales::NumberProblem qtyProblem() const { return sales::quantityProblem(qtyText); }
};

// A row rung up as the replacement of an exchange.
struct ReplacementLineDraft
{
    OptId itemId;
    QString name;
    QString qtyText = QStringLiteral("1");
    QString priceText;
    double taxPercent = 0;
    QString unit;
    QString variantLabel;

    double qtyVal() const;
    double priceVal() const;
    double total() const { return lineAmount(qtyVal(), priceVal()); }
    double taxAmount() const { return total() * taxPercent / 100; }
    sales::NumberProblem qtyProblem() const { return sales::quantityProblem(qtyText); }
    sales::NumberProblem priceProblem() const { return sales::priceProblem(priceText); }

    // A new row for `item`: quantity "1", its price with two decimals, and its own tax rate or,
    // when it has none, `defaultRate`.
    static ReplacementLineDraft fromItem(const Item &item, double defaultRate);
};

// A payment row of the refund or of the replacement.
struct PaymentDraft
{
    QString method = QStringLiteral("cash");
    QString amountText;

    double amountVal() const;
};

// Everything the return editor holds besides the related document.
struct ReturnDraft
{
    QList<ReturnLineDraft> lines;
    QString reason = QStringLiteral("defective");
    bool exchange = false;
    QList<PaymentDraft> refundPayments{PaymentDraft{}};
    QList<ReplacementLineDraft> replacements;
    QList<PaymentDraft> replacementPayments{PaymentDraft{}};
};

// What earlier returns took back, per item id: the negated quantities of their lines. Lines
// without an item id are never counted.
QHash<qint64, double> returnedPerItem(const QList<Invoice> &earlierReturns);

// The rows of `related` that can still come back, in the document's order. What was returned
// is counted per item, not per line: every line of an item is reduced by the whole quantity
// already returned of that item, and a line without an item id is never reduced.
QList<ReturnLineDraft> returnableRows(const Invoice &related, const QList<Invoice> &earlierReturns);

// The figures of the editor, unrounded. The related document's discounts, promotion, loyalty
// reward and tip play no part: the refund comes from its lines' unit prices and tax rates.
struct ReturnTotals
{
    double refundSubtotal = 0;
    double refundTax = 0;
    double refundTotal = 0;
    double replacementSubtotal = 0;
    double replacementTax = 0;
    double replacementTotal = 0;
    // What the customer pays on top (above 0) or gets back (below 0).
    double net = 0;
};
ReturnTotals returnTotals(const QList<ReturnLineDraft> &lines,
                          const QList<ReplacementLineDraft> &replacements);

// The text key of the exchange summary for a net amount: "customerOwes" above 0.01,
// "evenExchange" from -0.01 up to 0.01, "refundToCustomer" below -0.01.
QString exchangeSummaryKey(double net);

// Whether Save must refuse the draft because a quantity or price field holds no number or a
// quantity is below 0: the return rows always, the replacement rows while the exchange is on.
bool hasNumberProblem(const ReturnDraft &draft);

// Whether at least one line comes back (a quantity above 0).
bool hasReturnLine(const ReturnDraft &draft);
// Whether saving writes a replacement receipt: the exchange is on and at least one replacement
// row has a quantity above 0.
bool hasReplacement(const ReturnDraft &draft);

// The return document: negative line quantities and payments, a positive subtotal and total,
// the related document's id and customer, the reason, and no staff member. Refund payments
// count by the size of the typed amount, so they are always stored below 0.
Invoice composeReturn(const Invoice &related, const ReturnDraft &draft, const QString &number,
                      const QDateTime &now);

// The replacement receipt of an exchange: the replacement rows with a quantity above 0 and the
// replacement payments not 0, stored above 0 whatever sign was typed; the related document's
// customer, no link to any document, and the active member (none: no staff).
Invoice composeReplacement(const Invoice &related, const ReturnDraft &draft, const QString &number,
                           const QDateTime &now, const std::optional<Staff> &staff);
