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

// The customer's loyalty account, made empty when there is none; runs inside the caller's
// transaction.
qint64 ensureLoyaltyAccountTx(SqlConn &c, qint64 customerId);

// Summed payments per method of the documents dated from `from` to `to` (stored date texts),
// both included. A running job can't wait for another, so jobs that need these figures (the
// close of a cash session) call this directly.
QMap<QString, double> paymentTotalsTx(SqlConn &c, const QString &from, const QString &to);

// Marks the tab closed now by the document `invoiceId`; runs inside the caller's transaction.
void closeTabTx(SqlConn &c, qint64 tabId, qint64 invoiceId);

} // namespace dbrows
