/*
 * Checks the floor plan's geometry helpers and its screen. The pure functions are tested by tables
 * of cases: boardSize fits the board into the room, tilePosition turns a table's stored fractions
 * into a pixel place, and dragged turns pointer movement back into fractions. FloorPlanTest opens
 * FloorPlanScreen over a shell and keeps both a guarded pointer to the screen and the future it
 * answers with. It drives tiles by clicks, drags and the arrange button, then checks the answered
 * tab, the tiles' state and what the database holds.
 */
#include "text/format.h"
#include "text/l10n.h"
#include "restaurant_fixture.h"
#include "screens/restaurant/floor_plan_screen.h"
#include "screens/restaurant/tabs_list_screen.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

using namespace testsupport;

TEST(FloorPlanGeometry, BoardSizeInTheRoomLeft)
{
    // The cases show the board as the room less 24 pixels each way, capped at 520 high and held at
    // zero: 1024x400 gives 1000x376, and 10x10 would give -14 each way, so it gives 0x0.
    const struct
    {
        QSize room, board;
    } cases[] = {
        {{1024, 800}, {1000, 520}}, // at most 520 high
        {{1024, 400}, {1000, 376}}, // less when the window leaves less
        {{100, 100}, {76, 76}},
        {{10, 10}, {0, 0}}, // never negative
    };
    for (const auto &c : cases)
        EXPECT_EQ(floorplan::boardSize(c.room), c.board) << c.room.width() << "x" << c.room.height();
}

TEST(FloorPlanGeometry, TilesStandOnTheFreeArea)
{
    // The cases imply a 116 by 92 tile placed at the fraction times the free area, which is the
    // board less the tile. On 1000x520 that area is 884x428, so (0.5, 0.25) lands at (442, 107). A
    // negative free area places the tile at zero.
    const struct
    {
        double x, y;
        QSize board;
        QPoint at;
    } cases[] = {
        {0, 0, {1000, 520}, {0, 0}},
        {1, 1, {1000, 520}, {884, 428}},
        {0.5, 0.25, {1000, 520}, {442, 107}},
        {1, 1, {100, 80}, {0, 0}},       // narrower and lower than a tile: at the left and top edge
        {0.75, 1, {116, 600}, {0, 508}}, // exactly a tile wide: no room to move sideways
    };
    for (const auto &c : cases)
        EXPECT_EQ(floorplan::tilePosition(c.x, c.y, c.board), c.at) << c.x << "," << c.y;
}

TEST(FloorPlanGeometry, DragsMoveByTheFreeAreaAndStayWithinIt)
{
    // The inverse of tilePosition: the pixel delta is divided by the free area, added to the start
    // and held within 0..1. Here 442/884 = 0.5 and 107/428 = 0.25 undo the third case of the test
    // above.
    const struct
    {
        QPointF from;
        QPoint delta;
        QSize board;
        QPointF to;
    } cases[] = {
        {{0, 0}, {442, 107}, {1000, 520}, {0.5, 0.25}},
        {{0.5, 0.5}, {-5000, 5000}, {1000, 520}, {0, 1}}, // beyond the edges: stops there
        {{0.2, 0.2}, {0, 0}, {1000, 520}, {0.2, 0.2}},
        // No wider than a tile: divided by 1, so any pixel reaches an edge.
        {{0.5, 0.5}, {1, -1}, {100, 80}, {1, 0}},
        {{0.5, 0.5}, {0, 0}, {100, 80}, {0.5, 0.5}},
    };
    for (const auto &c : cases) {
        const QPointF got = floorplan::dragged(c.from, c.delta, c.board);
        EXPECT_DOUBLE_EQ(got.x(), c.to.x()) << c.delta.x();
        EXPECT_DOUBLE_EQ(got.y(), c.to.y()) << c.delta.y();
    }
}

namespace {

class FloorPlanTest : public RestaurantFixture
{
public:
    // Guarded, so a test can see the screen close: it turns null once the screen is deleted.
    QPointer<FloorPlanScreen> plan;
    // Finishes with a tab when one is opened or picked, and with none when the user goes back.
    QFuture<std::optional<SaleTab>> answer;

    FloorPlanScreen *openPlan()
    {
        // Opens as the manager by default; a test that needs another member calls openShell before
        // this.
        if (!shell)
            openShell(manager);
        answer = FloorPlanScreen::open(shell.get(), db, session, settings);
        plan = shell->findChild<FloorPlanScreen *>();
        if (!plan)
            return nullptr;
        // Tiles exist only once loading is done, so later lookups would find nothing before this.
        if (!waitFor([&] { return plan && plan->isLoaded(); }))
            return nullptr;
        return plan;
    }
    TableTile *tile(qint64 tableId) const
    {
        // Each tile is found by an object name carrying its table id.
        return plan ? plan->findChild<TableTile *>(QString("tableTile_%1").arg(tableId)) : nullptr;
    }
    // The answer, once given; none also when none comes in time.
    std::optional<SaleTab> awaitAnswer()
    {
        if (!waitFor([&] { return answer.isFinished(); }))
            return std::nullopt;
        return answer.result();
    }
};

} // namespace

TEST_F(FloorPlanTest, TilesShowTheirTablesAtTheirPlaces)
{
    const qint64 a = addTable("Window", 0, 0, true, 2);
    const qint64 b = addTable("bar", 1, 1);
    const qint64 c = addTable("Corner", 0.5, 0.5, true, 6);
    const qint64 gone = addTable("Old", 0.3, 0.3, false);
    // This tab totals 2 x 1.5 + 1 x 3 = 6, which tile a must show as money(6).
    addTab("Window", a, {{2, 1.5}, {1, 3}});
    addTab("Ghost", gone, {{1, 9}}); // a tab on an inactive table shows on no tile

    ASSERT_NE(openPlan(), nullptr);
    EXPECT_EQ(tile(gone), nullptr) << "an inactive table is not drawn";
    ASSERT_NE(tile(a), nullptr);
    EXPECT_EQ(tile(a)->state(), TableTile::State::Occupied);
    EXPECT_EQ(tile(a)->amountText(), money(6));
    EXPECT_EQ(tile(b)->state(), TableTile::State::Free);
    EXPECT_EQ(tile(b)->amountText(), L10n::t("tableFree"));

    // Made in name order without regard to case, so the later one lies on top.
    const QList<TableTile *> tiles = plan->board()->findChildren<TableTile *>(Qt::FindDirectChildrenOnly);
    // Four tables but three tiles, because the inactive one is left out.
    ASSERT_EQ(tiles.size(), 3);
    // Ignoring case, "bar" sorts before "Corner" and "Window", so it is the first child and lies
    // lowest.
    EXPECT_EQ(tiles[0], tile(b));
    EXPECT_EQ(tiles[1], tile(c));
    EXPECT_EQ(tiles[2], tile(a));

    // The board at two window sizes, the second lower than 520 allows.
    for (QSize size : {QSize(1000, 700), QSize(900, 420)}) {
        shell->resize(size);
        ASSERT_TRUE(waitFor([&] { return plan->board()->height() > 0; }));
        // qWait processes events, so the layout work queued by the resize runs before anything is
        // measured.
        QTest::qWait(20);
        const QSize board = plan->board()->size();
        const QWidget *room = plan->board()->parentWidget();
        EXPECT_EQ(board, floorplan::boardSize(room->size()));
        EXPECT_LE(board.height(), 520);
        // A 12 pixel inset on each side, matching the 24 that boardSize takes from the room.
        EXPECT_EQ(plan->board()->pos(), QPoint(12, 12));
        // Table b is stored at (1, 1), so it sits one tile (116x92) in from the bottom right
        // corner.
        EXPECT_EQ(tile(b)->pos(), QPoint(board.width() - 116, board.height() - 92));
        EXPECT_EQ(tile(c)->pos(), floorplan::tilePosition(0.5, 0.5, board));
        EXPECT_EQ(tile(a)->pos(), QPoint(0, 0));
    }
}

TEST_F(FloorPlanTest, ALongNameIsElidedInsideItsTileAndClearOfTheSeatIcon)
{
    const QString words = QString("Terrazza panoramica sul lago ").repeated(5);
    const QString word(120, QChar('W'));
    const QString bengali = QString::fromUtf8("জানালার পাশের বড় টেবিল ").repeated(5);
    // Long names in three forms (many words, one unbreakable word, another script). There are also
    // 12 and 120 seats and an amount of 3 x 99999.5, so the seat and amount parts are wide too.
    const qint64 a = addTable(words, 0, 0, true, 12);
    const qint64 b = addTable(word, 0.5, 0, true, 120);
    const qint64 c = addTable(bengali, 1, 0);
    const qint64 d = addTable(QStringLiteral("Bar\nside"), 0, 1);
    const qint64 shortName = addTable(QStringLiteral("T2"), 1, 1);
    addTab(word, b, {{3, 99999.5}});
    ASSERT_NE(openPlan(), nullptr);
    for (const qint64 id : {a, b, c}) {
        TableTile *t = tile(id);
        ASSERT_NE(t, nullptr);
        const TableTile::Parts at = t->parts();
        const QString shown = t->shownName();
        // U+2026 is the horizontal ellipsis, which marks an elided name.
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        QFont bold = t->font();
        bold.setBold(true);
        // The shown text, measured in the tile's font made bold, must fit within the name's
        // rectangle.
        EXPECT_LE(QFontMetrics(bold).horizontalAdvance(shown), at.name.width());
        // Every part inside the tile's border, none over another.
        const QRect inside = t->rect().adjusted(2, 2, -2, -2);
        for (const QRect &r : {at.name, at.seatIcon, at.seats, at.amount})
            EXPECT_TRUE(inside.contains(r));
        EXPECT_FALSE(at.name.intersects(at.seatIcon));
        EXPECT_FALSE(at.name.intersects(at.seats));
        EXPECT_FALSE(at.seats.intersects(at.amount));
        EXPECT_FALSE(at.seatIcon.intersects(at.amount));
        // Whatever the eliding, the tooltip keeps the full stored name.
        EXPECT_EQ(t->toolTip(), id == a ? words : id == b ? word : bengali);
    }
    // A line break in the data reads as a blank on the one line; a short name shows whole.
    EXPECT_EQ(tile(d)->shownName(), "Bar side");
    EXPECT_EQ(tile(shortName)->shownName(), "T2");
}

TEST_F(FloorPlanTest, AFreeTableOpensOneTabForItAlsoForTwoQuickClicks)
{
    const qint64 t = addTable("Patio");
    ASSERT_NE(openPlan(), nullptr);
    // Two clicks before the first open has answered.
    QTest::mouseClick(tile(t), Qt::LeftButton);
    QTest::mouseClick(tile(t), Qt::LeftButton);
    // Only one answer comes, however many clicks were made.
    const std::optional<SaleTab> tab = awaitAnswer();
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->name, "Patio");
    EXPECT_EQ(tab->tableId, t);
    EXPECT_FALSE(tab->customerId.has_value());
    EXPECT_TRUE(tab->lines.isEmpty());
    EXPECT_TRUE(waitFor([&] { return plan.isNull(); }));
    // Gives a second open, had one started, time to reach the store before the count.
    QTest::qWait(50);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);

    // Next time the table shows the tab's total, and a click resumes the same tab.
    SaleTabLine l;
    l.name = "Tea";
    l.qty = 3;
    l.price = 2;
    // The line is written straight to the store, worth 3 x 2 = 6, so the reopened plan must read
    // the total afresh.
    await(db.saveTabLines(*tab->id, {l}));
    ASSERT_NE(openPlan(), nullptr);
    EXPECT_EQ(tile(t)->amountText(), money(6));
    QTest::mouseClick(tile(t), Qt::LeftButton);
    const std::optional<SaleTab> again = awaitAnswer();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->id, tab->id);
    EXPECT_EQ(again->lines.size(), 1);
    // Resuming reuses the tab rather than adding a second one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);
}

TEST_F(FloorPlanTest, TheLatestTabOfATableIsTheOneResumed)
{
    const qint64 t = addTable("T1");
    addTab("first", t);
    QTest::qWait(5); // a later opening time
    const qint64 second = addTab("second", t);
    ASSERT_NE(openPlan(), nullptr);
    QTest::mouseClick(tile(t), Qt::LeftButton);
    const auto tab = awaitAnswer();
    ASSERT_TRUE(tab.has_value());
    // Two tabs on one table; the one with the later opening time wins.
    EXPECT_EQ(tab->id, second);
}

TEST_F(FloorPlanTest, ArrangingAsksForManageTablesAndDragsAreStoredOnReleaseOnly)
{
    const qint64 t = addTable("Patio", 0.5, 0.5);
    const qint64 other = addTable("Zen", 0.25, 0.25);
    // The cashier holds only "sell", so arranging brings up the switch-staff prompt.
    openShell(cashier);
    ASSERT_NE(openPlan(), nullptr);

    // Refused: nothing changes.
    ASSERT_TRUE(clickChild(plan, "floorPlanArrange"));
    ASSERT_TRUE(answerPrompt(std::nullopt));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(20);
    // The short wait lets a wrongly started arrange mode show before the check.
    EXPECT_FALSE(plan->arranging());
    EXPECT_EQ(tile(t)->state(), TableTile::State::Free);

    // Granted after switching staff.
    ASSERT_TRUE(clickChild(plan, "floorPlanArrange"));
    ASSERT_TRUE(answerPrompt(manager, "2222"));
    ASSERT_TRUE(waitFor([&] { return plan->arranging(); }));
    // The switch itself changed who is signed in.
    EXPECT_EQ(session.current()->id, manager.id);
    EXPECT_EQ(tile(t)->state(), TableTile::State::Arranging);
    EXPECT_EQ(tile(t)->toolTip(), "Patio");

    // A click while arranging opens nothing.
    QTest::mouseClick(tile(t), Qt::LeftButton);
    QTest::qWait(50);
    // No tab was answered and none was stored.
    EXPECT_FALSE(answer.isFinished());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 0);

    // A drag far past the right edge: the tile stops there; nothing is stored until release.
    const QSize board = plan->board()->size();
    const QPoint start = tile(t)->mapToGlobal(QPoint(20, 20));
    // The press lands 20 pixels inside the tile. A small move comes first, then one far to the
    // right.
    press(tile(t), start);
    moveTo(tile(t), start + QPoint(30, 10));
    moveTo(tile(t), start + QPoint(5000, 10));
    QTest::qWait(50);
    // Only the 10 pixel vertical movement remains in range. Divided by the free height (board
    // height less 92) and added to 0.5, it gives y. The 5000 pixels sideways clamp x to 1.
    const double expectedY = 0.5 + 10.0 / (board.height() - 92);
    EXPECT_EQ(tile(t)->pos(), floorplan::tilePosition(1, expectedY, board));
    EXPECT_EQ(tile(t)->x(), board.width() - 116);
    // Reads a table's position back from the store; (-1, -1) when no table has that id.
    auto stored = [&](qint64 id) {
        for (const RestaurantTable &r : await(db.restaurantTables()))
            if (r.id == id)
                return QPointF(r.posX, r.posY);
        return QPointF(-1, -1);
    };
    EXPECT_DOUBLE_EQ(stored(t).x(), 0.5) << "stored on release only";
    release(tile(t), start + QPoint(5000, 10));
    // The store is polled until the released position arrives.
    ASSERT_TRUE(waitFor([&] { return stored(t).x() == 1.0; }));
    EXPECT_NEAR(stored(t).y(), expectedY, 1e-9);
    EXPECT_EQ(stored(other), QPointF(0.25, 0.25)) << "a table not dragged is not written";

    // Switching off asks nothing; a click opens again.
    ASSERT_TRUE(clickChild(plan, "floorPlanArrange"));
    EXPECT_FALSE(plan->arranging());
    EXPECT_EQ(tile(t)->state(), TableTile::State::Free);
    QTest::mouseClick(tile(t), Qt::LeftButton);
    const auto tab = awaitAnswer();
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->tableId, t);
}

TEST_F(FloorPlanTest, WithoutTablesTheOpenTabsAreStillReachable)
{
    addTable("Old", 0, 0, false);
    // A loose tab with an empty name and no table, so it appears on no tile.
    const qint64 loose = addTab("", std::nullopt, {{1, 4}});
    ASSERT_NE(openPlan(), nullptr);
    auto *empty = plan->findChild<QLabel *>("floorPlanEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), L10n::t("noTablesYet"));
    // With no active table the board is hidden and only the empty-state label shows.
    EXPECT_FALSE(plan->board()->isVisible());

    ASSERT_TRUE(clickChild(plan, "floorPlanOpenTabs"));
    TabsListScreen *list = nullptr;
    // Waits for both the list screen and the loose tab's row, since the tabs load after the screen
    // appears.
    ASSERT_TRUE(waitFor([&] {
        list = shell->findChild<TabsListScreen *>();
        return list && list->findChild<QWidget *>(QString("tabRow_%1").arg(loose));
    }));
    ASSERT_TRUE(clickChild(list, QString("tabRow_%1").arg(loose)));
    const auto tab = awaitAnswer();
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->id, loose);
    // Picking from the list answers the plan's own future and closes both screens.
    EXPECT_TRUE(waitFor([&] { return plan.isNull() && !shell->findChild<TabsListScreen *>(); }));
}

TEST_F(FloorPlanTest, GoingBackAnswersNothing)
{
    addTable("T1");
    ASSERT_NE(openPlan(), nullptr);
    ASSERT_TRUE(clickChild(plan, "floorPlanBack"));
    ASSERT_TRUE(waitFor([&] { return answer.isFinished(); }));
    // Going back finishes the future with no tab and stores nothing.
    EXPECT_FALSE(answer.result().has_value());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 0);
}

TEST_F(FloorPlanTest, AFailedOpenShowsTheErrorAndKeepsThePlan)
{
    const qint64 t = addTable("T1");
    ASSERT_NE(openPlan(), nullptr);
    // The trigger aborts every insert into tabs with a known message, so opening a tab must fail.
    sqlExec(dbPath(),
            "CREATE TRIGGER no_tabs BEFORE INSERT ON tabs BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
    QTest::mouseClick(tile(t), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        auto *toast = shell->findChild<QLabel *>("toast");
        return toast && toast->text().contains("disk says no");
    }));
    // After the failure the plan stays open and the future stays unanswered, so the user can try
    // again.
    EXPECT_FALSE(plan.isNull());
    EXPECT_FALSE(answer.isFinished());
    // Once the store works again, a click opens the tab.
    sqlExec(dbPath(), "DROP TRIGGER no_tabs;");
    // The same tile is clicked again, now that inserts succeed.
    QTest::mouseClick(tile(t), Qt::LeftButton);
    const auto tab = awaitAnswer();
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);
}
