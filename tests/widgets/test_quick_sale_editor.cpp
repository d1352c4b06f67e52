/*
 * Tests QuickSaleEditorScreen, where quick-sale tiles are picked, reordered, removed and saved,
 * and QuickSaleTileGrid, which lays tiles out. The fixture makes a database in a temporary
 * directory holding three items, opens the screen and records the bool its closed signal carries.
 * stored() reads the quick_sale_tiles table directly, while shown() reads the screen's own list,
 * so tests compare what is on screen with what is written. Tiles can be seeded with
 * setQuickSaleTiles before open(). The table can also be broken, or the worker kept busy, to check
 * that a failed or slow read writes nothing.
 */
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "test_support.h"
#include "widgets/item_picker.h"
#include "widgets/quick_sale_editor.h"
#include "widgets/quick_sale_tiles.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

using testsupport::await;
using testsupport::waitFor;

namespace {

class QuickSaleEditorTest : public ::testing::Test
{
public:
    // tmp is declared before db, so it is constructed first and exists when db is built from
    // path(). Putting db first would call path() on a TempDir not yet constructed.
    testsupport::TempDir tmp;
    QString path() const { return tmp.path("korvanta.db"); }
    AppDb db{path()};
    qint64 a = 0, b = 0, c = 0;
    // The screen is destroyed after it closes, which leaves this null. TearDown therefore deletes
    // it only if it is still alive, and deleting null does nothing.
    QPointer<QuickSaleEditorScreen> screen;
    // Empty until closed is emitted, then holds the signal's argument; the tests expect true after
    // a save and false when nothing was written.
    std::optional<bool> answer;

    void SetUp() override
    {
        a = add(QStringLiteral("Apple"), 1);
        b = add(QStringLiteral("Bread"), 2.5);
        c = add(QStringLiteral("Cheese"), 7);
    }
    void TearDown() override { delete screen.data(); }

    // Inserts an item with only a name and a price, and returns the id insertItem answers.
    qint64 add(const QString &name, double price)
    {
        Item i;
        i.name = name;
        i.price = price;
        return await(db.insertItem(i));
    }
    Item item(qint64 id) { return *await(db.itemById(id)); }
    QList<qint64> stored()
    {
        QList<qint64> out;
        // Rows come ordered by sort_order, so the list is the saved order of the tiles.
        for (const QVariantMap &r : testsupport::sqlQuery(
                 path(), "SELECT item_id, sort_order FROM quick_sale_tiles ORDER BY sort_order"))
            out << r.value("item_id").toLongLong();
        return out;
    }
    QList<qint64> shown() const
    {
        QList<qint64> out;
        // A tile without an id shows as 0.
        for (const Item &t : screen->tiles())
            out << t.id.value_or(0);
        return out;
    }
    void open()
    {
        screen = new QuickSaleEditorScreen(db);
        QObject::connect(screen, &QuickSaleEditorScreen::closed, [this](bool saved) { answer = saved; });
        screen->resize(600, 700);
        screen->show();
    }
    bool loaded(int n)
    {
        // Both conditions are needed. A count alone, such as 0 right after open(), would pass
        // before the stored read had run.
        return waitFor([&] { return screen->isLoaded() && screen->tiles().size() == n; });
    }
};

} // namespace

TEST_F(QuickSaleEditorTest, AddsOnceReordersAndSaves)
{
    open();
    ASSERT_TRUE(loaded(0));
    EXPECT_TRUE(screen->findChild<QLabel *>("quickSaleEmpty")->isVisible());
    screen->addTile(item(a));
    screen->addTile(item(a)); // never on two tiles
    screen->addTile(item(b));
    screen->addTile(item(c));
    EXPECT_EQ(shown(), (QList<qint64>{a, b, c}));
    // The additions mark the screen dirty, which is what later lets Back write.
    EXPECT_TRUE(screen->isDirty());
    auto *list = screen->findChild<QListWidget *>("quickSaleList");
    ASSERT_EQ(list->count(), 3);
    auto *entry = list->itemWidget(list->item(1));
    EXPECT_EQ(entry->findChild<QLabel *>("quickSaleEntryName")->text(), QStringLiteral("Bread"));
    EXPECT_EQ(entry->findChild<QLabel *>("quickSaleEntryPrice")->text(), money(2.5));

    // C dragged to the top.
    screen->moveTile(2, 0);
    EXPECT_EQ(shown(), (QList<qint64>{c, a, b}));
    // From the keyboard: Ctrl+Down moves the selected entry one place down.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(shown(), (QList<qint64>{a, c, b}));
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(shown(), (QList<qint64>{c, a, b}));
    // Dropping after itself changes nothing.
    screen->moveTile(1, 2);
    EXPECT_EQ(shown(), (QList<qint64>{c, a, b}));
    // movedIndex gives where a row ends up when dropped at a position. Dropped at 3 from row 0, it
    // lands at 2, because taking it out shifts the later rows up by one. For the same reason,
    // moving row 1 to 2 above leaves it at 1.
    EXPECT_EQ(movedIndex(0, 3), 2);
    EXPECT_EQ(movedIndex(2, 0), 0);

    // Save writes c, a, b, closes the screen with true and rewrites sort_order as 0, 1, 2.
    QTest::mouseClick(screen->findChild<QToolButton *>("quickSaleSave"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen.isNull(); }));
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_EQ(stored(), (QList<qint64>{c, a, b}));
    const auto orders =
        testsupport::sqlQuery(path(), "SELECT sort_order FROM quick_sale_tiles ORDER BY sort_order");
    ASSERT_EQ(orders.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(orders[i].value("sort_order").toInt(), i);
}

// The list takes the keyboard only once it has a tile: the first one picked from the item list
// gets it as the picker closes, although that answer reaches the screen a few turns of the
// event loop after the picker has gone.
TEST_F(QuickSaleEditorTest, TheFirstTilePickedFromTheListTakesTheFocus)
{
    open();
    ASSERT_TRUE(loaded(0));
    auto *list = screen->findChild<QListWidget *>("quickSaleList");
    QTest::mouseClick(screen->findChild<QToolButton *>("quickSaleAdd"), Qt::LeftButton);
    PickerSheet *sheet = nullptr;
    // The picker sheet appears only after the click, so it is polled for, and its rows are polled
    // until all three items are listed.
    ASSERT_TRUE(waitFor([&] { return (sheet = screen->findChild<PickerSheet *>()) && sheet->isVisible(); }));
    auto *rows = sheet->findChild<QListWidget *>("pickerList");
    ASSERT_TRUE(waitFor([&] { return rows->count() == 3; }));
    // Clicks the centre of the second row, Bread.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(1)).center());
    ASSERT_TRUE(loaded(1));
    EXPECT_EQ(shown(), (QList<qint64>{b}));
    EXPECT_TRUE(waitFor([&] { return screen->focusWidget() == list; }));
    // And stays there once everything queued has run.
    ASSERT_TRUE(testsupport::answersDelivered());
    EXPECT_EQ(screen->focusWidget(), list);
}

TEST_F(QuickSaleEditorTest, BackSavesOnlyAfterAChange)
{
    await(db.setQuickSaleTiles({a, b}));
    open();
    ASSERT_TRUE(loaded(2));
    // Nothing changed: back closes without writing.
    testsupport::sqlExec(
        path(),
        "CREATE TRIGGER watch BEFORE DELETE ON quick_sale_tiles BEGIN SELECT RAISE(ABORT, 'written'); END;");
    // The trigger aborts any DELETE on quick_sale_tiles with 'written', so a save that cleared the
    // old rows would fail. The false answer shows that Back closed without saving.
    QTest::mouseClick(screen->findChild<QToolButton *>("quickSaleEditorBack"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen.isNull(); }));
    EXPECT_EQ(answer, std::optional<bool>(false));
    // Dropped so the second half of the test may write.
    testsupport::sqlExec(path(), "DROP TRIGGER watch;");

    // Every tile removed: back saves the empty list.
    open();
    ASSERT_TRUE(loaded(2));
    auto *list = screen->findChild<QListWidget *>("quickSaleList");
    // Removing both tiles makes the screen dirty even though its list ends empty, so Back saves an
    // empty list.
    QTest::mouseClick(list->itemWidget(list->item(0))->findChild<QToolButton *>("quickSaleRemove"),
                      Qt::LeftButton);
    ASSERT_EQ(shown(), QList<qint64>{b});
    QTest::mouseClick(list->itemWidget(list->item(0))->findChild<QToolButton *>("quickSaleRemove"),
                      Qt::LeftButton);
    EXPECT_TRUE(screen->tiles().isEmpty());
    QTest::mouseClick(screen->findChild<QToolButton *>("quickSaleEditorBack"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen.isNull(); }));
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(QuickSaleEditorTest, ADeletedItemLosesItsTile)
{
    await(db.setQuickSaleTiles({a, b, c}));
    // b was stored as a tile and then deleted, so only a and c are loaded.
    await(db.deleteItem(b));
    open();
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(shown(), (QList<qint64>{a, c}));
}

// Until the stored tiles are read, the list shown is not theirs: neither Save nor Back may
// replace them with it.
TEST_F(QuickSaleEditorTest, AFailedOrSlowReadLeavesTheStoredTilesAlone)
{
    await(db.setQuickSaleTiles({a, b}));
    Item extra;
    // extra is built by hand rather than read, so the tiles stay empty only if the screen refuses
    // to add it.
    extra.id = c;
    extra.name = QStringLiteral("Cheese");

    // The read fails: the screen says so, and Save and Back write nothing.
    testsupport::sqlExec(path(), "ALTER TABLE items RENAME TO items_away;");
    open();
    auto *empty = screen->findChild<QLabel *>("quickSaleEmpty");
    // Renaming items makes the read fail: the empty label then starts with quickSaleReadFailed,
    // Save and Add are disabled, and addTile is ignored.
    ASSERT_TRUE(waitFor([&] { return empty->text().startsWith(L10n::t("quickSaleReadFailed")); }));
    EXPECT_TRUE(empty->isVisible());
    auto *save = screen->findChild<QToolButton *>("quickSaleSave");
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(screen->findChild<QToolButton *>("quickSaleAdd")->isEnabled());
    screen->addTile(extra);
    EXPECT_TRUE(screen->tiles().isEmpty());
    // Calling save() directly, past the disabled button, must still write nothing.
    screen->save();
    QTest::mouseClick(screen->findChild<QToolButton *>("quickSaleEditorBack"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return screen.isNull(); }));
    EXPECT_EQ(answer, std::optional<bool>(false));
    testsupport::sqlExec(path(), "ALTER TABLE items_away RENAME TO items;");
    EXPECT_EQ(stored(), (QList<qint64>{a, b}));

    // The read is slow: Save waits for it, Back before it closes without writing.
    std::atomic<bool> release{false};
    // Occupies the database worker until release is set, so the screen's read waits behind it and
    // isLoaded stays false.
    QFuture<void> busy = db.run([&release](SqlConn &) {
        while (!release)
            QThread::msleep(5);
    });
    answer.reset();
    open();
    EXPECT_FALSE(screen->isLoaded());
    // save() before the read has finished only waits, and goBack then closes the screen with
    // false.
    screen->save();
    screen->goBack();
    ASSERT_TRUE(waitFor([&] { return screen.isNull(); }));
    EXPECT_EQ(answer, std::optional<bool>(false));
    release = true;
    await(busy);
    // The predicate is never true, so this just runs the event loop for 100 ms. Any late write
    // gets time to land before stored() is read.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(stored(), (QList<qint64>{a, b}));
}

TEST(QuickSaleTiles, TheGridAndTheTiles)
{
    QuickSaleTileGrid grid;
    QList<Item> items;
    Item espresso;
    espresso.id = 1;
    espresso.name = QStringLiteral("espresso");
    espresso.price = 1.2;
    Item photo;
    photo.id = 2;
    photo.name = QStringLiteral("Cake");
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    red.save(&png, "PNG");
    photo.photoBase64 = QString::fromLatin1(png.data().toBase64());
    Item nameless;
    nameless.id = 3;
    items << espresso << photo << nameless << espresso << espresso;
    // The grid takes duplicates: espresso three times makes five tiles. Cake's 8x8 red PNG, as
    // base64 text in photoBase64, is what gives its tile a photo.
    grid.setItems(items);
    // letterOf gives the name's first letter in upper case, and "?" for an empty name.
    EXPECT_EQ(QuickSaleTile::letterOf(QStringLiteral("espresso")), QStringLiteral("E"));
    EXPECT_EQ(QuickSaleTile::letterOf(QString()), QStringLiteral("?"));
    EXPECT_FALSE(grid.tiles().at(0)->hasPhoto());
    EXPECT_TRUE(grid.tiles().at(1)->hasPhoto());

    // 350 pixels: four columns ((350 + 8) / 118 rounded up), so each tile stays within 110.
    grid.resize(350, grid.heightForWidth(350));
    grid.show();
    const QRect first = grid.tiles().at(0)->geometry();
    EXPECT_LE(first.width(), 110);
    // Worked: (350 − 3 gaps of 8) / 4 = 326 / 4 = 81 pixels a tile, about 95 high at a
    // width-to-height ratio of 0.85.
    EXPECT_EQ(first.width(), (350 - 3 * 8) / 4);
    EXPECT_NEAR(double(first.width()) / first.height(), 0.85, 0.02);
    EXPECT_EQ(grid.tiles().at(1)->geometry().left(), first.width() + 8);
    EXPECT_EQ(grid.tiles().at(4)->geometry().top(), first.height() + 8); // the fifth starts row two
    // Two rows of tile height plus the one gap between them.
    EXPECT_EQ(grid.heightForWidth(350), 2 * first.height() + 8);

    std::optional<qint64> chosen;
    QObject::connect(&grid, &QuickSaleTileGrid::tileChosen, &grid, [&](const Item &i) { chosen = i.id; });
    // Clicking the photo tile emits tileChosen with Cake's id, 2.
    QTest::mouseClick(grid.tiles().at(1), Qt::LeftButton);
    EXPECT_EQ(chosen, std::optional<qint64>(2));
    // The letter tile draws the letter on a tinted box; the photo tile draws the photo.
    const QImage letterTile = grid.tiles().at(0)->grab().toImage();
    const QImage photoTile = grid.tiles().at(1)->grab().toImage();
    // Sampled at mid-width and a third of the way down, inside the photo, while the letter tile's
    // corner at (5, 5) must not be red.
    EXPECT_EQ(QColor(photoTile.pixel(photoTile.width() / 2, photoTile.height() / 3)), QColor(Qt::red));
    EXPECT_NE(QColor(letterTile.pixel(5, 5)), QColor(Qt::red));
}
