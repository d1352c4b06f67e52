#pragma once

#include "data/models.h"
#include "screens/restaurant/tab_answer.h"
#include "widgets/screen_base.h"
#include "widgets/unread_rows.h"

#include <QAbstractButton>
#include <QFuture>
#include <QHash>
#include <QPointF>
#include <QSize>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// Where the tables of the floor plan stand. A position is a pair of fractions of the board's
// free area (its size less one tile), so 1 puts a tile's far edge on the board's far edge.
namespace floorplan {

constexpr int kTileWidth = 116;
constexpr int kTileHeight = 92;
constexpr int kMargin = 12;
constexpr int kMaxBoardHeight = 520;

// The board inside `room`, the space the screen leaves for it: as wide as the room allows and
// at most 520 high, a margin of 12 on every side; never negative.
QSize boardSize(QSize room);
// The top-left corner of a tile within the board.
QPoint tilePosition(double posX, double posY, QSize board);
// The position after the pointer moved by `delta` pixels, each fraction kept within 0..1. A
// board no wider (higher) than a tile divides by 1.
QPointF dragged(QPointF pos, QPoint delta, QSize board);

} // namespace floorplan

// One table on the board: its name, seats and the open tab's total or "Free", coloured by its
// state. While the plan is being arranged a press and move drags it instead of clicking it.
class TableTile : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State
    {
        Free,
        Occupied,
        Arranging
    };

    TableTile(const RestaurantTable &table, QWidget *parent);

    void setState(State state, const QString &amount);
    State state() const { return _state; }
    QString amountText() const { return _amount; }
    QSize sizeHint() const override { return {floorplan::kTileWidth, floorplan::kTileHeight}; }

    // Where the tile draws its parts: the name on the first line, the seat icon and the seats
    // below it, the amount at the bottom; each within the tile's padding.
    struct Parts
    {
        QRect name, seatIcon, seats, amount;
    };
    Parts parts() const;
    // The name as drawn: one line, cut with "…" to the width of its place.
    QString shownName() const;

    // While arranging: each pointer movement, and the end of a drag that moved the tile.
    std::function<void(QPoint delta)> onDrag;
    std::function<void()> onDrop;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont nameFont() const;
    QFont amountFont() const;

    RestaurantTable _table;
    State _state = State::Free;
    QString _amount;
    std::optional<QPoint> _last;
    bool _moved = false;
};

// The active tables at their places, free or occupied by an open tab. A click resumes a
// table's tab or opens one for it; arranging (asks "manageTables") lets the tables be dragged,
// each position stored when its drag ends. Answers the tab to load, or none.
class FloorPlanScreen : public ScreenBase
{
    Q_OBJECT
public:
    FloorPlanScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent = nullptr);

    // Pushes a floor plan over the shell of `from` and gives its answer.
    static QFuture<std::optional<SaleTab>> open(QWidget *from, AppDb &db, ActiveStaffSession &session,
                                                AppSettings &settings);

    QFuture<std::optional<SaleTab>> answer() const { return _answer.future(); }
    bool arranging() const { return _arranging; }
    QWidget *board() const { return _board; }
    const QList<RestaurantTable> &tables() const { return _tables; }

    void tapTable(qint64 tableId);
    void toggleArranging();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void showTables();
    void placeTiles();
    void refreshTiles();
    void dragTable(qint64 tableId, QPoint delta);
    void persistPosition(qint64 tableId);
    void openTabsList();
    void closeWith(const SaleTab &tab);
    RestaurantTable *tableById(qint64 id);

    TabAnswer _answer;
    QToolButton *_arrange;
    QToolButton *_openTabs;
    QWidget *_room;
    QWidget *_board;
    QLabel *_empty;
    QList<RestaurantTable> _tables;
    QHash<qint64, SaleTab> _tabsByTable;
    UnreadRowsNotice _unread;
    QHash<qint64, TableTile *> _tiles;
    // Where a dragged table stood before its drag, to go back to if storing it fails.
    QHash<qint64, QPointF> _dragStart;
    bool _arranging = false;
    bool _askingArrange = false;
    bool _opening = false;
};
