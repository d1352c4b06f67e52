/*
 * Turns the editor's draft, whose rows and payments are kept as field texts, into pricing input,
 * payment prefills, a save verdict and finally the stored Invoice. Field texts become numbers
 * through NumberText, which yields the stored number while its text still equals the fill, so
 * reopening and saving unchanged keeps unrounded values. pricingInputOf feeds computePricing, and
 * a stored draft passes its booked rewards instead of the live promotion and loyalty choices.
 * saveRefusalOf and composeInvoice agree on which rows count, since both go through
 * DraftRow::isKept.
 */
#include "sales/invoice_draft.h"

#include "reference/business_country.h"
#include "text/format.h"
#include "reference/payment_method.h"

#include <algorithm>

namespace sales {

// ---------------------------------------------------------------- number texts

double NumberText::value() const
{
    // The text is compared with the fill rather than tracked by a flag, so a field edited and
    // typed back to the same text stands for the stored number again. For example, a stored
    // 33.333… filled as "33.33" yields 33.333… while the text stays "33.33".
    if (prefilledValue && text == prefill)
        return *prefilledValue;
    return parseNum(text);
}

std::optional<double> NumberText::read() const
{
    if (prefilledValue && text == prefill)
        return *prefilledValue;
    return typedValue(text);
}

NumberText NumberText::prefilled(double v)
{
    NumberText n;
    // Text and fill start equal, so the field starts unchanged: 12.5 shows as "12.50" and value()
    // returns 12.5.
    n.text = n.prefill = QString::number(v, 'f', 2);
    n.prefilledValue = v;
    return n;
}

NumberText NumberText::prefilledOrEmpty(double v)
{
    // An empty text equals the empty prefill, so while the field stays empty both value() and
    // read() return the stored 0, whatever typedValue makes of empty text.
    if (v == 0) {
        NumberText n;
        n.prefilledValue = 0.0;
        return n;
    }
    return prefilled(v);
}

NumberText NumberText::typed(const QString &text)
{
    // Without a prefill or a prefilled value, the text is always parsed.
    NumberText n;
    n.text = text;
    return n;
}

// ---------------------------------------------------------------- rows

bool DraftRow::isKept() const
{
    // A quantity that fails to parse reads as 0 through value(), so its row is dropped as well.
    return !name.trimmed().isEmpty() && qty.value() > 0;
}

bool DraftRow::isUnstorable() const
{
    // A row without a name, with quantity 2 and price 5, amounts to 10 but is not kept, so it is
    // unstorable.
    return !isKept() && amount() != 0;
}

DraftRow DraftRow::catalog(const Item &item, double defaultRate)
{
    DraftRow r;
    r.itemId = item.id;
    r.parentItemId = item.parentItemId;
    r.name = item.name;
    // Quantity 1 is typed rather than prefilled, so it is parsed like user input from the start.
    r.qty = NumberText::typed(QStringLiteral("1"));
    r.price = NumberText::prefilled(item.price);
    // The item's own rate wins; defaultRate applies only when the item has none.
    r.taxPercent = item.taxPercent.value_or(defaultRate);
    r.unit = item.unit;
    r.variantLabel = item.variantLabel;
    r.photoBase64 = item.photoBase64;
    return r;
}

DraftRow DraftRow::blank(double defaultRate)
{
    DraftRow r;
    // A blank row has no item id and an empty price, so it prices at 0 until typed.
    r.isCustom = true;
    r.qty = NumberText::typed(QStringLiteral("1"));
    r.taxPercent = defaultRate;
    return r;
}

DraftRow DraftRow::fromLine(const InvoiceLine &line)
{
    DraftRow r;
    r.itemId = line.itemId;
    r.name = line.name;
    // qtyStr rounds for display, so the field stands for the stored quantity until it is edited.
    r.qty.text = r.qty.prefill = qtyStr(line.qty);
    r.qty.prefilledValue = line.qty;
    r.price = NumberText::prefilled(line.price);
    r.taxPercent = line.taxPercent;
    r.unit = line.unit;
    r.variantLabel = line.variantLabel;
    r.notes = line.notes;
    return r;
}

PendingPayment DraftPayment::pending() const
{
    PendingPayment p;
    p.method = method;
    // value() is used, so an unreadable amount counts as 0 in the payment math.
    p.amount = amount.value();
    p.giftCardId = giftCardId;
    p.giftCardBalance = giftCardBalance;
    return p;
}

DraftPayment DraftPayment::fromStored(const InvoicePayment &p)
{
    DraftPayment d;
    d.method = p.method;
    d.amount = NumberText::prefilled(p.amount);
    d.giftCardId = p.giftCardId;
    // Only stored gift-card rows are marked carried; their balance stays unknown until looked up.
    d.carriedGiftCard = p.method == PaymentMethod::GiftCard;
    return d;
}

double InvoiceDraft::tipAmount() const
{
    return std::max(0.0, tip.value());
}

InvoiceDraft InvoiceDraft::fromStored(const Invoice &doc)
{
    InvoiceDraft d;
    // The whole stored document is kept so pricing uses its booked rewards and composeInvoice
    // reuses its identity fields.
    d.stored = doc;
    d.docType = doc.docType;
    d.date = doc.date;
    d.discount = NumberText::prefilledOrEmpty(doc.discount);
    d.tip = NumberText::prefilledOrEmpty(doc.tipAmount);
    // The stored flag becomes the override, so a reopened document keeps its booked choice even if
    // the customer's VAT id would now be detected differently.
    d.reverseChargeOverride = doc.reverseCharge;
    for (const InvoiceLine &l : doc.lines)
        d.rows << DraftRow::fromLine(l);
    // The default single cash row is replaced only when the document has payments; otherwise the
    // draft opens with that one empty cash row.
    if (!doc.payments.isEmpty()) {
        d.payments.clear();
        for (const InvoicePayment &p : doc.payments)
            d.payments << DraftPayment::fromStored(p);
    }
    if (!doc.customerId) {
        Customer walkIn;
        walkIn.isDefault = true;
        d.customer = walkIn;
    }
    return d;
}

// ---------------------------------------------------------------- reverse charge

bool isReverseChargeCandidate(const QString &vatId, const QString &homeCode)
{
    // Trimmed and uppercased, " de123 " gives prefix "DE"; with home "IT" the two differ, so the
    // result turns on both being EU countries.
    const QString v = vatId.trimmed().toUpper();
    if (v.size() < 2)
        return false;
    const QString prefix = v.left(2);
    return isEuCountry(prefix) && isEuCountry(homeCode) && prefix != homeCode.toUpper();
}

bool reverseChargeDetected(const InvoiceDraft &draft, const DraftRules &rules)
{
    // Without a customer nothing is detected.
    return draft.customer && isReverseChargeCandidate(draft.customer->vatId, rules.businessCountryCode);
}

bool reverseChargeOf(const InvoiceDraft &draft, const DraftRules &rules)
{
    // An override of false turns reverse charge off even when the VAT id would detect it.
    return draft.reverseChargeOverride ? *draft.reverseChargeOverride : reverseChargeDetected(draft, rules);
}

// ---------------------------------------------------------------- totals

PricingInput pricingInputOf(const InvoiceDraft &draft, const DraftRules &rules)
{
    PricingInput in;
    in.lines.reserve(draft.rows.size());
    // Every row is priced, kept or not, and isKept goes in as `saved`.
    for (const DraftRow &r : draft.rows)
        in.lines << PriceLine{r.itemId,        r.parentItemId, r.qty.value(),
                              r.price.value(), r.taxPercent,   r.isKept()};
    in.manualDiscount = draft.discount.value();
    in.pointValue = rules.pointValue;
    in.punchCardTarget = rules.punchCardTarget;
    in.reverseCharge = reverseChargeOf(draft, rules);
    // With this option a row at a negative rate lowers the tax total without making a breakdown
    // entry.
    in.taxTotalOverAllRates = true;
    // A stored draft passes no promotion, loyalty account or redeem choices, so its reward amounts
    // stay as booked even when rows change. Its punch card also reads as not ready and its loyalty
    // maximum as 0.
    if (draft.stored) {
        in.stored = StoredRewards{draft.stored->promotionDiscount, draft.stored->loyaltyDiscountAmount,
                                  draft.stored->punchCardRedeemed};
    } else {
        in.promotion = draft.promotion;
        in.eligibleItemIds = draft.eligibleItemIds;
        in.loyaltyAccount = draft.loyaltyAccount;
        in.redeemPoints = draft.redeemPoints;
        in.redeemPunchCard = draft.redeemPunchCard;
    }
    return in;
}

PricingResult pricingOf(const InvoiceDraft &draft, const DraftRules &rules)
{
    return computePricing(pricingInputOf(draft, rules));
}

QList<PendingPayment> pendingPaymentsOf(const InvoiceDraft &draft)
{
    QList<PendingPayment> out;
    out.reserve(draft.payments.size());
    for (const DraftPayment &p : draft.payments)
        out << p.pending();
    return out;
}

std::optional<double> addPaymentAmount(const InvoiceDraft &draft, const PricingResult &amounts)
{
    const double left = remainingOf(amounts.total, draft.tipAmount(), pendingPaymentsOf(draft));
    // Zero or an overpaid draft gives none rather than a non-positive amount.
    if (left > 0)
        return left;
    return std::nullopt;
}

std::optional<double> giftCardPrefill(const InvoiceDraft &draft, int index, const GiftCard &card,
                                      const PricingResult &amounts)
{
    QList<PendingPayment> others = pendingPaymentsOf(draft);
    // An index outside the list removes nothing, so every row then counts as another row.
    if (index >= 0 && index < others.size())
        others.removeAt(index);
    // What the other rows leave open of the total plus the tip.
    const double open = std::max(0.0, grandTotal(amounts.total, draft.tipAmount()) - paidSoFar(others));
    // The card's other rows take their part of its balance first.
    const double room = card.id ? giftCardRoom(*card.id, card.balance, others) : card.balance;
    // With open 35 and room 20 the row takes 20; with room 40 it takes 35.
    const double a = std::min(room, open);
    if (a > 0)
        return a;
    return std::nullopt;
}

QString customerLabelOf(const std::optional<Customer> &customer, const QString &walkInText,
                        const QString &customerFallback)
{
    if (!customer || customer->isDefault)
        return walkInText;
    return customer->displayName(customerFallback);
}

// ---------------------------------------------------------------- saving

SaveRefusal saveRefusalOf(const InvoiceDraft &draft)
{
    // A return is refused before any row is checked.
    if (draft.isReturn())
        return SaveRefusal::IsReturn;
    // Before the rest: a row whose quantity reads as no number is not "no line", it is a line
    // the user has to mend.
    if (std::any_of(draft.rows.cbegin(), draft.rows.cend(),
                    [](const DraftRow &r) { return r.hasNumberProblem(); }))
        return SaveRefusal::NumberField;
    const bool anyKept =
        std::any_of(draft.rows.cbegin(), draft.rows.cend(), [](const DraftRow &r) { return r.isKept(); });
    if (!anyKept)
        return SaveRefusal::NoLine;
    const bool anyUnstorable = std::any_of(draft.rows.cbegin(), draft.rows.cend(),
                                           [](const DraftRow &r) { return r.isUnstorable(); });
    if (anyUnstorable)
        return SaveRefusal::Unstorable;
    return SaveRefusal::None;
}

Item itemForCustomRow(const DraftRow &row)
{
    Item item;
    // The item name is trimmed, matching the line name composeInvoice writes.
    item.name = row.name.trimmed();
    item.price = row.price.value();
    item.taxPercent = row.taxPercent;
    item.unit = QStringLiteral("pc");
    return item;
}

Invoice composeInvoice(const InvoiceDraft &draft, const DraftRules &rules, const QString &number,
                       const std::optional<Staff> &member, const QString &customerLabel)
{
    // Amounts are recomputed from the draft at save time, so the document matches the rules rather
    // than the last drawn screen.
    const PricingResult amounts = pricingOf(draft, rules);
    const bool reverseCharge = reverseChargeOf(draft, rules);

    Invoice doc;
    // A stored document keeps its id, number, rewards, related return and creating staff, and
    // `number` is ignored.
    if (draft.stored) {
        const Invoice &d = *draft.stored;
        doc.id = d.id;
        doc.number = d.number;
        doc.promotionId = d.promotionId;
        doc.promotionDiscount = d.promotionDiscount;
        doc.loyaltyPointsRedeemed = d.loyaltyPointsRedeemed;
        doc.loyaltyDiscountAmount = d.loyaltyDiscountAmount;
        doc.punchCardRedeemed = d.punchCardRedeemed;
        doc.relatedInvoiceId = d.relatedInvoiceId;
        doc.returnReason = d.returnReason;
        doc.staffId = d.staffId;
        doc.staffName = d.staffName;
    } else {
        doc.number = number;
        doc.promotionId = draft.promotion ? draft.promotion->id : OptId();
        doc.promotionDiscount = amounts.promotionDiscount;
        doc.loyaltyPointsRedeemed = amounts.loyaltyPointsToRedeem;
        doc.loyaltyDiscountAmount = amounts.loyaltyDiscount;
        // The effective punch-card reward is what the document books as redeemed.
        doc.punchCardRedeemed = amounts.punchCardInEffect;
        if (member) {
            doc.staffId = member->id;
            doc.staffName = member->name;
        }
    }
    // Both new and stored documents record the member as the last editor; without a member these
    // fields keep the Invoice defaults.
    if (member) {
        doc.updatedByStaffId = member->id;
        doc.updatedByStaffName = member->name;
    }
    doc.date = draft.date;
    doc.docType = draft.docType;
    doc.customerId = draft.customer ? draft.customer->id : OptId();
    doc.customerName = customerLabel;
    // The clamped discount is written, so the document never names more than the total took off.
    doc.discount = amounts.manualDiscount;
    // The document-level rate is always 0; each line carries its own rate.
    doc.taxPercent = 0;
    doc.subtotal = amounts.subtotal;
    doc.total = amounts.total;
    doc.reverseCharge = reverseCharge;
    doc.tipAmount = draft.tipAmount();

    for (const DraftRow &r : draft.rows) {
        // Rows that are not kept are skipped, as in saveRefusalOf.
        if (!r.isKept())
            continue;
        InvoiceLine l;
        l.itemId = r.itemId;
        l.name = r.name.trimmed();
        l.qty = r.qty.value();
        l.price = r.price.value();
        // Under reverse charge the lines are stored at 0 %, matching the zero tax total of the
        // pricing.
        l.taxPercent = reverseCharge ? 0 : r.taxPercent;
        l.unit = r.unit;
        l.variantLabel = r.variantLabel;
        l.notes = r.notes;
        doc.lines << l;
    }
    // Payments are capped against the total plus the counted tip.
    doc.payments = capEditorPayments(grandTotal(amounts.total, doc.tipAmount), pendingPaymentsOf(draft));
    return doc;
}

} // namespace sales
