#include "screens/register/pos_catalog_tiles.h"

#include "text/format.h"
#include "sales/catalog_model.h"
#include "widgets/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <cmath>
#include <iterator>

namespace {

constexpr int kInset = CatalogGrid::kGap / 2; // half the gap on each side of a tile
constexpr int kTextPad = 8;

// Up to two lines of `text` in `rect`, the second cut with an ellipsis.
void drawTwoLines(QPainter *p, const QRect &rect, const QString &text, const QFont &font)
{
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        lines << (i == 1 ? fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width())
                         : text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    p->setFont(font);
    int y = rect.top();
    for (const QString &l : lines) {
        p->drawText(QRect(rect.left(), y, rect.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += fm.lineSpacing();
    }
}

} // namespace

QColor CatalogTileDelegate::initialColour(const QString &name)
{
    // Muted tones of a few hues, picked by the name so a tile keeps its colour.
    return theme::tileTones[qHash(name) % std::size(theme::tileTones)];
}

QSize CatalogTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return _tile + QSize(2 * kInset, 2 * kInset);
}

void CatalogTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect tile = option.rect.adjusted(kInset, kInset, -kInset, -kInset);
    if (index.data(sales::CatalogModel::OutOfStockRole).toBool())
        p->setOpacity(0.4);

    QPainterPath card;
    card.addRoundedRect(QRectF(tile), 10, 10);
    p->fillPath(card, option.palette.base());
    p->setPen(QPen(option.palette.color(QPalette::Mid), 1));
    p->drawPath(card);

    const QFont base = option.font;
    QFont nameFont = base;
    nameFont.setWeight(QFont::DemiBold);
    QFont priceFont = base;
    priceFont.setBold(true);
    const QFontMetrics nameFm(nameFont);
    const QFontMetrics priceFm(priceFont);
    const int textHeight = 2 * nameFm.lineSpacing() + priceFm.height() + 2 * kTextPad;
    const QRect picture(tile.left(), tile.top(), tile.width(), std::max(20, tile.height() - textHeight));

    p->save();
    QPainterPath top;
    top.addRoundedRect(QRectF(picture), 10, 10);
    p->setClipPath(top);
    const QImage photo = index.data(sales::CatalogModel::PhotoRole).value<QImage>();
    if (!photo.isNull()) {
        // Cover the picture area, cropping what sticks out.
        const QSize scaled = photo.size().scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(picture.center() - QPoint(scaled.width() / 2, scaled.height() / 2), scaled);
        p->drawImage(target, photo);
    } else {
        const QString name = index.data(Qt::DisplayRole).toString();
        p->fillRect(picture, initialColour(name));
        QFont initialFont = base;
        initialFont.setPointSize(28);
        initialFont.setBold(true);
        p->setFont(initialFont);
        p->setPen(theme::onPrimary);
        p->drawText(picture, Qt::AlignCenter, index.data(sales::CatalogModel::InitialRole).toString());
    }
    p->restore();

    p->setPen(option.palette.color(QPalette::Text));
    const QRect nameRect(tile.left() + kTextPad, picture.bottom() + kTextPad / 2 + 1,
                         tile.width() - 2 * kTextPad, 2 * nameFm.lineSpacing());
    drawTwoLines(p, nameRect, index.data(Qt::DisplayRole).toString(), nameFont);
    p->setFont(priceFont);
    const QRect priceRect(nameRect.left(), nameRect.bottom() + 1, nameRect.width(), priceFm.height());
    p->drawText(priceRect, Qt::AlignLeft | Qt::AlignVCenter,
                priceFm.elidedText(money(index.data(sales::CatalogModel::PriceRole).toDouble()),
                                   Qt::ElideRight, priceRect.width()));
    p->restore();
}

CatalogGrid::CatalogGrid(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    _delegate = new CatalogTileDelegate(this);
    setItemDelegate(_delegate);
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        // A dimmed tile has no flags at all, so the view never reports it; this is the second
        // guard should a model answer otherwise.
        if (index.isValid() && (index.flags() & Qt::ItemIsEnabled) &&
            !index.data(sales::CatalogModel::OutOfStockRole).toBool())
            emit tileClicked(index.row());
    });
}

QSize CatalogGrid::tileSizeFor(int width)
{
    const int usable = std::max(width, kMaxTileWidth / 2);
    const int columns = std::max(1, int(std::ceil(double(usable) / double(kMaxTileWidth + kGap))));
    const int cell = usable / columns;
    const int w = std::max(40, std::min(kMaxTileWidth, cell - kGap));
    return {w, int(std::lround(w / kWidthToHeight))};
}

void CatalogGrid::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    relayoutTiles();
}

void CatalogGrid::relayoutTiles()
{
    // From the view's own width: the viewport may not have followed the resize yet. The list
    // lays its rows out as if its scroll bar were there, and wraps a cell that ends on the last
    // pixel, so both are kept free (a list that starts scrolling does not reflow either).
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int width =
        contentsRect().width() - std::max(scrollBar, verticalScrollBar()->sizeHint().width()) - 2;
    const QSize tile = tileSizeFor(width);
    if (tile == _delegate->tileSize())
        return;
    _delegate->setTileSize(tile);
    setGridSize(tile + QSize(kGap, kGap));
    doItemsLayout();
}
