/*
 * Tests CatalogModel, a list model filled asynchronously from AppDb by search(). It drops answers
 * to searches that have been superseded, leaves variants out, and fetches tile photos separately
 * from the list. Each test adds items through its own temporary database, then waits for loaded or
 * isCurrent() before checking rows, flags and roles.
 */
#include "sales/catalog_model.h"

#include "data/db.h"
#include "test_support.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace sales;
using namespace testsupport;

namespace {

class CatalogModelTest : public ::testing::Test
{
public:
    // tmp is declared before db because db's initialiser calls dbPath(), which reads tmp.
    TempDir tmp;
    QString dbPath() const { return tmp.path("korvanta.db"); }
    AppDb db{dbPath()};

    // Every item costs 2.5. An empty stock means the item is not tracked. A photo is stored as
    // base64, and a parent id makes the item a variant.
    qint64 add(const char *name, std::optional<double> stock = {}, const QString &photo = {},
               OptId parent = {})
    {
        Item i;
        i.name = QString::fromUtf8(name);
        i.price = 2.5;
        i.inventory = stock;
        i.photoBase64 = photo;
        i.parentItemId = parent;
        return await(db.insertItem(i));
    }

    // Encodes a solid red square of the given side as base64 PNG. The 600-pixel photo lets the
    // test check the cached image against kCatalogPhotoSide.
    static QString pngBase64(int side)
    {
        QImage img(side, side, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return QString::fromLatin1(bytes.toBase64());
    }
};

} // namespace

TEST_F(CatalogModelTest, SearchReadsNoPhotosAndDropsOlderAnswers)
{
    // The Tea variant is added below with Tea's id as its parent.
    const qint64 tea = add("Tea", {}, pngBase64(40));
    add("Green tea");
    add("Cake", 0.0);
    add("Tea large", {}, {}, tea); // a variant: never a tile

    CatalogModel model(db);
    QSignalSpy loaded(&model, &CatalogModel::loaded);
    model.search(QString());
    ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }));
    // An empty search lists the three tiles by name, with Cake first, and leaves out the variant.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.itemAt(0).name, QStringLiteral("Cake"));
    EXPECT_TRUE(model.itemAt(2).photoBase64.isEmpty()) << "the list carries no photo";

    // Typed fast: an answer for an older text never replaces the latest one.
    for (int round = 0; round < 20; ++round) {
        model.search(QStringLiteral("t"));
        model.search(QStringLiteral("te"));
        model.search(QStringLiteral("gre"));
    }
    ASSERT_TRUE(waitFor([&] { return model.isCurrent(); }));
    QTest::qWait(50);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.itemAt(0).name, QStringLiteral("Green tea"));
    model.search(QStringLiteral("nothing like it"));
    ASSERT_TRUE(waitFor([&] { return model.isCurrent(); }));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(CatalogModelTest, OutOfStockTilesAreInertAndPhotosAreFetchedOnce)
{
    const qint64 tea = add("Tea", 3.0, pngBase64(600));
    add("Cake", 0.0);
    add("Bun", -1.0);
    add("Jam");
    CatalogModel model(db);
    model.search(QString());
    ASSERT_TRUE(waitFor([&] { return model.isCurrent() && model.rowCount() == 4; }));
    // Bun, Cake, Jam, Tea.
    EXPECT_EQ(model.flags(model.index(0)), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(model.index(1)), Qt::NoItemFlags);
    EXPECT_TRUE(model.flags(model.index(2)) & Qt::ItemIsEnabled) << "untracked";
    EXPECT_TRUE(model.flags(model.index(3)) & Qt::ItemIsEnabled) << "in stock";
    EXPECT_TRUE(model.data(model.index(1), CatalogModel::OutOfStockRole).toBool());
    EXPECT_EQ(model.data(model.index(3), CatalogModel::InitialRole).toString(), QStringLiteral("T"));
    // An empty name gives "?", and the first letter is upper-cased, accents included.
    EXPECT_EQ(CatalogModel::initialOf(QString()), QStringLiteral("?"));
    EXPECT_EQ(CatalogModel::initialOf(QStringLiteral("éclair")), QStringLiteral("É"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // photoFor is null until the fetch finishes. The single dataChanged names row 3, Tea's tile,
    // and the cached image is no wider than kCatalogPhotoSide.
    EXPECT_TRUE(model.photoFor(tea).isNull()) << "unknown until read";
    EXPECT_TRUE(model.data(model.index(2), CatalogModel::PhotoRole).value<QImage>().isNull());
    ASSERT_TRUE(waitFor([&] { return !model.photoFor(tea).isNull(); }));
    EXPECT_EQ(changed.count(), 1) << "only the tile with a photo redraws";
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 3);
    EXPECT_LE(model.photoFor(tea).width(), kCatalogPhotoSide);

    // Cached: deleting the row in the database does not lose the picture shown.
    sqlExec(dbPath(), QStringLiteral("UPDATE items SET photo_base64=''"));
    QTest::qWait(30);
    EXPECT_FALSE(model.photoFor(tea).isNull());
}

TEST_F(CatalogModelTest, AnUnreadableValueKeepsItsRowInTheList)
{
    add("Tea");
    CatalogModel model(db);
    model.search(QString());
    ASSERT_TRUE(waitFor([&] { return model.isCurrent() && model.rowCount() == 1; }));
    // Text where a number belongs: read under the same rules as a whole item, so the price
    // reads as 0 and the item is marked as not read in full.
    sqlExec(dbPath(), QStringLiteral("INSERT INTO items (name, price, unit) VALUES ('Odd', 'abc', X'01')"));
    const QList<Item> items = await(db.catalogItems());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, QStringLiteral("Odd"));
    EXPECT_EQ(items[0].price, 0.0);
    EXPECT_EQ(items[0].unit, QStringLiteral("pc"));
    EXPECT_TRUE(items[0].partlyRead);
    EXPECT_FALSE(items[1].partlyRead);
    // Re-searching with the odd row present lists it without emitting loadFailed.
    QSignalSpy failed(&model, &CatalogModel::loadFailed);
    model.search(QStringLiteral("o"));
    ASSERT_TRUE(waitFor([&] { return model.isCurrent() && model.rowCount() == 1; }));
    EXPECT_EQ(failed.count(), 0);
}
