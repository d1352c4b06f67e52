// Saving, editing, deleting and reading documents: stock, loyalty, gift cards and rollback.

#include "data/db.h"
#include "db_support.h"
#include "data/numbered_documents.h"
#include "data/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

using testsupport::await;

namespace {

class DocumentsDb : public ::testing::Test
{
protected:
    // Declared first because settings and path are built from it in their initializers, and
    // members are initialized in declaration order; moving it below them would use an unbuilt
    // temporary directory.
    testsupport::TempDir tmp;
    // Tests change loyalty fields on this object between inserts; insert() hands it over with each
    // document, so a change counts from the next insert on.
    AppSettings settings{tmp.path(QStringLiteral("settings.ini"))};
    // Created in SetUp rather than in an initializer, so path is already set when the connection
    // opens.
    std::unique_ptr<AppDb> db;
    QString path = tmp.path(QStringLiteral("docs.db"));

    void SetUp() override
    {
        db = std::make_unique<AppDb>(path);
        // The read must run before the raw INSERTs below, since those go straight to the file and
        // need the tables that opening and first use create.
        await(db->invoices({})); // creates the schema
        // Items: 1 tracked with 5 in stock, 2 untracked. Customers: 1 is the walk-in, 2 and 3 named.
        sql("INSERT INTO items (id, name, price, inventory) VALUES (1, 'Coffee', 10, 5), (2, 'Service', 4, "
            "NULL)");
        // Ids 2 and 3 are the named customers used by sale() and returnOf(); customer 1 is not
        // inserted here.
        sql("INSERT INTO customers (id, name) VALUES (2, 'Anna'), (3, 'Ben')");
    }

    // Runs raw SQL on the database file through testsupport, beside the AppDb connection, to seed
    // rows, add triggers or reset tables.
    void sql(const char *s) { testsupport::sqlExec(path, QString::fromUtf8(s)); }
    QList<QVariantMap> rows(const char *s) { return testsupport::sqlQuery(path, QString::fromUtf8(s)); }
    // Returns the first value of the first row, or an invalid QVariant when there are no rows. A
    // QVariantMap orders by key, so with several columns this is the alphabetically first one; use
    // it for single-column selects such as COUNT(*).
    QVariant one(const char *s)
    {
        const QList<QVariantMap> r = rows(s);
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    // An untracked item and a missing item both read as null: value(0) on an empty list gives an
    // empty map, whose lookup yields an invalid QVariant.
    QVariant stock(qint64 itemId)
    {
        return testsupport::sqlQuery(path,
                                     QStringLiteral("SELECT inventory FROM items WHERE id=%1").arg(itemId))
            .value(0)
            .value(QStringLiteral("inventory"));
    }

    // An empty itemId makes a hand-typed line that is tied to no item and moves no stock.
    static InvoiceLine line(OptId itemId, const QString &name, double qty, double price, double tax = 0)
    {
        InvoiceLine l;
        l.itemId = itemId;
        l.name = name;
        l.qty = qty;
        l.price = price;
        l.taxPercent = tax;
        return l;
    }
    // An empty card means a payment that touches no gift card, even when the method is gift_card.
    static InvoicePayment pay(const QString &method, double amount, OptId card = {})
    {
        InvoicePayment p;
        p.method = method;
        p.amount = amount;
        p.giftCardId = card;
        return p;
    }
    // Every document gets the number INV-0001 and noon on 10 March 2025; subtotal and total are
    // both set to total. Tests that need another date or number overwrite the field after the
    // call.
    static Invoice sale(OptId customerId, double total, const QList<InvoiceLine> &lines = {},
                        const QList<InvoicePayment> &payments = {},
                        const QString &type = QStringLiteral("receipt"))
    {
        Invoice d;
        d.number = QStringLiteral("INV-0001");
        d.docType = type;
        d.customerId = customerId;
        d.date = QDateTime(QDate(2025, 3, 10), QTime(12, 0));
        d.subtotal = total;
        d.total = total;
        d.lines = lines;
        d.payments = payments;
        return d;
    }
    // Always for customer 2 and of type return; relatedInvoiceId ties it to the sale that loyalty
    // reversal and returnsFor look up, and the reason is read back in the returns test.
    static Invoice returnOf(qint64 saleId, const QList<InvoiceLine> &lines,
                            const QList<InvoicePayment> &payments, double total)
    {
        Invoice r = sale(2, total, lines, payments, QStringLiteral("return"));
        r.relatedInvoiceId = saleId;
        r.returnReason = QStringLiteral("damaged");
        return r;
    }

    // Blocks until the write finishes and returns the id the database assigned; a DbError thrown
    // by the write reaches the caller through await.
    qint64 insert(const Invoice &d) { return await(dbsupport::insertInvoice(*db, d, settings)); }
};

TEST_F(DocumentsDb, StockFollowsSaleReturnEditAndDelete)
{
    // Item 1 is tracked, item 2 untracked, one line has no item and item 99 does not exist. Only
    // item 1 moves (5 - 2 = 3), and the unknown id does not make the save fail.
    const qint64 saleId =
        insert(sale(2, 28,
                    {line(1, QStringLiteral("Coffee"), 2, 10), line(2, QStringLiteral("Service"), 1, 4),
                     line({}, QStringLiteral("Typed by hand"), 3, 1), line(99, QStringLiteral("Gone"), 1, 1)},
                    {pay(QStringLiteral("cash"), 28)}));
    EXPECT_EQ(stock(1).toDouble(), 3);
    EXPECT_TRUE(stock(2).isNull()) << "an untracked item stays untracked";

    // A return's quantity is negative and stock takes each line's quantity off, so -1 raises item
    // 1 from 3 to 4.
    const qint64 retId = insert(returnOf(saleId, {line(1, QStringLiteral("Coffee"), -1, 10)},
                                         {pay(QStringLiteral("cash"), -10)}, 10));
    EXPECT_EQ(stock(1).toDouble(), 4);

    // Editing puts the old 2 back and takes the new 4 off: 4 + 2 - 4.
    Invoice edited =
        sale(2, 40, {line(1, QStringLiteral("Coffee"), 4, 10)}, {pay(QStringLiteral("card"), 40)});
    // Setting the id of the stored sale is what makes updateInvoice rewrite it instead of failing.
    edited.id = saleId;
    await(db->updateInvoice(edited));
    EXPECT_EQ(stock(1).toDouble(), 2);
    EXPECT_TRUE(stock(2).isNull());

    // Stock may go below zero.
    insert(sale(2, 100, {line(1, QStringLiteral("Coffee"), 10, 10)}));
    // 2 on hand minus the 10 sold gives -8.
    EXPECT_EQ(stock(1).toDouble(), -8);
    // Stock is reset to a known value so the delete can be traced: the edited sale held 4 coffees,
    // so deleting it gives 2 + 4 = 6.
    sql("UPDATE items SET inventory = 2 WHERE id = 1");

    await(db->deleteInvoice(saleId));
    EXPECT_EQ(stock(1).toDouble(), 6);
    // Deleting a document also removes its lines and payments.
    for (const char *t : {"invoice_lines", "invoice_payments"}) {
        EXPECT_EQ(testsupport::sqlQuery(path, QStringLiteral("SELECT * FROM %1 WHERE invoice_id = %2")
                                                  .arg(QString::fromLatin1(t))
                                                  .arg(saleId))
                      .size(),
                  0)
            << t;
    }
    EXPECT_FALSE(await(db->invoice(saleId)).has_value());

    // Deleting a return takes its returned quantity off stock again; the deleted sale's
    // return keeps pointing at it.
    EXPECT_EQ(await(db->returnsFor(saleId)).size(), 1);
    // Its -1 line is taken off again: 6 - 1 = 5.
    await(db->deleteInvoice(retId));
    EXPECT_EQ(stock(1).toDouble(), 5);
}

TEST_F(DocumentsDb, DocumentReadsBackWithLinesAndPaymentsInOrder)
{
    // Line quantities and prices need not add up to the total; the stored total is read back as
    // given.
    Invoice d =
        sale(3, 24.4, {line(1, QStringLiteral("Coffee"), 2, 10, 22), line({}, QStringLiteral("Note"), 1, 0)},
             {pay(QStringLiteral("card"), 20), pay(QStringLiteral("cash"), 4.4)}, QStringLiteral("invoice"));
    d.lines[0].unit = QStringLiteral("cup");
    d.lines[0].variantLabel = QStringLiteral("large");
    d.lines[0].notes = QStringLiteral("no sugar");
    d.customerName = QStringLiteral("Ben");
    d.discount = 1.5;
    d.taxPercent = 22;
    d.reverseCharge = true;
    d.tipAmount = 2;
    d.promotionId = 4;
    d.promotionDiscount = 0.5;
    d.staffId = 7;
    d.staffName = QStringLiteral("Sam");
    // 555 is not an id already in use in this fresh database, so getting a different id back shows
    // insert assigns its own.
    d.id = 555; // ignored
    const qint64 id = insert(d);
    EXPECT_NE(id, 555);

    const std::optional<Invoice> back = await(db->invoice(id));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->id, id);
    EXPECT_EQ(back->number, QStringLiteral("INV-0001"));
    EXPECT_EQ(back->docType, QStringLiteral("invoice"));
    EXPECT_EQ(back->customerId, 3);
    EXPECT_EQ(back->customerName, QStringLiteral("Ben"));
    EXPECT_EQ(back->date, d.date);
    EXPECT_DOUBLE_EQ(back->total, 24.4);
    EXPECT_DOUBLE_EQ(back->discount, 1.5);
    EXPECT_TRUE(back->reverseCharge);
    EXPECT_DOUBLE_EQ(back->tipAmount, 2);
    EXPECT_EQ(back->promotionId, 4);
    EXPECT_EQ(back->staffId, 7);
    EXPECT_EQ(back->staffName, QStringLiteral("Sam"));
    // Lines and payments come back in the order they were written.
    ASSERT_EQ(back->lines.size(), 2);
    EXPECT_EQ(back->lines[0].itemId, 1);
    EXPECT_EQ(back->lines[0].unit, QStringLiteral("cup"));
    EXPECT_EQ(back->lines[0].variantLabel, QStringLiteral("large"));
    EXPECT_EQ(back->lines[0].notes, QStringLiteral("no sugar"));
    EXPECT_DOUBLE_EQ(back->lines[0].taxPercent, 22);
    EXPECT_FALSE(back->lines[1].itemId.has_value());
    ASSERT_EQ(back->payments.size(), 2);
    EXPECT_EQ(back->payments[0].method, QStringLiteral("card"));
    EXPECT_EQ(back->payments[1].method, QStringLiteral("cash"));
    EXPECT_DOUBLE_EQ(back->payments[1].amount, 4.4);
    // A payment saved without a card reads back with an empty card id.
    EXPECT_FALSE(back->payments[0].giftCardId.has_value());

    // An id with no document reads as an empty optional, not as an error.
    EXPECT_FALSE(await(db->invoice(id + 100)).has_value());
}

TEST_F(DocumentsDb, UpdateKeepsTheNumberAndRewritesLinesAndPayments)
{
    // One coffee sold takes stock to 4 before the edit.
    const qint64 id =
        insert(sale(2, 10, {line(1, QStringLiteral("Coffee"), 1, 10)}, {pay(QStringLiteral("cash"), 10)}));
    Invoice edited = sale(3, 30, {line({}, QStringLiteral("A"), 1, 10), line({}, QStringLiteral("B"), 2, 10)},
                          {pay(QStringLiteral("card"), 30)});
    edited.id = id;
    // Set to another value to show that updateInvoice keeps the stored number.
    edited.number = QStringLiteral("OTHER-9");
    edited.customerName = QStringLiteral("Ben");
    edited.updatedByStaffId = 4;
    edited.updatedByStaffName = QStringLiteral("Kim");
    await(db->updateInvoice(edited));

    const Invoice back = *await(db->invoice(id));
    // The stored number stays although the edit carried OTHER-9; the customer, total and staff
    // fields do take the edit's values.
    EXPECT_EQ(back.number, QStringLiteral("INV-0001"));
    EXPECT_EQ(back.customerId, 3);
    EXPECT_DOUBLE_EQ(back.total, 30);
    EXPECT_EQ(back.updatedByStaffId, 4);
    EXPECT_EQ(back.updatedByStaffName, QStringLiteral("Kim"));
    ASSERT_EQ(back.lines.size(), 2);
    EXPECT_EQ(back.lines[1].name, QStringLiteral("B"));
    ASSERT_EQ(back.payments.size(), 1);
    EXPECT_EQ(back.payments[0].method, QStringLiteral("card"));
    // Counted across the whole table, so the sale's first line was removed, not kept beside the
    // two new ones.
    EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_lines").toInt(), 2);
}

TEST_F(DocumentsDb, UpdateWithoutAStoredDocumentFailsAndChangesNothing)
{
    const qint64 id = insert(sale(2, 10, {line(1, QStringLiteral("Coffee"), 1, 10)}));
    Invoice noId = sale(2, 10, {line(1, QStringLiteral("Coffee"), 3, 10)});
    // A document without an id cannot be updated; updateInvoice throws instead of inserting it.
    EXPECT_THROW(await(db->updateInvoice(noId)), DbError);

    // A document deleted meanwhile (another screen) must not get lines again or move stock.
    await(db->deleteInvoice(id));
    Invoice gone = noId;
    gone.id = id;
    EXPECT_THROW(await(db->updateInvoice(gone)), DbError);
    // The delete put back the one coffee the sale took, and the failed update took none of the
    // three it carried, so stock is back at 5.
    EXPECT_EQ(stock(1).toDouble(), 5);
    EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_lines").toInt(), 0);
    EXPECT_EQ(one("SELECT COUNT(*) FROM invoices").toInt(), 0);
}

TEST_F(DocumentsDb, PointsAreEarnedRedeemedAndReversedByTheFirstReturn)
{
    settings.loyaltyMode = QStringLiteral("points");
    // One point per unit of the document total.
    settings.loyaltyPointsPerCurrency = 1.0;

    // Earned on the total, not on the tip; the account is created on the way.
    Invoice first = sale(2, 12.5);
    first.tipAmount = 2;
    const qint64 firstId = insert(first);
    // 12.5 points for a total of 12.5; the tip of 2 adds nothing.
    EXPECT_DOUBLE_EQ(one("SELECT points_balance FROM loyalty_accounts WHERE customer_id = 2").toDouble(),
                     12.5);
    auto ledger = rows("SELECT * FROM loyalty_ledger ORDER BY id");
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_EQ(ledger[0].value(QStringLiteral("kind")).toString(), QStringLiteral("earn_points"));
    EXPECT_EQ(ledger[0].value(QStringLiteral("invoice_id")).toLongLong(), firstId);
    EXPECT_DOUBLE_EQ(ledger[0].value(QStringLiteral("points_delta")).toDouble(), 12.5);
    // The ledger time is stored as ISO text that parseIsoText can read.
    EXPECT_TRUE(parseIsoText(ledger[0].value(QStringLiteral("created_at")).toString()).isValid());

    // Redemption is not checked against the balance, and the sale still earns on its total.
    Invoice redeeming = sale(2, 30);
    redeeming.loyaltyPointsRedeemed = 200;
    redeeming.loyaltyDiscountAmount = 2;
    const qint64 saleId = insert(redeeming);
    // 12.5 - 200 + 30 = -157.5: the balance may go negative.
    EXPECT_DOUBLE_EQ(one("SELECT points_balance FROM loyalty_accounts WHERE customer_id = 2").toDouble(),
                     12.5 - 200 + 30);
    // Ids above 1 skip the first sale's row; the redemption is booked before the earn of the same
    // sale.
    ledger = rows("SELECT kind, points_delta, invoice_id FROM loyalty_ledger WHERE id > 1 ORDER BY id");
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_EQ(ledger[0].value(QStringLiteral("kind")).toString(), QStringLiteral("redeem_points"));
    EXPECT_DOUBLE_EQ(ledger[0].value(QStringLiteral("points_delta")).toDouble(), -200);
    EXPECT_EQ(ledger[1].value(QStringLiteral("kind")).toString(), QStringLiteral("earn_points"));
    EXPECT_DOUBLE_EQ(ledger[1].value(QStringLiteral("points_delta")).toDouble(), 30);
    EXPECT_EQ(ledger[1].value(QStringLiteral("invoice_id")).toLongLong(), saleId);

    // The first return takes back all 30 points, however little comes back; it earns nothing
    // itself and the redeemed 200 are not given back. A second return changes nothing.
    insert(returnOf(saleId, {line({}, QStringLiteral("X"), -1, 1)}, {pay(QStringLiteral("cash"), -1)}, 1));
    insert(returnOf(saleId, {line({}, QStringLiteral("X"), -1, 1)}, {pay(QStringLiteral("cash"), -1)}, 1));
    ledger = rows("SELECT * FROM loyalty_ledger WHERE kind = 'return_reversal'");
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_EQ(ledger[0].value(QStringLiteral("invoice_id")).toLongLong(), saleId);
    EXPECT_DOUBLE_EQ(ledger[0].value(QStringLiteral("points_delta")).toDouble(), -30);
    EXPECT_EQ(ledger[0].value(QStringLiteral("punch_delta")).toLongLong(), 0);
    // Four rows: the first earn, the redemption, the second earn and one reversal.
    EXPECT_EQ(one("SELECT COUNT(*) FROM loyalty_ledger").toInt(), 4);
    // 12.5 - 200 + 30 - 30 = -187.5.
    EXPECT_DOUBLE_EQ(one("SELECT points_balance FROM loyalty_accounts WHERE customer_id = 2").toDouble(),
                     12.5 - 200);

    // A return without a related document, or of a document that earned nothing, books nothing.
    Invoice loose = returnOf(firstId, {}, {}, 5);
    loose.relatedInvoiceId.reset();
    insert(loose);
    // Mode none holds for both the sale and its return below, so neither earns nor reverses
    // anything.
    settings.loyaltyMode = QStringLiteral("none");
    const qint64 plain = insert(sale(3, 50));
    insert(returnOf(plain, {}, {}, 5));
    EXPECT_EQ(one("SELECT COUNT(*) FROM loyalty_ledger").toInt(), 4);
}

TEST_F(DocumentsDb, PunchCardCollectsRedeemsAndReverses)
{
    settings.loyaltyMode = QStringLiteral("punchcard");
    settings.punchCardTarget = 10;

    // A punch for every sale, whatever its total.
    const qint64 a = insert(sale(2, 0));
    insert(sale(2, 3));
    EXPECT_EQ(one("SELECT punch_count FROM loyalty_accounts WHERE customer_id = 2").toLongLong(), 2);

    // Redeeming lowers the count by the target (it may go negative) and earns no punch.
    Invoice reward = sale(2, 5);
    reward.punchCardRedeemed = true;
    const qint64 rewardId = insert(reward);
    // 2 - 10 = -8; the reward sale earns no punch of its own.
    EXPECT_EQ(one("SELECT punch_count FROM loyalty_accounts WHERE customer_id = 2").toLongLong(), -8);
    auto led = testsupport::sqlQuery(path, QStringLiteral("SELECT kind, punch_delta FROM loyalty_ledger "
                                                          "WHERE invoice_id = %1")
                                               .arg(rewardId));
    ASSERT_EQ(led.size(), 1);
    EXPECT_EQ(led[0].value(QStringLiteral("kind")).toString(), QStringLiteral("redeem_punch_card"));
    // The redemption row records the target in force, as a negative punch delta.
    EXPECT_EQ(led[0].value(QStringLiteral("punch_delta")).toLongLong(), -10);

    // The target is read when the sale is saved.
    settings.punchCardTarget = 4;
    // The same document saved again as a new sale, now redeeming 4: -8 - 4 = -12.
    insert(reward);
    EXPECT_EQ(one("SELECT punch_count FROM loyalty_accounts WHERE customer_id = 2").toLongLong(), -12);

    // Returning a punched sale takes its punch back; returning the reward sale gives nothing back.
    insert(returnOf(a, {}, {}, 0));
    insert(returnOf(rewardId, {}, {}, 5));
    // Only sale a's punch comes back: -12 - 1 = -13. Neither reward sale earned a punch, so
    // returning one of them books nothing.
    EXPECT_EQ(one("SELECT punch_count FROM loyalty_accounts WHERE customer_id = 2").toLongLong(), -13);
    led = rows(
        "SELECT invoice_id, points_delta, punch_delta FROM loyalty_ledger WHERE kind = 'return_reversal'");
    ASSERT_EQ(led.size(), 1);
    EXPECT_EQ(led[0].value(QStringLiteral("invoice_id")).toLongLong(), a);
    EXPECT_EQ(led[0].value(QStringLiteral("punch_delta")).toLongLong(), -1);
}

TEST_F(DocumentsDb, AccountsForNamedCustomersOnlyInEveryMode)
{
    struct Case
    {
        const char *mode;
        OptId customer;
        bool account;
    };
    // Each case saves one sale of 20 that redeems 5 points, and the walk-in's sale also redeems a
    // punch card.
    const Case cases[] = {
        {"none", 2, true},                              // an empty account, no movement
        {"none", 1, false},                             // the walk-in customer
        {"points", 1, false},                           // never collects
        {"punchcard", 1, false}, {"points", {}, false}, // no customer
        {"points", 42, false},                          // no such customer
    };
    for (const Case &c : cases) {
        // Each case starts from empty tables so it sees only the rows its own sale writes.
        sql("DELETE FROM loyalty_accounts; DELETE FROM loyalty_ledger;");
        settings.loyaltyMode = QString::fromLatin1(c.mode);
        Invoice d = sale(c.customer, 20);
        d.loyaltyPointsRedeemed = 5;
        // Set for the walk-in only, so a wrongly opened walk-in account would show a punch
        // redemption.
        d.punchCardRedeemed = c.customer == OptId(1);
        insert(d);
        const QList<QVariantMap> acc = rows("SELECT * FROM loyalty_accounts");
        // The message prints -1 for the case without a customer.
        EXPECT_EQ(acc.size(), c.account ? 1 : 0) << c.mode << " customer " << c.customer.value_or(-1);
        if (c.account) {
            EXPECT_EQ(acc[0].value(QStringLiteral("customer_id")).toLongLong(), *c.customer);
            // Only the redemption the sale itself carries moves it: mode "none" earns nothing.
            EXPECT_DOUBLE_EQ(acc[0].value(QStringLiteral("points_balance")).toDouble(), -5);
            EXPECT_EQ(acc[0].value(QStringLiteral("punch_count")).toLongLong(), 0);
            // Mode none writes the redemption row and nothing else, no earn and no punch.
            EXPECT_EQ(one("SELECT COUNT(*) FROM loyalty_ledger WHERE kind <> 'redeem_points'").toInt(), 0);
        } else {
            EXPECT_EQ(one("SELECT COUNT(*) FROM loyalty_ledger").toInt(), 0);
        }
    }
    // A second sale reuses the account.
    settings.loyaltyMode = QStringLiteral("none");
    insert(sale(2, 1));
    insert(sale(2, 1));
    // Still one account for customer 2 after two more sales, so an existing account is reused
    // rather than duplicated.
    EXPECT_EQ(one("SELECT COUNT(*) FROM loyalty_accounts WHERE customer_id = 2").toInt(), 1);
}

TEST_F(DocumentsDb, LoyaltySettingsAreTakenWhenTheSaleIsHandedOver)
{
    settings.loyaltyMode = QStringLiteral("points");
    settings.loyaltyPointsPerCurrency = 2;
    // The settings are read when the call is made: 10 at 2 points each gives 20 later, although
    // the mode is switched to none before the write finishes.
    QFuture<qint64> f = dbsupport::insertInvoice(*db, sale(2, 10), settings);
    settings.loyaltyMode = QStringLiteral("none");
    await(f);
    EXPECT_DOUBLE_EQ(one("SELECT points_balance FROM loyalty_accounts").toDouble(), 20);
}

TEST_F(DocumentsDb, GiftCardsAreChargedBySalesAndCreditedByReturns)
{
    // Card 1 is active with 50, card 2 inactive with 5.
    sql("INSERT INTO gift_cards (id, code, balance, issued_at, active) VALUES "
        "(1, 'GC-1', 50, '2025-01-01T00:00:00.000', 1), (2, 'GC-2', 5, '2025-01-01T00:00:00.000', 0)");
    const qint64 saleId =
        insert(sale(2, 60, {},
                    {pay(QStringLiteral("gift_card"), 20, 1), pay(QStringLiteral("cash"), 10),
                     pay(QStringLiteral("gift_card"), 25, 2), pay(QStringLiteral("gift_card"), 5)}));
    // Neither the inactive state nor the balance is checked; a card payment without a card
    // touches no card.
    EXPECT_DOUBLE_EQ(one("SELECT balance FROM gift_cards WHERE id = 1").toDouble(), 30);
    EXPECT_DOUBLE_EQ(one("SELECT balance FROM gift_cards WHERE id = 2").toDouble(), -20);
    auto led = rows(
        "SELECT gift_card_id, invoice_id, kind, amount_delta, created_at FROM gift_card_ledger ORDER BY id");
    // Two rows for the two payments naming a card; the card-less gift_card payment and the cash
    // payment book none.
    ASSERT_EQ(led.size(), 2);
    EXPECT_EQ(led[0].value(QStringLiteral("kind")).toString(), QStringLiteral("redeem"));
    EXPECT_EQ(led[0].value(QStringLiteral("invoice_id")).toLongLong(), saleId);
    EXPECT_DOUBLE_EQ(led[0].value(QStringLiteral("amount_delta")).toDouble(), -20);
    EXPECT_EQ(led[1].value(QStringLiteral("gift_card_id")).toLongLong(), 2);
    // Both rows of one sale carry the same timestamp.
    EXPECT_EQ(led[0].value(QStringLiteral("created_at")), led[1].value(QStringLiteral("created_at")));

    // The return pays -8 to card 1, which credits it: 30 + 8 = 38.
    const qint64 retId = insert(returnOf(saleId, {}, {pay(QStringLiteral("gift_card"), -8, 1)}, 8));
    EXPECT_DOUBLE_EQ(one("SELECT balance FROM gift_cards WHERE id = 1").toDouble(), 38);
    // Id 3 is the first row after the sale's two.
    led = rows("SELECT invoice_id, kind, amount_delta FROM gift_card_ledger WHERE id = 3");
    ASSERT_EQ(led.size(), 1);
    EXPECT_EQ(led[0].value(QStringLiteral("kind")).toString(), QStringLiteral("return_reversal"));
    // A return's card row points at the return, not at the sale it refers to.
    EXPECT_EQ(led[0].value(QStringLiteral("invoice_id")).toLongLong(), retId);
    EXPECT_DOUBLE_EQ(led[0].value(QStringLiteral("amount_delta")).toDouble(), 8);

    // What was booked when the sale was saved stays, whatever an edit or a delete does.
    Invoice edited = sale(2, 60, {}, {pay(QStringLiteral("gift_card"), 60, 1)});
    edited.id = saleId;
    await(db->updateInvoice(edited));
    await(db->deleteInvoice(saleId));
    EXPECT_DOUBLE_EQ(one("SELECT balance FROM gift_cards WHERE id = 1").toDouble(), 38);
    EXPECT_EQ(one("SELECT COUNT(*) FROM gift_card_ledger").toInt(), 3);
}

TEST_F(DocumentsDb, AFailureHalfwayLeavesNoTrace)
{
    settings.loyaltyMode = QStringLiteral("points");
    sql("INSERT INTO gift_cards (id, code, balance, issued_at) VALUES (1, 'GC-1', 50, "
        "'2025-01-01T00:00:00.000')");
    // The document takes three coffees off stock, earns points in mode points and charges card 1,
    // so each of the four tables gets a write.
    const Invoice doc =
        sale(2, 30, {line(1, QStringLiteral("Coffee"), 2, 10), line(1, QStringLiteral("Coffee"), 1, 10)},
             {pay(QStringLiteral("gift_card"), 20, 1), pay(QStringLiteral("cash"), 10)});
    // Each step in turn fails, the last one included.
    for (const char *table : {"invoice_lines", "invoice_payments", "loyalty_ledger", "gift_card_ledger"}) {
        // The trigger aborts any insert into the chosen table, so the save fails partway through,
        // after earlier steps have written.
        testsupport::sqlExec(path, QStringLiteral("CREATE TRIGGER fail_here BEFORE INSERT ON %1 "
                                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(QString::fromLatin1(table)));
        EXPECT_THROW(insert(doc), DbError) << table;
        // Dropped before the checks so the next round can create a trigger of the same name, and
        // so the reads run on a clean schema.
        sql("DROP TRIGGER fail_here");
        // Every earlier write of the failed save is gone: no document, lines or payments, stock
        // still 5, no loyalty account, and the card still holds 50.
        EXPECT_EQ(one("SELECT COUNT(*) FROM invoices").toInt(), 0) << table;
        EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_lines").toInt(), 0) << table;
        EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_payments").toInt(), 0) << table;
        EXPECT_EQ(stock(1).toDouble(), 5) << table;
        EXPECT_EQ(one("SELECT COUNT(*) FROM loyalty_accounts").toInt(), 0) << table;
        EXPECT_EQ(one("SELECT COUNT(*) FROM loyalty_ledger").toInt(), 0) << table;
        EXPECT_DOUBLE_EQ(one("SELECT balance FROM gift_cards").toDouble(), 50) << table;
        EXPECT_EQ(one("SELECT COUNT(*) FROM gift_card_ledger").toInt(), 0) << table;
    }

    // The connection is usable afterwards, and an edit that fails halfway keeps the document.
    const qint64 id = insert(doc);
    // 5 - 2 - 1 = 2.
    EXPECT_EQ(stock(1).toDouble(), 2);
    sql("CREATE TRIGGER fail_here BEFORE INSERT ON invoice_payments BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END");
    Invoice edited =
        sale(3, 99, {line(1, QStringLiteral("Coffee"), 5, 10)}, {pay(QStringLiteral("card"), 99)});
    edited.id = id;
    // The edit fails at its payments after lines and stock would already have changed; the
    // document keeps its customer, two lines and two payments, and stock stays 2.
    EXPECT_THROW(await(db->updateInvoice(edited)), DbError);
    sql("DROP TRIGGER fail_here");
    // A failing delete must likewise put nothing back, so stock stays 2.
    sql("CREATE TRIGGER fail_here BEFORE DELETE ON invoices BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(await(db->deleteInvoice(id)), DbError);
    sql("DROP TRIGGER fail_here");
    const Invoice back = *await(db->invoice(id));
    EXPECT_EQ(back.customerId, 2);
    EXPECT_EQ(back.lines.size(), 2);
    EXPECT_EQ(back.payments.size(), 2);
    EXPECT_EQ(stock(1).toDouble(), 2);
}

TEST_F(DocumentsDb, ListFiltersByPeriodAndItem)
{
    auto at = [](int day, int h, int m = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(2025, 3, day), QTime(h, m, s, ms));
    };
    // Two lines of the same item, so the item filter is seen to list a document once, not once per
    // line.
    auto dated = [&](const QDateTime &when, OptId item, const QString &type = QStringLiteral("receipt")) {
        Invoice d =
            sale(2, 10, {line(item, QStringLiteral("L"), 1, 10), line(item, QStringLiteral("L2"), 1, 10)}, {},
                 type);
        d.date = when;
        return insert(d);
    };
    // The five dates sit on and beside the day borders: a at 10 March 00:00, b at 23:59:59.999, c
    // at 11 March 00:00, d 1 ms later and e on 9 March.
    const qint64 a = dated(at(10, 0), 1);               // first moment of the 10th
    const qint64 b = dated(at(10, 23, 59, 59, 999), 2); // last moment of the 10th
    const qint64 c = dated(at(11, 0), 1, QStringLiteral("return"));
    const qint64 d = dated(at(11, 0, 0, 0, 1), 1);
    const qint64 e = dated(at(9, 8), {});

    auto ids = [&](const AppDb::OptDate &from, const AppDb::OptDate &to, std::optional<qint64> item = {}) {
        QList<qint64> out;
        for (const Invoice &i : await(dbsupport::invoices(*db, from, to, item))) {
            // List entries come without their lines.
            EXPECT_TRUE(i.lines.isEmpty());
            out << *i.id;
        }
        return out;
    };
    // With no bounds every document is listed, newest first.
    EXPECT_EQ(ids({}, {}), (QList<qint64>{e, d, c, b, a}));
    // Both bounds inclusive; a bound at midnight leaves out the rest of that day.
    EXPECT_EQ(ids(at(10, 0), at(11, 0)), (QList<qint64>{c, b, a}));
    // An upper bound without milliseconds ends at 23:59:59.000 and so leaves out b at .999.
    EXPECT_EQ(ids(at(10, 0), at(10, 23, 59, 59)), (QList<qint64>{a}));
    // The lower bound takes c at exactly midnight and d one millisecond later.
    EXPECT_EQ(ids(at(11, 0), {}), (QList<qint64>{d, c}));
    EXPECT_EQ(ids({}, at(9, 23)), (QList<qint64>{e}));
    // Each document with a line of the item, once, newest first.
    EXPECT_EQ(ids({}, {}, 1), (QList<qint64>{d, c, a}));
    EXPECT_EQ(ids(at(10, 0), at(11, 0), 1), (QList<qint64>{c, a}));
    // An item on no line gives an empty list, not an error.
    EXPECT_EQ(ids({}, {}, 77), QList<qint64>{});
}

TEST_F(DocumentsDb, ReturnsOfADocumentOldestFirstWithTheirLines)
{
    const qint64 saleId = insert(sale(2, 30, {line(1, QStringLiteral("Coffee"), 3, 10)}));
    const qint64 other = insert(sale(2, 30));
    // r1 is saved first, so it has the lower id and comes first.
    const qint64 r1 = insert(returnOf(saleId, {line(1, QStringLiteral("Coffee"), -1, 10)},
                                      {pay(QStringLiteral("cash"), -10)}, 10));
    // A return of another document, which must not appear for saleId.
    insert(returnOf(other, {}, {}, 1));
    const qint64 r2 = insert(
        returnOf(saleId, {line(1, QStringLiteral("Coffee"), -2, 10), line({}, QStringLiteral("Fee"), -1, 1)},
                 {pay(QStringLiteral("card"), -21)}, 21));
    const QList<Invoice> rets = await(db->returnsFor(saleId));
    ASSERT_EQ(rets.size(), 2);
    EXPECT_EQ(rets[0].id, r1);
    EXPECT_EQ(rets[1].id, r2);
    EXPECT_EQ(rets[0].docType, QStringLiteral("return"));
    EXPECT_EQ(rets[0].returnReason, QStringLiteral("damaged"));
    ASSERT_EQ(rets[1].lines.size(), 2);
    EXPECT_DOUBLE_EQ(rets[1].lines[0].qty, -2);
    // The returns come with their lines but without their payments.
    EXPECT_TRUE(rets[1].payments.isEmpty());
    // A return has no returns of its own.
    EXPECT_TRUE(await(db->returnsFor(r1)).isEmpty());
}

} // namespace

TEST_F(DocumentsDb, AnExchangeWritesBothDocumentsOrNeither)
{
    settings.loyaltyMode = QStringLiteral("points");
    settings.loyaltyPointsPerCurrency = 1;
    const qint64 sold =
        insert(sale(2, 30, {line(1, QStringLiteral("Coffee"), 3, 10)}, {pay(QStringLiteral("cash"), 30)}));
    const Invoice returned =
        returnOf(sold, {line(1, QStringLiteral("Coffee"), -1, 10)}, {pay(QStringLiteral("cash"), -10)}, 10);
    const Invoice replacement =
        sale(2, 4, {line(1, QStringLiteral("Coffee"), 2, 2)}, {pay(QStringLiteral("card"), 4)});
    // Both numbered inside the write: the counter says 1, the sale on file holds INV-0001.
    const DocumentNumbering numbering{QStringLiteral("INV"), 1};
    // Counts every document row, so the sale already on file makes the baseline 1.
    const auto documents = [this] {
        return one("SELECT COUNT(*) FROM invoices").toInt();
    };
    // What the sale alone left behind: one document, line and payment, stock 2, its earn row only
    // and a balance of 30.
    const auto nothingOfTheExchange = [&](const char *why) {
        SCOPED_TRACE(why);
        EXPECT_EQ(documents(), 1);
        EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_lines").toInt(), 1);
        EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_payments").toInt(), 1);
        EXPECT_EQ(stock(1).toDouble(), 2);
        EXPECT_EQ(one("SELECT COUNT(*) FROM loyalty_ledger").toInt(), 1) << "the sale's points only";
        EXPECT_DOUBLE_EQ(one("SELECT points_balance FROM loyalty_accounts").toDouble(), 30);
    };

    // The replacement's insert, or a step after it, fails inside the transaction: the return
    // that was written before it in the same transaction goes too.
    for (const char *trigger : {"BEFORE INSERT ON invoices WHEN NEW.number = 'INV-0003'",
                                "BEFORE INSERT ON invoice_payments WHEN NEW.amount > 0",
                                "BEFORE INSERT ON loyalty_ledger WHEN NEW.kind = 'earn_points'"}) {
        // Each trigger matches only a write of the replacement: its invoice numbered INV-0003, its
        // positive payment where the return's is negative, or its points earn. The return's rows
        // are already written when it fires, so the checks show they roll back with it.
        testsupport::sqlExec(path, QStringLiteral("CREATE TRIGGER fail_here %1 BEGIN SELECT RAISE(ABORT, "
                                                  "'replacement refused'); END")
                                       .arg(QString::fromLatin1(trigger)));
        EXPECT_THROW(
            await(db->insertNumberedExchange(returned, replacement, numbering, loyaltyRulesOf(settings))),
            DbError)
            << trigger;
        sql("DROP TRIGGER fail_here");
        nothingOfTheExchange(trigger);
    }

    // With no trigger left the exchange goes through under the same numbering.
    const NumberedExchange done =
        await(db->insertNumberedExchange(returned, replacement, numbering, loyaltyRulesOf(settings)));
    const ExchangeIds ids = done.ids;
    EXPECT_EQ(done.returnNumber, QStringLiteral("INV-0002")) << "the failed writes used no number";
    EXPECT_EQ(done.replacementNumber, QStringLiteral("INV-0003"));
    // Numbers 2 and 3 were used, so the counter moves on to 4.
    EXPECT_EQ(done.nextCounter, 4);
    // The return is written before the replacement, both after the sale.
    EXPECT_GT(ids.replacementId, ids.returnId);
    EXPECT_GT(ids.returnId, sold);
    EXPECT_EQ(await(db->invoice(ids.returnId))->number, QStringLiteral("INV-0002"));
    EXPECT_EQ(await(db->invoice(ids.replacementId))->number, QStringLiteral("INV-0003"));
    EXPECT_EQ(stock(1).toDouble(), 1) << "3 sold, 1 back, 2 sold again";
    // The return takes back the sale's 30 points; the replacement earns 4.
    EXPECT_DOUBLE_EQ(one("SELECT points_balance FROM loyalty_accounts").toDouble(), 4);
}

// The list reads its columns straight from the file, apart from the documents' own reading: each
// stored value, odd ones included, must come out of a page as it comes out of the whole document.
TEST_F(DocumentsDb, APageReadsEachEntryAsTheWholeDocumentReads)
{
    // Rows written straight into the table, past the application's own writes, so that dates,
    // numbers, names and totals can be malformed, impossible or of the wrong type.
    const struct
    {
        const char *date, *number, *customer, *total, *type;
    } rows[] = {
        {"'2025-06-01T10:00:00.000'", "'A-1'", "'Anna'", "12.5", "'receipt'"},
        {"'2025-06-01T10:00:00.123456'", "'A-2'", "NULL", "3", "'return'"},
        {"'2025-06-01T08:00:00Z'", "'A-3'", "''", "'7'", "'invoice'"},
        {"'2025-02-30T10:00:00.000'", "'A-4'", "'Ben'", "1", "'receipt'"},
        {"'2025-06-01T24:00:00.000'", "'A-5'", "'Ben'", "1", "NULL"},
        {"'yesterday'", "X'00'", "7", "'lots'", "'estimate'"},
        {"20250601", "NULL", "X'41'", "NULL", "5"},
        {"NULL", "'A-8'", "'Ana Lúcia'", "-0.5", "'receipt'"},
        // A day read just before, with a minute that doesn't exist; then another day.
        {"'2025-06-01T10:61:00.000'", "'A-9'", "'Ben'", "1", "'receipt'"},
        {"'2025-06-02T09:30:15.250'", "'A-10'", "'Ben'", "1", "'receipt'"},
    };
    // Each field is an SQL literal put into the statement as it is, so it carries its own quotes
    // or is NULL.
    for (const auto &r : rows)
        sql(QStringLiteral("INSERT INTO invoices (number, doc_type, customer_name, date, total) VALUES (%1, %2, %3, "
                           "%4, %5)")
                .arg(QString::fromUtf8(r.number), QString::fromUtf8(r.type), QString::fromUtf8(r.customer),
                     QString::fromUtf8(r.date), QString::fromUtf8(r.total))
                .toUtf8()
                .constData());
    // All ten rows come back in a single page.
    const AppDb::DocumentPage page = await(db->documentPage({}, {}, 100));
    ASSERT_EQ(page.documents.size(), qsizetype(std::size(rows)));
    // Each entry is compared with the full read of the same document, field by field.
    for (const DocumentEntry &e : page.documents) {
        SCOPED_TRACE(e.id.value_or(0));
        const std::optional<Invoice> whole = await(db->invoice(*e.id));
        ASSERT_TRUE(whole);
        EXPECT_EQ(e.number(), whole->number);
        EXPECT_EQ(e.docType, whole->docType);
        EXPECT_EQ(e.customerName(), whole->customerName);
        EXPECT_EQ(e.total, whole->total);
        EXPECT_EQ(e.partlyRead, whole->partlyRead);
        // An unreadable or missing date reads as now in both, a moment apart.
        const QDateTime date = e.date.toDateTime();
        // A whole-document date within a minute of now is taken as the now that an unreadable date
        // falls back to. The page read it at a slightly different moment, so up to 5 seconds apart
        // is accepted; any other date must match exactly.
        if (std::abs(whole->date.msecsTo(QDateTime::currentDateTime())) < 60000) {
            EXPECT_LE(std::abs(date.msecsTo(whole->date)), 5000);
        } else {
            EXPECT_EQ(date, whole->date) << date.toString(Qt::ISODateWithMs).toStdString();
        }
    }
    // The day and the minute that don't exist, and the two rows of values of the wrong kind;
    // midnight written as 24:00 reads, and a total stored as the text '7' is stored as a number.
    EXPECT_EQ(partlyReadCount(page.documents), 4);
}
