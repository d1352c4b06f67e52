#include "documents/document_totals.h"
#include "sales/invoice_draft.h"

#include <gtest/gtest.h>

using namespace sales;

namespace {

DraftRow draftRow(const char *name, const char *qty, const char *price, double rate, OptId itemId = {})
{
    DraftRow r;
    r.itemId = itemId;
    r.name = QString::fromUtf8(name);
    r.qty = NumberText::typed(QString::fromUtf8(qty));
    r.price = NumberText::typed(QString::fromUtf8(price));
    r.taxPercent = rate;
    return r;
}

DraftPayment pay(const QString &method, const char *amount)
{
    DraftPayment p;
    p.method = method;
    p.amount = NumberText::typed(QString::fromUtf8(amount));
    return p;
}

const DraftRules kItaly{QStringLiteral("IT"), 0.01, 10};

} // namespace

TEST(InvoiceDraft, ReverseChargeCandidates)
{
    struct Case
    {
        const char *vatId;
        const char *home;
        bool expected;
    };
    const Case cases[] = {
        {" de123456789 ", "IT", true}, // lower case, blanks around it
        {"IT12345678901", "IT", false},
        {"IT12345678901", "it", false},
        {"EL123456789", "IT", false}, // Greece is known as GR only
        {"GR123456789", "IT", true},
        {"D", "IT", false},
        {"", "IT", false},
        {"DE123", "US", false}, // a business outside the EU
        {"US123", "IT", false},
        {"FR12", "de", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isReverseChargeCandidate(QString::fromUtf8(c.vatId), QString::fromUtf8(c.home)), c.expected)
            << c.vatId << " / " << c.home;
}

TEST(InvoiceDraft, TotalsWithTheEditorsRules)
{
    InvoiceDraft d;
    d.rows = {draftRow("A", "1", "100", 22), draftRow("B", "2", "25", 10)};
    PricingResult r = pricingOf(d, kItaly);
    ASSERT_EQ(r.taxByRate.size(), 2);
    EXPECT_EQ(r.taxByRate[0].first, 22);
    EXPECT_DOUBLE_EQ(r.taxByRate[0].second, 22);
    EXPECT_DOUBLE_EQ(r.taxByRate[1].second, 5);
    EXPECT_DOUBLE_EQ(r.total, 177);

    // With the reverse charge the tax goes; the rows keep their rates.
    d.reverseChargeOverride = true;
    r = pricingOf(d, kItaly);
    EXPECT_TRUE(r.taxByRate.isEmpty());
    EXPECT_DOUBLE_EQ(r.taxTotal, 0);
    EXPECT_DOUBLE_EQ(r.total, 150);
    EXPECT_EQ(d.rows[0].taxPercent, 22);

    // A negative custom rate lowers the tax total without an entry of its own.
    InvoiceDraft neg;
    neg.rows = {draftRow("A", "1", "100", -5), draftRow("B", "1", "100", 22)};
    r = pricingOf(neg, kItaly);
    ASSERT_EQ(r.taxByRate.size(), 1);
    EXPECT_EQ(r.taxByRate[0].first, 22);
    EXPECT_DOUBLE_EQ(r.taxTotal, 17);

    // Unreadable and empty fields count 0; a comma is a decimal point.
    InvoiceDraft odd;
    odd.rows = {draftRow("A", "abc", "5", 0), draftRow("B", "1,5", "2", 0), draftRow("", "1", "", 0)};
    EXPECT_DOUBLE_EQ(pricingOf(odd, kItaly).subtotal, 3);
}

TEST(InvoiceDraft, PunchCardAndStoredRewards)
{
    InvoiceDraft d;
    d.rows = {draftRow("Cake", "1", "4.50", 0), draftRow("", "1", "", 0)};
    LoyaltyAccount acc;
    acc.id = 1;
    acc.punchCount = 10;
    d.loyaltyAccount = acc;
    d.redeemPunchCard = true;
    PricingResult r = pricingOf(d, kItaly);
    EXPECT_TRUE(r.punchCardReady);
    // The blank row is not saved, so it neither gives nor spends the reward.
    EXPECT_DOUBLE_EQ(r.punchCardDiscount, 4.50);

    // A stored document brings its booked rewards: subtotal 100, promotion 10, tax 22 → 112.
    Invoice stored;
    stored.id = 5;
    stored.number = QStringLiteral("INV-0005");
    stored.promotionDiscount = 10;
    stored.subtotal = 100;
    stored.total = 112;
    InvoiceLine l;
    l.name = QStringLiteral("Box");
    l.qty = 1;
    l.price = 100;
    l.taxPercent = 22;
    stored.lines = {l};
    InvoiceDraft s = InvoiceDraft::fromStored(stored);
    r = pricingOf(s, kItaly);
    EXPECT_DOUBLE_EQ(r.promotionDiscount, 10);
    EXPECT_DOUBLE_EQ(r.total, 112);
    const Invoice saved =
        composeInvoice(s, kItaly, QString(), std::nullopt, QStringLiteral("Walking customer"));
    EXPECT_DOUBLE_EQ(saved.total, 112);
    EXPECT_EQ(saved.number, QStringLiteral("INV-0005"));

    // A stored punch-card reward counts without the account.
    stored.promotionDiscount = 0;
    stored.punchCardRedeemed = true;
    stored.lines << l;
    stored.lines[1].price = 30;
    EXPECT_DOUBLE_EQ(pricingOf(InvoiceDraft::fromStored(stored), kItaly).punchCardDiscount, 30);
}

// The reward is one unit of the cheapest row that is saved, in the editor's total and on the
// document: the rows the document then shows between its subtotal and its total add up to it.
TEST(InvoiceDraft, ThePunchCardRewardIsTheCheapestSavedRow)
{
    const struct
    {
        const char *name;
        QList<DraftRow> rows;
        double reward;
    } cases[] = {
        {"a blank row", {draftRow("Cake", "1", "10", 22), draftRow("", "1", "", 22)}, 10},
        {"a row of quantity 0", {draftRow("Cake", "1", "10", 22), draftRow("Tea", "0", "3", 22)}, 10},
        {"a row of empty quantity", {draftRow("Cake", "1", "10", 22), draftRow("Tea", "", "3", 22)}, 10},
        {"a nameless row without an amount",
         {draftRow("Cake", "2", "10", 22), draftRow(" ", "0", "1", 10)},
         10},
        {"two saved rows", {draftRow("Cake", "1", "10", 22), draftRow("Tea", "2", "3", 10)}, 3},
        {"the cheapest saved row whatever its quantity",
         {draftRow("Tea", "5", "3", 10), draftRow("Cake", "0,5", "2.5", 22), draftRow("", "1", "", 22)},
         2.5},
        {"a saved row given away", {draftRow("Cake", "1", "10", 22), draftRow("Sample", "1", "0", 22)}, 0},
    };
    LoyaltyAccount acc;
    acc.id = 1;
    acc.punchCount = 10;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDraft d;
        d.rows = c.rows;
        d.loyaltyAccount = acc;
        d.redeemPunchCard = true;
        const PricingResult r = pricingOf(d, kItaly);
        EXPECT_TRUE(r.punchCardInEffect);
        EXPECT_DOUBLE_EQ(r.punchCardDiscount, c.reward);

        const Invoice doc = composeInvoice(d, kItaly, QStringLiteral("INV-0001"), std::nullopt, QString());
        EXPECT_TRUE(doc.punchCardRedeemed);
        EXPECT_DOUBLE_EQ(punchCardRewardOf(doc), c.reward);
        double shown = doc.subtotal;
        for (const Deduction &x : deductionsOf(doc))
            shown -= x.amount;
        for (const auto &rate : doc.taxByRate())
            shown += rate.second;
        EXPECT_NEAR(shown, doc.total, 1e-9);

        // Opened again, the stored reward is the same one.
        InvoiceDraft edit = InvoiceDraft::fromStored(doc);
        edit.rows << draftRow("Later", "0", "1", 22);
        EXPECT_DOUBLE_EQ(pricingOf(edit, kItaly).punchCardDiscount, c.reward);
    }
}

TEST(InvoiceDraft, AnUnchangedEditKeepsEveryStoredNumberAndNote)
{
    Invoice stored;
    stored.id = 9;
    stored.number = QStringLiteral("INV-0009");
    stored.docType = QStringLiteral("receipt");
    stored.discount = 1.0 / 3;
    stored.tipAmount = 2.0 / 3;
    InvoiceLine l;
    l.itemId = 4;
    l.name = QStringLiteral("Pizza");
    l.qty = 1.25;
    l.price = 10.0 / 3;
    l.taxPercent = 10;
    l.unit = QStringLiteral("kg");
    l.notes = QStringLiteral("no onions");
    stored.lines = {l};
    // The bill split in three at the register, stored as the register caps it.
    const double grand = pricingOf(InvoiceDraft::fromStored(stored), kItaly).total + stored.tipAmount;
    stored.payments = capPayments(grand, *splitEvenly(grand, 0, 3));
    ASSERT_EQ(stored.payments.size(), 3);
    const double third = stored.payments[0].amount;
    InvoiceDraft d = InvoiceDraft::fromStored(stored);
    // The fields show two decimals.
    EXPECT_EQ(d.rows[0].price.text, QStringLiteral("3.33"));
    EXPECT_EQ(d.rows[0].qty.text, QStringLiteral("1.25"));
    EXPECT_EQ(d.discount.text, QStringLiteral("0.33"));
    EXPECT_EQ(d.payments[0].amount.text, QString::number(third, 'f', 2));

    Invoice saved = composeInvoice(d, kItaly, QString(), std::nullopt, QString());
    ASSERT_EQ(saved.lines.size(), 1);
    EXPECT_EQ(saved.lines[0].price, l.price);
    EXPECT_EQ(saved.lines[0].notes, QStringLiteral("no onions"));
    EXPECT_EQ(saved.lines[0].unit, QStringLiteral("kg"));
    EXPECT_EQ(saved.discount, stored.discount);
    EXPECT_EQ(saved.tipAmount, stored.tipAmount);
    ASSERT_EQ(saved.payments.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(saved.payments[i].amount, stored.payments[i].amount);

    // A field typed over is read as typed, even back to the same text later.
    d.rows[0].price.text = QStringLiteral("3.3");
    EXPECT_DOUBLE_EQ(d.rows[0].price.value(), 3.3);
    d.rows[0].price.text = QStringLiteral("3.33");
    EXPECT_EQ(d.rows[0].price.value(), l.price);
    d.discount.text.clear();
    EXPECT_EQ(d.discount.value(), 0);
}

TEST(InvoiceDraft, PaymentsStoredAsTheEditorCapsThem)
{
    struct Case
    {
        const char *price;
        QList<DraftPayment> rows;
        QList<QPair<QString, double>> stored;
    };
    const QString cash = QStringLiteral("cash"), card = QStringLiteral("card");
    const QList<Case> cases = {
        {"42.30", {pay(cash, "50")}, {{cash, 42.30}}},
        {"42.30", {pay(card, "20"), pay(cash, "50")}, {{card, 20}, {cash, 22.30}}},
        {"42.30", {pay(cash, "30"), pay(card, "20")}, {{cash, 30}, {card, 12.30}}},
        {"10", {pay(cash, "10"), pay(card, "5")}, {{cash, 10}}},
        {"0", {pay(cash, "5")}, {}},
    };
    for (const Case &c : cases) {
        InvoiceDraft d;
        d.rows = {draftRow("A", "1", c.price, 0)};
        d.payments = c.rows;
        const Invoice doc = composeInvoice(d, kItaly, QStringLiteral("X"), std::nullopt, QString());
        ASSERT_EQ(doc.payments.size(), c.stored.size()) << c.price;
        for (int i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(doc.payments[i].method, c.stored[i].first);
            EXPECT_NEAR(doc.payments[i].amount, c.stored[i].second, 1e-9);
        }
    }
}

TEST(InvoiceDraft, GiftCardRowsOfOneCardShareItsBalance)
{
    InvoiceDraft d;
    d.rows = {draftRow("A", "1", "40", 0)};
    GiftCard gc;
    gc.id = 3;
    gc.balance = 15;
    d.payments = {pay(QStringLiteral("gift_card"), "")};
    const PricingResult amounts = pricingOf(d, kItaly);
    EXPECT_EQ(giftCardPrefill(d, 0, gc, amounts), std::optional<double>(15));
    d.payments[0].amount = NumberText::prefilled(15);
    d.payments[0].giftCardId = 3;
    d.payments[0].giftCardBalance = 15;
    // A second row of the same card gets nothing: the first took the whole balance.
    d.payments << pay(QStringLiteral("cash"), "");
    EXPECT_EQ(giftCardPrefill(d, 1, gc, amounts), std::nullopt);
    // Typed above its balance, each row and both together stay within it.
    d.payments[0].amount = NumberText::typed(QStringLiteral("30"));
    d.payments[1] = d.payments[0];
    Invoice doc = composeInvoice(d, kItaly, QStringLiteral("X"), std::nullopt, QString());
    ASSERT_EQ(doc.payments.size(), 1);
    EXPECT_DOUBLE_EQ(doc.payments[0].amount, 15);
    EXPECT_EQ(doc.payments[0].giftCardId, OptId(3));

    // Another card's row does not count against this card, and the prefill takes what is open.
    GiftCard other;
    other.id = 4;
    other.balance = 100;
    d.payments[1] = pay(QStringLiteral("cash"), "");
    d.payments[0].amount = NumberText::typed(QStringLiteral("15"));
    EXPECT_EQ(giftCardPrefill(d, 1, other, amounts), std::optional<double>(25));
    // A carried row has no known balance: only the total limits it.
    DraftPayment carried = DraftPayment::fromStored(InvoicePayment{QStringLiteral("gift_card"), 60, 3});
    EXPECT_TRUE(carried.carriedGiftCard);
    d.payments = {carried};
    doc = composeInvoice(d, kItaly, QStringLiteral("X"), std::nullopt, QString());
    ASSERT_EQ(doc.payments.size(), 1);
    EXPECT_DOUBLE_EQ(doc.payments[0].amount, 40);
    EXPECT_EQ(doc.payments[0].giftCardId, OptId(3));
}

TEST(InvoiceDraft, AddPaymentTakesWhatIsLeft)
{
    InvoiceDraft d;
    d.rows = {draftRow("A", "1", "42.30", 0)};
    d.tip = NumberText::typed(QStringLiteral("2"));
    d.payments = {pay(QStringLiteral("cash"), "20")};
    const PricingResult amounts = pricingOf(d, kItaly);
    EXPECT_NEAR(*addPaymentAmount(d, amounts), 24.30, 1e-9);
    d.payments[0].amount = NumberText::typed(QStringLiteral("50"));
    EXPECT_EQ(addPaymentAmount(d, amounts), std::nullopt);
}

TEST(InvoiceDraft, WhatSaveRefuses)
{
    InvoiceDraft d;
    EXPECT_EQ(saveRefusalOf(d), SaveRefusal::NoLine);
    d.rows = {draftRow("", "1", "", 0), draftRow("Zero", "0", "5", 0)};
    EXPECT_EQ(saveRefusalOf(d), SaveRefusal::NoLine);
    d.rows << draftRow("Cake", "2", "3", 0);
    EXPECT_EQ(saveRefusalOf(d), SaveRefusal::None);
    // A nameless row with an amount, or one below 0, would make totals no line holds.
    d.rows << draftRow("  ", "1", "4", 0);
    EXPECT_EQ(saveRefusalOf(d), SaveRefusal::Unstorable);
    // A quantity below 0 is named under its field.
    d.rows.last() = draftRow("Back", "-1", "4", 0);
    EXPECT_EQ(saveRefusalOf(d), SaveRefusal::NumberField);
    d.rows.removeLast();

    Invoice ret;
    ret.id = 2;
    ret.docType = QStringLiteral("return");
    InvoiceDraft r = InvoiceDraft::fromStored(ret);
    r.rows = d.rows;
    EXPECT_EQ(saveRefusalOf(r), SaveRefusal::IsReturn);
}

// A quantity or price that holds no number, or a quantity below 0, is named under its field
// before anything else is said, also when it is the only row.
TEST(InvoiceDraft, SaveRefusesNumberFieldsThatHoldNoNumber)
{
    const struct
    {
        const char *qty, *price;
        NumberProblem qtyProblem, priceProblem;
    } cases[] = {
        {"abc", "5", NumberProblem::Unreadable, NumberProblem::None},
        {"1e999", "5", NumberProblem::Unreadable, NumberProblem::None},
        {"1.2.3", "5", NumberProblem::Unreadable, NumberProblem::None},
        {"-3", "100", NumberProblem::BelowZero, NumberProblem::None},
        {"-0,5", "100", NumberProblem::BelowZero, NumberProblem::None},
        {"2", "abc", NumberProblem::None, NumberProblem::Unreadable},
        {"2", "1e999", NumberProblem::None, NumberProblem::Unreadable},
        {"2", "inf", NumberProblem::None, NumberProblem::Unreadable},
        {"x", "y", NumberProblem::Unreadable, NumberProblem::Unreadable},
        {"-1", "abc", NumberProblem::BelowZero, NumberProblem::Unreadable},
        // What the fields may hold: blank counts 0, a comma is a decimal point, a price below 0
        // is a price like any other, and so is a large exponent that fits a double.
        {"", "", NumberProblem::None, NumberProblem::None},
        {" 1,5 ", "2,50", NumberProblem::None, NumberProblem::None},
        {"0", "-5", NumberProblem::None, NumberProblem::None},
        {"1e3", "1e300", NumberProblem::None, NumberProblem::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " / " + c.price);
        const DraftRow row = draftRow("Cake", c.qty, c.price, 22);
        EXPECT_EQ(row.qtyProblem(), c.qtyProblem);
        EXPECT_EQ(row.priceProblem(), c.priceProblem);
        InvoiceDraft alone;
        alone.rows = {row};
        InvoiceDraft beside;
        beside.rows = {draftRow("Tea", "1", "3", 10), row};
        const bool refused = c.qtyProblem != NumberProblem::None || c.priceProblem != NumberProblem::None;
        if (refused) {
            EXPECT_EQ(saveRefusalOf(alone), SaveRefusal::NumberField);
            EXPECT_EQ(saveRefusalOf(beside), SaveRefusal::NumberField);
        } else {
            EXPECT_NE(saveRefusalOf(beside), SaveRefusal::NumberField);
        }
    }
    EXPECT_EQ(problemTextKey(NumberProblem::Unreadable), QStringLiteral("fieldNotANumber"));
    EXPECT_EQ(problemTextKey(NumberProblem::BelowZero), QStringLiteral("qtyBelowZero"));
    EXPECT_TRUE(problemTextKey(NumberProblem::None).isEmpty());

    // A stored line below 0, opened unchanged, is named as well; its stored price reads.
    InvoiceLine back;
    back.name = QStringLiteral("Back");
    back.qty = -1;
    back.price = 4;
    Invoice stored;
    stored.id = 3;
    stored.docType = QStringLiteral("receipt");
    stored.lines = {back};
    const InvoiceDraft edit = InvoiceDraft::fromStored(stored);
    EXPECT_EQ(edit.rows[0].qtyProblem(), NumberProblem::BelowZero);
    EXPECT_EQ(edit.rows[0].priceProblem(), NumberProblem::None);
    EXPECT_EQ(saveRefusalOf(edit), SaveRefusal::NumberField);
}

TEST(InvoiceDraft, TheDocumentANewSaveWrites)
{
    InvoiceDraft d;
    d.date = QDateTime(QDate(2025, 5, 5), QTime(0, 0));
    d.docType = QStringLiteral("receipt");
    Customer walkIn;
    walkIn.id = 1;
    walkIn.isDefault = true;
    d.customer = walkIn;
    d.rows = {draftRow(" Cake ", "2", "3", 22, 7), draftRow("", "1", "", 22)};
    d.reverseChargeOverride = true;
    Staff s;
    s.id = 11;
    s.name = QStringLiteral("Ada");
    const Invoice doc =
        composeInvoice(d, kItaly, QStringLiteral("INV-0003"), s, QStringLiteral("Walking customer"));
    EXPECT_EQ(doc.number, QStringLiteral("INV-0003"));
    EXPECT_EQ(doc.customerId, OptId(1));
    EXPECT_EQ(doc.customerName, QStringLiteral("Walking customer"));
    EXPECT_EQ(doc.staffId, OptId(11));
    EXPECT_EQ(doc.updatedByStaffName, QStringLiteral("Ada"));
    EXPECT_TRUE(doc.reverseCharge);
    ASSERT_EQ(doc.lines.size(), 1);
    EXPECT_EQ(doc.lines[0].name, QStringLiteral("Cake"));
    EXPECT_EQ(doc.lines[0].taxPercent, 0);
    EXPECT_DOUBLE_EQ(doc.subtotal, 6);
    EXPECT_DOUBLE_EQ(doc.total, 6);

    const Item item = itemForCustomRow(draftRow(" Cake ", "2", "3", 10));
    EXPECT_EQ(item.name, QStringLiteral("Cake"));
    EXPECT_EQ(item.price, 3);
    EXPECT_EQ(item.taxPercent, std::optional<double>(10));
    EXPECT_EQ(item.unit, QStringLiteral("pc"));
    EXPECT_FALSE(item.inventory.has_value());
    EXPECT_FALSE(item.createdByStaffId.has_value());
}

// What a typed discount and tip count for and store: below 0 counts as 0, a discount above
// what the document can take off counts and is stored as what it took off.
TEST(InvoiceDraft, TypedDiscountAndTipAsTheyCount)
{
    const struct
    {
        const char *name;
        const char *discount;
        const char *tip;
        double storedDiscount;
        double storedTip;
        double total;
        double due; // total plus tip
    } cases[] = {
        {"nothing typed", "", "", 0, 0, 110, 110},
        {"-50 discount", "-50", "", 0, 0, 110, 110},
        {"-5 tip", "", "-5", 0, 0, 110, 110},
        {"both below 0", "-50", "-5", 0, 0, 110, 110},
        {"a discount and a tip", "20", "5", 20, 5, 90, 95},
        {"a discount beyond the subtotal", "150", "", 100, 0, 10, 10},
        {"with a comma", "12,5", "2,5", 12.5, 2.5, 97.5, 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDraft d;
        d.rows = {draftRow("Tea", "1", "100", 10, 3)};
        d.discount = NumberText::typed(QString::fromUtf8(c.discount));
        d.tip = NumberText::typed(QString::fromUtf8(c.tip));
        d.payments = {pay(QStringLiteral("cash"), "500")};
        const PricingResult r = pricingOf(d, kItaly);
        EXPECT_DOUBLE_EQ(r.total, c.total);
        EXPECT_DOUBLE_EQ(d.tipAmount() + r.total, c.due);
        EXPECT_EQ(addPaymentAmount(d, r), std::nullopt);
        const Invoice doc = composeInvoice(d, kItaly, QStringLiteral("INV-0001"), {}, QString());
        EXPECT_DOUBLE_EQ(doc.discount, c.storedDiscount);
        EXPECT_DOUBLE_EQ(doc.tipAmount, c.storedTip);
        EXPECT_DOUBLE_EQ(doc.total, c.total);
        ASSERT_EQ(doc.payments.size(), 1);
        EXPECT_DOUBLE_EQ(doc.payments[0].amount, c.due) << "the cash taken is what is due";
    }

    // A variant's row counts for a promotion on its parent.
    Item red;
    red.id = 12;
    red.parentItemId = 10;
    red.name = QStringLiteral("Shirt");
    red.price = 20;
    InvoiceDraft d;
    d.rows = {DraftRow::catalog(red, 0)};
    Promotion p;
    p.id = 1;
    p.kind = QStringLiteral("percent_off");
    p.value = 10;
    d.promotion = p;
    d.eligibleItemIds = {10};
    EXPECT_DOUBLE_EQ(pricingOf(d, kItaly).promotionDiscount, 2);
}
