#pragma once

#include "data/models.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QSet>

class AppDb;

// The register's catalog tiles as a list model: the parent items matching the search text, in
// name order, read without their photos. A tile's photo is read the first time the tile asks
// for it and kept for the life of the model. An answer for an older search text than the
// latest is dropped, so fast typing never shows a stale list.
namespace sales {

class CatalogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        OutOfStockRole = Qt::UserRole + 1, // bool: tracked and at 0 or below; the tile is dimmed and inert
        PhotoRole,                         // QImage: the decoded photo, null while unknown or when none
        InitialRole, // QString: the first character of the name in upper case, "?" if empty
        PriceRole    // double
    };

    explicit CatalogModel(AppDb &db, QObject *parent = nullptr);

    // Asks the database for the items matching `text` (empty: every parent item).
    void search(const QString &text);
    QString searchText() const { return _text; }
    // Whether an answer for the latest search has arrived.
    bool isCurrent() const { return _answered == _asked; }

    const QList<Item> &items() const { return _items; }
    const Item &itemAt(int row) const { return _items.at(row); }
    // The tile rule: a tracked item whose stock is 0 or below.
    static bool isOutOfStock(const Item &item);
    // The first character of the name in upper case, "?" for an empty name.
    static QString initialOf(const QString &name);

    // The cached photo of `itemId`; asks for it once when not known yet. Null while unknown
    // and for items without a photo.
    QImage photoFor(qint64 itemId) const;
    // Keeps a photo already at hand (an item read whole, by a scan), so it is not read again.
    void rememberPhoto(qint64 itemId, const QString &base64);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The answer for the latest search is in the model.
    void loaded();
    // The photo of `itemId` has been read and is not empty.
    void photoArrived(qint64 itemId);
    // Reading the catalog or photos failed; the list stays as it was.
    void loadFailed(const QString &message);

private:
    void requestPhoto(qint64 itemId) const;
    void fetchPhotos();
    void photosArrived(const QHash<qint64, QString> &photos, const QList<qint64> &asked);

    AppDb &_db;
    QString _text;
    quint64 _asked = 0;
    quint64 _answered = 0;
    QList<Item> _items;
    QHash<qint64, int> _rowOfId;
    // Photos already read (a null image: the item has none or it could not be decoded).
    mutable QHash<qint64, QImage> _photos;
    mutable QSet<qint64> _wanted;
    mutable QSet<qint64> _fetching;
    mutable bool _fetchQueued = false;
};

// A stored photo text as an image no larger than kCatalogPhotoSide; null when it is empty or
// can't be decoded.
QImage decodeItemPhoto(const QString &base64);

// The size photos are kept at: enough for a tile of the largest size on a dense screen.
constexpr int kCatalogPhotoSide = 320;

} // namespace sales
