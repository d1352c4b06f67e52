#pragma once

#include "data/models.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QWidget>

// One quick-sale tile: the item's photo, or its first letter on the primary container colour,
// above its name and price as they were when the tiles were read.
class QuickSaleTile : public QAbstractButton
{
    Q_OBJECT
public:
    QuickSaleTile(const Item &item, QWidget *parent = nullptr);

    const Item &item() const { return _item; }
    // The letter shown without a photo: the first character of the name in upper case, "?"
    // for an empty name.
    static QString letterOf(const QString &name);
    bool hasPhoto() const { return !_photo.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Item _item;
    QImage _photo;
};

// The grid of tiles in the invoice editor's quick-sale panel: each tile at most 110 logical
// pixels wide, 8 apart both ways, 0.85 times as wide as high. It takes the height it needs.
class QuickSaleTileGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxTileWidth = 110;
    static constexpr int kGap = 8;
    static constexpr double kAspect = 0.85; // width / height

    explicit QuickSaleTileGrid(QWidget *parent = nullptr);

    void setItems(const QList<Item> &items);
    QList<QuickSaleTile *> tiles() const { return _tiles; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tileChosen(const Item &item);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Geometry
    {
        int columns = 1;
        int tileWidth = kMaxTileWidth;
        int tileHeight = int(kMaxTileWidth / kAspect);
    };
    Geometry geometryFor(int width) const;
    void placeTiles();

    QList<QuickSaleTile *> _tiles;
};
