// Tabs, restaurant tables, cash sessions, gift cards, loyalty accounts and purchase orders.

#include "db.h"
#include "db_rows.h"

#include <algorithm>

namespace {

using dbrows::ensureLoyaltyAccountTx;
using dbrows::paymentTotalsTx;
using dbrows::recordsFrom;
using dbrows::withoutId;

// The current local moment in the stored text form. Every opened, closed, issued and created
// column written in this file takes this form, and periods such as the cash close's compare these
// texts.
QString nowText() { return isoText(QDateTime::currentDateTime()); }

// One tab's lines, read by a separate query on the same connection, so a list of tabs costs one
// extra query per tab.
QList<SaleTabLine> readTabLines(SqlConn &c, qint64 tabId)
{
    // Storage order is the order in which the lines were saved.
    return recordsFrom<SaleTabLine>(c.query(QStringLiteral("SELECT * FROM tab_lines WHERE tab_id=? ORDER BY id"), {tabId}));
}

qint64 insertTab(SqlConn &c, const QString &name, OptId customerId, OptId tableId)
{
    // Only the name, customer, opening moment and table are set. A tab counts as open while its
    // closed_at stays empty, which is what openTabs selects on.
    return c.insert(QStringLiteral("tabs"), {{QStringLiteral("name"), name},
                                             {QStringLiteral("customer_id"), row::idValue(customerId)},
                                             {QStringLiteral("opened_at"), nowText()},
                                             {QStringLiteral("table_id"), row::idValue(tableId)}});
}

// The lines are written anew each time, so they take new ids; their order is the list's.
void writeTabLines(SqlConn &c, qint64 tabId, const QList<SaleTabLine> &lines)
{
    // It opens no transaction of its own. openTab with lines and saveTabLines wrap it, so a
    // failing insert leaves no half-written set. An empty list writes nothing.
    for (const SaleTabLine &l : lines)
        c.execute(QStringLiteral("INSERT INTO tab_lines (tab_id, item_id, name, qty, price, tax_percent, unit, "
                                 "variant_label, notes, seat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {tabId, row::idValue(l.itemId), l.name, l.qty, l.price, l.taxPercent, l.unit, l.variantLabel,
                   l.notes, row::idValue(l.seat)});
}

// A row without an id gets no lines. The record is flagged partly read when its own row or any of
// its lines held a value that could not be read.
SaleTab tabWithLines(SqlConn &c, const QVariantMap &row)
{
    SaleTab t = SaleTab::fromMap(row);
    if (t.id)
        t.lines = readTabLines(c, *t.id);
    // The flag from fromMap is kept, and a single damaged line is enough to flag the whole tab.
    t.partlyRead = t.partlyRead || partlyReadCount(t.lines) > 0;
    return t;
}

QList<PurchaseOrderLine> readOrderLines(SqlConn &c, qint64 orderId)
{
    return recordsFrom<PurchaseOrderLine>(
        c.query(QStringLiteral("SELECT * FROM purchase_order_lines WHERE purchase_order_id=? ORDER BY id"), {orderId}));
}

// This works the same way as tabWithLines, for a purchase order and its lines.
PurchaseOrder orderWithLines(SqlConn &c, const QVariantMap &row)
{
    PurchaseOrder po = PurchaseOrder::fromMap(row);
    if (po.id)
        po.lines = readOrderLines(c, *po.id);
    po.partlyRead = po.partlyRead || partlyReadCount(po.lines) > 0;
    return po;
}

// This is the open session with the highest id. If more than one row has no closed_at, the newest
// wins. openSession and the guard in openCashSession both rely on it.
std::optional<QVariantMap> openSessionRow(SqlConn &c)
{
    return c.queryOne(QStringLiteral("SELECT * FROM cash_sessions WHERE closed_at IS NULL ORDER BY id DESC LIMIT 1"));
}

} // namespace

// ---------------------------------------------------------------- tabs

QFuture<QList<SaleTab>> AppDb::openTabs()
{
    // Open tabs are listed oldest first by their opening text, and each carries its lines.
    return run([](SqlConn &c) {
        QList<SaleTab> out;
        for (const QVariantMap &r : c.query(QStringLiteral("SELECT * FROM tabs WHERE closed_at IS NULL ORDER BY opened_at")))
            out << tabWithLines(c, r);
        return out;
    });
}

QFuture<std::optional<SaleTab>> AppDb::tab(qint64 id)
{
    return run([id](SqlConn &c) -> std::optional<SaleTab> {
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM tabs WHERE id=? LIMIT 1"), {id});
        if (!r)
            return std::nullopt;
        return tabWithLines(c, *r);
    });
}

QFuture<std::optional<SaleTab>> AppDb::tabForInvoice(qint64 invoiceId)
{
    return run([invoiceId](SqlConn &c) -> std::optional<SaleTab> {
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM tabs WHERE invoice_id=? LIMIT 1"), {invoiceId});
        if (!r)
            return std::nullopt;
        // Unlike tab(), no lines are read here. The lines stay empty, and partlyRead reflects the
        // tab's own row only.
        return SaleTab::fromMap(*r);
    });
}

QFuture<qint64> AppDb::openTab(const QString &name, OptId customerId, OptId tableId)
{
    // A single insert, so it needs no transaction.
    return run([name, customerId, tableId](SqlConn &c) { return insertTab(c, name, customerId, tableId); });
}

QFuture<qint64> AppDb::openTab(const QString &name, OptId customerId, OptId tableId,
                               const QList<SaleTabLine> &lines)
{
    // The tab and its lines are written in one transaction. If any line insert throws, the commit
    // is never reached and neither the tab nor any line is kept.
    return run([name, customerId, tableId, lines](SqlConn &c) {
        Transaction tx(c);
        const qint64 id = insertTab(c, name, customerId, tableId);
        writeTabLines(c, id, lines);
        tx.commit();
        return id;
    });
}

QFuture<void> AppDb::renameTab(qint64 tabId, const QString &name, OptId customerId)
{
    return run([tabId, name, customerId](SqlConn &c) {
        // Both the name and the customer are written. A caller that only renames must pass the
        // tab's current customer to keep it.
        c.execute(QStringLiteral("UPDATE tabs SET name=?, customer_id=? WHERE id=?"),
                  {name, row::idValue(customerId), tabId});
    });
}

QFuture<void> AppDb::saveTabLines(qint64 tabId, const QList<SaleTabLine> &lines)
{
    // The whole set is replaced: the old lines are deleted and the list is written again with new
    // ids. Both steps share one transaction, so a failure leaves the old lines in place.
    return run([tabId, lines](SqlConn &c) {
        Transaction tx(c);
        c.execute(QStringLiteral("DELETE FROM tab_lines WHERE tab_id=?"), {tabId});
        writeTabLines(c, tabId, lines);
        tx.commit();
    });
}

void dbrows::closeTabTx(SqlConn &c, qint64 tabId, qint64 invoiceId)
{
    // Setting closed_at takes the tab out of openTabs. The invoice id is what tabForInvoice later
    // finds it by.
    c.execute(QStringLiteral("UPDATE tabs SET closed_at=?, invoice_id=? WHERE id=?"), {nowText(), invoiceId, tabId});
}

QFuture<void> AppDb::cancelTab(qint64 tabId)
{
    // Cancelling leaves no trace, unlike closing. The lines are removed first, then the tab, and
    // both happen in one transaction.
    return run([tabId](SqlConn &c) {
        Transaction tx(c);
        c.execute(QStringLiteral("DELETE FROM tab_lines WHERE tab_id=?"), {tabId});
        c.execute(QStringLiteral("DELETE FROM tabs WHERE id=?"), {tabId});
        tx.commit();
    });
}

// ---------------------------------------------------------------- restaurant tables

QFuture<QList<RestaurantTable>> AppDb::restaurantTables(bool activeOnly)
{
    // Names are sorted case-insensitively (SQLite's NOCASE, which folds ASCII letters only).
    // activeOnly hides deactivated tables.
    return run([activeOnly](SqlConn &c) {
        const QString sql = activeOnly
                                ? QStringLiteral("SELECT * FROM restaurant_tables WHERE active=1 ORDER BY name COLLATE NOCASE")
                                : QStringLiteral("SELECT * FROM restaurant_tables ORDER BY name COLLATE NOCASE");
        return recordsFrom<RestaurantTable>(c.query(sql));
    });
}

QFuture<qint64> AppDb::insertTable(const RestaurantTable &t)
{
    // The id is dropped so the table assigns a new one, and the new id is returned.
    return run(
        [row = withoutId(t.toMap())](SqlConn &c) { return c.insert(QStringLiteral("restaurant_tables"), row); });
}

QFuture<void> AppDb::updateTable(const RestaurantTable &t)
{
    const QVariant id = row::idValue(t.id);
    // The id is taken out of the written map and used only in the WHERE clause, so the row keeps
    // its id.
    return run([id, row = withoutId(t.toMap())](SqlConn &c) {
        c.update(QStringLiteral("restaurant_tables"), row, QStringLiteral("id=?"), {id});
    });
}

QFuture<void> AppDb::deactivateTable(qint64 id)
{
    // Tabs keep their table id; the table is only hidden from the floor plan.
    return run([id](SqlConn &c) { c.execute(QStringLiteral("UPDATE restaurant_tables SET active=0 WHERE id=?"), {id}); });
}

// ---------------------------------------------------------------- cash sessions

QFuture<std::optional<CashSession>> AppDb::openSession()
{
    // This returns the newest session without a closing moment, or none when every session is
    // closed.
    return run([](SqlConn &c) -> std::optional<CashSession> {
        const auto r = openSessionRow(c);
        if (!r)
            return std::nullopt;
        return CashSession::fromMap(*r);
    });
}

QFuture<qint64> AppDb::openCashSession(OptId staffId, const QString &staffName, double openingAmount)
{
    return run([staffId, staffName, openingAmount](SqlConn &c) {
        // The check and the insert share one transaction, so two quick opens can't both pass.
        Transaction tx(c);
        // Throwing before the commit rolls back the transaction, so nothing is inserted.
        if (openSessionRow(c))
            throw DbError("A cash session is already open");
        const qint64 id = c.insert(QStringLiteral("cash_sessions"),
                                   {{QStringLiteral("opened_at"), nowText()},
                                    {QStringLiteral("opening_amount"), openingAmount},
                                    {QStringLiteral("opened_by_staff_id"), row::idValue(staffId)},
                                    {QStringLiteral("opened_by_staff_name"), staffName}});
        tx.commit();
        return id;
    });
}

QFuture<void> AppDb::closeCashSession(qint64 sessionId, OptId staffId, const QString &staffName, double countedAmount)
{
    return run([sessionId, staffId, staffName, countedAmount](SqlConn &c) {
        // An unknown session id does nothing and raises no error. The row is read whether or not
        // it is already closed, so closing again recomputes the figures up to the new moment and
        // overwrites them.
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM cash_sessions WHERE id=? LIMIT 1"), {sessionId});
        if (!r)
            return;
        // Documents count by their own date, so a return refunded in cash lowers the figure.
        const QString now = nowText();
        // Payments are totalled per method from the session's opening text to now, with both ends
        // included.
        const QMap<QString, double> totals =
            paymentTotalsTx(c, r->value(QStringLiteral("opened_at")).toString(), now);
        // Only the "cash" method counts, and it is 0 when absent. For example, opening 100 with
        // cash payments of 250 and a cash refund of -30 gives totals of 220 and an expected amount
        // of 320. The counted amount is stored beside it.
        const double expected =
            row::real(*r, "opening_amount") + totals.value(QStringLiteral("cash"), 0.0);
        c.execute(QStringLiteral("UPDATE cash_sessions SET closed_at=?, expected_closing_amount=?, "
                                 "actual_closing_amount=?, closed_by_staff_id=?, closed_by_staff_name=? WHERE id=?"),
                  {now, expected, countedAmount, row::idValue(staffId), staffName, sessionId});
    });
}

QFuture<QList<CashSession>> AppDb::cashSessionHistory()
{
    return run([](SqlConn &c) {
        // Newest first by id.
        return recordsFrom<CashSession>(c.query(QStringLiteral("SELECT * FROM cash_sessions ORDER BY id DESC")));
    });
}

// ---------------------------------------------------------------- gift cards

QFuture<QList<GiftCard>> AppDb::giftCards()
{
    return run([](SqlConn &c) {
        // Every card, deactivated ones included, newest issue first.
        return recordsFrom<GiftCard>(c.query(QStringLiteral("SELECT * FROM gift_cards ORDER BY issued_at DESC")));
    });
}

QFuture<std::optional<GiftCard>> AppDb::giftCardByCode(const QString &code)
{
    return run([code](SqlConn &c) -> std::optional<GiftCard> {
        // Only active cards match, so a deactivated card's code reads as no card.
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM gift_cards WHERE code=? AND active=1 LIMIT 1"), {code});
        if (!r)
            return std::nullopt;
        return GiftCard::fromMap(*r);
    });
}

QFuture<QList<GiftCardLedgerEntry>> AppDb::giftCardLedger(qint64 cardId)
{
    return run([cardId](SqlConn &c) {
        // Ledger entries come oldest first, in booking order.
        return recordsFrom<GiftCardLedgerEntry>(
            c.query(QStringLiteral("SELECT * FROM gift_card_ledger WHERE gift_card_id=? ORDER BY id"), {cardId}));
    });
}

QFuture<qint64> AppDb::issueGiftCard(const QString &code, OptId staffId, const QString &staffName, double amount)
{
    return run([code, staffId, staffName, amount](SqlConn &c) {
        // The unique code index rejects a code any card has ever had; the rollback then leaves
        // neither the card nor its ledger row.
        Transaction tx(c);
        // The balance starts at the issued amount, with no customer and no expiry. The ledger row
        // below records the same amount as kind "issue".
        const qint64 id = c.insert(QStringLiteral("gift_cards"), {{QStringLiteral("code"), code},
                                                                 {QStringLiteral("customer_id"), QVariant()},
                                                                 {QStringLiteral("balance"), amount},
                                                                 {QStringLiteral("issued_at"), nowText()},
                                                                 {QStringLiteral("expires_at"), QVariant()},
                                                                 {QStringLiteral("active"), 1},
                                                                 {QStringLiteral("created_by_staff_id"), row::idValue(staffId)},
                                                                 {QStringLiteral("created_by_staff_name"), staffName}});
        c.insert(QStringLiteral("gift_card_ledger"), {{QStringLiteral("gift_card_id"), id},
                                                      {QStringLiteral("invoice_id"), QVariant()},
                                                      {QStringLiteral("kind"), QStringLiteral("issue")},
                                                      {QStringLiteral("amount_delta"), amount},
                                                      {QStringLiteral("created_at"), nowText()}});
        tx.commit();
        return id;
    });
}

QFuture<void> AppDb::deactivateGiftCard(qint64 id)
{
    // The balance and the ledger stay; the card just can't be used any more.
    return run([id](SqlConn &c) { c.execute(QStringLiteral("UPDATE gift_cards SET active=0 WHERE id=?"), {id}); });
}

// ---------------------------------------------------------------- loyalty

QFuture<std::optional<LoyaltyAccount>> AppDb::loyaltyAccountFor(qint64 customerId)
{
    return run([customerId](SqlConn &c) -> std::optional<LoyaltyAccount> {
        // This reads only. A customer without an account gets none here, whereas
        // adjustLoyaltyPoints creates one.
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM loyalty_accounts WHERE customer_id=? LIMIT 1"), {customerId});
        if (!r)
            return std::nullopt;
        return LoyaltyAccount::fromMap(*r);
    });
}

QFuture<QList<LoyaltyLedgerEntry>> AppDb::loyaltyLedgerFor(qint64 accountId)
{
    return run([accountId](SqlConn &c) {
        // Newest entries first, the reverse of the gift card ledger's order.
        return recordsFrom<LoyaltyLedgerEntry>(
            c.query(QStringLiteral("SELECT * FROM loyalty_ledger WHERE loyalty_account_id=? ORDER BY id DESC"), {accountId}));
    });
}

QFuture<void> AppDb::adjustLoyaltyPoints(qint64 customerId, double delta)
{
    return run([customerId, delta](SqlConn &c) {
        Transaction tx(c);
        // An empty account is created inside this same transaction when the customer has none. The
        // balance change and its ledger row are therefore committed together or not at all.
        const qint64 accountId = ensureLoyaltyAccountTx(c, customerId);
        // The delta is added in SQL rather than by writing back a value read earlier. A negative
        // delta subtracts points.
        c.execute(QStringLiteral("UPDATE loyalty_accounts SET points_balance = points_balance + ? WHERE id = ?"),
                  {delta, accountId});
        c.insert(QStringLiteral("loyalty_ledger"), {{QStringLiteral("loyalty_account_id"), accountId},
                                                    {QStringLiteral("invoice_id"), QVariant()},
                                                    {QStringLiteral("kind"), QStringLiteral("manual_adjustment")},
                                                    {QStringLiteral("points_delta"), delta},
                                                    {QStringLiteral("created_at"), nowText()}});
        tx.commit();
    });
}

// ---------------------------------------------------------------- purchase orders

QFuture<QList<PurchaseOrder>> AppDb::purchaseOrders()
{
    // Orders come newest created first, each with its lines and with the partly-read flag set by
    // orderWithLines.
    return run([](SqlConn &c) {
        QList<PurchaseOrder> out;
        for (const QVariantMap &r : c.query(QStringLiteral("SELECT * FROM purchase_orders ORDER BY created_at DESC")))
            out << orderWithLines(c, r);
        return out;
    });
}

QFuture<QList<PurchaseOrderLine>> AppDb::purchaseOrderLines(qint64 orderId)
{
    // Only the lines, without the order's own row.
    return run([orderId](SqlConn &c) { return readOrderLines(c, orderId); });
}

QFuture<std::optional<PurchaseOrder>> AppDb::purchaseOrder(qint64 id)
{
    return run([id](SqlConn &c) -> std::optional<PurchaseOrder> {
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM purchase_orders WHERE id=? LIMIT 1"), {id});
        if (!r)
            return std::nullopt;
        return orderWithLines(c, *r);
    });
}

QFuture<qint64> AppDb::insertPurchaseOrder(const PurchaseOrder &po)
{
    // Each line's received quantity is written as given. Stock is touched only in
    // receivePurchaseOrderLine.
    return run([row = withoutId(po.toMap()), lines = po.lines](SqlConn &c) {
        // Ordering moves no stock; only receiving does.
        Transaction tx(c);
        const qint64 id = c.insert(QStringLiteral("purchase_orders"), row);
        for (const PurchaseOrderLine &l : lines)
            c.execute(QStringLiteral("INSERT INTO purchase_order_lines (purchase_order_id, item_id, name, qty_ordered, "
                                     "qty_received, unit_cost) VALUES (?, ?, ?, ?, ?, ?)"),
                      {id, row::idValue(l.itemId), l.name, l.qtyOrdered, l.qtyReceived, l.unitCost});
        tx.commit();
        return id;
    });
}

QFuture<void> AppDb::cancelPurchaseOrder(qint64 id)
{
    // What was received stays received, stock included.
    return run([id](SqlConn &c) {
        // Only the status changes. Lines and received quantities stay as they are, and the current
        // status is not checked first.
        c.execute(QStringLiteral("UPDATE purchase_orders SET status='cancelled' WHERE id=?"), {id});
    });
}

QFuture<void> AppDb::receivePurchaseOrderLine(qint64 lineId, double qty)
{
    return run([lineId, qty](SqlConn &c) {
        Transaction tx(c);
        // A missing line returns before the commit. Nothing has been written at that point, so the
        // rollback loses nothing.
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM purchase_order_lines WHERE id=? LIMIT 1"), {lineId});
        if (!r)
            return;
        const PurchaseOrderLine line = PurchaseOrderLine::fromMap(*r);
        // Never more than is still to come; a count of nothing (or less, or not a number) does nothing.
        const double accepted = std::min(qty, std::max(0.0, line.qtyOrdered - line.qtyReceived));
        if (!(accepted > 0))
            return;
        c.execute(QStringLiteral("UPDATE purchase_order_lines SET qty_received = qty_received + ? WHERE id=?"),
                  {accepted, lineId});
        // Stock grows only when the line names an item and that item tracks inventory (inventory
        // not null). An item with no stock count is left alone.
        if (line.itemId)
            c.execute(QStringLiteral("UPDATE items SET inventory = inventory + ? WHERE id = ? AND inventory IS NOT NULL"),
                      {accepted, *line.itemId});
        if (line.purchaseOrderId) {
            // This counts the order's lines still short of their ordered quantity, reading a null
            // as 0. A line with no ordered quantity therefore never counts as outstanding.
            const qint64 open = c.scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_order_lines WHERE "
                                                        "purchase_order_id=? AND IFNULL(qty_received, 0) < "
                                                        "IFNULL(qty_ordered, 0)"),
                                         {*line.purchaseOrderId})
                                     .toLongLong();
            // Once no line is short, the order is marked received with the current moment. A part
            // delivery leaves the status unchanged.
            if (open == 0)
                c.execute(QStringLiteral("UPDATE purchase_orders SET status='received', received_at=? WHERE id=?"),
                          {nowText(), *line.purchaseOrderId});
        }
        // The received quantity, the stock and the order's status are committed together.
        tx.commit();
    });
}
