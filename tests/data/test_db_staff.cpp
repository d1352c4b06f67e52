/*
 * Tests the staff table in AppDb. Each test opens a fresh database in a temporary directory and
 * writes through AppDb's awaited staff calls. It reads the results back through staffList or with
 * raw SQL, so both the stored columns and the loaded Staff values are checked. The tests cover
 * insert, update, PIN change and deactivation, which keeps the row. They also cover the rule that
 * the last active holder of manageStaff can't lose it.
 */
#include "data/db.h"
#include "test_support.h"

#include <gtest/gtest.h>

using testsupport::await;
using testsupport::sqlQuery;

namespace {

class StaffDbTest : public ::testing::Test
{
public:
    // Declared before db, so the directory exists when db's initializer calls path(). Members are
    // initialized in declaration order, and db is destroyed before the directory.
    testsupport::TempDir tmp;
    QString path() const { return tmp.path("staff.db"); }
    AppDb db{path()};

    // Every member built here has the same two permissions and creator, so a test that changes one
    // field can assert that the others stayed as they were.
    static Staff member(const QString &name)
    {
        Staff s;
        s.name = name;
        s.pinHash = "h";
        s.pinSalt = "s";
        s.permissions = {"sell", "deleteItem"};
        s.createdByStaffId = 7;
        s.createdByStaffName = "Ada";
        return s;
    }
};

} // namespace

TEST_F(StaffDbTest, InsertUpdateAndDeactivateKeepTheRow)
{
    const qint64 id = await(db.insertStaff(member("bea")));
    const qint64 id2 = await(db.insertStaff(member("Al")));
    EXPECT_NE(id, id2);
    // Reads the raw row to check the stored form: the permission list is joined by commas, and a
    // new member starts with active set to 1.
    auto rows = sqlQuery(path(), QString("SELECT * FROM staff WHERE id=%1").arg(id));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["permissions"].toString(), "sell,deleteItem");
    EXPECT_EQ(rows[0]["created_by_staff_name"].toString(), "Ada");
    EXPECT_EQ(rows[0]["active"].toLongLong(), 1);

    Staff s = member("Bea");
    s.id = id;
    s.permissions = {"sell"};
    s.updatedByStaffId = 9;
    s.updatedByStaffName = "Zed";
    await(db.updateStaff(s));
    await(db.deactivateStaff(id2));

    // staffList() with no argument still returns the deactivated member, so deactivation keeps the
    // row; staffList(true) returns only Bea.
    const QList<Staff> all = await(db.staffList());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].name, "Al") << "ordered by name without regard to case";
    EXPECT_FALSE(all[0].active);
    EXPECT_EQ(all[1].name, "Bea");
    EXPECT_EQ(all[1].permissions, QStringList{"sell"});
    EXPECT_EQ(all[1].updatedByStaffName, "Zed");
    const QList<Staff> active = await(db.staffList(true));
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].id, id);
}

TEST_F(StaffDbTest, UpdatingWithoutAnIdFailsAndWritesNothing)
{
    await(db.insertStaff(member("Bea")));
    // member() does not set id, so there is no row to target; the call throws DbError and the
    // existing row keeps its name.
    EXPECT_THROW(await(db.updateStaff(member("Other"))), DbError);
    EXPECT_EQ(sqlQuery(path(), "SELECT name FROM staff")[0]["name"].toString(), "Bea");
}

TEST_F(StaffDbTest, UpdatingThePinWritesOnlyThePinAndTheUpdater)
{
    const qint64 id = await(db.insertStaff(member("Bea")));
    await(db.deactivateStaff(id));
    // Bea changes her own PIN, so the updater id and name are hers. Deactivating her first shows
    // that a PIN change leaves active at 0.
    await(db.updateStaffPin(id, "newhash", "newsalt", id, "Bea"));
    const auto row = sqlQuery(path(), "SELECT * FROM staff")[0];
    EXPECT_EQ(row["pin_hash"].toString(), "newhash");
    EXPECT_EQ(row["pin_salt"].toString(), "newsalt");
    EXPECT_EQ(row["updated_by_staff_id"].toLongLong(), id);
    EXPECT_EQ(row["updated_by_staff_name"].toString(), "Bea");
    EXPECT_EQ(row["active"].toLongLong(), 0) << "a deactivated member stays deactivated";
    EXPECT_EQ(row["permissions"].toString(), "sell,deleteItem");
    EXPECT_EQ(row["name"].toString(), "Bea");
}

// The shop must keep someone active who may manage staff: the write that would take the last
// one away is refused inside its own transaction, and the row stays as it was.
TEST_F(StaffDbTest, TheLastActiveStaffManagerCannotBeTakenAway)
{
    auto withPermissions = [](const QString &name, const QStringList &permissions, bool active = true) {
        Staff s = member(name);
        s.permissions = permissions;
        s.active = active;
        return s;
    };
    const qint64 ada = await(db.insertStaff(withPermissions("Ada", {"sell", "manageStaff"})));
    // Neither an inactive holder nor a near-miss of the key counts.
    await(db.insertStaff(withPermissions("Old", {"manageStaff"}, false)));
    await(db.insertStaff(withPermissions("Cara", {"sell", "manageStaffX", "xmanageStaff"})));
    // Snapshot of the whole table, compared after the refused writes to show that no column of any
    // row changed.
    const auto before = sqlQuery(path(), "SELECT * FROM staff ORDER BY id");

    Staff unticked = withPermissions("Ada", {"sell"});
    unticked.id = ada;
    Staff deactivated = withPermissions("Ada", {"sell", "manageStaff"}, false);
    deactivated.id = ada;
    // Ada is the only active holder of the exact key manageStaff. Dropping the permission, saving
    // her as inactive and deactivating her are each refused.
    EXPECT_THROW(await(db.updateStaff(unticked)), StaffLockoutError);
    EXPECT_THROW(await(db.updateStaff(deactivated)), StaffLockoutError);
    EXPECT_THROW(await(db.deactivateStaff(ada)), StaffLockoutError);
    EXPECT_EQ(sqlQuery(path(), "SELECT * FROM staff ORDER BY id"), before);

    // Changes that keep her a manager go through, and the worker is free again after a refusal.
    Staff renamed = withPermissions("Ada L", {"manageStaff"});
    renamed.id = ada;
    await(db.updateStaff(renamed));
    EXPECT_EQ(sqlQuery(path(), QString("SELECT name FROM staff WHERE id=%1").arg(ada))[0]["name"], "Ada L");

    // With a second active manager, both the unticking and the deactivation succeed.
    await(db.insertStaff(withPermissions("Max", {"manageStaff", "sell"})));
    // Max is now an active manager, so Ada may lose the permission. renamed then gives it back,
    // and her deactivation still passes because Max remains.
    await(db.updateStaff(unticked));
    await(db.updateStaff(renamed));
    await(db.deactivateStaff(ada));
    const auto row = sqlQuery(path(), QString("SELECT * FROM staff WHERE id=%1").arg(ada))[0];
    EXPECT_EQ(row["active"].toLongLong(), 0);
}

TEST_F(StaffDbTest, AShopWithoutAnyStaffManagerIsNotHeldToTheRule)
{
    // Older data where nobody holds it: other staff changes still save.
    const qint64 id = await(db.insertStaff(member("Bea")));
    // member() grants only sell and deleteItem, so no row holds manageStaff and both the rename
    // and the deactivation save.
    Staff s = member("Bea B");
    s.id = id;
    await(db.updateStaff(s));
    await(db.deactivateStaff(id));
    EXPECT_EQ(sqlQuery(path(), "SELECT name, active FROM staff")[0]["name"].toString(), "Bea B");
}
