#pragma once

// Pieces that several groups of database operations share. Used on the database worker only.

#include "db.h"

namespace dbrows {

// A record's row without its id: ids are given by the table, and an update must not move a row.
inline QVariantMap withoutId(QVariantMap row)
{
    row.remove(QStringLiteral("id"));
    return row;
}

// Every row becomes a record: a value that can't be read takes its field's fallback and marks
// the record `partlyRead` (count them with partlyReadCount), so one damaged value never costs
// the list its other rows.
template <class R> QList<R> recordsFrom(const QList<QVariantMap> &rows)
{
    QList<R> out;
    out.reserve(rows.size());
    for (const QVariantMap &r : rows)
        out << R::fromMap(r);
    return out;
}

// A column of the current row as the maps of SqlConn::query hold it: integer, real, text, bytes
// or null.
QVariant columnValue(sqlite3_stmt *st, int column);

// The columns of the current row of a statement, read under the rules of the records' fromMap:
// a null reads as the field's fallback, and so does a value of the wrong kind, which also
// counts as unreadable (row::UnreadWatch). For lists read often or long, where a map per row shows.
// The last day `StatementRow::moment` read, as its stored text and as a day.
struct DayMemo
{
    char text[10];
    QDate day;
};

class StatementRow
{
public:
    explicit StatementRow(sqlite3_stmt *st) : _st(st) {}

    OptId optInt(int c) const;
    std::optional<double> optReal(int c) const;
    QString text(int c, const QString &fallback = {}) const;
    // The stored bytes of a text, valid until the statement moves on; empty when null, and empty
    // and unreadable when it is not a text, as `text` reads it.
    QByteArrayView utf8(int c) const;
    // The same, answering the one of `common` (plain ASCII texts) that the value equals, so a
    // text that fills a long list is held once rather than copied for every row.
    QString text(int c, const QString &fallback, std::initializer_list<QString> common) const;
    // A stored moment; empty when null, and empty and unreadable when it is not a text or not a
    // moment parseIsoText reads. A list's moments fall on few days: given a memo, each day is
    // worked out once while the moments read follow it.
    StoredMoment moment(int c, DayMemo *memo = nullptr) const;

private:
    sqlite3_stmt *_st;
};

// The customer's loyalty account, made empty when there is none; runs inside the caller's
// transaction.
qint64 ensureLoyaltyAccountTx(SqlConn &c, qint64 customerId);

// Summed payments per method of the documents dated from `from` to `to` (stored date texts),
// both included. A running job can't wait for another, so jobs that need these figures (the
// close of a cash session) call this directly.
QMap<QString, double> paymentTotalsTx(SqlConn &c, const QString &from, const QString &to);

// The steps of a sale on the caller's transaction: the document, its lines (and their stock),
// its payments, its loyalty under `rules` and its gift cards. Gives the new document's id.
qint64 insertDocumentTx(SqlConn &c, const Invoice &doc, const LoyaltyRules &rules);

// Marks the tab closed now by the document `invoiceId`; runs inside the caller's transaction.
void closeTabTx(SqlConn &c, qint64 tabId, qint64 invoiceId);

} // namespace dbrows
