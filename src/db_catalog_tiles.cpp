// The register's catalog tiles: the item list without pictures, and the pictures on demand.

#include "db.h"
#include "db_rows.h"

namespace {

// Every column of an item but its photo: a photo of tens of kilobytes per tile would make each
// keystroke in the search field read the pictures of the whole catalog.
const QString kTileColumns =
    QStringLiteral("id, name, price, inventory, reorder_threshold, barcode, tax_percent, unit, "
                   "parent_item_id, variant_label, "
                   "created_by_staff_id, created_by_staff_name, updated_by_staff_id, updated_by_staff_name");

} // namespace

QFuture<QList<Item>> AppDb::catalogItems(const QString &q)
{
    return run([q](SqlConn &c) {
        const QString text = q.trimmed();
        if (text.isEmpty())
            return dbrows::recordsFrom<Item>(
                c.query(QStringLiteral("SELECT ") + kTileColumns +
                        QStringLiteral(" FROM items WHERE parent_item_id IS NULL "
                                       "ORDER BY name COLLATE NOCASE")));
        // The same name filter as `items`: the text is bound as a LIKE pattern.
        return dbrows::recordsFrom<Item>(
            c.query(QStringLiteral("SELECT ") + kTileColumns +
                        QStringLiteral(" FROM items WHERE parent_item_id IS NULL AND name LIKE ? "
                                       "ORDER BY name COLLATE NOCASE"),
                    {QString(QLatin1Char('%') + text + QLatin1Char('%'))}));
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
