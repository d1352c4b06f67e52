/*
 * Tests of AppDb operations on tabs, restaurant tables, cash sessions, gift cards, loyalty points
 * and purchase orders. Each test gets a fresh database file in a temporary directory, drives AppDb
 * through its asynchronous calls, and waits on each one with await. Results are checked two ways:
 * through AppDb's own reads, and through plain SQL on the same file via sqlQuery, sqlExec and
 * count. That SQL also plants rows, triggers and odd values that AppDb itself would not write, so
 * the tests can see how each operation treats them.
 */
#include "data/db.h"
#include "db_support.h"
#include "test_support.h"

#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::await;
using testsupport::sqlExec;
using testsupport::sqlQuery;

namespace {

// Reads column "n" of the first result row as a 64-bit integer. Every query passed in must
// therefore name its single figure "n", as each call here does with COUNT(*) AS n.
qint64 count(const QString &file, const QString &sql)
{
    return sqlQuery(file, sql).value(0).value("n").toLongLong();
}

class OperationsTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, and that order matters: the path needs the
    // directory, and the AppDb needs the path. Reordering these three fields would build the
    // database before its file location exists.
    testsupport::TempDir dir;
    QString file = dir.path("ops.db");
    AppDb db{file};

    // A document with its payments, written the way a saved sale leaves them.
    void addDocument(const QString &type, const QString &date, const QList<QPair<QString, double>> &payments)
    {
        // The type and date are pasted into the SQL as text. The date is stored exactly as given,
        // so the cash-session tests can place a document at the session's own opening text or a
        // millisecond off it.
        sqlExec(file, QString("INSERT INTO invoices (doc_type, date) VALUES ('%1', '%2')").arg(type, date));
        // Each payment is tied to the invoice with the highest id. This relies on the invoice
        // inserted just above being the newest row in the table.
        for (const auto &p : payments)
            sqlExec(file, QString("INSERT INTO invoice_payments (invoice_id, method, amount) VALUES "
                                  "((SELECT MAX(id) FROM invoices), '%1', %2)")
                              .arg(p.first)
                              .arg(p.second));
    }
};

// Every line gets tax 10 and unit "pc". The first tab test checks that this fixed rate comes back
// after a save.
SaleTabLine line(const QString &name, double qty, double price, OptId itemId = {}, std::optional<qint64> seat = {},
                 const QString &notes = {})
{
    SaleTabLine l;
    l.name = name;
    l.qty = qty;
    l.price = price;
    l.itemId = itemId;
    l.seat = seat;
    l.notes = notes;
    l.taxPercent = 10;
    l.unit = "pc";
    return l;
}

// ---------------------------------------------------------------- tabs

TEST_F(OperationsTest, SavingTabLinesTwiceKeepsThemInOrderWithNewIds)
{
    const qint64 tab = await(db.openTab("Window", 1, 4));
    const QList<SaleTabLine> lines = {line("Soup", 2, 4.5, 7, 1, "no salt"), line("Bread", 1, 1.2),
                                      line("Wine", 1, 6, 9, 2)};
    // The same lines are saved twice, and each result is read back. This shows whether a second
    // save updates the rows in place or replaces them.
    await(db.saveTabLines(tab, lines));
    const auto first = await(dbsupport::tabLines(db, tab));
    await(db.saveTabLines(tab, lines));
    const auto second = await(dbsupport::tabLines(db, tab));

    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(second.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(second.at(i).name, lines.at(i).name);
        EXPECT_DOUBLE_EQ(second.at(i).qty, lines.at(i).qty);
        EXPECT_DOUBLE_EQ(second.at(i).price, lines.at(i).price);
        EXPECT_DOUBLE_EQ(second.at(i).taxPercent, 10);
        EXPECT_EQ(second.at(i).itemId, lines.at(i).itemId);
        EXPECT_EQ(second.at(i).seat, lines.at(i).seat);
        EXPECT_EQ(second.at(i).notes, lines.at(i).notes);
        EXPECT_EQ(second.at(i).tabId, tab);
        ASSERT_TRUE(second.at(i).id && first.at(i).id);
        // Each line's id after the second save is greater than the id of the third line of the
        // first save. Together with the count of 3 below, this shows the earlier rows were deleted
        // and written anew, not updated or kept alongside.
        EXPECT_GT(*second.at(i).id, *first.at(2).id);
    }
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM tab_lines"), 3);

    // Saving an empty list leaves the tab with no lines at all.
    await(db.saveTabLines(tab, {}));
    EXPECT_TRUE(await(dbsupport::tabLines(db, tab)).isEmpty());
}

TEST_F(OperationsTest, ANewTabWithItsLinesIsOneWrite)
{
    // The name, customer id 1, table id 4 and both lines are passed in a single openTab call.
    const qint64 tab = await(db.openTab("Patio", 1, 4, {line("Soup", 2, 4.5, 7, 1, "no salt"), line("Bread", 1, 1.2)}));
    const auto stored = await(db.tab(tab));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name, "Patio");
    EXPECT_EQ(stored->customerId, 1);
    EXPECT_EQ(stored->tableId, 4);
    ASSERT_EQ(stored->lines.size(), 2);
    EXPECT_EQ(stored->lines.at(0).notes, "no salt");
    EXPECT_EQ(stored->lines.at(1).name, "Bread");

    // A line that can't be written leaves no tab at all.
    testsupport::sqlExec(file, "CREATE TRIGGER no_lines BEFORE INSERT ON tab_lines BEGIN "
                               "SELECT RAISE(ABORT, 'disk full'); END");
    // The trigger aborts every insert into tab_lines, so openTab must fail with DbError. The tab
    // count staying at 1, only "Patio", shows the tab row was undone along with its lines.
    EXPECT_THROW(await(db.openTab("Bar", {}, {}, {line("Tea", 1, 2)})), DbError);
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM tabs"), 1);
}

TEST_F(OperationsTest, OpenTabsComeOldestFirstWithLinesUntilClosedOrCancelled)
{
    const qint64 a = await(db.openTab("A", 1, {}));
    // The short sleeps give the three tabs distinct opening times, so the oldest-first order
    // checked below does not rest on equal timestamps.
    QThread::msleep(3);
    const qint64 b = await(db.openTab("B", {}, 2));
    QThread::msleep(3);
    const qint64 c = await(db.openTab("C"));
    await(db.saveTabLines(a, {line("Tea", 1, 2)}));
    await(db.saveTabLines(b, {line("Cake", 2, 3), line("Coffee", 1, 2)}));
    await(db.saveTabLines(c, {line("Water", 1, 1)}));

    auto open = await(db.openTabs());
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open.at(0).id, a);
    EXPECT_EQ(open.at(1).id, b);
    EXPECT_EQ(open.at(2).id, c);
    EXPECT_EQ(open.at(1).lines.size(), 2);
    EXPECT_EQ(open.at(1).tableId, 2);
    EXPECT_EQ(open.at(0).customerId, 1);

    // The empty optional clears the customer, while the tab's one line stays untouched.
    await(db.renameTab(a, "A terrace", {}));
    const auto renamed = await(db.tab(a));
    ASSERT_TRUE(renamed.has_value());
    EXPECT_EQ(renamed->name, "A terrace");
    EXPECT_FALSE(renamed->customerId.has_value());
    EXPECT_EQ(renamed->lines.size(), 1);

    // The tab is closed against invoice 42. It is then found through that invoice, read without
    // lines, and gets a closed_at time. Invoice 43 finds nothing.
    await(dbsupport::closeTab(db, a, 42));
    const auto closed = await(db.tabForInvoice(42));
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->id, a);
    EXPECT_TRUE(closed->lines.isEmpty()); // read without its lines
    EXPECT_FALSE(await(db.tabForInvoice(43)).has_value());
    EXPECT_EQ(count(file, QString("SELECT COUNT(*) AS n FROM tabs WHERE id=%1 AND closed_at IS NOT NULL").arg(a)), 1);

    // Cancelling deletes the tab and its lines. The closed tab a keeps its line, so closing and
    // cancelling differ in what they leave behind.
    await(db.cancelTab(b));
    EXPECT_FALSE(await(db.tab(b)).has_value());
    EXPECT_EQ(count(file, QString("SELECT COUNT(*) AS n FROM tab_lines WHERE tab_id=%1").arg(b)), 0);
    EXPECT_EQ(count(file, QString("SELECT COUNT(*) AS n FROM tab_lines WHERE tab_id=%1").arg(a)), 1);

    // Closed and cancelled tabs both drop out of the open list, leaving only c.
    open = await(db.openTabs());
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).id, c);
}

// ---------------------------------------------------------------- restaurant tables

TEST_F(OperationsTest, RestaurantTablesAreListedByNameAndDeactivatedNotDeleted)
{
    RestaurantTable t;
    t.name = "b2";
    t.seats = 6;
    t.posX = 0.25;
    const qint64 b2 = await(db.insertTable(t));
    // The same struct is reused, so A1 gets b2's 6 seats and posX. "A1" is listed before "b2" even
    // though it was inserted second.
    t.name = "A1";
    const qint64 a1 = await(db.insertTable(t));
    const qint64 tab = await(db.openTab("At b2", {}, b2));

    auto all = await(db.restaurantTables());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).id, a1);
    EXPECT_EQ(all.at(1).id, b2);
    EXPECT_EQ(all.at(1).seats, 6);

    // Starts from the stored row, so only posY changes. The check below proves posX 0.25 survives
    // the update.
    RestaurantTable moved = all.at(1);
    moved.posY = 0.75;
    await(db.updateTable(moved));
    // Deactivation keeps the row. The full list still has both tables, restaurantTables(true)
    // drops b2, and the tab opened at b2 still points to it.
    await(db.deactivateTable(b2));

    all = await(db.restaurantTables());
    ASSERT_EQ(all.size(), 2);
    EXPECT_FALSE(all.at(1).active);
    EXPECT_DOUBLE_EQ(all.at(1).posY, 0.75);
    EXPECT_DOUBLE_EQ(all.at(1).posX, 0.25);
    const auto active = await(db.restaurantTables(true));
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active.at(0).id, a1);
    EXPECT_EQ(await(db.tab(tab))->tableId, b2);
}

// ---------------------------------------------------------------- cash sessions

TEST_F(OperationsTest, OnlyOneCashSessionCanBeOpen)
{
    // No session is open on a fresh file.
    EXPECT_FALSE(await(db.openSession()).has_value());
    const qint64 first = await(db.openCashSession(3, "Ann", 100));
    try {
        await(db.openCashSession(4, "Bo", 50));
        ADD_FAILURE() << "a second session was opened";
    } catch (const DbError &e) {
        // The refusal carries this exact message, and no second row is written.
        EXPECT_STREQ(e.what(), "A cash session is already open");
    }
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM cash_sessions"), 1);
    const auto open = await(db.openSession());
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->id, first);
    EXPECT_EQ(open->openedByStaffName, "Ann");
    EXPECT_DOUBLE_EQ(open->openingAmount, 100);

    await(db.closeCashSession(first, 3, "Ann", 100));
    EXPECT_FALSE(await(db.openSession()).has_value());
    // Once the first session is closed, a new one may open, even with no staff id. It gets a
    // higher id.
    const qint64 second = await(db.openCashSession({}, "Bo", 20));
    EXPECT_GT(second, first);

    // Two opens asked for at once: one passes, the other is refused.
    await(db.closeCashSession(second, {}, "Bo", 20));
    // Both opens are started before either is awaited. Exactly one must fail and exactly one
    // session must remain open, so the one-open-session rule holds for requests in flight
    // together.
    auto x = db.openCashSession(1, "X", 1);
    auto y = db.openCashSession(2, "Y", 2);
    int refused = 0;
    for (auto *f : {&x, &y}) {
        try {
            await(*f);
        } catch (const DbError &) {
            ++refused;
        }
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM cash_sessions WHERE closed_at IS NULL"), 1);

    const auto history = await(db.cashSessionHistory());
    // Three sessions in total: first, second, and whichever of X and Y passed. With newest first,
    // second sits at index 1.
    ASSERT_EQ(history.size(), 3);
    EXPECT_EQ(history.at(1).id, second); // newest first
}

TEST_F(OperationsTest, ClosingCountsTheCashOfDocumentsDatedInTheSession)
{
    const qint64 session = await(db.openCashSession(1, "Ann", 100));
    // The opening time is read back as stored text, so the documents below can be dated exactly at
    // it and a millisecond around it.
    const QString openedAt = sqlQuery(file, "SELECT opened_at FROM cash_sessions").value(0).value("opened_at").toString();
    const QDateTime opened = parseIsoText(openedAt);
    ASSERT_TRUE(opened.isValid());

    // Expected cash is 100 opening + 30 cash at the opening instant − 5 refund = 125. The card 20,
    // the sale dated one second before opening and the one dated tomorrow are all left out.
    addDocument("receipt", openedAt, {{"cash", 30}, {"card", 20}});                      // at the very start
    addDocument("return", isoText(opened.addMSecs(1)), {{"cash", -5}});                 // a cash refund
    addDocument("receipt", isoText(opened.addSecs(-1)), {{"cash", 1000}});              // before the session
    addDocument("invoice", isoText(QDateTime::currentDateTime().addDays(1)), {{"cash", 500}}); // dated later
    // The pause keeps the close time after the refund, which is dated 1 ms past opening. Without
    // it, the close could fall in that same millisecond and exclude the refund.
    QThread::msleep(3);

    await(db.closeCashSession(session, 2, "Bo", 120));
    const auto row = sqlQuery(file, "SELECT * FROM cash_sessions").value(0);
    EXPECT_DOUBLE_EQ(row.value("expected_closing_amount").toDouble(), 125);
    // The counted 120 is stored apart from the expected 125. The closing staff id and name are
    // stored too.
    EXPECT_DOUBLE_EQ(row.value("actual_closing_amount").toDouble(), 120);
    EXPECT_EQ(row.value("closed_by_staff_id").toLongLong(), 2);
    EXPECT_EQ(row.value("closed_by_staff_name").toString(), "Bo");
    EXPECT_FALSE(row.value("closed_at").isNull());

    const auto history = await(db.cashSessionHistory());
    ASSERT_EQ(history.size(), 1);
    ASSERT_TRUE(history.at(0).expectedClosingAmount.has_value());
    EXPECT_DOUBLE_EQ(*history.at(0).expectedClosingAmount, 125);
    EXPECT_EQ(history.at(0).closedByStaffName, "Bo");

    // A session that doesn't exist: nothing is written.
    await(db.closeCashSession(session + 1, 2, "Bo", 1));
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM cash_sessions"), 1);
}

TEST_F(OperationsTest, ClosingWithoutCashPaymentsExpectsTheOpeningAmount)
{
    const qint64 session = await(db.openCashSession({}, "", 40));
    const QString openedAt = sqlQuery(file, "SELECT opened_at FROM cash_sessions").value(0).value("opened_at").toString();
    addDocument("receipt", openedAt, {{"card", 15}});
    await(db.closeCashSession(session, {}, "", 40));
    // With only a card payment, the expected amount is the opening 40. value_or(-1) makes a
    // missing figure fail visibly instead of reading as 0.
    EXPECT_DOUBLE_EQ(await(db.cashSessionHistory()).value(0).expectedClosingAmount.value_or(-1), 40);
}

// ---------------------------------------------------------------- gift cards

TEST_F(OperationsTest, GiftCardsAreIssuedWithALedgerRowAndFoundByTheirExactActiveCode)
{
    // The call takes the code, staff id 5, staff name and the 50 starting balance. Issuing writes
    // one "issue" ledger row of +50 with no invoice, and leaves customer and expiry empty.
    const qint64 card = await(db.issueGiftCard("GC-Amber", 5, "Ann", 50));
    const auto ledger = await(db.giftCardLedger(card));
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_EQ(ledger.at(0).kind, "issue");
    EXPECT_DOUBLE_EQ(ledger.at(0).amountDelta, 50);
    const auto row = sqlQuery(file, "SELECT * FROM gift_cards").value(0);
    EXPECT_TRUE(row.value("customer_id").isNull());
    EXPECT_TRUE(row.value("expires_at").isNull());
    EXPECT_EQ(row.value("created_by_staff_id").toLongLong(), 5);
    EXPECT_EQ(row.value("created_by_staff_name").toString(), "Ann");
    EXPECT_TRUE(sqlQuery(file, "SELECT invoice_id FROM gift_card_ledger").value(0).value("invoice_id").isNull());

    const struct
    {
        QString code;
        bool found;
    } lookups[] = {{"GC-Amber", true}, {"gc-amber", false}, {"GC-AMBER", false}, {"GC-Amber ", false},
                   {"GC-%", false},    {"", false}};
    for (const auto &l : lookups) {
        const auto got = await(db.giftCardByCode(l.code));
        EXPECT_EQ(got.has_value(), l.found) << l.code.toStdString();
        if (got) {
            EXPECT_EQ(got->id, card);
            EXPECT_DOUBLE_EQ(got->balance, 50);
        }
    }

    // A spent card is still found: the lookup doesn't judge the balance.
    sqlExec(file, "UPDATE gift_cards SET balance = 0");
    EXPECT_TRUE(await(db.giftCardByCode("GC-Amber")).has_value());

    // After deactivation the code no longer finds the card. It still appears in the full list as
    // inactive, and no ledger row is added.
    await(db.deactivateGiftCard(card));
    EXPECT_FALSE(await(db.giftCardByCode("GC-Amber")).has_value());
    const auto cards = await(db.giftCards());
    ASSERT_EQ(cards.size(), 1);
    EXPECT_FALSE(cards.at(0).active);
    EXPECT_EQ(await(db.giftCardLedger(card)).size(), 1);
}

TEST_F(OperationsTest, ADuplicateGiftCardCodeFailsWhole)
{
    const qint64 active = await(db.issueGiftCard("ACTIVE", {}, "", 10));
    const qint64 old = await(db.issueGiftCard("OLD", {}, "", 20));
    await(db.deactivateGiftCard(old));

    // A code already in use fails with DbError, whether the card holding it is active or
    // deactivated.
    for (const QString &code : {QString("ACTIVE"), QString("OLD")}) {
        EXPECT_THROW(await(db.issueGiftCard(code, {}, "", 99)), DbError) << code.toStdString();
    }
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM gift_cards"), 2);
    // Still two ledger rows and none of 99, so a failed issue leaves neither card nor ledger row.
    // The existing card's balance stays 10.
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM gift_card_ledger"), 2);
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM gift_card_ledger WHERE amount_delta = 99"), 0);
    EXPECT_DOUBLE_EQ(await(db.giftCardByCode("ACTIVE"))->balance, 10);

    // The failed attempts leave the connection usable and the next code works.
    const qint64 next = await(db.issueGiftCard("active", {}, "", 5));
    EXPECT_GT(next, active);
    EXPECT_EQ(await(db.giftCards()).size(), 3);
}

// ---------------------------------------------------------------- loyalty

TEST_F(OperationsTest, AdjustingPointsCreatesTheAccountAndWritesAManualRow)
{
    Customer c;
    c.name = "Mia";
    const qint64 mia = await(db.insertCustomer(c));
    EXPECT_FALSE(await(db.loyaltyAccountFor(mia)).has_value());
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM loyalty_accounts"), 0); // the lookup creates nothing

    // The first adjustment creates the account. A negative balance is allowed, and the punch count
    // starts at 0.
    await(db.adjustLoyaltyPoints(mia, -5));
    auto account = await(db.loyaltyAccountFor(mia));
    ASSERT_TRUE(account.has_value());
    EXPECT_DOUBLE_EQ(account->pointsBalance, -5);
    EXPECT_EQ(account->punchCount, 0);
    auto ledger = await(db.loyaltyLedgerFor(*account->id));
    ASSERT_EQ(ledger.size(), 1);
    EXPECT_EQ(ledger.at(0).kind, "manual_adjustment");
    EXPECT_DOUBLE_EQ(ledger.at(0).pointsDelta, -5);
    EXPECT_EQ(ledger.at(0).punchDelta, 0);
    EXPECT_TRUE(sqlQuery(file, "SELECT invoice_id FROM loyalty_ledger").value(0).value("invoice_id").isNull());

    // The punch count is set straight in the file, to show that a points adjustment leaves punches
    // alone.
    sqlExec(file, "UPDATE loyalty_accounts SET punch_count = 3");
    await(db.adjustLoyaltyPoints(mia, 7.5));
    account = await(db.loyaltyAccountFor(mia));
    // −5 + 7.5 = 2.5, with punches still 3 and still one account. The ledger lists the newest row
    // first.
    EXPECT_DOUBLE_EQ(account->pointsBalance, 2.5);
    EXPECT_EQ(account->punchCount, 3);
    ledger = await(db.loyaltyLedgerFor(*account->id));
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_DOUBLE_EQ(ledger.at(0).pointsDelta, 7.5); // newest first
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM loyalty_accounts"), 1);
}

// ---------------------------------------------------------------- purchase orders

class PurchaseOrderTest : public OperationsTest
{
protected:
    // Ids of the two items made in SetUp. "Flour" starts with stock 2. "Service" has no inventory
    // set, which the tests treat as untracked stock.
    qint64 tracked = 0;
    qint64 untracked = 0;

    void SetUp() override
    {
        Item t;
        t.name = "Flour";
        t.inventory = 2;
        tracked = await(db.insertItem(t));
        Item u;
        u.name = "Service";
        untracked = await(db.insertItem(u));
    }

    static PurchaseOrderLine poLine(OptId item, double ordered, double received)
    {
        PurchaseOrderLine l;
        l.itemId = item;
        l.name = "line";
        l.qtyOrdered = ordered;
        l.qtyReceived = received;
        l.unitCost = 1.5;
        return l;
    }

    qint64 addOrder(const QList<PurchaseOrderLine> &lines, const QString &supplier = "Mill")
    {
        PurchaseOrder po;
        po.supplierName = supplier;
        po.lines = lines;
        return await(db.insertPurchaseOrder(po));
    }

    // Returns the item's optional stock, which is empty for an untracked item. It dereferences the
    // lookup, so the id must belong to an existing item.
    std::optional<double> stock(qint64 id) { return await(db.itemById(id))->inventory; }
};

TEST_F(PurchaseOrderTest, ReceivingIsClampedToWhatRemainsAndCompletesTheOrder)
{
    // The first line has 4 of 10 already received. The other two lines, one untracked and one with
    // no item, are complete on creation.
    const qint64 order = addOrder({poLine(tracked, 10, 4), poLine(untracked, 3, 3), poLine({}, 1, 1)});
    const auto po = await(db.purchaseOrder(order));
    ASSERT_TRUE(po.has_value());
    EXPECT_EQ(po->status, "ordered");
    ASSERT_EQ(po->lines.size(), 3);
    EXPECT_EQ(po->lines.at(0).itemId, tracked);
    EXPECT_EQ(po->lines.at(0).purchaseOrderId, order);
    // Stock stays 2 even though the line was created with 4 received. Only
    // receivePurchaseOrderLine moves stock.
    EXPECT_DOUBLE_EQ(*stock(tracked), 2); // ordering moves no stock
    const qint64 lineId = *po->lines.at(0).id;

    // Negative, zero and NaN quantities each change nothing: not the received count, not the
    // stock, not the status.
    for (double nothing : {-3.0, 0.0, std::nan("")}) {
        await(db.receivePurchaseOrderLine(lineId, nothing));
        EXPECT_DOUBLE_EQ(await(db.purchaseOrderLines(order)).at(0).qtyReceived, 4) << nothing;
        EXPECT_DOUBLE_EQ(*stock(tracked), 2) << nothing;
        EXPECT_EQ(await(db.purchaseOrder(order))->status, "ordered") << nothing;
    }

    // Only 6 of 10 remain, so 15 is clamped to 6. Received becomes 10, stock goes from 2 to 8, and
    // with every line complete the order turns "received" and gets a receivedAt time.
    await(db.receivePurchaseOrderLine(lineId, 15));
    EXPECT_DOUBLE_EQ(await(db.purchaseOrderLines(order)).at(0).qtyReceived, 10);
    EXPECT_DOUBLE_EQ(*stock(tracked), 8);
    const auto done = await(db.purchaseOrder(order));
    EXPECT_EQ(done->status, "received");
    EXPECT_TRUE(done->receivedAt.has_value());

    // Nothing remains: a further count is ignored.
    await(db.receivePurchaseOrderLine(lineId, 2));
    EXPECT_DOUBLE_EQ(*stock(tracked), 8);
    // An unknown line id raises no error.
    await(db.receivePurchaseOrderLine(lineId + 100, 2)); // no such line
}

TEST_F(PurchaseOrderTest, APartlyReceivedOrderStaysOrderedAndUntrackedStockStaysUntracked)
{
    const qint64 order = addOrder({poLine(untracked, 5, 0), poLine(tracked, 4, 0)});
    const auto lines = await(db.purchaseOrderLines(order));
    ASSERT_EQ(lines.size(), 2);

    // Receiving on an untracked item leaves its stock empty instead of starting a count.
    await(db.receivePurchaseOrderLine(*lines.at(0).id, 5));
    EXPECT_FALSE(stock(untracked).has_value());
    EXPECT_EQ(await(db.purchaseOrder(order))->status, "ordered");
    // Stock goes from 2 to 3.5. With 2.5 still due on this line, the order stays "ordered" and has
    // no receivedAt time.
    await(db.receivePurchaseOrderLine(*lines.at(1).id, 1.5));
    EXPECT_DOUBLE_EQ(*stock(tracked), 3.5);
    EXPECT_EQ(await(db.purchaseOrder(order))->status, "ordered");
    EXPECT_FALSE(await(db.purchaseOrder(order))->receivedAt.has_value());

    // A cancelled order keeps what arrived and still takes the rest.
    await(db.cancelPurchaseOrder(order));
    EXPECT_EQ(await(db.purchaseOrder(order))->status, "cancelled");
    EXPECT_DOUBLE_EQ(*stock(tracked), 3.5);
    // A cancelled order still accepts goods. The 10 is clamped to the 2.5 remaining, stock reaches
    // 6, and the now-complete order turns "received".
    await(db.receivePurchaseOrderLine(*lines.at(1).id, 10));
    EXPECT_DOUBLE_EQ(*stock(tracked), 6);
    EXPECT_EQ(await(db.purchaseOrder(order))->status, "received");
}

TEST_F(PurchaseOrderTest, OrdersComeNewestFirstWithTheirLines)
{
    PurchaseOrder older;
    older.supplierName = "Old mill";
    // createdAt is set to two days back, so this order, inserted first, must sort after the one
    // made now.
    older.createdAt = QDateTime::currentDateTime().addDays(-2);
    older.lines = {poLine(tracked, 1, 0)};
    const qint64 a = await(db.insertPurchaseOrder(older));
    const qint64 b = addOrder({poLine(tracked, 2, 0), poLine({}, 3, 0)}, "New mill");

    const auto all = await(db.purchaseOrders());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).id, b);
    EXPECT_EQ(all.at(0).lines.size(), 2);
    EXPECT_EQ(all.at(1).id, a);
    EXPECT_EQ(all.at(1).supplierName, "Old mill");
    EXPECT_EQ(all.at(1).lines.size(), 1);
    // An id past the newest order finds nothing.
    EXPECT_FALSE(await(db.purchaseOrder(b + 1)).has_value());
}

} // namespace
