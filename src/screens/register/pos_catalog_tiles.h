#pragma once

#include <QListView>
#include <QStyledItemDelegate>

// The register's catalog grid: a virtualised icon-mode list over sales::CatalogModel, so only
// the tiles on screen are painted (and only they fetch their photos), however large the
// catalog. Tiles are at most 160 pixels wide, 10 apart, 0.82 times as wide as high; a tile of
// an item out of stock is drawn at 40 % and takes no click. The grid never takes the focus:
// the register's barcode field keeps it.
class CatalogTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setTileSize(const QSize &size) { _tile = size; }
    QSize tileSize() const { return _tile; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The colour of the square behind an item's initial, steady for a name.
    static QColor initialColour(const QString &name);

private:
    QSize _tile{160, 195};
};

class CatalogGrid : public QListView
{
    Q_OBJECT
public:
    static constexpr int kMaxTileWidth = 160;
    static constexpr int kGap = 10;
    static constexpr double kWidthToHeight = 0.82;

    explicit CatalogGrid(QWidget *parent = nullptr);

    CatalogTileDelegate *tileDelegate() const { return _delegate; }
    // The tile size for a grid `width` pixels wide: as many columns as fit at most 160 wide.
    static QSize tileSizeFor(int width);

signals:
    // A tile that takes clicks was clicked: its row.
    void tileClicked(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayoutTiles();

    CatalogTileDelegate *_delegate;
};
