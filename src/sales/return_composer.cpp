/*
 * Turns the return editor's typed drafts into the figures it shows and the documents it saves.
 * returnableRows takes the related document's lines, subtracts what earlier returns took back of
 * each item, and offers only lines with something left. The editor fills in quantities.
 * returnTotals reads those quantities through the same clamped qtyVal and the same kept() filter
 * that composeReturn and composeReplacement use, so the summary and the stored documents count the
 * same rows. composeReturn stores negative quantities and refund payments. composeReplacement
 * stores positive ones and the staff member. The has* checks decide whether Save may go ahead.
 */
#include "sales/return_composer.h"

#include "text/format.h"

#include <QtGlobal>
#include <cmath>

double ReturnLineDraft::returnable() const
{
    // Clamps at 0 because the already-returned figure is counted per item and can exceed this
    // line's own quantity; line qty 2 with 3 returned gives 0, not -1, while qty 3 with 1 returned
    // gives 2.
    return qMax(0.0, line.qty - alreadyReturned);
}

double ReturnLineDraft::qtyVal() const
{
    // The upper bound is what may still come back, so typing 9 against a returnable 2 counts as 2,
    // and typing -1 counts as 0.
    return qBound(0.0, parseNum(qtyText), returnable());
}

double ReplacementLineDraft::qtyVal() const
{
    // Unlike a return row this is not clamped, so it can be negative; kept() and hasNumberProblem
    // are what keep such a row out of totals and storage.
    return parseNum(qtyText);
}

double ReplacementLineDraft::priceVal() const
{
    return parseNum(priceText);
}

ReplacementLineDraft ReplacementLineDraft::fromItem(const Item &item, double defaultRate)
{
    ReplacementLineDraft r;
    r.itemId = item.id;
    r.name = item.name;
    // The price goes into the text field with two decimals (4.5 becomes "4.50"), and priceVal
    // parses it back from that text.
    r.priceText = QString::number(item.price, 'f', 2);
    // The item's own optional rate wins; only when it has none does the caller's default apply.
    r.taxPercent = item.taxPercent.value_or(defaultRate);
    r.unit = item.unit;
    r.variantLabel = item.variantLabel;
    return r;
}

double PaymentDraft::amountVal() const
{
    // The sign is kept as typed here; paymentsOf decides the stored direction.
    return parseNum(amountText);
}

QHash<qint64, double> returnedPerItem(const QList<Invoice> &earlierReturns)
{
    // Keyed by item id, so several earlier returns of the same item add up into one figure.
    QHash<qint64, double> out;
    for (const Invoice &doc : earlierReturns) {
        for (const InvoiceLine &l : doc.lines) {
            // Lines without an item id cannot be matched to a sale line, so they are skipped
            // entirely.
            if (l.itemId)
                out[*l.itemId] += -l.qty;
        }
    }
    return out;
}

QList<ReturnLineDraft> returnableRows(const Invoice &related, const QList<Invoice> &earlierReturns)
{
    const QHash<qint64, double> returned = returnedPerItem(earlierReturns);
    QList<ReturnLineDraft> out;
    for (const InvoiceLine &l : related.lines) {
        ReturnLineDraft row;
        row.line = l;
        // Every line of the same item gets the item's whole returned figure, while a line without
        // an item id starts from 0 returned.
        row.alreadyReturned = l.itemId ? returned.value(*l.itemId, 0.0) : 0.0;
        // A line with nothing left to return is not offered as a row at all.
        if (row.returnable() > 0)
            out << row;
    }
    return out;
}

namespace {

// The replacement rows that are stored: a quantity of 0 or less is left out. The figures on
// screen count the same rows, so the summary never promises what the receipt does not hold.
bool kept(const ReplacementLineDraft &r)
{
    return r.qtyVal() > 0;
}

} // namespace

ReturnTotals returnTotals(const QList<ReturnLineDraft> &lines,
                          const QList<ReplacementLineDraft> &replacements)
{
    ReturnTotals t;
    for (const ReturnLineDraft &r : lines) {
        // Uses the clamped quantity and the related line's own unit price and tax rate, so the
        // sale's discounts do not change the refund; qty 2 at 10.00 with 20% gives amount 20 and
        // tax 4.
        const double amount = lineAmount(r.qtyVal(), r.line.price);
        t.refundSubtotal += amount;
        t.refundTax += amount * r.line.taxPercent / 100;
    }
    t.refundTotal = t.refundSubtotal + t.refundTax;
    for (const ReplacementLineDraft &r : replacements) {
        // The same filter composeReplacement applies, so rows with quantity 0 or below count in
        // neither place.
        if (!kept(r))
            continue;
        t.replacementSubtotal += r.total();
        t.replacementTax += r.taxAmount();
    }
    t.replacementTotal = t.replacementSubtotal + t.replacementTax;
    // Example: replacement total 30 and refund total 24 give net 6, which the customer pays;
    // swapped, net is -6, which goes back to the customer.
    t.net = t.replacementTotal - t.refundTotal;
    return t;
}

QString exchangeSummaryKey(double net)
{
    // A cent of tolerance each way absorbs floating-point leftovers from the sums, so 0.005 reads
    // as an even exchange and -0.02 as a refund.
    if (net > 0.01)
        return QStringLiteral("customerOwes");
    if (net >= -0.01)
        return QStringLiteral("evenExchange");
    return QStringLiteral("refundToCustomer");
}

bool hasNumberProblem(const ReturnDraft &draft)
{
    // Return rows are always checked, whether or not the exchange is on.
    for (const ReturnLineDraft &r : draft.lines)
        if (r.qtyProblem() != sales::NumberProblem::None)
            return true;
    // While the exchange is off, the replacement rows are not looked at, so text in them cannot
    // block a plain return.
    if (!draft.exchange)
        return false;
    for (const ReplacementLineDraft &r : draft.replacements)
        if (r.qtyProblem() != sales::NumberProblem::None || r.priceProblem() != sales::NumberProblem::None)
            return true;
    return false;
}

bool hasReturnLine(const ReturnDraft &draft)
{
    // Goes by the clamped value, so only a quantity that still counts above 0 after clamping makes
    // a line.
    for (const ReturnLineDraft &r : draft.lines)
        if (r.qtyVal() > 0)
            return true;
    return false;
}

bool hasReplacement(const ReturnDraft &draft)
{
    // Replacement rows left over while the exchange is off never produce a receipt.
    if (!draft.exchange)
        return false;
    for (const ReplacementLineDraft &r : draft.replacements)
        if (kept(r))
            return true;
    return false;
}

namespace {

// A document that carries none of the sale's extras: no discount, tip, promotion or reward.
Invoice bareDocument(const Invoice &related, const QString &docType, const QString &number,
                     const QDateTime &now)
{
    // Only the number, type, customer and date are set; every other field keeps the Invoice
    // default.
    Invoice doc;
    doc.number = number;
    doc.docType = docType;
    doc.customerId = related.customerId;
    doc.customerName = related.customerName;
    doc.date = now;
    return doc;
}

// Payments of the rows with an amount, by its size: `sign` decides the direction of the money.
QList<InvoicePayment> paymentsOf(const QList<PaymentDraft> &rows, double sign)
{
    QList<InvoicePayment> out;
    for (const PaymentDraft &p : rows) {
        const double amount = p.amountVal();
        // A row that reads as exactly 0 stores no payment.
        if (amount == 0)
            continue;
        InvoicePayment pay;
        pay.method = p.method;
        // Only the size of the typed amount counts: with sign -1, both 5 and -5 become -5.
        pay.amount = sign * std::abs(amount);
        out << pay;
    }
    return out;
}

} // namespace

Invoice composeReturn(const Invoice &related, const ReturnDraft &draft, const QString &number,
                      const QDateTime &now)
{
    Invoice doc = bareDocument(related, QStringLiteral("return"), number, now);
    for (const ReturnLineDraft &r : draft.lines) {
        const double qty = r.qtyVal();
        // Rows left at 0 store no line.
        if (qty <= 0)
            continue;
        InvoiceLine l;
        l.itemId = r.line.itemId;
        l.name = r.line.name;
        // Stored negative, which is what returnedPerItem negates back when this document later
        // counts as an earlier return.
        l.qty = -qty;
        l.price = r.line.price;
        l.taxPercent = r.line.taxPercent;
        l.unit = r.line.unit;
        l.variantLabel = r.line.variantLabel;
        doc.lines << l;
    }
    // Refund money leaves the till, so these payments are stored below 0.
    doc.payments = paymentsOf(draft.refundPayments, -1);
    // An empty replacement list is passed, so only the refund figures are filled, and the subtotal
    // and total stay positive.
    const ReturnTotals t = returnTotals(draft.lines, {});
    doc.subtotal = t.refundSubtotal;
    doc.total = t.refundSubtotal + t.refundTax;
    // The link to the related document, which the line quantities alone do not carry.
    doc.relatedInvoiceId = related.id;
    doc.returnReason = draft.reason;
    return doc;
}

Invoice composeReplacement(const Invoice &related, const ReturnDraft &draft, const QString &number,
                           const QDateTime &now, const std::optional<Staff> &staff)
{
    // This function does not check draft.exchange itself; hasReplacement makes that check together
    // with kept().
    Invoice doc = bareDocument(related, QStringLiteral("receipt"), number, now);
    double subtotal = 0;
    double tax = 0;
    for (const ReplacementLineDraft &r : draft.replacements) {
        // Same filter as returnTotals, so the stored lines match the replacement figures shown in
        // the editor.
        if (!kept(r))
            continue;
        InvoiceLine l;
        l.itemId = r.itemId;
        l.name = r.name;
        l.qty = r.qtyVal();
        l.price = r.priceVal();
        l.taxPercent = r.taxPercent;
        l.unit = r.unit;
        l.variantLabel = r.variantLabel;
        doc.lines << l;
        // Summed through the row's own total() and taxAmount(), the same calls returnTotals uses.
        subtotal += r.total();
        tax += r.taxAmount();
    }
    // Money paid in for the replacement is stored above 0, whatever sign was typed.
    doc.payments = paymentsOf(draft.replacementPayments, +1);
    doc.subtotal = subtotal;
    doc.total = subtotal + tax;
    // With no active member, both the recorder and the updater fields keep their defaults.
    if (staff) {
        doc.staffId = staff->id;
        doc.staffName = staff->name;
        doc.updatedByStaffId = staff->id;
        doc.updatedByStaffName = staff->name;
    }
    return doc;
}
