// The pure side of returns: what can come back, the clamped quantities, the totals and the
// summary, and the two documents a return or an exchange writes.

#include "sales/return_composer.h"

#include <gtest/gtest.h>

namespace {

// Builds a sale line with the unit always "pc" and tax defaulting to 0, so most rows add no tax
// and the totals below stay plain sums of quantity times price.
InvoiceLine line(OptId itemId, const QString &name, double qty, double price, double tax = 0)
{
    InvoiceLine l;
    l.itemId = itemId;
    l.name = name;
    l.qty = qty;
    l.price = price;
    l.taxPercent = tax;
    l.unit = QStringLiteral("pc");
    return l;
}

// Every test document gets id 7 and customer 3. Returns built by earlierReturn link back to id 7,
// and composed documents can be checked for the customer they inherit.
Invoice doc(const QList<InvoiceLine> &lines)
{
    Invoice d;
    d.id = 7;
    d.number = QStringLiteral("INV-0007");
    d.docType = QStringLiteral("receipt");
    d.customerId = 3;
    d.customerName = QStringLiteral("Anna");
    d.lines = lines;
    return d;
}

// An earlier return holding `lines` (their quantities as stored: below 0).
Invoice earlierReturn(const QList<InvoiceLine> &lines)
{
    // Starts from doc so the earlier return shares the sale's customer and number; only the type
    // and the link to the sale differ. Callers pass quantities already negative, as a stored
    // return holds them.
    Invoice r = doc(lines);
    r.docType = QStringLiteral("return");
    r.relatedInvoiceId = 7;
    return r;
}

// Quantity and price are given as typed text, the way the replacement editor holds them, so tests
// can feed empty, unreadable, negative or comma-decimal strings. The name is always "New" unless a
// test overwrites it.
ReplacementLineDraft replacement(OptId itemId, const QString &qty, const QString &price, double tax = 0)
{
    ReplacementLineDraft r;
    r.itemId = itemId;
    r.name = QStringLiteral("New");
    r.qtyText = qty;
    r.priceText = price;
    r.taxPercent = tax;
    return r;
}

// A fixed moment, so the date a composed document receives can be compared exactly with what was
// passed in.
const QDateTime kNow(QDate(2024, 3, 4), QTime(10, 30, 0));

} // namespace

TEST(ReturnableRows, AlreadyReturnedIsCountedPerItemAndNeverForLinesWithoutAnItem)
{
    // One table row per scenario: the sale's lines, the earlier returns handed to returnableRows,
    // and the rows expected to survive.
    struct Case
    {
        const char *what;
        QList<InvoiceLine> lines;
        QList<Invoice> returns;
        // Per row kept: the index of its line in the document, already returned, maximum.
        QList<std::tuple<int, double, double>> rows;
    };
    // Worked cases: two returns of 1 and 1.5 sum to 2.5, leaving 3 - 2.5 = 0.5. Two lines of item
    // 1 (2 and 3) against one return of 2: each line is reduced by the full 2, so the first
    // reaches 0 and is dropped while the second keeps 1. A line without an item ignores every
    // return, and a return of another item leaves the count untouched.
    const QList<Case> cases = {
        {"nothing returned yet",
         {line(1, "Shirt", 3, 20), line(2, "Hat", 1, 10)},
         {},
         {{0, 0, 3}, {1, 0, 1}}},
        {"1 of 3 returned before",
         {line(1, "Shirt", 3, 20)},
         {earlierReturn({line(1, "Shirt", -1, 20)})},
         {{0, 1, 2}}},
        {"two earlier returns add up",
         {line(1, "Shirt", 3, 20)},
         {earlierReturn({line(1, "Shirt", -1, 20)}), earlierReturn({line(1, "Shirt", -1.5, 20)})},
         {{0, 2.5, 0.5}}},
        {"everything returned", {line(1, "Shirt", 3, 20)}, {earlierReturn({line(1, "Shirt", -3, 20)})}, {}},
        {"more returned than sold",
         {line(1, "Shirt", 1, 20)},
         {earlierReturn({line(1, "Shirt", -2, 20)})},
         {}},
        {"lines of quantity 0 or less", {line(1, "Shirt", 0, 20), line(2, "Hat", -1, 10)}, {}, {}},
        {"a line without an item is never counted",
         {line({}, "Typed by hand", 2, 5)},
         {earlierReturn({line({}, "Typed by hand", -2, 5)})},
         {{0, 0, 2}}},
        {"two lines of one item: each reduced by the whole amount",
         {line(1, "Shirt", 2, 20), line(1, "Shirt", 3, 20)},
         {earlierReturn({line(1, "Shirt", -2, 20)})},
         {{1, 2, 1}}},
        {"another item's return changes nothing",
         {line(1, "Shirt", 2, 20)},
         {earlierReturn({line(9, "Other", -2, 20)})},
         {{0, 0, 2}}},
    };
    for (const Case &c : cases) {
        // Labels any failure with the case's description.
        SCOPED_TRACE(c.what);
        const Invoice related = doc(c.lines);
        const QList<ReturnLineDraft> rows = returnableRows(related, c.returns);
        // ASSERT rather than EXPECT, so the loop below never indexes past the rows that were
        // actually produced.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (int i = 0; i < rows.size(); ++i) {
            const auto &[lineIndex, already, max] = c.rows[i];
            EXPECT_EQ(rows[i].line.name, related.lines[lineIndex].name);
            // The row carries the sale's line with its original positive quantity, not the amount
            // still returnable.
            EXPECT_EQ(rows[i].line.qty, related.lines[lineIndex].qty);
            EXPECT_DOUBLE_EQ(rows[i].alreadyReturned, already);
            // returnable() is sold minus already returned, e.g. 3 - 1 = 2, and a row is kept only
            // when this is above 0.
            EXPECT_DOUBLE_EQ(rows[i].returnable(), max);
            // Rows start with no quantity typed, so nothing is returned until the user enters a
            // number.
            EXPECT_TRUE(rows[i].qtyText.isEmpty());
        }
    }
}

TEST(ReturnableRows, ReturnedPerItemSkipsLinesWithoutAnItem)
{
    // The sum is taken by size: stored quantities of -1 and -2 for item 1 give 3. The hand-typed
    // line of -4 has no key to file under and is skipped.
    const QHash<qint64, double> m =
        returnedPerItem({earlierReturn({line(1, "Shirt", -1, 20), line({}, "Hand", -4, 1)}),
                         earlierReturn({line(1, "Shirt", -2, 20)})});
    EXPECT_EQ(m.size(), 1);
    EXPECT_DOUBLE_EQ(m.value(1), 3);
}

TEST(ReturnQuantity, TypedTextIsClampedToWhatCanComeBack)
{
    // 3 sold and 1 already returned, so at most 2 can come back.
    ReturnLineDraft row;
    row.line = line(1, "Shirt", 3, 20);
    row.alreadyReturned = 1;
    // Empty, unreadable and negative text all read as 0. " 1,5 " is trimmed and takes a comma as
    // the decimal point, giving 1.5. "5" and "1e3" are readable but capped at the 2 that remain.
    const struct
    {
        const char *typed;
        double qty;
    } cases[] = {{"", 0}, {"abc", 0}, {"-1", 0}, {"1", 1}, {" 1,5 ", 1.5}, {"2", 2}, {"5", 2}, {"1e3", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        row.qtyText = QString::fromUtf8(c.typed);
        // The clamp happens on reading; qtyVal never writes back into the row.
        EXPECT_DOUBLE_EQ(row.qtyVal(), c.qty);
        EXPECT_EQ(row.qtyText, QString::fromUtf8(c.typed)) << "the field keeps the typed text";
    }
}

TEST(ReturnTotals, RefundFromUnitPricesAndRatesAloneAndTheNetAmount)
{
    // A shirt at 22% tax and a hat at 10%, so the refund tax mixes two rates.
    Invoice related = doc({line(1, "Shirt", 3, 20, 22), line(2, "Hat", 2, 10, 10)});
    // Discounts, promotion, loyalty and tip of the sale play no part.
    related.discount = 15;
    related.promotionDiscount = 5;
    related.loyaltyDiscountAmount = 2;
    related.tipAmount = 3;
    // After the earlier return of one shirt, 2 shirts and 1 hat remain returnable.
    QList<ReturnLineDraft> rows = returnableRows(related, {earlierReturn({line(1, "Shirt", -1, 20)})});
    ASSERT_EQ(rows.size(), 2);
    rows[0].qtyText = QStringLiteral("5"); // counts as the 2 left
    rows[1].qtyText = QStringLiteral("1");
    // Only the first replacement row counts: 2 × 15 at 22%. The rows with quantity 0 and -1 are
    // left out, and the row whose price is "abc" adds nothing either, since the subtotal stays 30.
    const QList<ReplacementLineDraft> reps = {replacement(5, "2", "15", 22), replacement(6, "0", "100"),
                                              replacement(7, "-1", "100"), replacement({}, "1", "abc")};
    const ReturnTotals t = returnTotals(rows, reps);
    // Refund subtotal: 2 shirts × 20 plus 1 hat × 10 = 50.
    EXPECT_DOUBLE_EQ(t.refundSubtotal, 2 * 20 + 10);
    // Refund tax: 40 × 0.22 = 8.8 plus 10 × 0.10 = 1, giving 9.8.
    EXPECT_DOUBLE_EQ(t.refundTax, 2 * 20 * 0.22 + 10 * 0.10);
    EXPECT_DOUBLE_EQ(t.refundTotal, 50 + 8.8 + 1);
    // Rows of quantity 0 or less are not stored and so not counted either.
    EXPECT_DOUBLE_EQ(t.replacementSubtotal, 30);
    // Replacement tax: 30 × 0.22 = 6.6, so the replacement total is 36.6.
    EXPECT_DOUBLE_EQ(t.replacementTax, 30 * 0.22);
    EXPECT_DOUBLE_EQ(t.replacementTotal, 36.6);
    // Net is the replacement total minus the refund total: 36.6 - 59.8 = -23.2. A negative net
    // means money goes back to the customer.
    EXPECT_DOUBLE_EQ(t.net, 36.6 - 59.8);
}

TEST(ExchangeSummary, ThresholdsAndTheRefundSideAlone)
{
    // The even band is 0.01 wide on each side and includes its edges: 0.0101 already means the
    // customer owes, while 0.01 and -0.01 are still even.
    const struct
    {
        double net;
        const char *key;
    } keys[] = {{5, "customerOwes"},     {0.0101, "customerOwes"}, {0.01, "evenExchange"},
                {0, "evenExchange"},     {-0.01, "evenExchange"},  {-0.0101, "refundToCustomer"},
                {-5, "refundToCustomer"}};
    for (const auto &c : keys) {
        SCOPED_TRACE(c.net);
        EXPECT_EQ(exchangeSummaryKey(c.net), QString::fromLatin1(c.key));
    }

    // A refund total of 25.00 against replacements of 30, 25 and 20.
    QList<ReturnLineDraft> rows = returnableRows(doc({line(1, "Shirt", 1, 25)}), {});
    // One shirt at 25 with no tax is returned in full, so the refund total is 25.
    rows[0].qtyText = QStringLiteral("1");
    // Replacement totals of 30, 25 and 20 against that refund give nets of +5, 0 and -5. Only the
    // absolute amount is shown, with the key giving the direction.
    const struct
    {
        const char *price;
        const char *key;
        double shown;
    } exchanges[] = {
        {"30.00", "customerOwes", 5}, {"25.00", "evenExchange", 0}, {"20.00", "refundToCustomer", 5}};
    for (const auto &c : exchanges) {
        SCOPED_TRACE(c.price);
        // One replacement unit with no tax, so the replacement total equals the typed price.
        const ReturnTotals t = returnTotals(rows, {replacement(2, "1", QString::fromLatin1(c.price))});
        EXPECT_DOUBLE_EQ(t.refundTotal, 25);
        EXPECT_EQ(exchangeSummaryKey(t.net), QString::fromLatin1(c.key));
        // Compared with a tolerance because the net comes from subtracting two decimal sums.
        EXPECT_NEAR(std::abs(t.net), c.shown, 1e-9);
    }

    // No replacement row: the refund side alone, or even while nothing comes back.
    ReturnTotals t = returnTotals(rows, {});
    // With no replacement rows, the net is just minus the refund: -25.
    EXPECT_EQ(exchangeSummaryKey(t.net), "refundToCustomer");
    EXPECT_DOUBLE_EQ(std::abs(t.net), 25);
    // With no text the quantity reads as 0, the refund becomes 0, and the net of 0 falls in the
    // even band.
    rows[0].qtyText.clear();
    t = returnTotals(rows, {});
    EXPECT_EQ(exchangeSummaryKey(t.net), "evenExchange");
    EXPECT_DOUBLE_EQ(t.net, 0);
}

TEST(ComposeReturn, NegativeLinesAndPaymentsPositiveTotalsNoStaff)
{
    // The notes on this line must not reach the return, but the variant label and unit must.
    InvoiceLine noted = line(1, "Shirt", 3, 20, 22);
    noted.notes = QStringLiteral("gift wrap");
    noted.variantLabel = QStringLiteral("M");
    noted.unit = QStringLiteral("pc");
    // The third line has no item, so it is always fully returnable.
    Invoice related = doc({noted, line(2, "Hat", 1, 10), line({}, "Service", 1, 4)});
    // The sale's discount, tip, promotion and staff are set so the test can show none of them is
    // copied.
    related.discount = 10;
    related.tipAmount = 2;
    related.promotionId = 4;
    related.promotionDiscount = 3;
    related.staffId = 9;
    related.staffName = QStringLiteral("Cara");
    ReturnDraft d;
    // One shirt was returned earlier, leaving 2 shirts, 1 hat and 1 service line.
    d.lines = returnableRows(related, {earlierReturn({line(1, "Shirt", -1, 20)})});
    ASSERT_EQ(d.lines.size(), 3);
    d.lines[0].qtyText = QStringLiteral("5"); // clamped to 2
    // A quantity of 0 leaves the hat out of the composed return.
    d.lines[1].qtyText = QStringLiteral("0");
    d.lines[2].qtyText = QStringLiteral("1");
    d.reason = QStringLiteral("wrong_item");
    // Amounts count by their size: every refund is money going out.
    d.refundPayments = {{QStringLiteral("cash"), QStringLiteral("10")},
                        {QStringLiteral("card"), QStringLiteral("-5,5")},
                        {QStringLiteral("cash"), QString()},
                        {QStringLiteral("other"), QStringLiteral("0")},
                        {QStringLiteral("mobile_wallet"), QStringLiteral("x")}};
    // Replacement rows do not belong to the return.
    d.exchange = true;
    // composeReturn ignores these rows; they belong to the replacement receipt.
    d.replacements = {replacement(5, "1", "30")};

    // The number and the time come from the caller; the composer reads neither a counter nor a
    // clock.
    const Invoice r = composeReturn(related, d, QStringLiteral("INV-0012"), kNow);
    // The composed document carries no id.
    EXPECT_FALSE(r.id);
    EXPECT_EQ(r.number, "INV-0012");
    EXPECT_EQ(r.docType, "return");
    EXPECT_EQ(r.customerId, 3);
    EXPECT_EQ(r.customerName, "Anna");
    EXPECT_EQ(r.date, kNow);
    EXPECT_EQ(r.relatedInvoiceId, 7);
    EXPECT_EQ(r.returnReason, "wrong_item");
    // Only the shirt (-2) and the service line (-1) remain; the hat typed as 0 is dropped.
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines[0].itemId, 1);
    EXPECT_EQ(r.lines[0].name, "Shirt");
    // Quantities are stored negated: the clamped 2 becomes -2.
    EXPECT_DOUBLE_EQ(r.lines[0].qty, -2);
    EXPECT_DOUBLE_EQ(r.lines[0].price, 20);
    EXPECT_DOUBLE_EQ(r.lines[0].taxPercent, 22);
    EXPECT_EQ(r.lines[0].unit, "pc");
    EXPECT_EQ(r.lines[0].variantLabel, "M");
    // The variant label is kept but the notes are not.
    EXPECT_TRUE(r.lines[0].notes.isEmpty());
    EXPECT_FALSE(r.lines[1].itemId);
    EXPECT_DOUBLE_EQ(r.lines[1].qty, -1);
    // "10" and "-5,5" are both stored by size as money going out: -10 and -5.5. The empty, "0" and
    // unreadable rows are left out.
    ASSERT_EQ(r.payments.size(), 2);
    EXPECT_EQ(r.payments[0].method, "cash");
    EXPECT_DOUBLE_EQ(r.payments[0].amount, -10);
    EXPECT_EQ(r.payments[1].method, "card");
    EXPECT_DOUBLE_EQ(r.payments[1].amount, -5.5);
    EXPECT_FALSE(r.payments[0].giftCardId);
    // Subtotal: 2 × 20 + 1 × 4 = 44. Only the shirt has tax: 40 × 0.22 = 8.8, so the total is
    // 52.8. These totals are positive even though the lines are negative.
    EXPECT_DOUBLE_EQ(r.subtotal, 2 * 20 + 4);
    EXPECT_DOUBLE_EQ(r.total, 44 + 2 * 20 * 0.22);
    // Nothing of the sale's extras, and no staff member.
    EXPECT_EQ(r.discount, 0);
    EXPECT_EQ(r.taxPercent, 0);
    EXPECT_EQ(r.tipAmount, 0);
    EXPECT_FALSE(r.reverseCharge);
    EXPECT_FALSE(r.promotionId);
    EXPECT_EQ(r.promotionDiscount, 0);
    EXPECT_EQ(r.loyaltyPointsRedeemed, 0);
    EXPECT_EQ(r.loyaltyDiscountAmount, 0);
    EXPECT_FALSE(r.punchCardRedeemed);
    EXPECT_FALSE(r.staffId);
    EXPECT_TRUE(r.staffName.isEmpty());
    EXPECT_FALSE(r.updatedByStaffId);
    EXPECT_TRUE(r.updatedByStaffName.isEmpty());

    // A return without any payment row filled in stores no payment.
    d.refundPayments = {PaymentDraft{}};
    // A single blank payment row yields an empty payment list.
    EXPECT_TRUE(composeReturn(related, d, QStringLiteral("INV-0013"), kNow).payments.isEmpty());
}

TEST(ComposeReplacement, PositiveReceiptWithTheActiveMemberAndNoLink)
{
    const Invoice related = doc({line(1, "Shirt", 1, 20)});
    ReturnDraft d;
    d.lines = returnableRows(related, {});
    d.lines[0].qtyText = QStringLiteral("1");
    d.exchange = true;
    // Two shoes at 30 with 22% tax; unit and variant are set so the test can check they carry
    // over.
    ReplacementLineDraft shoes = replacement(5, "2", "30", 22);
    shoes.name = QStringLiteral("Shoes");
    shoes.unit = QStringLiteral("pair");
    shoes.variantLabel = QStringLiteral("42");
    // The rows with quantity 0 and -1 are dropped, and the second shoe row is kept as a separate
    // line rather than merged.
    d.replacements = {shoes, replacement(6, "0", "99"), replacement(7, "-1", "99"),
                      replacement(5, "1", "30", 22)};
    // "-5" is stored by size as +5 coming in, "20" stays 20, and the empty row is dropped.
    d.replacementPayments = {{QStringLiteral("card"), QStringLiteral("-5")},
                             {QStringLiteral("cash"), QStringLiteral("20")},
                             {QStringLiteral("cash"), QString()}};
    // The refund payments do not appear on the receipt; its two payments come from the replacement
    // list, card first.
    d.refundPayments = {{QStringLiteral("cash"), QStringLiteral("20")}};
    Staff cara;
    cara.id = 9;
    cara.name = QStringLiteral("Cara");

    EXPECT_TRUE(hasReturnLine(d));
    EXPECT_TRUE(hasReplacement(d));
    // The active staff member is passed in, unlike composeReturn, which records none.
    const Invoice r = composeReplacement(related, d, QStringLiteral("INV-0013"), kNow, cara);
    EXPECT_EQ(r.number, "INV-0013");
    EXPECT_EQ(r.docType, "receipt");
    EXPECT_EQ(r.customerId, 3);
    EXPECT_EQ(r.customerName, "Anna");
    EXPECT_EQ(r.date, kNow);
    // The receipt is not linked to the sale and carries no return reason.
    EXPECT_FALSE(r.relatedInvoiceId);
    EXPECT_TRUE(r.returnReason.isEmpty());
    ASSERT_EQ(r.lines.size(), 2)
        << "rows of quantity 0 or less are left out; the same item twice stays twice";
    EXPECT_EQ(r.lines[0].itemId, 5);
    EXPECT_EQ(r.lines[0].name, "Shoes");
    EXPECT_DOUBLE_EQ(r.lines[0].qty, 2);
    EXPECT_DOUBLE_EQ(r.lines[0].price, 30);
    EXPECT_DOUBLE_EQ(r.lines[0].taxPercent, 22);
    EXPECT_EQ(r.lines[0].unit, "pair");
    EXPECT_EQ(r.lines[0].variantLabel, "42");
    EXPECT_TRUE(r.lines[0].notes.isEmpty());
    EXPECT_EQ(r.lines[1].itemId, 5);
    EXPECT_DOUBLE_EQ(r.lines[1].qty, 1);
    // Subtotal: 2 × 30 + 1 × 30 = 90. Tax of 22% on every line adds 19.8.
    EXPECT_DOUBLE_EQ(r.subtotal, 90);
    EXPECT_DOUBLE_EQ(r.total, 90 + 90 * 0.22);
    ASSERT_EQ(r.payments.size(), 2);
    EXPECT_EQ(r.payments[0].method, "card");
    EXPECT_DOUBLE_EQ(r.payments[0].amount, 5) << "a replacement payment is money coming in";
    EXPECT_DOUBLE_EQ(r.payments[1].amount, 20);
    EXPECT_FALSE(r.payments[0].giftCardId);
    // The same staff member is recorded as both creator and last editor.
    EXPECT_EQ(r.staffId, 9);
    EXPECT_EQ(r.staffName, "Cara");
    EXPECT_EQ(r.updatedByStaffId, 9);
    EXPECT_EQ(r.updatedByStaffName, "Cara");
    EXPECT_EQ(r.discount, 0);
    EXPECT_EQ(r.tipAmount, 0);
    EXPECT_FALSE(r.promotionId);
    EXPECT_FALSE(r.punchCardRedeemed);

    // Without an active member, all four staff fields stay empty.
    const Invoice nobody = composeReplacement(related, d, QStringLiteral("INV-0014"), kNow, std::nullopt);
    EXPECT_FALSE(nobody.staffId);
    EXPECT_TRUE(nobody.staffName.isEmpty());
    EXPECT_FALSE(nobody.updatedByStaffId);
    EXPECT_TRUE(nobody.updatedByStaffName.isEmpty());
}

TEST(ComposeReplacement, WrittenOnlyWithTheSwitchOnAndAQuantityAboveZero)
{
    ReturnDraft d;
    // One shirt, with nothing returned before.
    d.lines = returnableRows(doc({line(1, "Shirt", 1, 20)}), {});
    EXPECT_FALSE(hasReturnLine(d)) << "nothing typed";
    // A negative quantity never counts as a return line.
    d.lines[0].qtyText = QStringLiteral("-2");
    EXPECT_FALSE(hasReturnLine(d));
    // A fraction above 0 is enough.
    d.lines[0].qtyText = QStringLiteral("0.5");
    EXPECT_TRUE(hasReturnLine(d));

    d.replacements = {replacement(5, "1", "30")};
    EXPECT_FALSE(hasReplacement(d)) << "switched off, the rows are kept but not written";
    d.exchange = true;
    EXPECT_TRUE(hasReplacement(d));
    // Empty text, 0 and -3 all fall short of a quantity above 0.
    d.replacements = {replacement(5, "0", "30"), replacement(6, "", "30"), replacement(7, "-3", "30")};
    EXPECT_FALSE(hasReplacement(d));
    d.replacements.clear();
    EXPECT_FALSE(hasReplacement(d));
}

TEST(ReplacementRow, StartsFromTheItemWithItsRateOrTheDefault)
{
    // taxPercent is left unset here, so fromItem falls back to the default rate.
    Item shoes;
    shoes.id = 5;
    shoes.name = QStringLiteral("Shoes");
    shoes.price = 59.5;
    shoes.unit = QStringLiteral("pair");
    shoes.variantLabel = QStringLiteral("42");
    // The second argument is the default rate used when the item has none.
    ReplacementLineDraft r = ReplacementLineDraft::fromItem(shoes, 22);
    EXPECT_EQ(r.itemId, 5);
    EXPECT_EQ(r.name, "Shoes");
    // A new row starts at quantity "1".
    EXPECT_EQ(r.qtyText, "1");
    // The price is formatted with two decimals: 59.5 becomes "59.50", and 0.126 rounds to "0.13".
    EXPECT_EQ(r.priceText, "59.50");
    EXPECT_DOUBLE_EQ(r.taxPercent, 22) << "no rate of its own: the default";
    EXPECT_EQ(r.unit, "pair");
    EXPECT_EQ(r.variantLabel, "42");
    shoes.taxPercent = 0;
    shoes.price = 0.126;
    r = ReplacementLineDraft::fromItem(shoes, 22);
    EXPECT_DOUBLE_EQ(r.taxPercent, 0) << "its own rate, 0 included";
    EXPECT_EQ(r.priceText, "0.13");
    r.qtyText = QStringLiteral("2");
    r.priceText = QStringLiteral("1,5");
    r.taxPercent = 10;
    // Both total and taxAmount parse the text, comma decimals included: 2 × 1.5 = 3, and 10% of
    // that is 0.3.
    EXPECT_DOUBLE_EQ(r.total(), 3);
    EXPECT_DOUBLE_EQ(r.taxAmount(), 0.3);
}

// Save refuses a quantity or price that holds no number, and a quantity below 0, before it says
// that nothing comes back; replacement rows count only while the exchange is on.
TEST(ReturnNumbers, FieldsThatHoldNoNumberOrAQuantityBelowZeroAreRefused)
{
    using sales::NumberProblem;
    // Each case gives the return quantity, the replacement quantity and price, and whether save is
    // refused with the exchange on and with it off. Return quantity problems refuse in both modes.
    // Replacement problems refuse only with the exchange on. "1e999" overflows and is unreadable,
    // "5" above the limit is clamped rather than refused, and a negative price is still accepted.
    const struct
    {
        const char *returnQty, *replacementQty, *replacementPrice;
        bool refusedWithExchange, refusedWithoutExchange;
    } cases[] = {
        {"1", "1", "30", false, false}, {"", "1", "30", false, false},
        {"5", "1", "30", false, false}, // above what may come back: counts as the most that may
        {"0", "0", "-2", false, false}, // a price below 0 is a price
        {"abc", "1", "30", true, true}, {"1e999", "1", "30", true, true},
        {"-1", "1", "30", true, true},  {"1", "abc", "30", true, false},
        {"1", "-2", "30", true, false}, {"1", "1", "1e999", true, false},
        {"1", "1", "abc", true, false}, {"1", "1,5", "2,50", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.returnQty) + " / " + c.replacementQty + " / " + c.replacementPrice);
        ReturnDraft d;
        // Two shirts, so "5" is over the limit while "1" is within it.
        d.lines = returnableRows(doc({line(1, "Shirt", 2, 20)}), {});
        d.lines[0].qtyText = QString::fromUtf8(c.returnQty);
        d.replacements = {
            replacement(5, QString::fromUtf8(c.replacementQty), QString::fromUtf8(c.replacementPrice))};
        d.exchange = true;
        // The same draft is checked with the exchange on and then off; only the switch changes
        // between the two checks.
        EXPECT_EQ(hasNumberProblem(d), c.refusedWithExchange);
        d.exchange = false;
        EXPECT_EQ(hasNumberProblem(d), c.refusedWithoutExchange);
    }
    // The row has no sale line, so its problem depends on the typed text alone.
    ReturnLineDraft row;
    row.qtyText = QStringLiteral("-1");
    EXPECT_EQ(row.qtyProblem(), NumberProblem::BelowZero);
    row.qtyText = QStringLiteral("x");
    EXPECT_EQ(row.qtyProblem(), NumberProblem::Unreadable);
    // A negative quantity is BelowZero, while an overflowing price counts as unreadable.
    const ReplacementLineDraft r = replacement(5, "-1", "1e999");
    EXPECT_EQ(r.qtyProblem(), NumberProblem::BelowZero);
    EXPECT_EQ(r.priceProblem(), NumberProblem::Unreadable);
}
