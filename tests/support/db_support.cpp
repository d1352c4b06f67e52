/*
 * Implements the database helpers declared for tests and benchmarks. Most functions wrap their
 * work in a lambda passed to AppDb::run, which returns a QFuture for the caller to wait on. The
 * remaining functions forward to AppDb's own queries with converted bounds. insertInvoice and
 * setPromotionItems open a Transaction and commit only after every write. The reference statistics
 * build their SQL from a Conditions value, which keeps the WHERE terms and their bound values side
 * by side, and readAll maps each result row through the stat type's fromMap.
 */
#include "db_support.h"

#include "data/db_rows.h"
#include "text/format.h"
#include "data/numbered_documents.h"
#include "data/settings.h"

namespace dbsupport {

namespace {

// The conditions of one statement, joined with " AND ", and the values they bind in order.
struct Conditions
{
    // Each "?" in terms is bound from args in the same order, so a term and its value must always
    // be added together.
    QStringList terms;
    QVariantList args;

    // Used for terms that bind no value; it returns itself so that calls chain, as in
    // vatCollected.
    Conditions &add(const QString &term)
    {
        terms << term;
        return *this;
    }

    // Both bounds are inclusive and compare the stored text with the bound's text.
    Conditions &period(const QString &column, const TextBounds &b)
    {
        // A missing bound leaves that side open. For example, with only toText set, the result is
        // the single term "col <= ?" with one value.
        if (b.fromText) {
            terms << column + QStringLiteral(" >= ?");
            args << *b.fromText;
        }
        if (b.toText) {
            terms << column + QStringLiteral(" <= ?");
            args << *b.toText;
        }
        return *this;
    }

    QString where() const
    {
        // With no terms there is no WHERE at all. Two terms give " WHERE a AND b".
        return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    }
};

template <class Stat> QFuture<QList<Stat>> readAll(AppDb &db, const QString &sql, const QVariantList &args)
{
    // sql and args are captured by value, because the lambda runs after this function has
    // returned.
    return db.run([sql, args](SqlConn &c) {
        QList<Stat> out;
        for (const QVariantMap &r : c.query(sql, args))
            out << Stat::fromMap(r);
        return out;
    });
}

} // namespace

QFuture<qint64> insertInvoice(AppDb &db, const Invoice &doc, const LoyaltyRules &loyalty, OptId closeTab)
{
    return db.run([doc, loyalty, closeTab](SqlConn &c) {
        Transaction tx(c);
        const qint64 id = dbrows::insertDocumentTx(c, doc, loyalty);
        // The tab is closed with the new invoice's id, inside the same transaction as the insert.
        if (closeTab)
            dbrows::closeTabTx(c, *closeTab, id);
        // Both writes take effect together at the commit.
        tx.commit();
        return id;
    });
}

QFuture<qint64> insertInvoice(AppDb &db, const Invoice &doc, const AppSettings &settings, OptId closeTab)
{
    return insertInvoice(db, doc, loyaltyRulesOf(settings), closeTab);
}

QFuture<QList<Invoice>> invoices(AppDb &db, const OptDate &from, const OptDate &to,
                                 std::optional<qint64> itemId)
{
    // Fills the same text bounds that textBounds builds, plus the optional item filter.
    AppDb::InvoiceQuery q;
    if (from)
        q.fromText = isoText(*from);
    if (to)
        q.toText = isoText(*to);
    q.itemId = itemId;
    return db.invoices(q);
}

QFuture<QList<SaleTabLine>> tabLines(AppDb &db, qint64 tabId)
{
    return db.run([tabId](SqlConn &c) {
        return dbrows::recordsFrom<SaleTabLine>(
            c.query(QStringLiteral("SELECT * FROM tab_lines WHERE tab_id=? ORDER BY id"), {tabId}));
    });
}

QFuture<void> closeTab(AppDb &db, qint64 tabId, qint64 invoiceId)
{
    return db.run([tabId, invoiceId](SqlConn &c) { dbrows::closeTabTx(c, tabId, invoiceId); });
}

QFuture<qint64> insertPromotion(AppDb &db, const Promotion &p)
{
    // The row map is built on the caller's side and copied into the lambda.
    return db.run([row = dbrows::withoutId(p.toMap())](SqlConn &c) {
        return c.insert(QStringLiteral("promotions"), row);
    });
}

QFuture<void> updatePromotion(AppDb &db, const Promotion &p)
{
    const QVariant id = row::idValue(p.id);
    return db.run([id, row = dbrows::withoutId(p.toMap())](SqlConn &c) {
        c.update(QStringLiteral("promotions"), row, QStringLiteral("id=?"), {id});
    });
}

QFuture<void> setPromotionItems(AppDb &db, qint64 promotionId, const QList<qint64> &itemIds)
{
    return db.run([promotionId, itemIds](SqlConn &c) {
        Transaction tx(c);
        // Deleting first and then inserting replaces the list. An empty itemIds leaves the
        // promotion with no items.
        c.execute(QStringLiteral("DELETE FROM promotion_items WHERE promotion_id=?"), {promotionId});
        for (qint64 itemId : itemIds)
            c.execute(QStringLiteral("INSERT INTO promotion_items (promotion_id, item_id) VALUES (?, ?)"),
                      {promotionId, itemId});
        tx.commit();
    });
}

TextBounds textBounds(const OptDate &from, const OptDate &to)
{
    TextBounds b;
    if (from)
        b.fromText = isoText(*from);
    if (to)
        b.toText = isoText(*to);
    return b;
}

QFuture<QList<TopItemStat>> topItems(AppDb &db, const TextBounds &bounds)
{
    Conditions w;
    w.period(QStringLiteral("i.date"), bounds);
    // Lines are grouped by the name they were sold under; lines typed by hand take part.
    const QString sql =
        QStringLiteral("SELECT l.name AS name, SUM(l.qty * l.price) AS revenue FROM invoice_lines l "
                       "JOIN invoices i ON i.id = l.invoice_id") +
        w.where() + QStringLiteral(" GROUP BY l.name ORDER BY revenue DESC LIMIT ?");
    QVariantList args = w.args;
    // LIMIT's value is added after the period values, because its "?" comes last in the statement.
    args << 5;
    return readAll<TopItemStat>(db, sql, args);
}

QFuture<QList<CustomerRevenueStat>> revenueByCustomer(AppDb &db, const TextBounds &bounds)
{
    Conditions w;
    w.period(QStringLiteral("date"), bounds);
    const QString sql = QStringLiteral("SELECT customer_name AS name, SUM(total) AS revenue FROM invoices") +
                        w.where() +
                        QStringLiteral(" GROUP BY customer_id, customer_name ORDER BY revenue DESC");
    return readAll<CustomerRevenueStat>(db, sql, w.args);
}

QFuture<QList<VatByRateStat>> vatCollected(AppDb &db, const TextBounds &bounds)
{
    Conditions w;
    // Zero-rate lines are left out. Each line adds qty × price × rate / 100; for example, 2 ×
    // 10.00 at a rate of 20 adds 4.00.
    w.add(QStringLiteral("l.tax_percent > 0")).period(QStringLiteral("i.date"), bounds);
    const QString sql =
        QStringLiteral("SELECT l.tax_percent AS rate, SUM(l.qty * l.price * l.tax_percent / 100) AS vat "
                       "FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id") +
        w.where() + QStringLiteral(" GROUP BY l.tax_percent ORDER BY rate DESC");
    return readAll<VatByRateStat>(db, sql, w.args);
}

QFuture<QList<StaffRevenueStat>> revenueByStaff(AppDb &db, const TextBounds &bounds)
{
    Conditions w;
    // Invoices with no staff member are left out of the grouping.
    w.add(QStringLiteral("staff_id IS NOT NULL")).period(QStringLiteral("date"), bounds);
    const QString sql = QStringLiteral("SELECT staff_name AS name, SUM(total) AS revenue FROM invoices") +
                        w.where() + QStringLiteral(" GROUP BY staff_id, staff_name ORDER BY revenue DESC");
    return readAll<StaffRevenueStat>(db, sql, w.args);
}

QFuture<QList<TopItemStat>> topItems(AppDb &db, const OptDate &from, const OptDate &to)
{
    // The date overloads only convert to text bounds and delegate.
    return topItems(db, textBounds(from, to));
}

QFuture<QList<CustomerRevenueStat>> revenueByCustomer(AppDb &db, const OptDate &from, const OptDate &to)
{
    return revenueByCustomer(db, textBounds(from, to));
}

QFuture<QList<VatByRateStat>> vatCollected(AppDb &db, const OptDate &from, const OptDate &to)
{
    return vatCollected(db, textBounds(from, to));
}

QFuture<QList<StaffRevenueStat>> revenueByStaff(AppDb &db, const OptDate &from, const OptDate &to)
{
    return revenueByStaff(db, textBounds(from, to));
}

QFuture<QList<PromotionUsageStat>> promotionUsage(AppDb &db, const OptDate &from, const OptDate &to)
{
    // Forwards to AppDb's own statistic with the same text bounds.
    return db.promotionUsage(textBounds(from, to));
}

QFuture<LoyaltySummaryStat> loyaltySummary(AppDb &db, const OptDate &from, const OptDate &to)
{
    return db.loyaltySummary(textBounds(from, to));
}

QFuture<ReturnsSummaryStat> returnsSummary(AppDb &db, const OptDate &from, const OptDate &to)
{
    return db.returnsSummary(textBounds(from, to));
}

QFuture<CashVarianceSummaryStat> cashVarianceSummary(AppDb &db, const OptDate &from, const OptDate &to)
{
    return db.cashVarianceSummary(textBounds(from, to));
}

} // namespace dbsupport
