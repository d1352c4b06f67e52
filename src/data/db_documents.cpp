// Documents: the sale-saving transaction, editing and deleting a document, and the document reads.

#include "db.h"
#include "db_rows.h"
#include "text/format.h"
#include "text/l10n.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

const QString kGiftCard = QStringLiteral("gift_card");
const QString kReturn = QStringLiteral("return");

QList<InvoiceLine> linesOf(SqlConn &c, qint64 invoiceId)
{
    QList<InvoiceLine> out;
    for (const QVariantMap &r :
         c.query(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id=? ORDER BY id"), {invoiceId}))
        out << InvoiceLine::fromMap(r);
    return out;
}

QList<InvoicePayment> paymentsOf(SqlConn &c, qint64 invoiceId)
{
    QList<InvoicePayment> out;
    for (const QVariantMap &r : c.query(
             QStringLiteral("SELECT * FROM invoice_payments WHERE invoice_id=? ORDER BY id"), {invoiceId}))
        out << InvoicePayment::fromMap(r);
    return out;
}

// Writes the lines in order and takes each line's quantity off its item's stock. Untracked
// items (inventory NULL) and ids that match no item are left alone; a negative quantity (a
// return) puts stock back. Stock may go below zero: the screens check, not the data layer.
void insertLines(SqlConn &c, qint64 invoiceId, const QList<InvoiceLine> &lines)
{
    for (const InvoiceLine &l : lines) {
        c.execute(
            QStringLiteral("INSERT INTO invoice_lines (invoice_id, item_id, name, qty, price, tax_percent, "
                           "unit, variant_label, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {invoiceId, row::idValue(l.itemId), l.name, l.qty, l.price, l.taxPercent, l.unit, l.variantLabel,
             l.notes});
        if (l.itemId)
            c.execute(
                QStringLiteral(
                    "UPDATE items SET inventory = inventory - ? WHERE id = ? AND inventory IS NOT NULL"),
                {l.qty, *l.itemId});
    }
}

void insertPayments(SqlConn &c, qint64 invoiceId, const QList<InvoicePayment> &payments)
{
    for (const InvoicePayment &p : payments)
        c.execute(QStringLiteral("INSERT INTO invoice_payments (invoice_id, method, amount, gift_card_id) "
                                 "VALUES (?, ?, ?, ?)"),
                  {invoiceId, p.method, p.amount, row::idValue(p.giftCardId)});
}

// Puts the quantities of stored lines back on stock before they are rewritten or deleted.
void restoreInventory(SqlConn &c, const QList<QVariantMap> &lineRows)
{
    for (const QVariantMap &r : lineRows) {
        const QVariant itemId = r.value(QStringLiteral("item_id"));
        if (itemId.isNull())
            continue;
        c.execute(QStringLiteral(
                      "UPDATE items SET inventory = inventory + ? WHERE id = ? AND inventory IS NOT NULL"),
                  {r.value(QStringLiteral("qty")).toDouble(), itemId});
    }
}

using dbrows::ensureLoyaltyAccountTx;

void addLoyaltyEntry(SqlConn &c, qint64 accountId, qint64 invoiceId, const QString &kind, double points,
                     qint64 punches, const QString &at)
{
    c.execute(
        QStringLiteral("INSERT INTO loyalty_ledger (loyalty_account_id, invoice_id, kind, points_delta, "
                       "punch_delta, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
        {accountId, invoiceId, kind, points, punches, at});
}

// The first return of a document takes back everything that document earned, however little of
// it comes back; later returns of it change nothing. What the sale redeemed is not given back.
void reverseLoyaltyForReturn(SqlConn &c, const Invoice &doc, const QString &at)
{
    if (!doc.relatedInvoiceId)
        return;
    const qint64 sale = *doc.relatedInvoiceId;
    if (c.scalar(QStringLiteral(
                     "SELECT id FROM loyalty_ledger WHERE invoice_id=? AND kind='return_reversal' LIMIT 1"),
                 {sale})
            .isValid())
        return;
    const QList<QVariantMap> earned =
        c.query(QStringLiteral("SELECT loyalty_account_id, points_delta, punch_delta FROM loyalty_ledger "
                               "WHERE invoice_id=? AND kind IN ('earn_points','punch') ORDER BY id"),
                {sale});
    if (earned.isEmpty())
        return;
    const qint64 account = earned.first().value(QStringLiteral("loyalty_account_id")).toLongLong();
    double points = 0;
    qint64 punches = 0;
    for (const QVariantMap &r : earned) {
        points += r.value(QStringLiteral("points_delta")).toDouble();
        punches += r.value(QStringLiteral("punch_delta")).toLongLong();
    }
    if (points == 0 && punches == 0)
        return;
    c.execute(QStringLiteral("UPDATE loyalty_accounts SET points_balance = points_balance - ?, "
                             "punch_count = punch_count - ? WHERE id = ?"),
              {points, punches, account});
    addLoyaltyEntry(c, account, sale, QStringLiteral("return_reversal"), -points, -punches, at);
}

void bookSaleLoyalty(SqlConn &c, qint64 invoiceId, const Invoice &doc, const LoyaltyRules &rules,
                     const QString &at)
{
    if (!doc.customerId)
        return;
    const std::optional<QVariantMap> customer =
        c.queryOne(QStringLiteral("SELECT is_default FROM customers WHERE id=? LIMIT 1"), {*doc.customerId});
    // The walk-in customer never collects loyalty.
    if (!customer || customer->value(QStringLiteral("is_default")).toLongLong() == 1)
        return;
    // Every named buyer has an account, whatever the loyalty mode, "none" included.
    const qint64 account = ensureLoyaltyAccountTx(c, *doc.customerId);

    if (doc.loyaltyPointsRedeemed > 0) {
        c.execute(
            QStringLiteral("UPDATE loyalty_accounts SET points_balance = points_balance - ? WHERE id = ?"),
            {doc.loyaltyPointsRedeemed, account});
        addLoyaltyEntry(c, account, invoiceId, QStringLiteral("redeem_points"), -doc.loyaltyPointsRedeemed, 0,
                        at);
    }
    if (doc.punchCardRedeemed) {
        c.execute(QStringLiteral("UPDATE loyalty_accounts SET punch_count = punch_count - ? WHERE id = ?"),
                  {rules.punchCardTarget, account});
        addLoyaltyEntry(c, account, invoiceId, QStringLiteral("redeem_punch_card"), 0, -rules.punchCardTarget,
                        at);
        return; // the sale that uses the reward earns nothing
    }
    if (rules.mode == QLatin1String("points")) {
        // Earned on the total after every discount, without the tip; never rounded.
        const double earned = doc.total * rules.pointsPerCurrency;
        if (earned > 0) {
            c.execute(QStringLiteral(
                          "UPDATE loyalty_accounts SET points_balance = points_balance + ? WHERE id = ?"),
                      {earned, account});
            addLoyaltyEntry(c, account, invoiceId, QStringLiteral("earn_points"), earned, 0, at);
        }
    } else if (rules.mode == QLatin1String("punchcard")) {
        c.execute(QStringLiteral("UPDATE loyalty_accounts SET punch_count = punch_count + 1 WHERE id = ?"),
                  {account});
        addLoyaltyEntry(c, account, invoiceId, QStringLiteral("punch"), 0, 1, at);
    }
}

void applyLoyalty(SqlConn &c, qint64 invoiceId, const Invoice &doc, const LoyaltyRules &rules)
{
    const QString at = isoText(QDateTime::currentDateTime());
    if (doc.docType == kReturn)
        reverseLoyaltyForReturn(c, doc, at);
    else
        bookSaleLoyalty(c, invoiceId, doc, rules, at);
}

// Charges the gift cards used as payment. Neither the card's state nor its balance is checked
// here; a return's negative amount puts money back on the card.
void applyGiftCards(SqlConn &c, qint64 invoiceId, const Invoice &doc)
{
    const QString at = isoText(QDateTime::currentDateTime());
    const QString kind =
        doc.docType == kReturn ? QStringLiteral("return_reversal") : QStringLiteral("redeem");
    for (const InvoicePayment &p : doc.payments) {
        if (p.method != kGiftCard || !p.giftCardId)
            continue;
        c.execute(QStringLiteral("UPDATE gift_cards SET balance = balance - ? WHERE id = ?"),
                  {p.amount, *p.giftCardId});
        c.execute(
            QStringLiteral("INSERT INTO gift_card_ledger (gift_card_id, invoice_id, kind, amount_delta, "
                           "created_at) VALUES (?, ?, ?, ?, ?)"),
            {*p.giftCardId, invoiceId, kind, -p.amount, at});
    }
}

} // namespace

qint64 dbrows::insertDocumentTx(SqlConn &c, const Invoice &doc, const LoyaltyRules &rules)
{
    QVariantMap values = doc.toMap();
    values.remove(QStringLiteral("id"));
    const qint64 id = c.insert(QStringLiteral("invoices"), values);
    insertLines(c, id, doc.lines);
    insertPayments(c, id, doc.payments);
    applyLoyalty(c, id, doc, rules);
    applyGiftCards(c, id, doc);
    return id;
}

namespace {

using dbrows::insertDocumentTx;

// The highest counter among the stored numbers "<head><digits>", read over every document: for
// a file without the index of numbers by length (an open that found the file held by another
// program makes it next time).
std::optional<qint64> highestNumberByScan(SqlConn &c, const QString &head)
{
    // Digits past what a counter holds are no number this program gave; compared as texts of
    // equal length, so SQLite's conversion never caps them to the largest counter.
    const QVariant v =
        c.scalar(QStringLiteral("SELECT MAX(CAST(substr(number, length(?1) + 1) AS INTEGER)) FROM invoices "
                                "WHERE substr(number, 1, length(?1)) = ?1 AND length(number) > length(?1) "
                                "AND substr(number, length(?1) + 1) NOT GLOB '*[^0-9]*' "
                                "AND (length(ltrim(substr(number, length(?1) + 1), '0')) < 19 "
                                "OR (length(ltrim(substr(number, length(?1) + 1), '0')) = 19 "
                                "AND ltrim(substr(number, length(?1) + 1), '0') <= '9223372036854775807'))"),
                 {head});
    if (!v.isValid())
        return std::nullopt;
    return v.toLongLong();
}

bool allDigits(QStringView s)
{
    for (QChar ch : s)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// The highest counter among the stored numbers "<prefix>-<digits>" whose digits a counter can
// hold, or none when no number has that form. It is read inside every numbered write, so on a
// year's file it must not pass every document: among digits of one length, text order is number
// order, and the index of numbers by length gives the highest text of each length at once. The
// lengths are tried from the longest down, until no shorter digits can hold a higher number.
std::optional<qint64> highestNumberOnFile(SqlConn &c, const QString &prefix)
{
    const QString head = prefix + QLatin1Char('-');
    if (!c.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?"),
                  {QStringLiteral("idx_invoices_number_length")})
             .isValid())
        return highestNumberByScan(c, head);
    static const QString first = QStringLiteral(
        "SELECT number FROM invoices WHERE length(number) = length(?1) AND number >= ?1 AND number <= ?2 "
        "ORDER BY number DESC LIMIT 1");
    static const QString below = QStringLiteral(
        "SELECT number FROM invoices WHERE length(number) = length(?1) AND number >= ?1 AND number < ?2 "
        "ORDER BY number DESC LIMIT 1");
    std::optional<qint64> best;
    qint64 largestOfLength = 999999999999999999; // 18 nines, below 19 digits
    for (int digits = 19; digits >= 1; --digits) {
        if (digits < 19) {
            // No number of `digits` digits is above the best one found.
            if (best && *best >= largestOfLength)
                break;
            if (digits < 18)
                largestOfLength /= 10;
        }
        const QString lowest = head + QString(digits, QLatin1Char('0'));
        const QString highest = digits == 19 ? head + QStringLiteral("9223372036854775807")
                                             : head + QString(digits, QLatin1Char('9'));
        QVariant at = c.scalar(first, {lowest, highest});
        // Texts of that length with other characters among the digits are passed over.
        while (at.isValid()) {
            const QString number = at.toString();
            const QStringView tail = QStringView(number).right(digits);
            if (at.metaType().id() == QMetaType::QString && allDigits(tail)) {
                const qint64 n = tail.toLongLong();
                best = best ? std::max(*best, n) : n;
                break;
            }
            at = c.scalar(below, {lowest, number});
        }
    }
    return best;
}

[[noreturn]] void numbersUsedUp()
{
    throw NumbersUsedUpError(L10n::t(QStringLiteral("numbersUsedUp")).toStdString());
}

// The counter of the next document, taken inside the write that stores it, from the numbers on
// file as they stand after "BEGIN IMMEDIATE".
qint64 takeNumberTx(SqlConn &c, const QString &prefix, qint64 counter)
{
    const std::optional<qint64> next = nextCounter(counter, highestNumberOnFile(c, prefix));
    if (!next)
        numbersUsedUp();
    return *next;
}

} // namespace

QFuture<NumberedDocument> AppDb::insertNumbered(const Invoice &doc, const DocumentNumbering &numbering,
                                                const LoyaltyRules &rules, OptId tabToClose)
{
    return run([doc, numbering, rules, tabToClose](SqlConn &c) {
        Transaction tx(c);
        const qint64 n = takeNumberTx(c, numbering.prefix, numbering.counter);
        Invoice numbered = doc;
        numbered.number = documentNumber(numbering.prefix, n);
        NumberedDocument done;
        done.id = insertDocumentTx(c, numbered, rules);
        if (tabToClose)
            dbrows::closeTabTx(c, *tabToClose, done.id);
        tx.commit();
        done.number = numbered.number;
        done.nextCounter = counterAfter(n);
        return done;
    });
}

QFuture<NumberedExchange> AppDb::insertNumberedExchange(const Invoice &returned, const Invoice &replacement,
                                                        const DocumentNumbering &numbering,
                                                        const LoyaltyRules &rules)
{
    return run([returned, replacement, numbering, rules](SqlConn &c) {
        Transaction tx(c);
        NumberedExchange done;
        Invoice ret = returned;
        const qint64 first = takeNumberTx(c, numbering.prefix, numbering.counter);
        ret.number = documentNumber(numbering.prefix, first);
        done.ids.returnId = insertDocumentTx(c, ret, rules);
        // The return's number is on file now, so the replacement's comes above it.
        if (first >= kLargestCounter)
            numbersUsedUp();
        Invoice rep = replacement;
        const qint64 second = takeNumberTx(c, numbering.prefix, first + 1);
        rep.number = documentNumber(numbering.prefix, second);
        done.ids.replacementId = insertDocumentTx(c, rep, rules);
        tx.commit();
        done.returnNumber = ret.number;
        done.replacementNumber = rep.number;
        done.nextCounter = counterAfter(second);
        return done;
    });
}

QFuture<void> AppDb::updateInvoice(const Invoice &doc)
{
    return run([doc](SqlConn &c) {
        if (!doc.id)
            throw DbError("A document without an id can't be updated");
        const qint64 id = *doc.id;
        Transaction tx(c);
        restoreInventory(c, c.query(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id=?"), {id}));
        c.execute(QStringLiteral("DELETE FROM invoice_lines WHERE invoice_id=?"), {id});
        c.execute(QStringLiteral("DELETE FROM invoice_payments WHERE invoice_id=?"), {id});
        QVariantMap values = doc.toMap();
        values.remove(QStringLiteral("id"));
        values.remove(QStringLiteral("number")); // a document keeps the number it was first saved with
        // A document deleted while it was being edited: writing its lines would lower stock for a
        // document that no longer exists, so the edit fails and nothing of it stays.
        if (c.update(QStringLiteral("invoices"), values, QStringLiteral("id=?"), {id}) == 0)
            throw DbError(QStringLiteral("Document %1 no longer exists").arg(id).toStdString());
        insertLines(c, id, doc.lines);
        insertPayments(c, id, doc.payments);
        tx.commit();
    });
}

QFuture<void> AppDb::deleteInvoice(qint64 id)
{
    return run([id](SqlConn &c) {
        Transaction tx(c);
        restoreInventory(c, c.query(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id=?"), {id}));
        c.execute(QStringLiteral("DELETE FROM invoice_lines WHERE invoice_id=?"), {id});
        c.execute(QStringLiteral("DELETE FROM invoice_payments WHERE invoice_id=?"), {id});
        c.execute(QStringLiteral("DELETE FROM invoices WHERE id=?"), {id});
        tx.commit();
    });
}

namespace {

// The conditions of the document list's filters, joined with " AND ", and their values.
void documentFilters(const AppDb::InvoiceQuery &query, QStringList &where, QVariantList &args)
{
    if (query.fromText) {
        where << QStringLiteral("date >= ?");
        args << *query.fromText;
    }
    if (query.toText) {
        where << QStringLiteral("date <= ?");
        args << *query.toText;
    }
    if (query.itemId) {
        where << QStringLiteral("id IN (SELECT invoice_id FROM invoice_lines WHERE item_id = ?)");
        args << *query.itemId;
    }
    if (query.customerId) {
        where << QStringLiteral("customer_id = ?");
        args << *query.customerId;
    }
}

// A row of the list's columns (id, number, date, customer_name, total, doc_type), straight from
// the statement, its texts appended to the page's `texts`: a page is read at every turn of the
// wheel near the end of the list.
DocumentEntry entryOf(sqlite3_stmt *st, QByteArray &texts, dbrows::DayMemo &days)
{
    const row::UnreadWatch unread;
    const dbrows::StatementRow row(st);
    DocumentEntry e;
    e.id = row.optInt(0);
    e.appendTexts(texts, row.utf8(1), row.utf8(3));
    e.date = row.moment(2, &days);
    e.total = row.optReal(4).value_or(0);
    e.docType = row.text(5, QStringLiteral("invoice"),
                         {QStringLiteral("receipt"), QStringLiteral("invoice"), QStringLiteral("return")});
    e.partlyRead = unread.any();
    return e;
}

} // namespace

QFuture<QList<Invoice>> AppDb::invoices(const InvoiceQuery &query)
{
    QStringList where;
    QVariantList args;
    documentFilters(query, where, args);
    QString sql = QStringLiteral("SELECT * FROM invoices");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY id DESC");
    return run([sql, args](SqlConn &c) {
        QList<Invoice> out;
        const QList<QVariantMap> rows = c.query(sql, args);
        out.reserve(rows.size());
        for (const QVariantMap &r : rows)
            out << Invoice::fromMap(r);
        return out;
    });
}

QFuture<AppDb::DocumentPage> AppDb::documentPage(const InvoiceQuery &query, std::optional<qint64> belowId,
                                                 int limit, std::optional<qint64> throughId)
{
    QStringList where;
    QVariantList args;
    documentFilters(query, where, args);
    // Pages follow the ids down, never an offset: a row deleted or added above a page moves no
    // row of the pages below it.
    QStringList paged = where;
    paged << QStringLiteral("id < ?");
    const QString columns =
        QStringLiteral("SELECT id, number, date, customer_name, total, doc_type FROM invoices");
    const QString order = QStringLiteral(" ORDER BY id DESC LIMIT ?");
    const QString first =
        columns + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
        order;
    const QString next = columns + QStringLiteral(" WHERE ") + paged.join(QStringLiteral(" AND ")) + order;
    limit = std::max(limit, 1);
    return run([first, next, args, belowId, limit, throughId](SqlConn &c) {
        DocumentPage page;
        std::optional<qint64> below = belowId;
        for (;;) {
            QVariantList values = args;
            if (below)
                values << *below;
            // One row more than asked tells whether another page follows.
            values << limit + 1;
            QList<DocumentEntry> read;
            read.reserve(limit + 1);
            QByteArray texts;
            texts.reserve(qsizetype(limit + 1) * 32);
            dbrows::DayMemo days;
            c.forEach(below ? next : first, values,
                      [&read, &texts, &days](sqlite3_stmt *st) { read << entryOf(st, texts, days); });
            for (DocumentEntry &e : read)
                e.shareTexts(texts);
            page.more = read.size() > limit;
            if (page.more)
                read.removeLast();
            const OptId last = read.isEmpty() ? OptId() : read.last().id;
            if (page.documents.isEmpty())
                page.documents = std::move(read);
            else
                page.documents += read;
            if (!page.more || !last || !throughId || *last <= *throughId)
                break;
            below = last;
        }
        return page;
    });
}

QFuture<std::optional<Invoice>> AppDb::invoice(qint64 id)
{
    return run([id](SqlConn &c) -> std::optional<Invoice> {
        const std::optional<QVariantMap> r =
            c.queryOne(QStringLiteral("SELECT * FROM invoices WHERE id=?"), {id});
        if (!r)
            return std::nullopt;
        Invoice doc = Invoice::fromMap(*r);
        doc.lines = linesOf(c, id);
        doc.payments = paymentsOf(c, id);
        doc.partlyRead = doc.partlyRead || partlyReadCount(doc.lines) > 0 || partlyReadCount(doc.payments) > 0;
        return doc;
    });
}

QFuture<QList<Invoice>> AppDb::returnsFor(qint64 invoiceId)
{
    return run([invoiceId](SqlConn &c) {
        QList<Invoice> out;
        for (const QVariantMap &r :
             c.query(QStringLiteral("SELECT * FROM invoices WHERE related_invoice_id=? ORDER BY id"),
                     {invoiceId})) {
            Invoice doc = Invoice::fromMap(r);
            if (doc.id)
                doc.lines = linesOf(c, *doc.id);
            out << doc;
        }
        return out;
    });
}
