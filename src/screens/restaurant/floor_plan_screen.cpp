/*
 * Shows the floor plan: it reads the active tables and then the open tabs, lays one TableTile per
 * table on a board, and answers with the tab a tap chose. load fills _tables and _tabsByTable and
 * calls showTables, which rebuilds every tile; refreshTiles sets each tile's state and amount, and
 * placeTiles sets its place, again on each resize of the room through the event filter. While
 * arranging, each pointer move of a tile shifts its table in _tables through dragTable, and the
 * drop stores it with persistPosition, moving it back if storing fails. A tap resumes the table's
 * tab or opens one, and closeWith gives that answer and deletes the screen.
 */
#include "screens/restaurant/floor_plan_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "screens/restaurant/tabs_list_screen.h"
#include "widgets/app_icons.h"
#include "widgets/default_focus.h"
#include "widgets/screen_header.h"
#include "widgets/screen_stack.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace floorplan {

QSize boardSize(QSize room)
{
    // Example: a room of 500×700 gives a board of 476 wide and 676 high, clamped to 520.
    const int w = std::max(0, room.width() - 2 * kMargin);
    const int h = std::clamp(room.height() - 2 * kMargin, 0, kMaxBoardHeight);
    return {w, h};
}

QPoint tilePosition(double posX, double posY, QSize board)
{
    // The free area is the board less one tile. On a 476×520 board it is 360×428, so posX 0.5 puts
    // the tile at x 180 and posY 1 at y 428, its bottom edge on the board's bottom edge.
    const int freeW = std::max(0, board.width() - kTileWidth);
    const int freeH = std::max(0, board.height() - kTileHeight);
    return {qRound(posX * freeW), qRound(posY * freeH)};
}

QPointF dragged(QPointF pos, QPoint delta, QSize board)
{
    // The pixel delta becomes a fraction of the free area. With 360 free pixels, a move of 36 adds
    // 0.1; the max(1, …) keeps a board no wider than a tile from dividing by zero or a negative
    // number.
    const double x = pos.x() + delta.x() / double(std::max(1, board.width() - kTileWidth));
    const double y = pos.y() + delta.y() / double(std::max(1, board.height() - kTileHeight));
    return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

} // namespace floorplan

TableTile::TableTile(const RestaurantTable &table, QWidget *parent) : QAbstractButton(parent), _table(table)
{
    // A table without an id gets the suffix 0.
    setObjectName(QStringLiteral("tableTile_%1").arg(table.id.value_or(0)));
    setFixedSize(floorplan::kTileWidth, floorplan::kTileHeight);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(table.name);
    setAccessibleName(table.name);
}

void TableTile::setState(State state, const QString &amount)
{
    _state = state;
    _amount = amount;
    setAccessibleDescription(amount);
    update();
}

void TableTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill, border;
    switch (_state) {
    case State::Free:
        fill = theme::tableFree;
        border = theme::primary;
        break;
    case State::Occupied:
        fill = theme::tableOccupied;
        border = theme::error;
        break;
    case State::Arranging:
        fill = theme::tableArranging;
        border = theme::tableArrangingBorder;
        break;
    }
    // Inset by a pixel so the stroke, centred on the rectangle's edge, stays mostly inside the
    // widget; focus thickens it from 1.5 to 3.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(border, hasFocus() ? 3 : 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);

    // Recomputed on each paint because the amount font turns bold only when occupied, which can
    // change the amount line's height.
    const Parts at = parts();
    p.setFont(nameFont());
    p.setPen(theme::text);
    p.drawText(at.name, Qt::AlignLeft | Qt::AlignVCenter, shownName());

    p.setFont(font());
    appIcon(QStringLiteral("seat")).paint(&p, at.seatIcon);
    p.drawText(at.seats, Qt::AlignLeft | Qt::AlignVCenter, QString::number(_table.seats));

    // An occupied table shows its amount in the border colour; any other state uses the secondary
    // text colour.
    p.setPen(_state == State::Occupied ? border : theme::textSecondary);
    const QFont amountFont = this->amountFont();
    p.setFont(amountFont);
    p.drawText(at.amount, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(amountFont).elidedText(_amount, Qt::ElideRight, at.amount.width()));
}

QFont TableTile::nameFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QFont TableTile::amountFont() const
{
    QFont f = font();
    f.setBold(_state == State::Occupied);
    return f;
}

TableTile::Parts TableTile::parts() const
{
    // Padding is 10 at the sides and 8 at top and bottom; the seats row starts 6 below the name,
    // its text 20 right of the 16×16 icon. On a 116×92 tile the inner area runs from (10, 8) and
    // is 96 wide and 76 high.
    const QRect inner = rect().adjusted(10, 8, -10, -8);
    const int nameHeight = QFontMetrics(nameFont()).height();
    const int amountHeight = QFontMetrics(amountFont()).height();
    const int seatsTop = inner.top() + nameHeight + 6;
    return {QRect(inner.left(), inner.top(), inner.width(), nameHeight),
            QRect(inner.left(), seatsTop, 16, 16), QRect(inner.left() + 20, seatsTop, inner.width() - 20, 16),
            QRect(inner.left(), inner.bottom() - amountHeight, inner.width(), amountHeight)};
}

QString TableTile::shownName() const
{
    // One line: a line break in the data shows as a blank.
    QString name = shownText(_table.name);
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetrics(nameFont()).elidedText(name, Qt::ElideRight, parts().name.width());
}

void TableTile::mousePressEvent(QMouseEvent *event)
{
    // Outside arranging the press goes to the button, so a release can emit clicked. While
    // arranging it is never passed on, so a drag never emits clicked.
    if (_state != State::Arranging) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Global coordinates, because the tile moves under the pointer and local ones would shift
        // with it.
        _last = event->globalPosition().toPoint();
        _moved = false;
    }
    event->accept();
}

void TableTile::mouseMoveEvent(QMouseEvent *event)
{
    // Without a recorded left press the move is left to the button.
    if (_state != State::Arranging || !_last) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    const QPoint now = event->globalPosition().toPoint();
    const QPoint delta = now - *_last;
    // The last point is updated on every move, so each delta is only the step since the previous
    // event, which dragTable adds to the position.
    _last = now;
    if (delta.isNull())
        return;
    _moved = true;
    if (onDrag)
        onDrag(delta);
    event->accept();
}

void TableTile::mouseReleaseEvent(QMouseEvent *event)
{
    // _last is set only by a left press while arranging; any other release is left to the button,
    // which emits clicked.
    if (!_last) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    _last.reset();
    // A press and release without movement stores nothing.
    if (_moved && onDrop)
        onDrop();
    _moved = false;
    event->accept();
}

FloorPlanScreen::FloorPlanScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                 QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("floorPlanScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 4);
    ScreenHeader *header =
        addHeader(layout, L10n::t(QStringLiteral("floorPlan")), QStringLiteral("floorPlan"));
    _arrange = new QToolButton(this);
    _arrange->setObjectName(QStringLiteral("floorPlanArrange"));
    _arrange->setIcon(appIcon(QStringLiteral("move")));
    _arrange->setIconSize(QSize(24, 24));
    _arrange->setAutoRaise(true);
    _arrange->setToolTip(L10n::t(QStringLiteral("arrangeTables")));
    header->addAction(_arrange);
    offerOnlyWhenWritable(_arrange, _db);
    _openTabs = new QToolButton(this);
    _openTabs->setObjectName(QStringLiteral("floorPlanOpenTabs"));
    _openTabs->setIcon(appIcon(QStringLiteral("tabs")));
    _openTabs->setIconSize(QSize(24, 24));
    _openTabs->setAutoRaise(true);
    _openTabs->setToolTip(L10n::t(QStringLiteral("openTabs")));
    header->addAction(_openTabs);

    _room = new QWidget(this);
    _room->setObjectName(QStringLiteral("floorPlanRoom"));
    _room->installEventFilter(this);
    layout->addWidget(_room, 1);
    _board = new QWidget(_room);
    _board->setObjectName(QStringLiteral("floorPlanBoard"));
    _board->setAutoFillBackground(true);
    QPalette pal = _board->palette();
    pal.setColor(QPalette::Window, theme::floorBoard);
    _board->setPalette(pal);
    // Both stay hidden until showTables decides whether there are tables to show.
    _board->hide();
    _empty = new QLabel(L10n::t(QStringLiteral("noTablesYet")), _room);
    _empty->setObjectName(QStringLiteral("floorPlanEmpty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setStyleSheet(theme::textStyle(theme::muted));
    _empty->hide();

    connect(_arrange, &QToolButton::clicked, this, &FloorPlanScreen::toggleArranging);
    connect(_openTabs, &QToolButton::clicked, this, &FloorPlanScreen::openTabsList);
    // The first table in name order that takes a tap, or the open-tabs button while there is none.
    setFocusTarget([this]() -> QWidget * {
        for (const RestaurantTable &t : _tables)
            if (TableTile *tile = _tiles.value(t.id.value_or(0)); tile && tile->isEnabled())
                return tile;
        return _openTabs;
    });
    load();
}

QFuture<std::optional<SaleTab>> FloorPlanScreen::open(QWidget *from, AppDb &db, ActiveStaffSession &session,
                                                      AppSettings &settings)
{
    // Created without a parent; pushScreen places it, and closeWith deletes it once it has
    // answered.
    auto *screen = new FloorPlanScreen(db, session, settings);
    QFuture<std::optional<SaleTab>> answer = screen->answer();
    pushScreen(from, screen);
    return answer;
}

void FloorPlanScreen::load()
{
    // A plan that can't be read shows no table, never the tables of a read before.
    auto fail = [this](const QString &text) {
        // Clearing before showTables leaves the board empty and shows the no-tables label.
        _tables.clear();
        showTables();
        markLoaded();
        failed(text);
    };
    settle(
        _db.restaurantTables(true), this,
        [this, fail](const QList<RestaurantTable> &tables) {
            // The tabs are read only after the tables, and _tables is replaced only when both
            // reads succeeded, so the tiles never pair new tables with old tabs.
            loadFrom(
                _db.openTabs(),
                [this, tables](const QList<SaleTab> &tabs) {
                    _tables = tables;
                    // In order of opening: the latest tab of a table is the one shown and resumed.
                    _tabsByTable.clear();
                    for (const SaleTab &t : tabs)
                        if (t.tableId)
                            _tabsByTable.insert(*t.tableId, t);
                    _unread.note(this, partlyReadCount(tables) + partlyReadCount(tabs));
                    showTables();
                },
                fail);
        },
        fail);
}

void FloorPlanScreen::showTables()
{
    // Every tile is rebuilt; the callbacks capture the table id rather than the tile, and the id
    // stays valid across rebuilds.
    qDeleteAll(_tiles);
    _tiles.clear();
    // Made in name order, so a later tile lies on top of an earlier one.
    for (const RestaurantTable &t : _tables) {
        // A table without an id gets no tile, yet still counts for whether the board or the empty
        // label shows.
        if (!t.id)
            continue;
        const qint64 id = *t.id;
        auto *tile = new TableTile(t, _board);
        tile->onDrag = [this, id](QPoint delta) {
            dragTable(id, delta);
        };
        tile->onDrop = [this, id] {
            persistPosition(id);
        };
        connect(tile, &QAbstractButton::clicked, this, [this, id] { tapTable(id); });
        // A free table opens a tab when tapped, which the file may not take; a table with a tab
        // only loads it.
        if (!_tabsByTable.contains(id))
            offerOnlyWhenWritable(tile, _db);
        _tiles.insert(id, tile);
        tile->show();
    }
    _empty->setVisible(_tables.isEmpty());
    _board->setVisible(!_tables.isEmpty());
    refreshTiles();
    placeTiles();
    // The tile that had focus may have just been deleted, so focus goes back to the default
    // target.
    restoreDefaultFocus(this);
}

void FloorPlanScreen::refreshTiles()
{
    for (auto it = _tiles.begin(); it != _tiles.end(); ++it) {
        const auto tab = _tabsByTable.constFind(it.key());
        const bool occupied = tab != _tabsByTable.constEnd();
        const QString amount = occupied ? money(tab->total()) : L10n::t(QStringLiteral("tableFree"));
        // Arranging overrides both free and occupied, so every tile drags alike.
        it.value()->setState(_arranging ? TableTile::State::Arranging
                             : occupied ? TableTile::State::Occupied
                                        : TableTile::State::Free,
                             amount);
    }
}

void FloorPlanScreen::placeTiles()
{
    // The board is derived from the room each time, so positions as fractions keep tiles in
    // proportion when the room resizes.
    const QSize board = floorplan::boardSize(_room->size());
    _board->setGeometry(floorplan::kMargin, floorplan::kMargin, board.width(), board.height());
    _empty->setGeometry(_room->rect());
    for (const RestaurantTable &t : _tables)
        if (TableTile *tile = _tiles.value(t.id.value_or(0)))
            tile->move(floorplan::tilePosition(t.posX, t.posY, board));
}

bool FloorPlanScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched: the base result is returned so the resize still reaches the room.
    if (watched == _room && event->type() == QEvent::Resize)
        placeTiles();
    return QWidget::eventFilter(watched, event);
}

RestaurantTable *FloorPlanScreen::tableById(qint64 id)
{
    // The pointer points into _tables and is used at once; a later load replacing the list would
    // leave it dangling.
    for (RestaurantTable &t : _tables)
        if (t.id == id)
            return &t;
    return nullptr;
}

void FloorPlanScreen::dragTable(qint64 tableId, QPoint delta)
{
    RestaurantTable *t = tableById(tableId);
    // Moves outside arranging, or of a table no longer listed, are ignored.
    if (!t || !_arranging)
        return;
    // Only the first move of a drag records its start; persistPosition takes the entry away, so
    // the next drag records anew.
    if (!_dragStart.contains(tableId))
        _dragStart.insert(tableId, QPointF(t->posX, t->posY));
    const QPointF pos = floorplan::dragged(QPointF(t->posX, t->posY), delta, _board->size());
    t->posX = pos.x();
    t->posY = pos.y();
    if (TableTile *tile = _tiles.value(tableId))
        tile->move(floorplan::tilePosition(t->posX, t->posY, _board->size()));
}

void FloorPlanScreen::persistPosition(qint64 tableId)
{
    RestaurantTable *t = tableById(tableId);
    if (!t)
        return;
    // take removes the start, so a failed write moves the table back only to where this drag
    // began.
    const QPointF before = _dragStart.take(tableId);
    // The whole table record is written; success needs no step because _tables already holds the
    // new place.
    settle(
        _db.updateTable(*t), this, [] {},
        [this, tableId, before](const QString &text) {
            // Not stored: the table goes back to where it was.
            if (RestaurantTable *back = tableById(tableId)) {
                // The table is looked up again by id, because a reload may have replaced _tables,
                // and a table no longer listed is left alone.
                back->posX = before.x();
                back->posY = before.y();
                placeTiles();
            }
            failed(text);
        });
}

void FloorPlanScreen::toggleArranging()
{
    // Leaving arranging needs no permission.
    if (_arranging) {
        _arranging = false;
        _arrange->setIcon(appIcon(QStringLiteral("move")));
        _arrange->setToolTip(L10n::t(QStringLiteral("arrangeTables")));
        refreshTiles();
        return;
    }
    // While a permission question is pending, further presses are ignored.
    if (_askingArrange)
        return;
    _askingArrange = true;
    whenPermitted(
        QStringLiteral("manageTables"),
        [this] {
            _askingArrange = false;
            // The screen may have left the view by the time permission is granted.
            if (!isVisible())
                return;
            _arranging = true;
            _arrange->setIcon(appIcon(QStringLiteral("done")));
            _arrange->setToolTip(L10n::t(QStringLiteral("done")));
            refreshTiles();
        },
        [this] { _askingArrange = false; });
}

void FloorPlanScreen::tapTable(qint64 tableId)
{
    // One open at a time: a second click before the first has answered would open a second,
    // empty tab on the same table and hide the first.
    if (_arranging || _opening)
        return;
    const RestaurantTable *t = tableById(tableId);
    if (!t)
        return;
    // A table with an open tab answers that tab at once, writing nothing.
    const auto tab = _tabsByTable.constFind(tableId);
    if (tab != _tabsByTable.constEnd()) {
        closeWith(*tab);
        return;
    }
    _opening = true;
    auto fail = [this](const QString &text) {
        _opening = false;
        failed(text);
    };
    // The new tab takes the table's name, no customer, and the table's id, and is then read back
    // by id for its full record; if that read finds nothing, no answer is given and a tap may try
    // again.
    settle(
        _db.openTab(t->name, std::nullopt, tableId), this,
        [this, tableId, fail](qint64 id) {
            settle(
                _db.tab(id), this,
                [this, tableId](const std::optional<SaleTab> &opened) {
                    _opening = false;
                    if (!opened)
                        return;
                    // Kept in the map so a tap after the screen stays visible resumes this tab
                    // rather than opening another.
                    _tabsByTable.insert(tableId, *opened);
                    if (isVisible())
                        closeWith(*opened);
                },
                fail);
        },
        fail);
}

void FloorPlanScreen::openTabsList()
{
    // A tab chosen in the list closes the floor plan with it; no choice leaves the plan open.
    auto *list = new TabsListScreen(_db, _session, _settings);
    settle(list->answer(), this, [this](const std::optional<SaleTab> &tab) {
        if (tab)
            closeWith(*tab);
    });
    push(list);
}

void FloorPlanScreen::closeWith(const SaleTab &tab)
{
    _answer.give(tab);
    deleteLater();
}
