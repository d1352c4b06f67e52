/*
 * Tests AppDb's catalog calls against a fresh database file per test: items and their variants,
 * barcode lookup, low stock, quick-sale tiles, customers with the walk-in row, and promotions with
 * their item lists. CatalogTest gives each test a temporary folder, a file path in it and an AppDb
 * on that file, and each AppDb call is run to its result through await. sqlQuery and sqlExec open
 * the same file directly, to count rows the API doesn't expose or to break the data on purpose.
 * PromotionTest adds a helper that saves a promotion through dbsupport.
 */
#include "data/db.h"
#include "db_support.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::await;
using testsupport::sqlExec;
using testsupport::sqlQuery;

namespace {

// Flattens names to std::string in list order, so EXPECT_EQ can compare them with a brace list and
// print them on failure; the order of the result is checked too.
std::vector<std::string> namesOf(const QList<Item> &items)
{
    std::vector<std::string> out;
    for (const Item &i : items)
        out.push_back(i.name.toStdString());
    return out;
}

std::vector<std::string> namesOf(const QList<Promotion> &promos)
{
    std::vector<std::string> out;
    for (const Promotion &p : promos)
        out.push_back(p.name.toStdString());
    return out;
}

// The query must name its single result column "n"; the first row's value under that name is
// returned.
qint64 count(const QString &file, const QString &sql)
{
    return sqlQuery(file, sql).value(0).value("n").toLongLong();
}

class CatalogTest : public ::testing::Test
{
protected:
    // Members initialise in declaration order: the file path needs the folder and the AppDb needs
    // the path, so this order must stay.
    testsupport::TempDir dir;
    QString file = dir.path("catalog.db");
    AppDb db{file};

    // With the defaults this adds a plain top-level item; a parent id and label make it a variant
    // of that parent. Returns the new row's id.
    qint64 addItem(const QString &name, OptId parent = {}, const QString &label = {})
    {
        Item i;
        i.name = name;
        i.parentItemId = parent;
        i.variantLabel = label;
        return await(db.insertItem(i));
    }
};

// ---------------------------------------------------------------- items

TEST_F(CatalogTest, SearchListsParentsAndPlainItemsOnlyAndBindsTheTextAsAPattern)
{
    // Apple and Grape get one variant each, so five rows exist but only the three top-level names
    // may come from a search.
    const qint64 apple = addItem("Apple");
    addItem("banana");
    const qint64 grape = addItem("Grape");
    addItem("Apple small", apple, "small");
    addItem("Grape red", grape, "red");

    const struct
    {
        QString q;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {"Apple", "banana", "Grape"}},
        {"   ", {"Apple", "banana", "Grape"}},
        {"ap", {"Apple", "Grape"}},
        {"  AP ", {"Apple", "Grape"}},
        {"nan", {"banana"}},
        {"a%e", {"Apple", "Grape"}},  // the user's "%" is a wildcard
        {"b_n", {"banana"}},          // and so is "_"
        {"small", {}},                // variants never come
        {"x' OR '1'='1", {}},         // quotes are plain text
        {"'; DROP TABLE items; --", {}},
    };
    // Blank text lists everything; "  AP " shows the text is trimmed and matched without regard to
    // case.
    for (const auto &c : cases)
        EXPECT_EQ(namesOf(await(db.items(c.q))), c.expected) << "search: " << c.q.toStdString();
    // All five rows still being there shows the quoted strings were matched as text and ran no
    // SQL.
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM items"), 5);
}

TEST_F(CatalogTest, ItemRoundTripKeepsUntrackedStockAndUpdateWritesEveryColumn)
{
    // No inventory or tax is set, so both must read back as empty optionals, and the unit comes
    // back as "pc".
    Item i;
    i.name = "Tea";
    i.price = 2.5;
    i.barcode = "T-1";
    i.createdByStaffName = "Ann";
    const qint64 id = await(db.insertItem(i));

    auto read = await(db.itemById(id));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->id, id);
    EXPECT_EQ(read->name, "Tea");
    EXPECT_DOUBLE_EQ(read->price, 2.5);
    EXPECT_FALSE(read->inventory.has_value());
    EXPECT_FALSE(read->taxPercent.has_value());
    EXPECT_EQ(read->unit, "pc");

    // Inventory 0 is a tracked value, unlike an empty optional, so the update must write it. The
    // creator's name must survive an update that sets only the updater.
    read->name = "Green tea";
    read->inventory = 0;
    read->reorderThreshold = 3;
    read->updatedByStaffName = "Bo";
    await(db.updateItem(*read));
    const auto again = await(db.itemById(id));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->name, "Green tea");
    ASSERT_TRUE(again->inventory.has_value());
    EXPECT_DOUBLE_EQ(*again->inventory, 0);
    EXPECT_EQ(again->createdByStaffName, "Ann");
    EXPECT_EQ(again->updatedByStaffName, "Bo");

    // An unknown id gives an empty optional, not an error.
    EXPECT_FALSE(await(db.itemById(id + 100)).has_value());
}

TEST_F(CatalogTest, BarcodeLookupIsExactAndFindsVariants)
{
    const qint64 shirt = addItem("Shirt");
    Item v;
    v.name = "Shirt";
    v.parentItemId = shirt;
    v.variantLabel = "M";
    v.barcode = "AbC-42";
    const qint64 variant = await(db.insertItem(v));

    const auto found = await(db.itemByBarcode("AbC-42"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, variant);
    EXPECT_EQ(found->parentItemId, shirt);
    // Other case, a prefix, a trailing space and a "%" all miss: the lookup compares the whole
    // barcode as given.
    for (const QString &miss : {QString("abc-42"), QString("ABC-42"), QString("AbC-4"), QString("AbC-42 "),
                                QString("AbC%")})
        EXPECT_FALSE(await(db.itemByBarcode(miss)).has_value()) << miss.toStdString();
}

TEST_F(CatalogTest, VariantsAreOrderedByLabelAndDeletingTheParentFreesThem)
{
    const qint64 shirt = addItem("Shirt");
    addItem("Shirt L", shirt, "L");
    addItem("Shirt m", shirt, "m");
    addItem("Shirt S", shirt, "S");
    // The tile names the parent before it is deleted, to show what deletion does to tiles.
    await(db.setQuickSaleTiles({shirt}));

    EXPECT_TRUE(await(db.hasVariants(shirt)));
    // "m" sorts between "L" and "S", so labels are ordered without regard to case; the parent
    // alone is listed by items().
    EXPECT_EQ(namesOf(await(db.itemVariants(shirt))), (std::vector<std::string>{"Shirt L", "Shirt m", "Shirt S"}));
    EXPECT_EQ(namesOf(await(db.items())), std::vector<std::string>{"Shirt"});

    await(db.deleteItem(shirt));
    EXPECT_FALSE(await(db.itemById(shirt)).has_value());
    EXPECT_FALSE(await(db.hasVariants(shirt)));
    EXPECT_TRUE(await(db.itemVariants(shirt)).isEmpty());
    // Once the parent is gone its variants have no parent and come back as top-level items.
    EXPECT_EQ(namesOf(await(db.items())), (std::vector<std::string>{"Shirt L", "Shirt m", "Shirt S"}));
    // The tile that named it is kept, but shows nothing.
    EXPECT_EQ(count(file, "SELECT COUNT(*) AS n FROM quick_sale_tiles"), 1);
    EXPECT_TRUE(await(db.quickSaleItems()).isEmpty());
}

TEST_F(CatalogTest, LowStockListsTrackedItemsAtOrBelowTheirThreshold)
{
    // Rows: 2 at 2 and -1 at 0 are at or below; 5 over 2 is above; a row with no threshold or no
    // inventory is left out; a variant is listed like any item.
    const qint64 parent = addItem("Parent");
    const struct
    {
        const char *name;
        std::optional<double> inventory;
        std::optional<double> threshold;
        OptId parent;
    } rows[] = {
        {"at threshold", 2, 2, {}},
        {"below", -1, 0, {}},
        {"above", 5, 2, {}},
        {"no threshold", 0, {}, {}},
        {"untracked", {}, 3, {}},
        {"variant low", 1, 4, parent},
    };
    for (const auto &r : rows) {
        Item i;
        i.name = r.name;
        i.inventory = r.inventory;
        i.reorderThreshold = r.threshold;
        i.parentItemId = r.parent;
        await(db.insertItem(i));
    }
    EXPECT_EQ(namesOf(await(db.lowStockItems())),
              (std::vector<std::string>{"at threshold", "below", "variant low"}));
}

TEST_F(CatalogTest, QuickSaleTilesKeepTheGivenOrderAndRepeats)
{
    QList<qint64> ids;
    for (int n = 1; n <= 5; ++n)
        ids << addItem(QString("Item %1").arg(n));
    // Ids start at 1 in a fresh file, so the literal ids 5, 3 and 2 below name "Item 5", "Item 3"
    // and "Item 2".
    ASSERT_EQ(ids.at(2), 3);
    ASSERT_EQ(ids.at(4), 5);

    // The repeated 5 is kept, and sort_order numbers the three tiles 0, 1, 2 in the given order.
    await(db.setQuickSaleTiles({5, 3, 5}));
    const auto rows = sqlQuery(file, "SELECT item_id, sort_order FROM quick_sale_tiles ORDER BY sort_order");
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows.at(i).value("sort_order").toLongLong(), i);
    QList<qint64> shown;
    for (const Item &i : await(db.quickSaleItems()))
        shown << *i.id;
    EXPECT_EQ(shown, (QList<qint64>{5, 3, 5}));

    // Each call replaces every tile; an empty list leaves none.
    await(db.setQuickSaleTiles({2}));
    EXPECT_EQ(namesOf(await(db.quickSaleItems())), std::vector<std::string>{"Item 2"});
    await(db.setQuickSaleTiles({}));
    EXPECT_TRUE(await(db.quickSaleItems()).isEmpty());
}

// ---------------------------------------------------------------- customers

TEST_F(CatalogTest, WalkInCustomerComesFirstAndIsNeverDeleted)
{
    Customer bob;
    bob.name = "bob";
    Customer alice;
    alice.name = "Alice";
    alice.vatId = "IT123";
    const qint64 bobId = await(db.insertCustomer(bob));
    const qint64 aliceId = await(db.insertCustomer(alice));

    // The walk-in customer already exists as id 1, so two inserts give three rows, with the
    // default first and the others by name after it.
    const auto all = await(db.customers());
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all.at(0).isDefault);
    EXPECT_EQ(all.at(0).id, 1);
    EXPECT_EQ(all.at(1).name, "Alice");
    EXPECT_EQ(all.at(2).name, "bob");

    const Customer walkIn = await(db.defaultCustomer());
    EXPECT_EQ(walkIn.id, 1);
    EXPECT_TRUE(walkIn.isDefault);

    // Deleting the walk-in row is silently skipped; deleting any other customer removes it.
    await(db.deleteCustomer(1));
    EXPECT_TRUE(await(db.customerById(1)).has_value());
    await(db.deleteCustomer(bobId));
    EXPECT_FALSE(await(db.customerById(bobId)).has_value());

    auto a = await(db.customerById(aliceId));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->vatId, "IT123");
    a->phone = "555";
    await(db.updateCustomer(*a));
    EXPECT_EQ(await(db.customerById(aliceId))->phone, "555");
    // Only the walk-in row and Alice remain.
    EXPECT_EQ(await(db.customers()).size(), 2);
}

TEST_F(CatalogTest, DefaultCustomerFailsWhenTheWalkInRowIsMissing)
{
    await(db.customers()); // opens the file, so the row exists before it is removed
    sqlExec(file, "DELETE FROM customers WHERE is_default=1");
    // Without the walk-in row the call throws DbError instead of returning an empty customer.
    EXPECT_THROW(await(db.defaultCustomer()), DbError);
}

// ---------------------------------------------------------------- promotions

class PromotionTest : public CatalogTest
{
protected:
    // Every helper promotion is worth 10; dates left empty set no bound.
    qint64 addPromotion(const QString &name, bool active = true, std::optional<QDateTime> start = {},
                        std::optional<QDateTime> end = {})
    {
        Promotion p;
        p.name = name;
        p.value = 10;
        p.active = active;
        p.startDate = start;
        p.endDate = end;
        return await(dbsupport::insertPromotion(db, p));
    }
};

TEST_F(PromotionTest, LivePromotionsKeepThoseLiveNowAndApplyingToTheSale)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Dates are set from midnight today. D ended yesterday and E starts tomorrow are out; F ends
    // at today's midnight and is still live, so the end day counts whole.
    const QDateTime today(now.date(), QTime(0, 0));
    addPromotion("A everywhere");
    const qint64 limited = addPromotion("B limited to 10 and 12");
    addPromotion("C inactive", false);
    addPromotion("D ended yesterday", true, {}, today.addDays(-1));
    addPromotion("E starts tomorrow", true, today.addDays(1));
    addPromotion("F ends today", true, today.addDays(-3), today);
    const qint64 inactiveLimited = addPromotion("G inactive limited", false);
    await(dbsupport::setPromotionItems(db, limited, {10, 12}));
    await(dbsupport::setPromotionItems(db, inactiveLimited, {10}));

    const struct
    {
        QSet<qint64> ids;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {"A everywhere", "F ends today"}},
        {{11}, {"A everywhere", "F ends today"}},
        {{12}, {"A everywhere", "B limited to 10 and 12", "F ends today"}},
        {{11, 10}, {"A everywhere", "B limited to 10 and 12", "F ends today"}},
    };
    // B shows only when the sale has item 10 or 12; C and G are inactive, so G stays out even with
    // item 10 in the sale.
    for (const auto &c : cases)
        EXPECT_EQ(namesOf(await(db.livePromotions(c.ids))), c.expected);

    // promotions(true) filters by the active flag only: D and E are outside their dates but are
    // listed.
    EXPECT_EQ(await(db.promotions()).size(), 7);
    EXPECT_EQ(namesOf(await(db.promotions(true))),
              (std::vector<std::string>{"A everywhere", "B limited to 10 and 12", "D ended yesterday",
                                        "E starts tomorrow", "F ends today"}));
}

TEST_F(PromotionTest, PromotionItemsAreReplacedWholeAndGoWithTheirPromotion)
{
    const qint64 p = addPromotion("Summer");
    // A second promotion with item 7 checks that replacing or deleting one list leaves the other
    // alone.
    const qint64 other = addPromotion("Other");
    await(dbsupport::setPromotionItems(db, other, {7}));

    await(dbsupport::setPromotionItems(db, p, {3, 1, 2}));
    // Ids come back in the order given, not sorted.
    EXPECT_EQ(await(db.promotionItemIds(p)), (QList<qint64>{3, 1, 2}));
    await(dbsupport::setPromotionItems(db, p, {9}));
    EXPECT_EQ(await(db.promotionItemIds(p)), (QList<qint64>{9}));
    await(dbsupport::setPromotionItems(db, p, {}));
    EXPECT_TRUE(await(db.promotionItemIds(p)).isEmpty());
    await(dbsupport::setPromotionItems(db, p, {4, 5}));

    // An invoice names the promotion so the delete can be seen to leave it in place.
    sqlExec(file, QString("INSERT INTO invoices (number, promotion_id) VALUES ('R-1', %1)").arg(p));
    await(db.deletePromotion(p));
    EXPECT_EQ(namesOf(await(db.promotions())), std::vector<std::string>{"Other"});
    EXPECT_EQ(count(file, QString("SELECT COUNT(*) AS n FROM promotion_items WHERE promotion_id=%1").arg(p)), 0);
    EXPECT_EQ(await(db.promotionItemIds(other)), QList<qint64>{7});
    // The invoice still exists and still holds the deleted promotion's id.
    EXPECT_EQ(count(file, QString("SELECT COUNT(*) AS n FROM invoices WHERE promotion_id=%1").arg(p)), 1);
}

TEST_F(PromotionTest, UpdateWritesDatesAndTheActiveFlag)
{
    const qint64 id = addPromotion("Spring");
    auto all = await(db.promotions());
    ASSERT_EQ(all.size(), 1);
    Promotion p = all.first();
    EXPECT_EQ(p.id, id);
    p.active = false;
    // The end date is compared by day only on the way back.
    p.endDate = QDateTime(QDate(2030, 3, 31), QTime(0, 0));
    await(dbsupport::updatePromotion(db, p));
    const Promotion back = await(db.promotions()).first();
    EXPECT_FALSE(back.active);
    ASSERT_TRUE(back.endDate.has_value());
    EXPECT_EQ(back.endDate->date(), QDate(2030, 3, 31));
    EXPECT_TRUE(await(db.promotions(true)).isEmpty());
}

} // namespace

// Without an id the call inserts and returns the new id; with one it renames, replaces the item
// list and returns the same id.
TEST_F(PromotionTest, APromotionAndItsItemsAreWrittenTogetherOrNotAtAll)
{
    Promotion p;
    p.name = QStringLiteral("Two items");
    p.value = 5;
    const qint64 id = await(db.savePromotionWithItems(p, {3, 4}));
    EXPECT_EQ(await(db.promotionItemIds(id)), (QList<qint64>{3, 4}));

    p.id = id;
    p.name = QStringLiteral("One item");
    EXPECT_EQ(await(db.savePromotionWithItems(p, {4})), id);
    EXPECT_EQ(await(db.promotionItemIds(id)), QList<qint64>{4});
    EXPECT_EQ(await(db.promotions()).first().name, QStringLiteral("One item"));

    // This trigger makes every insert into promotion_items fail, for both a new promotion and an
    // update.
    testsupport::sqlExec(file, "CREATE TRIGGER refuse BEFORE INSERT ON promotion_items "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Promotion fresh;
    fresh.name = QStringLiteral("Never");
    EXPECT_THROW(await(db.savePromotionWithItems(fresh, {1})), std::exception);
    p.name = QStringLiteral("Renamed");
    EXPECT_THROW(await(db.savePromotionWithItems(p, {7})), std::exception);
    // Neither failing save left a trace: no second promotion, no rename, and the old item list was
    // not removed.
    const QList<Promotion> all = await(db.promotions());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().name, QStringLiteral("One item"));
    EXPECT_EQ(await(db.promotionItemIds(id)), QList<qint64>{4});
}
