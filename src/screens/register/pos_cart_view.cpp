/*
 * Shows the cart's lines as a scrolling list of rows that follows the cart's signals.
 * CartLinesView keeps `_rows` and `_dividers` parallel to the cart's lines and inserts, redraws,
 * removes or rebuilds rows when the cart reports a line added, changed, removed or reset. Each
 * CartRow only shows the texts it is handed and reports taps. At tap time a tap is turned into a
 * line index by finding its row in `_rows`. Minus and plus go straight to the cart, while price,
 * quantity and notes taps are emitted again for the owner; thumbnails come from the catalog model
 * and are redrawn when a photo arrives.
 */
#include "screens/register/pos_cart_view.h"

#include "text/format.h"
#include "text/l10n.h"
#include "sales/cart.h"
#include "sales/catalog_model.h"
#include "screens/register/pos_catalog_tiles.h"
#include "widgets/app_icons.h"
#include "widgets/mnemonic_text.h"
#include "widgets/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Side of a thumbnail in logical pixels; the row's thumbnail label is fixed to this size too.
constexpr int kThumb = 40;

QPixmap roundedThumb(const QImage &photo, const QString &initial, const QString &name, qreal dpr)
{
    // The pixmap is sized in device pixels, then tagged with the ratio, so drawing in 40×40
    // logical units stays sharp. At a ratio of 2 the pixmap is 80×80.
    QPixmap pm(QSize(kThumb, kThumb) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, kThumb, kThumb), 8, 8);
    p.setClipPath(clip);
    if (!photo.isNull()) {
        // Scaled to cover the square and centred. For example, an 80×40 photo becomes 80×40, drawn
        // at x = -20, so its middle shows and the rounded clip cuts the sides.
        const QSize scaled = photo.size().scaled(QSize(kThumb, kThumb), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRect(QPoint((kThumb - scaled.width()) / 2, (kThumb - scaled.height()) / 2), scaled),
                    photo);
    } else {
        // Without a photo, the square is filled with a colour chosen from the name, with the
        // initial drawn on it.
        p.fillRect(QRect(0, 0, kThumb, kThumb), CatalogTileDelegate::initialColour(name));
        QFont f = p.font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(theme::onPrimary);
        p.drawText(QRect(0, 0, kThumb, kThumb), Qt::AlignCenter, initial);
    }
    return pm;
}

// One line of text; what does not fit ends in an ellipsis. text() keeps the whole text.
class OneLineLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    // Paints the text itself, elided to the contents width, on one line, keeping the label's
    // alignment; the full text stays in text().
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

// No focus, so tapping a step button leaves the keyboard focus where it was.
QToolButton *stepButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    b->setFixedSize(28, 28);
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setBold(true);
    b->setFont(f);
    return b;
}

} // namespace

QString ElidingButton::displayedText() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The width comes from the style's contents rectangle, so the button's padding is taken off
    // before eliding.
    const QRect room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
}

void ElidingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Painting uses the same elided text that displayedText returns.
    option.text = displayedText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

CartRow::CartRow(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    _thumb = new QLabel(this);
    _thumb->setObjectName(QStringLiteral("posLineThumb"));
    _thumb->setFixedSize(kThumb, kThumb);
    layout->addWidget(_thumb);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(0);
    _name = new OneLineLabel(this);
    _name->setObjectName(QStringLiteral("posLineName"));
    _name->setTextFormat(Qt::PlainText);
    _name->setMinimumWidth(40);
    // An ignored width policy keeps a long name from widening the row; the name is elided instead,
    // down to 40 pixels.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont nameFont = _name->font();
    nameFont.setWeight(QFont::DemiBold);
    _name->setFont(nameFont);
    middle->addWidget(_name);
    _price = new QPushButton(this);
    _price->setObjectName(QStringLiteral("posLinePrice"));
    _price->setFlat(true);
    _price->setFocusPolicy(Qt::NoFocus);
    _price->setCursor(Qt::PointingHandCursor);
    _price->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(highlight); text-align: left; padding: 0; "
                       "border: none; font-size: 8pt; }"));
    middle->addWidget(_price, 0, Qt::AlignLeft);
    layout->addLayout(middle, 1);

    _notes = new QToolButton(this);
    _notes->setObjectName(QStringLiteral("posLineNotes"));
    _notes->setToolTip(L10n::t(QStringLiteral("itemNotes")));
    _notes->setFocusPolicy(Qt::NoFocus);
    _notes->setAutoRaise(true);
    _notes->setFixedSize(28, 28);
    _notes->setIconSize(QSize(20, 20));
    // Hidden until showNotes shows it, which draw does only while a tab is loaded.
    _notes->hide();
    layout->addWidget(_notes);

    _minus = stepButton(QStringLiteral("−"), QStringLiteral("posLineMinus"), this);
    layout->addWidget(_minus);
    _qty = new ElidingButton(this);
    _qty->setObjectName(QStringLiteral("posLineQty"));
    _qty->setFlat(true);
    _qty->setFocusPolicy(Qt::NoFocus);
    // The fixed 32-pixel width is why long quantities are elided.
    _qty->setFixedWidth(32);
    _qty->setStyleSheet(QStringLiteral("QPushButton { font-weight: bold; border: none; padding: 0; }"));
    layout->addWidget(_qty);
    _plus = stepButton(QStringLiteral("+"), QStringLiteral("posLinePlus"), this);
    layout->addWidget(_plus);

    _amount = new QLabel(this);
    _amount->setObjectName(QStringLiteral("posLineAmount"));
    _amount->setMinimumWidth(60);
    _amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont amountFont = _amount->font();
    amountFont.setWeight(QFont::DemiBold);
    _amount->setFont(amountFont);
    layout->addWidget(_amount);

    // Every clickable part is forwarded as a row signal; the row itself never changes the cart.
    connect(_price, &QPushButton::clicked, this, &CartRow::priceTapped);
    connect(_qty, &QPushButton::clicked, this, &CartRow::qtyTapped);
    connect(_minus, &QToolButton::clicked, this, &CartRow::minusTapped);
    connect(_plus, &QToolButton::clicked, this, &CartRow::plusTapped);
    connect(_notes, &QToolButton::clicked, this, &CartRow::notesTapped);
}

void CartRow::showNotes(bool shown, bool filled)
{
    _notes->setVisible(shown);
    // The icon shows whether the line carries anything: filled when true, plain otherwise.
    _notes->setIcon(appIcon(filled ? QStringLiteral("note_filled") : QStringLiteral("note")));
    _notes->setProperty("filled", filled);
}

void CartRow::display(const QString &name, const QImage &thumbnail, const QString &initial,
                      const QString &price, const QString &qty, const QString &amount)
{
    // The thumbnail is re-rendered on every call, at the widget's current pixel ratio.
    _thumb->setPixmap(roundedThumb(thumbnail, initial, name, devicePixelRatioF()));
    _name->setText(name);
    _name->setToolTip(name);
    _price->setText(mnemonicSafe(price));
    _qty->setText(mnemonicSafe(qty));
    // A quantity too long for its column shows its start; the whole figure is a hover away.
    _qty->ensurePolished();
    _qty->setToolTip(_qty->isElided() ? qty : QString());
    _amount->setText(amount);
}

CartLinesView::CartLinesView(sales::Cart &cart, sales::CatalogModel &photos, QWidget *parent)
    : QScrollArea(parent), _cart(cart), _photos(photos)
{
    setObjectName(QStringLiteral("posCartLines"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body = new QWidget(this);
    _body->setObjectName(QStringLiteral("posCartBody"));
    _layout = new QVBoxLayout(_body);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    // The empty notice and a stretch always sit after the rows. Rows and dividers are inserted in
    // front of them.
    _empty = new QLabel(L10n::t(QStringLiteral("emptyCart")), _body);
    _empty->setObjectName(QStringLiteral("posEmptyCart"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setStyleSheet(theme::sheet(QStringLiteral("color: @muted; padding: 24px;")));
    _layout->addWidget(_empty, 1);
    _layout->addStretch(1);
    setWidget(_body);

    connect(&_cart, &sales::Cart::lineAdded, this, &CartLinesView::insertRow);
    connect(&_cart, &sales::Cart::lineChanged, this, &CartLinesView::draw);
    connect(&_cart, &sales::Cart::lineRemoved, this, &CartLinesView::removeRow);
    connect(&_cart, &sales::Cart::linesReset, this, &CartLinesView::rebuild);
    connect(&_photos, &sales::CatalogModel::photoArrived, this, &CartLinesView::photoArrived);
    // The notes buttons come and go with a loaded tab.
    connect(&_cart, &sales::Cart::saleChanged, this, [this] {
        if (_cart.currentTab().has_value() == _tabLoaded)
            return;
        _tabLoaded = _cart.currentTab().has_value();
        for (int i = 0; i < _rows.size(); ++i)
            draw(i);
    });
    // The starting state is read before rebuild, so the first draws already show or hide the notes
    // buttons correctly.
    _tabLoaded = _cart.currentTab().has_value();
    rebuild();
}

void CartLinesView::insertRow(int index)
{
    const sales::CartLine &line = _cart.line(index);
    // Each item with an id hands its stored photo to the model, so photoFor can find it when the
    // row is drawn.
    if (line.item.id)
        _photos.rememberPhoto(*line.item.id, line.item.photoBase64);
    auto *row = new CartRow(_body);
    auto *divider = new QFrame(_body);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: palette(midlight);"));
    // Layout: [row0, div0, row1, div1, ..., empty, stretch]
    _layout->insertWidget(2 * index, row);
    _layout->insertWidget(2 * index + 1, divider);
    row->show();
    divider->show();
    _rows.insert(index, row);
    _dividers.insert(index, divider);
    connect(row, &CartRow::priceTapped, this, [this, row] {
        // The row's position is looked up at tap time, so it is still right after earlier lines
        // are removed; a row no longer listed gives -1 and is ignored.
        if (const int i = int(_rows.indexOf(row)); i >= 0)
            emit priceTapped(i);
    });
    connect(row, &CartRow::qtyTapped, this, [this, row] {
        if (const int i = int(_rows.indexOf(row)); i >= 0)
            emit qtyTapped(i);
    });
    connect(row, &CartRow::notesTapped, this, [this, row] {
        if (const int i = int(_rows.indexOf(row)); i >= 0)
            emit notesTapped(i);
    });
    connect(row, &CartRow::minusTapped, this, [this, row] {
        if (const int i = int(_rows.indexOf(row)); i >= 0)
            _cart.minus(i);
    });
    connect(row, &CartRow::plusTapped, this, [this, row] {
        if (const int i = int(_rows.indexOf(row)); i >= 0)
            _cart.plus(i);
    });
    draw(index);
    // Object names are renumbered after every insert, because rows after this one have moved by
    // one.
    renameRows();
    updateEmpty();
}

void CartLinesView::showLine(int index)
{
    CartRow *r = row(index);
    if (!r)
        return;
    // The rows are placed now rather than at the next layout pass, so the row's place is known.
    _layout->activate();
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &relayout);
    ensureWidgetVisible(r, 0, 0);
}

void CartLinesView::removeRow(int index)
{
    // An index outside the rows is ignored.
    if (index < 0 || index >= _rows.size())
        return;
    // A row and its divider are removed together, which keeps the two lists parallel. Deleting a
    // widget also takes it out of the layout.
    delete _rows.takeAt(index);
    delete _dividers.takeAt(index);
    renameRows();
    updateEmpty();
}

void CartLinesView::rebuild()
{
    // Every row and divider is deleted, then one row is inserted per cart line, in order.
    qDeleteAll(_rows);
    qDeleteAll(_dividers);
    _rows.clear();
    _dividers.clear();
    for (int i = 0; i < _cart.lineCount(); ++i)
        insertRow(i);
    updateEmpty();
}

void CartLinesView::draw(int index)
{
    // A row is drawn only when both the row and the cart line exist.
    if (index < 0 || index >= _rows.size() || index >= _cart.lineCount())
        return;
    ++_draws;
    const sales::CartLine &line = _cart.line(index);
    // A line without an item id has no photo and gets the coloured initial instead.
    const QImage photo = line.item.id ? _photos.photoFor(*line.item.id) : QImage();
    _rows[index]->display(line.item.name, photo, sales::CatalogModel::initialOf(line.item.name),
                          money(line.price), qtyStr(line.qty), money(line.amount()));
    // The notes button shows only while a tab is loaded. It is drawn filled when the line has
    // notes or a seat.
    _rows[index]->showNotes(_tabLoaded, !line.notes.isEmpty() || line.seat.has_value());
}

void CartLinesView::renameRows()
{
    for (int i = 0; i < _rows.size(); ++i)
        _rows[i]->setObjectName(QStringLiteral("posLine_%1").arg(i));
}

void CartLinesView::photoArrived(qint64 itemId)
{
    // Every row whose line sells this item is redrawn; the loop stops at the shorter of the cart
    // and the rows.
    for (int i = 0; i < _cart.lineCount() && i < _rows.size(); ++i)
        if (_cart.line(i).item.id == itemId)
            draw(i);
}

void CartLinesView::updateEmpty()
{
    // The empty notice shows only when there are no rows.
    _empty->setVisible(_rows.isEmpty());
}
