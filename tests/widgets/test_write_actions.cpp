// While the database file takes no write, the actions that would write are not offered, also
// those a screen shows only in a dialog or a sheet, or on some of its rows; what only reads stays
// offered.

#include "screens/back_office/gift_cards_screen.h"
#include "screens/back_office/purchase_orders_screen.h"
#include "screens/restaurant/floor_plan_screen.h"
#include "screens/restaurant/manage_tables_screen.h"
#include "screens/settings/security_screen.h"
#include "screens/settings/staff_list_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"

#include <QAbstractButton>
#include <QTest>
#include <functional>
#include <memory>

using namespace testsupport;

namespace {

class WriteActionsTest : public StaffFixture
{
public:
    // Settings are kept in a file under the fixture's temporary folder, beside the database.
    AppSettings settings{tmp.path("settings.ini")};
    Staff owner;
    // These are row ids filled in by SetUp. freeTable has no tab, and takenTable is the one table
    // with an open tab.
    qint64 freeTable = 0, takenTable = 0, card = 0, order = 0;
    // A second connection, opened only after the file was made read-only. Every screen under test
    // is given this one, while the fixture's db wrote the starting rows.
    std::unique_ptr<AppDb> readOnly;
    // TearDown gives write access back only when SetUp took it away.
    bool madeReadOnly = false;

    void SetUp() override
    {
        // The owner holds the permissionKeys() set and becomes the session's member, so the
        // screens are checked as this member sees them.
        owner = addMember("Ada", "1111", permissionKeys());
        session.set(owner);
        RestaurantTable window, door;
        window.name = "Window";
        door.name = "Door";
        freeTable = await(db.insertTable(window));
        takenTable = await(db.insertTable(door));
        // Opening a tab on Door leaves exactly one row in tabs. The floor-plan test expects that
        // count to stay 1.
        await(db.openTab("Door", std::nullopt, takenTable));
        card = await(db.issueGiftCard("CARD", owner.id, owner.name, 20));
        PurchaseOrder po;
        po.supplierName = "Acme";
        po.createdAt = QDateTime(QDate(2024, 5, 20), QTime(9, 0));
        PurchaseOrderLine flour;
        flour.name = "Flour";
        flour.qtyOrdered = 5;
        flour.unitCost = 1;
        po.lines << flour;
        // The order has one line of 5 flour at a unit cost of 1, so its detail screen has a line
        // to receive.
        order = await(db.insertPurchaseOrder(po));
        // All rows must be written before this step, because after it db can no longer write.
        madeReadOnly = setFileReadOnly(dbPath(), true);
        if (!madeReadOnly)
            GTEST_SKIP() << "this machine can't make a file read-only for the test's user";
        readOnly = std::make_unique<AppDb>(dbPath());
    }
    void TearDown() override
    {
        // The read-only connection is closed before the file is made writable again.
        readOnly.reset();
        if (madeReadOnly)
            setFileReadOnly(dbPath(), false);
    }

    // Off once the database has answered, and kept off whatever the screen would enable.
    static bool keptOff(QWidget *action)
    {
        // A null action means the widget was not found, and it fails here instead of crashing.
        if (!action || !waitFor([&] { return !action->isEnabled(); }))
            return false;
        // Switching it on by hand must not hold, so the check fails if the action is only disabled
        // once and could come back on.
        action->setEnabled(true);
        return !action->isEnabled();
    }
    int rows(const QString &table) const
    {
        // The argument is pasted into the query as it stands, so a caller may add a WHERE clause,
        // as the dialog test does.
        return sqlQuery(dbPath(), QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table))
            .first()
            .value("n")
            .toInt();
    }
};

} // namespace

// A free table would open a tab when tapped; a table with its tab still loads it.
TEST_F(WriteActionsTest, TheFloorPlanOffersOnlyTheTablesThatHaveATab)
{
    FloorPlanScreen plan(*readOnly, session, settings);
    plan.resize(900, 700);
    plan.show();
    ASSERT_TRUE(waitFor([&] { return plan.isLoaded(); }));
    auto *free = plan.findChild<QAbstractButton *>(QStringLiteral("tableTile_%1").arg(freeTable));
    auto *taken = plan.findChild<QAbstractButton *>(QStringLiteral("tableTile_%1").arg(takenTable));
    ASSERT_NE(free, nullptr);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(keptOff(free));
    EXPECT_TRUE(keptOff(plan.findChild<QWidget *>("floorPlanArrange")));
    // A click on the free tile must not open a tab.
    QTest::mouseClick(free, Qt::LeftButton);
    // Pending database answers are delivered before the rows are counted.
    ASSERT_TRUE(answersDelivered());
    EXPECT_EQ(rows("tabs"), 1) << "no tab opened";
    EXPECT_TRUE(taken->isEnabled());
    // A short wait lets any late change to the taken tile show before it is checked again.
    QTest::qWait(20);
    EXPECT_TRUE(taken->isEnabled()) << "loading a tab reads only";
}

// The dialogs that the rows open are shown for looking, with their writing buttons off.
TEST_F(WriteActionsTest, TheDialogsAndSheetsOfTheRowsOfferNoWrite)
{
    // Each case gives a factory for the screen, the object name of the row to click, the dialog or
    // sheet it opens, and that window's writing buttons.
    const struct
    {
        const char *what;
        std::function<QWidget *()> open;
        QString row;
        const char *window;
        QStringList writes;
    } cases[] = {
        {"a table",
         [&] { return new ManageTablesScreen(*readOnly, session, settings); },
         QStringLiteral("tableRow_%1").arg(freeTable),
         "tableDialog",
         {"tableSave"}},
        {"a staff member",
         [&] { return new StaffSettingsScreen(*readOnly, session, settings); },
         QStringLiteral("staffRow_%1").arg(*owner.id),
         "staffDialog",
         {"staffSave", "staffDeactivate"}},
        {"a gift card",
         [&] { return new GiftCardsScreen(*readOnly, session, settings); },
         QStringLiteral("giftCardRow_%1").arg(card),
         "giftCardLedgerSheet",
         {"ledgerDeactivate"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> screen(c.open());
        screen->resize(900, 700);
        screen->show();
        // Rows appear only after the screen loads, so the click is retried until the row exists.
        ASSERT_TRUE(waitFor([&] { return clickChild(screen.get(), c.row); }));
        QWidget *window = waitForWindow(QString::fromLatin1(c.window));
        ASSERT_NE(window, nullptr);
        for (const QString &name : c.writes) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(keptOff(window->findChild<QWidget *>(name)));
        }
        // Enter in the dialog presses no switched-off default button.
        QTest::keyClick(window, Qt::Key_Return);
        // Escape closes the window, and it must be gone before the next case opens its own.
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(windowGone(QString::fromLatin1(c.window)));
    }
    // These counts match SetUp: two tables, the owner and one card, all still active. So no save
    // or deactivation got through.
    EXPECT_EQ(rows("restaurant_tables WHERE active = 1"), 2);
    EXPECT_EQ(rows("staff WHERE active = 1"), 1);
    EXPECT_EQ(rows("gift_cards WHERE active = 1"), 1);
}

TEST_F(WriteActionsTest, TheOwnPinAndAnOrdersCancellationAndReceiptAreNotOffered)
{
    SecuritySettingsScreen security(*readOnly, session, settings);
    security.show();
    EXPECT_TRUE(keptOff(security.findChild<QWidget *>("securityChangePin")));
    // The button that opens the staff list stays on.
    EXPECT_TRUE(security.findChild<QWidget *>("securityManageStaff")->isEnabled()) << "the list only reads";

    PurchaseOrderDetailScreen detail(*readOnly, session, settings, order);
    detail.resize(900, 700);
    detail.show();
    // The cancel button exists only once the order has loaded.
    ASSERT_TRUE(waitFor([&] { return detail.findChild<QWidget *>("poCancelOrder") != nullptr; }));
    EXPECT_TRUE(keptOff(detail.findChild<QWidget *>("poCancelOrder")));
    EXPECT_TRUE(keptOff(detail.findChild<QWidget *>("poLineReceive")));
}
