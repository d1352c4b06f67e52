// Catalog items and their variants, quick-sale tiles, customers and promotions.

#include "db.h"
#include "db_rows.h"

#include <algorithm>

namespace {

using dbrows::withoutId;

// Every list read in this file turns its rows into items through this one helper, so they all
// follow the same reading rules.
QList<Item> itemsFrom(const QList<QVariantMap> &rows) { return dbrows::recordsFrom<Item>(rows); }

// Shared by promotions() and livePromotions(). With activeOnly set, only rows with active=1 are
// read. Names sort without regard to case, so "apple" comes before "Banana".
QList<Promotion> readPromotions(SqlConn &c, bool activeOnly)
{
    const QString sql = activeOnly
                            ? QStringLiteral("SELECT * FROM promotions WHERE active=1 ORDER BY name COLLATE NOCASE")
                            : QStringLiteral("SELECT * FROM promotions ORDER BY name COLLATE NOCASE");
    QList<Promotion> out;
    for (const QVariantMap &r : c.query(sql))
        out << Promotion::fromMap(r);
    return out;
}

// An empty result means the promotion is not limited to any items. The rows come back in id order,
// which is the order savePromotionWithItems inserted them.
QList<qint64> readPromotionItemIds(SqlConn &c, qint64 promotionId)
{
    QList<qint64> ids;
    for (const QVariantMap &r :
         c.query(QStringLiteral("SELECT item_id FROM promotion_items WHERE promotion_id=? ORDER BY id"),
                 {promotionId}))
        ids << r.value(QStringLiteral("item_id")).toLongLong();
    return ids;
}

} // namespace

// ---------------------------------------------------------------- items

QFuture<QList<Item>> AppDb::items(const QString &q)
{
    return run([q](SqlConn &c) {
        // Because the text is trimmed, a search of only spaces lists the whole catalog. Both
        // branches list only items with no parent; variants are read through itemVariants.
        const QString text = q.trimmed();
        if (text.isEmpty())
            return itemsFrom(
                c.query(QStringLiteral("SELECT * FROM items WHERE parent_item_id IS NULL ORDER BY name COLLATE NOCASE")));
        // The text is bound as a LIKE pattern: "%" and "_" typed by the user act as wildcards.
        return itemsFrom(c.query(
            QStringLiteral("SELECT * FROM items WHERE parent_item_id IS NULL AND name LIKE ? ORDER BY name COLLATE NOCASE"),
            {QString(QLatin1Char('%') + text + QLatin1Char('%'))}));
    });
}

QFuture<std::optional<Item>> AppDb::itemById(qint64 id)
{
    return run([id](SqlConn &c) -> std::optional<Item> {
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM items WHERE id=? LIMIT 1"), {id});
        if (!r)
            return std::nullopt;
        return Item::fromMap(*r);
    });
}

QFuture<std::optional<Item>> AppDb::itemByBarcode(const QString &code)
{
    return run([code](SqlConn &c) -> std::optional<Item> {
        // Nothing orders the rows here, so if several items share a barcode, the one returned is
        // whichever row SQLite reaches first.
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM items WHERE barcode=? LIMIT 1"), {code});
        if (!r)
            return std::nullopt;
        return Item::fromMap(*r);
    });
}

QFuture<QList<Item>> AppDb::itemVariants(qint64 parentId)
{
    return run([parentId](SqlConn &c) {
        // Reads only the direct children of parentId, sorted by their variant label.
        return itemsFrom(c.query(
            QStringLiteral("SELECT * FROM items WHERE parent_item_id = ? ORDER BY variant_label COLLATE NOCASE"),
            {parentId}));
    });
}

QFuture<bool> AppDb::hasVariants(qint64 itemId)
{
    return run([itemId](SqlConn &c) {
        // The query stops at the first child it finds, so the cost stays the same however many
        // variants the item has.
        return c.queryOne(QStringLiteral("SELECT id FROM items WHERE parent_item_id = ? LIMIT 1"), {itemId})
            .has_value();
    });
}

QFuture<qint64> AppDb::insertItem(const Item &item)
{
    // The id is taken out of the row so that any id already set on the item is never written.
    return run([row = withoutId(item.toMap())](SqlConn &c) { return c.insert(QStringLiteral("items"), row); });
}

QFuture<void> AppDb::updateItem(const Item &item)
{
    // The id is captured as a value before the work is queued. The row leaves id out, so the key
    // itself is never rewritten; the id only selects the row.
    const QVariant id = row::idValue(item.id);
    return run([id, row = withoutId(item.toMap())](SqlConn &c) {
        c.update(QStringLiteral("items"), row, QStringLiteral("id=?"), {id});
    });
}

QFuture<void> AppDb::deleteItem(qint64 id)
{
    return run([id](SqlConn &c) {
        // The variants stay as plain items; rows elsewhere that name the item are kept.
        Transaction tx(c);
        c.execute(QStringLiteral("UPDATE items SET parent_item_id = NULL WHERE parent_item_id=?"), {id});
        c.execute(QStringLiteral("DELETE FROM items WHERE id=?"), {id});
        tx.commit();
    });
}

QFuture<QList<Item>> AppDb::lowStockItems()
{
    return run([](SqlConn &c) {
        // Items without a threshold are skipped. An item with NULL inventory makes the comparison
        // NULL, so it is skipped too. Because the test is <=, inventory 3 against threshold 3 is
        // listed.
        return itemsFrom(c.query(QStringLiteral("SELECT * FROM items WHERE reorder_threshold IS NOT NULL AND "
                                                "inventory <= reorder_threshold ORDER BY name COLLATE NOCASE")));
    });
}

QFuture<QList<Item>> AppDb::quickSaleItems()
{
    return run([](SqlConn &c) {
        // The inner join drops any tile whose item no longer exists. Tiles with the same
        // sort_order still come out in a fixed order, by tile id.
        return itemsFrom(c.query(QStringLiteral("SELECT items.* FROM quick_sale_tiles JOIN items ON items.id = "
                                                "quick_sale_tiles.item_id ORDER BY quick_sale_tiles.sort_order, "
                                                "quick_sale_tiles.id")));
    });
}

QFuture<void> AppDb::setQuickSaleTiles(const QList<qint64> &itemIds)
{
    return run([itemIds](SqlConn &c) {
        // The whole tile set is replaced. For {7, 3}, item 7 gets sort_order 0 and item 3 gets 1.
        // An id listed twice gives two tiles. If any insert fails, the transaction keeps the old
        // tiles.
        Transaction tx(c);
        c.execute(QStringLiteral("DELETE FROM quick_sale_tiles"));
        for (qsizetype i = 0; i < itemIds.size(); ++i)
            c.execute(QStringLiteral("INSERT INTO quick_sale_tiles (item_id, sort_order) VALUES (?, ?)"),
                      {itemIds.at(i), qint64(i)});
        tx.commit();
    });
}

// ---------------------------------------------------------------- customers

QFuture<QList<Customer>> AppDb::customers()
{
    return run([](SqlConn &c) {
        QList<Customer> out;
        // The default customer sorts first, then the rest by name without regard to case.
        for (const QVariantMap &r :
             c.query(QStringLiteral("SELECT * FROM customers ORDER BY is_default DESC, name COLLATE NOCASE")))
            out << Customer::fromMap(r);
        return out;
    });
}

QFuture<std::optional<Customer>> AppDb::customerById(qint64 id)
{
    return run([id](SqlConn &c) -> std::optional<Customer> {
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM customers WHERE id=? LIMIT 1"), {id});
        if (!r)
            return std::nullopt;
        return Customer::fromMap(*r);
    });
}

QFuture<Customer> AppDb::defaultCustomer()
{
    return run([](SqlConn &c) {
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM customers WHERE is_default=1 LIMIT 1"));
        // The future fails with DbError instead of yielding an empty customer, so callers never
        // receive a made-up walk-in customer.
        if (!r)
            throw DbError("The walk-in customer is missing");
        return Customer::fromMap(*r);
    });
}

QFuture<qint64> AppDb::insertCustomer(const Customer &cust)
{
    // Like insertItem, the id is left out of the written row.
    return run([row = withoutId(cust.toMap())](SqlConn &c) { return c.insert(QStringLiteral("customers"), row); });
}

QFuture<void> AppDb::updateCustomer(const Customer &cust)
{
    const QVariant id = row::idValue(cust.id);
    return run([id, row = withoutId(cust.toMap())](SqlConn &c) {
        c.update(QStringLiteral("customers"), row, QStringLiteral("id=?"), {id});
    });
}

QFuture<void> AppDb::deleteCustomer(qint64 id)
{
    // The walk-in customer stays whatever is asked; the customer's documents, loyalty rows,
    // tabs and gift cards stay too.
    return run([id](SqlConn &c) { c.execute(QStringLiteral("DELETE FROM customers WHERE id=? AND is_default=0"), {id}); });
}

// ---------------------------------------------------------------- promotions

QFuture<QList<Promotion>> AppDb::promotions(bool activeOnly)
{
    return run([activeOnly](SqlConn &c) { return readPromotions(c, activeOnly); });
}

QFuture<QList<Promotion>> AppDb::livePromotions(const QSet<qint64> &itemIds)
{
    return run([itemIds](SqlConn &c) {
        // One moment for every promotion, so a promotion ending at midnight can't be judged on
        // both sides of it within one answer.
        const QDateTime now = QDateTime::currentDateTime();
        QList<Promotion> kept;
        // Three tests are applied in turn: the promotion must be active, it must be live at `now`,
        // and it must pass the item limit. Each promotion that passes the first two costs one more
        // query for its items.
        for (const Promotion &p : readPromotions(c, true)) {
            if (!p.isLiveAt(now))
                continue;
            const QList<qint64> limitedTo = readPromotionItemIds(c, *p.id);
            // A promotion with no item rows applies to any set of items. One limited to {4, 9} is
            // kept for itemIds {9} and dropped for {5}.
            if (!limitedTo.isEmpty() &&
                std::none_of(limitedTo.cbegin(), limitedTo.cend(), [&](qint64 id) { return itemIds.contains(id); }))
                continue;
            kept << p;
        }
        return kept;
    });
}

QFuture<QList<qint64>> AppDb::promotionItemIds(qint64 promotionId)
{
    return run([promotionId](SqlConn &c) { return readPromotionItemIds(c, promotionId); });
}

QFuture<void> AppDb::deletePromotion(qint64 id)
{
    return run([id](SqlConn &c) {
        // Documents keep the promotion's id; only its own rows go.
        Transaction tx(c);
        // The promotion's item rows are removed before the promotion itself, and both deletes are
        // inside one transaction, so neither is left without the other.
        c.execute(QStringLiteral("DELETE FROM promotion_items WHERE promotion_id=?"), {id});
        c.execute(QStringLiteral("DELETE FROM promotions WHERE id=?"), {id});
        tx.commit();
    });
}

QFuture<qint64> AppDb::savePromotionWithItems(const Promotion &p, const QList<qint64> &itemIds)
{
    const QVariant id = row::idValue(p.id);
    return run([id, row = withoutId(p.toMap()), itemIds](SqlConn &c) {
        Transaction tx(c);
        qint64 promotionId = 0;
        // A null id means a new promotion, which is inserted. Otherwise the existing row is
        // updated. Either way, promotionId is the id the item rows are written under and the value
        // returned.
        if (id.isNull()) {
            promotionId = c.insert(QStringLiteral("promotions"), row);
        } else {
            promotionId = id.toLongLong();
            c.update(QStringLiteral("promotions"), row, QStringLiteral("id=?"), {id});
        }
        // The item list is replaced rather than merged, so saving twice never leaves duplicate
        // rows. If an insert fails, the transaction restores the previous list.
        c.execute(QStringLiteral("DELETE FROM promotion_items WHERE promotion_id=?"), {promotionId});
        for (qint64 itemId : itemIds)
            c.execute(QStringLiteral("INSERT INTO promotion_items (promotion_id, item_id) VALUES (?, ?)"),
                      {promotionId, itemId});
        tx.commit();
        return promotionId;
    });
}
