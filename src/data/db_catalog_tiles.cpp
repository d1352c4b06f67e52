// The register's catalog tiles: the item list without pictures, and the pictures on demand.

#include "db.h"
#include "db_rows.h"

#include <memory>
#include <sqlite3.h>

namespace {

// Every column of an item but its photo: a photo of tens of kilobytes per tile would make each
// keystroke in the search field carry the pictures of the whole catalog.
const char *const kTileColumns =
    "id, name, price, inventory, reorder_threshold, barcode, tax_percent, unit, parent_item_id, "
    "variant_label, "
    "created_by_staff_id, created_by_staff_name, updated_by_staff_id, updated_by_staff_name";

// The catalog is read on every keystroke, so its rows go straight from the statement into
// items, under the same reading rules as Item::fromMap (a value of the wrong kind reads as the
// field's fallback and marks the item as partly read), without a map per row.
class TileReader
{
public:
    explicit TileReader(sqlite3_stmt *st) : _row(st) {}

    Item item() const
    {
        const row::UnreadWatch unread;
        Item i;
        i.id = _row.optInt(0);
        i.name = _row.text(1);
        i.price = _row.optReal(2).value_or(0);
        i.inventory = _row.optReal(3);
        i.reorderThreshold = _row.optReal(4);
        i.barcode = _row.text(5);
        i.taxPercent = _row.optReal(6);
        i.unit = _row.text(7, QStringLiteral("pc"));
        i.parentItemId = _row.optInt(8);
        i.variantLabel = _row.text(9);
        i.createdByStaffId = _row.optInt(10);
        i.createdByStaffName = _row.text(11);
        i.updatedByStaffId = _row.optInt(12);
        i.updatedByStaffName = _row.text(13);
        i.partlyRead = unread.any();
        return i;
    }

private:
    dbrows::StatementRow _row;
};

QList<Item> readTiles(SqlConn &c, const QString &sql, const QString &pattern)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(c.handle(), utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errmsg(c.handle()), sqlite3_errcode(c.handle()));
    // Finalised on every way out, an error of a row included.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(st, sqlite3_finalize);
    if (!pattern.isNull()) {
        const QByteArray p = pattern.toUtf8();
        if (sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            throw DbError(sqlite3_errmsg(c.handle()), sqlite3_errcode(c.handle()));
    }
    QList<Item> out;
    const TileReader reader(st);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw DbError(sqlite3_errmsg(c.handle()), rc);
        out << reader.item();
    }
    return out;
}

} // namespace

QFuture<QList<Item>> AppDb::catalogItems(const QString &q)
{
    return run([q](SqlConn &c) {
        const QString text = q.trimmed();
        const QString select = QStringLiteral("SELECT ") + QString::fromLatin1(kTileColumns) +
                               QStringLiteral(" FROM items WHERE parent_item_id IS NULL");
        const QString order = QStringLiteral(" ORDER BY name COLLATE NOCASE");
        if (text.isEmpty())
            return readTiles(c, select + order, QString());
        // The same name filter as `items`: the text is bound as a LIKE pattern.
        return readTiles(c, select + QStringLiteral(" AND name LIKE ?") + order,
                         QString(QLatin1Char('%') + text + QLatin1Char('%')));
    });
}

QFuture<QHash<qint64, QString>> AppDb::itemPhotos(const QList<qint64> &ids)
{
    return run([ids](SqlConn &c) {
        QHash<qint64, QString> out;
        // One bound id per placeholder, in slices well under SQLite's limit of variables.
        constexpr qsizetype kSlice = 500;
        for (qsizetype from = 0; from < ids.size(); from += kSlice) {
            const QList<qint64> slice = ids.mid(from, kSlice);
            QStringList marks;
            QVariantList args;
            for (qint64 id : slice) {
                marks << QStringLiteral("?");
                args << id;
            }
            const QString sql =
                QStringLiteral("SELECT id, photo_base64 FROM items WHERE photo_base64 <> '' AND id IN (") +
                marks.join(QLatin1Char(',')) + QStringLiteral(")");
            for (const QVariantMap &r : c.query(sql, args))
                out.insert(r.value(QStringLiteral("id")).toLongLong(),
                           r.value(QStringLiteral("photo_base64")).toString());
        }
        return out;
    });
}
