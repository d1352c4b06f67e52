/*
 * Serves the register's catalog grid from database reads that report back through settle with a
 * success and a failure callback. search stamps each request with a rising generation in _asked.
 * Only the answer carrying the latest generation replaces the rows and rebuilds the id-to-row
 * index, and _answered records the last generation answered. Photos load lazily: photoFor returns
 * a cached image or queues the id, and ids queued in one event-loop pass are read together in one
 * itemPhotos call. Arriving images are cached, then signalled per row through dataChanged and
 * announced with photoArrived.
 */
#include "sales/catalog_model.h"

#include "base/answer.h"
#include "data/db.h"

#include <QCoreApplication>
#include <QTimer>

namespace sales {

QImage decodeItemPhoto(const QString &base64)
{
    if (base64.isEmpty())
        return {};
    // Decoding stops on any invalid base64 character, giving a null image rather than partial
    // data.
    const auto bytes =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return {};
    QImage img = QImage::fromData(*bytes);
    if (img.isNull())
        return {};
    // Larger images are scaled down keeping their aspect ratio, for example 640×480 becomes
    // 320×240.
    if (img.width() > kCatalogPhotoSide || img.height() > kCatalogPhotoSide)
        img = img.scaled(kCatalogPhotoSide, kCatalogPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return img;
}

CatalogModel::CatalogModel(AppDb &db, QObject *parent) : QAbstractListModel(parent), _db(db) {}

bool CatalogModel::isOutOfStock(const Item &item)
{
    // Untracked items, with no inventory value, never count as out of stock.
    return item.inventory && *item.inventory <= 0;
}

QString CatalogModel::initialOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // A whole character, so a letter outside the basic plane is not cut in half.
    const int n = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(n).toUpper();
}

void CatalogModel::search(const QString &text)
{
    _text = text;
    // Example: typing "a" then "ab" asks generations 1 and 2. If the answer for 1 arrives after 2
    // was asked, it is dropped, and isCurrent stays false until answer 2 arrives.
    const quint64 generation = ++_asked;
    settle(
        _db.catalogItems(text), this,
        [this, generation](const QList<Item> &items) {
            if (generation != _asked)
                return; // a later search is on its way
            _answered = generation;
            beginResetModel();
            _items = items;
            // Items without an id get no entry, so a photo arriving for them updates no row.
            _rowOfId.clear();
            for (int i = 0; i < _items.size(); ++i)
                if (_items[i].id)
                    _rowOfId.insert(*_items[i].id, i);
            endResetModel();
            emit loaded();
        },
        [this, generation](const QString &message) {
            // An older search's failure does not mark the latest as answered, but loadFailed is
            // emitted either way.
            if (generation == _asked)
                _answered = generation;
            emit loadFailed(message);
        });
}

QImage CatalogModel::photoFor(qint64 itemId) const
{
    auto it = _photos.constFind(itemId);
    if (it != _photos.constEnd())
        return *it;
    // The null image returned now is replaced later through dataChanged on PhotoRole once the read
    // completes.
    requestPhoto(itemId);
    return {};
}

void CatalogModel::rememberPhoto(qint64 itemId, const QString &base64)
{
    // An entry already cached, even a null one, is not replaced. An empty text caches nothing, so
    // a later photoFor still reads it.
    if (_photos.contains(itemId) || base64.isEmpty())
        return;
    _photos.insert(itemId, decodeItemPhoto(base64));
}

void CatalogModel::requestPhoto(qint64 itemId) const
{
    // An id that is already queued or being read is not asked for again.
    if (_fetching.contains(itemId) || _wanted.contains(itemId))
        return;
    _wanted.insert(itemId);
    if (_fetchQueued)
        return;
    // One timer per pass: fetchPhotos clears this flag before it reads.
    _fetchQueued = true;
    // The tiles painted in one pass ask together: one read for all of them.
    QTimer::singleShot(0, const_cast<CatalogModel *>(this), &CatalogModel::fetchPhotos);
}

void CatalogModel::fetchPhotos()
{
    _fetchQueued = false;
    if (_wanted.isEmpty())
        return;
    const QList<qint64> ids(_wanted.begin(), _wanted.end());
    // The batch is taken and cleared before the read, so ids asked while it is pending form the
    // next batch.
    _wanted.clear();
    for (qint64 id : ids)
        _fetching.insert(id);
    settle(
        _db.itemPhotos(ids), this,
        [this, ids](const QHash<qint64, QString> &photos) { photosArrived(photos, ids); },
        [this, ids](const QString &message) {
            // Failed ids are not cached, so the next photoFor asks for them again.
            for (qint64 id : ids)
                _fetching.remove(id);
            emit loadFailed(message);
        });
}

void CatalogModel::photosArrived(const QHash<qint64, QString> &photos, const QList<qint64> &asked)
{
    // Iterates the ids asked, not those returned. An id missing from the answer decodes from an
    // empty string into a null image, is cached as having no photo, and is not read again.
    for (qint64 id : asked) {
        _fetching.remove(id);
        const QImage photo = decodeItemPhoto(photos.value(id));
        _photos.insert(id, photo);
        if (photo.isNull())
            continue;
        const auto row = _rowOfId.constFind(id);
        if (row != _rowOfId.constEnd()) {
            const QModelIndex idx = index(*row);
            emit dataChanged(idx, idx, {PhotoRole});
        }
        emit photoArrived(id);
    }
}

int CatalogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant CatalogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _items.size())
        return {};
    const Item &item = _items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case OutOfStockRole:
        return isOutOfStock(item);
    case PhotoRole:
        // Asking for this role is what starts the photo read.
        return item.id ? photoFor(*item.id) : QImage();
    case InitialRole:
        return initialOf(item.name);
    case PriceRole:
        return item.price;
    default:
        return {};
    }
}

Qt::ItemFlags CatalogModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= _items.size())
        return Qt::NoItemFlags;
    // A dimmed tile takes no tap.
    if (isOutOfStock(_items.at(index.row())))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

} // namespace sales
