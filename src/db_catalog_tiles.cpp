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
    explicit TileReader(sqlite3_stmt *st) : _st(st) {}

    Item item() const
    {
        const row::UnreadWatch unread;
        Item i;
        i.id = optInt(0, "id");
        i.name = text(1, "name");
        i.price = optReal(2, "price").value_or(0);
        i.inventory = optReal(3, "inventory");
        i.reorderThreshold = optReal(4, "reorder_threshold");
        i.barcode = text(5, "barcode");
        i.taxPercent = optReal(6, "tax_percent");
        i.unit = text(7, "unit", QStringLiteral("pc"));
        i.parentItemId = optInt(8, "parent_item_id");
        i.variantLabel = text(9, "variant_label");
        i.createdByStaffId = optInt(10, "created_by_staff_id");
        i.createdByStaffName = text(11, "created_by_staff_name");
        i.updatedByStaffId = optInt(12, "updated_by_staff_id");
        i.updatedByStaffName = text(13, "updated_by_staff_name");
        i.partlyRead = unread.any();
        return i;
    }

private:
    OptId optInt(int c, [[maybe_unused]] const char *key) const
    {
        switch (sqlite3_column_type(_st, c)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(_st, c);
        default:
            row::noteUnreadable();
            return std::nullopt;
        }
    }
    std::optional<double> optReal(int c, [[maybe_unused]] const char *key) const
    {
        switch (sqlite3_column_type(_st, c)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return double(sqlite3_column_int64(_st, c));
        case SQLITE_FLOAT:
            return sqlite3_column_double(_st, c);
        default:
            row::noteUnreadable();
            return std::nullopt;
        }
    }
    QString text(int c, [[maybe_unused]] const char *key, const QString &fallback = {}) const
    {
        switch (sqlite3_column_type(_st, c)) {
        case SQLITE_NULL:
            return fallback;
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(_st, c)),
                                     sqlite3_column_bytes(_st, c));
        default:
            row::noteUnreadable();
            return fallback;
        }
    }

    sqlite3_stmt *_st;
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
