/*
 * Draws the quick-sale tiles. Each tile is a button painting a rounded card: the item's photo, or
 * its first letter on a tinted area, above its name and price. The grid owns the tiles and
 * recreates them on each setItems, emitting the tile's item when one is clicked. It lays the tiles
 * out itself in equal columns worked out from its width. heightForWidth tells a layout exactly how
 * tall the rows need to be.
 */
#include "widgets/quick_sale_tiles.h"

#include "text/format.h"
#include "widgets/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

QuickSaleTile::QuickSaleTile(const Item &item, QWidget *parent) : QAbstractButton(parent), _item(item)
{
    setObjectName(QStringLiteral("quickSaleTile_%1").arg(item.id.value_or(0)));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(item.name);
    setAccessibleName(item.name);
    // The photo is decoded once here, not on every paint; data that does not decode leaves a null
    // image, and the letter is drawn instead.
    if (!item.photoBase64.isEmpty())
        _photo = QImage::fromData(QByteArray::fromBase64(item.photoBase64.toLatin1()));
}

QString QuickSaleTile::letterOf(const QString &name)
{
    // An empty name shows "?".
    if (name.isEmpty())
        return QStringLiteral("?");
    // The first character as the reader sees it: a letter with its combining marks, or a pair
    // of surrogates.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

void QuickSaleTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(card, 12, 12);
    p.fillPath(clip, palette().color(QPalette::Base));
    p.save();
    p.setClipPath(clip);

    QFont nameFont = font();
    nameFont.setPointSizeF(12);
    nameFont.setWeight(QFont::DemiBold);
    QFont priceFont = font();
    priceFont.setPointSizeF(11);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int priceHeight = QFontMetrics(priceFont).height();
    const int textHeight = nameHeight + priceHeight + 8;
    // The picture takes whatever height the text block leaves, and 0 on a tile too short for it.
    const QRect picture(0, 0, width(), std::max(0, height() - textHeight));

    if (!_photo.isNull()) {
        // Cover the picture area, cutting what does not fit.
        const QImage scaled =
            _photo.scaled(picture.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // The offset centres the crop. For example, a 200×100 photo over a 100×100 area scales to
        // 200×100, and the offset of (50, 0) keeps its middle.
        const QPoint offset((scaled.width() - picture.width()) / 2, (scaled.height() - picture.height()) / 2);
        p.drawImage(picture, scaled, QRect(offset, picture.size()));
    } else {
        // The primary container colour: a pale tone of the theme's accent.
        QColor container = palette().color(QPalette::Highlight);
        container.setAlphaF(0.18);
        // Base is painted first, so the translucent accent gives the same tone whatever lies
        // behind the tile.
        p.fillRect(picture, palette().color(QPalette::Base));
        p.fillRect(picture, container);
        QFont letterFont = font();
        letterFont.setPointSizeF(28);
        letterFont.setBold(true);
        p.setFont(letterFont);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(picture, Qt::AlignCenter, letterOf(_item.name));
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(nameFont);
    const QRect nameRect(6, picture.bottom() + 4, width() - 12, nameHeight);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(_item.name, Qt::ElideRight, nameRect.width()));
    p.setFont(priceFont);
    const QRect priceRect(6, nameRect.bottom() + 1, width() - 12, priceHeight);
    p.drawText(priceRect, Qt::AlignLeft | Qt::AlignVCenter, money(_item.price));
    // Restoring drops the clip, so the border below is drawn in full.
    p.restore();

    // A focused tile gets a thicker border in the accent colour.
    p.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid),
                  hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
    if (isDown())
        p.fillPath(clip, theme::pressedShade);
}

QuickSaleTileGrid::QuickSaleTileGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("quickSaleGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QuickSaleTileGrid::setItems(const QList<Item> &items)
{
    // The old tiles are deleted, and their click connections go with them.
    qDeleteAll(_tiles);
    _tiles.clear();
    for (const Item &item : items) {
        auto *tile = new QuickSaleTile(item, this);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { emit tileChosen(tile->item()); });
        tile->show();
        _tiles << tile;
    }
    updateGeometry();
    placeTiles();
}

QuickSaleTileGrid::Geometry QuickSaleTileGrid::geometryFor(int width) const
{
    Geometry g;
    if (width <= 0)
        return g;
    // As many columns as needed so that no tile is wider than the limit.
    g.columns = std::max(1, int(std::ceil(double(width + kGap) / double(kMaxTileWidth + kGap))));
    // The width left after the gaps is shared equally, rounded down and never below 1.
    g.tileWidth = std::max(1, (width - kGap * (g.columns - 1)) / g.columns);
    g.tileHeight = int(std::round(g.tileWidth / kAspect));
    return g;
}

int QuickSaleTileGrid::heightForWidth(int width) const
{
    if (_tiles.isEmpty())
        return 0;
    const Geometry g = geometryFor(width);
    // Rows by rounded-up division: 5 tiles in 4 columns take 2 rows.
    const int rows = int((_tiles.size() + g.columns - 1) / g.columns);
    // Gaps come only between rows.
    return rows * g.tileHeight + (rows - 1) * kGap;
}

QSize QuickSaleTileGrid::sizeHint() const
{
    // The preferred width holds four tiles at their widest, with their three gaps.
    const int w = 4 * kMaxTileWidth + 3 * kGap;
    return {w, heightForWidth(w)};
}

QSize QuickSaleTileGrid::minimumSizeHint() const
{
    return {kMaxTileWidth / 2, 0};
}

void QuickSaleTileGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The tiles are placed again on each resize, since the column count depends on the width.
    placeTiles();
}

void QuickSaleTileGrid::placeTiles()
{
    const Geometry g = geometryFor(width());
    for (int i = 0; i < _tiles.size(); ++i) {
        // Tiles are placed row after row, in list order.
        const int row = i / g.columns, column = i % g.columns;
        _tiles[i]->setGeometry(column * (g.tileWidth + kGap), row * (g.tileHeight + kGap), g.tileWidth,
                               g.tileHeight);
    }
}
