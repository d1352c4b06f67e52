/*
 * Checks that the database layer creates a file with the expected schema, upgrades every older
 * schema version to the current one, and refuses or leaves alone the files it can't use. Each test
 * points an AppDb at a file in its own temporary folder. The first awaited operation, usually
 * staffList, opens the file and upgrades it where needed. The test then reads the file directly
 * through sqlExec and sqlQuery, or through raw sqlite3 calls. Fixtures rebuild each old version
 * from kV1 plus the per-version steps, so the upgrade ladder can be compared against a fresh file.
 * Later tests cover the separate buildSpeedIndexes pass: when it runs, how it gives way to other
 * work, when it gives up, and how the file survives a kill during it.
 */
#include "data/db.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using testsupport::await;
using testsupport::setFileReadOnly;
using testsupport::sqlExec;
using testsupport::sqlQuery;
using testsupport::UnwritableFolder;

namespace {

// The schema of a current database, as "column type notnull default" per table, in order.
// Written out here independently of the program's own table list, so a slip in either shows.
const QList<QPair<QString, QStringList>> kExpected = {
    {"items",
     {"id INTEGER 0 -", "name TEXT 1 -", "price REAL 1 0", "inventory REAL 0 -", "reorder_threshold REAL 0 -",
      "barcode TEXT 0 -", "tax_percent REAL 0 -", "photo_base64 TEXT 0 ''", "unit TEXT 0 'pc'",
      "parent_item_id INTEGER 0 -", "variant_label TEXT 0 ''", "created_by_staff_id INTEGER 0 -",
      "created_by_staff_name TEXT 0 ''", "updated_by_staff_id INTEGER 0 -",
      "updated_by_staff_name TEXT 0 ''"}},
    {"customers",
     {"id INTEGER 0 -", "name TEXT 0 ''", "dial_code TEXT 0 ''", "phone TEXT 0 ''", "email TEXT 0 ''",
      "address TEXT 0 ''", "is_default INTEGER 0 0", "vat_id TEXT 0 ''", "notes TEXT 0 ''",
      "created_by_staff_id INTEGER 0 -", "created_by_staff_name TEXT 0 ''", "updated_by_staff_id INTEGER 0 -",
      "updated_by_staff_name TEXT 0 ''"}},
    {"invoices",
     {"id INTEGER 0 -",
      "number TEXT 0 -",
      "doc_type TEXT 0 -",
      "customer_id INTEGER 0 -",
      "customer_name TEXT 0 -",
      "date TEXT 0 -",
      "discount REAL 0 -",
      "tax_percent REAL 0 -",
      "subtotal REAL 0 -",
      "total REAL 0 -",
      "reverse_charge INTEGER 0 0",
      "tip_amount REAL 0 0",
      "related_invoice_id INTEGER 0 -",
      "return_reason TEXT 0 ''",
      "promotion_id INTEGER 0 -",
      "promotion_discount REAL 0 0",
      "loyalty_points_redeemed REAL 0 0",
      "loyalty_discount_amount REAL 0 0",
      "punch_card_redeemed INTEGER 0 0",
      "staff_id INTEGER 0 -",
      "staff_name TEXT 0 ''",
      "updated_by_staff_id INTEGER 0 -",
      "updated_by_staff_name TEXT 0 ''"}},
    {"invoice_lines",
     {"id INTEGER 0 -", "invoice_id INTEGER 0 -", "item_id INTEGER 0 -", "name TEXT 0 -", "qty REAL 0 -",
      "price REAL 0 -", "tax_percent REAL 0 0", "unit TEXT 0 ''", "variant_label TEXT 0 ''",
      "notes TEXT 0 ''"}},
    {"quick_sale_tiles", {"id INTEGER 0 -", "item_id INTEGER 1 -", "sort_order INTEGER 1 0"}},
    {"invoice_payments",
     {"id INTEGER 0 -", "invoice_id INTEGER 1 -", "method TEXT 1 -", "amount REAL 1 0",
      "gift_card_id INTEGER 0 -"}},
    {"cash_sessions",
     {"id INTEGER 0 -", "opened_at TEXT 1 -", "closed_at TEXT 0 -", "opening_amount REAL 1 0",
      "expected_closing_amount REAL 0 -", "actual_closing_amount REAL 0 -", "note TEXT 0 ''",
      "opened_by_staff_id INTEGER 0 -", "opened_by_staff_name TEXT 0 ''", "closed_by_staff_id INTEGER 0 -",
      "closed_by_staff_name TEXT 0 ''"}},
    {"loyalty_accounts",
     {"id INTEGER 0 -", "customer_id INTEGER 1 -", "points_balance REAL 1 0", "punch_count INTEGER 1 0"}},
    {"loyalty_ledger",
     {"id INTEGER 0 -", "loyalty_account_id INTEGER 1 -", "invoice_id INTEGER 0 -", "kind TEXT 1 -",
      "points_delta REAL 1 0", "punch_delta INTEGER 1 0", "created_at TEXT 1 -"}},
    {"promotions",
     {"id INTEGER 0 -", "name TEXT 1 -", "kind TEXT 1 -", "value REAL 1 0", "active INTEGER 1 1",
      "start_date TEXT 0 -", "end_date TEXT 0 -", "created_by_staff_id INTEGER 0 -",
      "created_by_staff_name TEXT 0 ''", "updated_by_staff_id INTEGER 0 -",
      "updated_by_staff_name TEXT 0 ''"}},
    {"promotion_items", {"id INTEGER 0 -", "promotion_id INTEGER 1 -", "item_id INTEGER 1 -"}},
    {"tabs",
     {"id INTEGER 0 -", "name TEXT 1 ''", "customer_id INTEGER 0 -", "opened_at TEXT 1 -",
      "closed_at TEXT 0 -", "invoice_id INTEGER 0 -", "note TEXT 0 ''", "table_id INTEGER 0 -"}},
    {"tab_lines",
     {"id INTEGER 0 -", "tab_id INTEGER 1 -", "item_id INTEGER 0 -", "name TEXT 0 -", "qty REAL 0 -",
      "price REAL 0 -", "tax_percent REAL 0 0", "unit TEXT 0 ''", "variant_label TEXT 0 ''",
      "notes TEXT 0 ''", "seat INTEGER 0 -"}},
    {"staff",
     {"id INTEGER 0 -", "name TEXT 1 -", "pin_hash TEXT 1 -", "pin_salt TEXT 1 -", "permissions TEXT 1 ''",
      "active INTEGER 1 1", "created_by_staff_id INTEGER 0 -", "created_by_staff_name TEXT 0 ''",
      "updated_by_staff_id INTEGER 0 -", "updated_by_staff_name TEXT 0 ''"}},
    {"restaurant_tables",
     {"id INTEGER 0 -", "name TEXT 1 -", "seats INTEGER 0 4", "pos_x REAL 0 0", "pos_y REAL 0 0",
      "active INTEGER 1 1"}},
    {"gift_cards",
     {"id INTEGER 0 -", "code TEXT 1 -", "customer_id INTEGER 0 -", "balance REAL 1 0", "issued_at TEXT 1 -",
      "expires_at TEXT 0 -", "active INTEGER 1 1", "created_by_staff_id INTEGER 0 -",
      "created_by_staff_name TEXT 0 ''"}},
    {"gift_card_ledger",
     {"id INTEGER 0 -", "gift_card_id INTEGER 1 -", "invoice_id INTEGER 0 -", "kind TEXT 1 -",
      "amount_delta REAL 1 0", "created_at TEXT 1 -"}},
    {"purchase_orders",
     {"id INTEGER 0 -", "supplier_name TEXT 0 ''", "status TEXT 1 'ordered'", "created_at TEXT 1 -",
      "received_at TEXT 0 -", "note TEXT 0 ''", "created_by_staff_id INTEGER 0 -",
      "created_by_staff_name TEXT 0 ''"}},
    {"purchase_order_lines",
     {"id INTEGER 0 -", "purchase_order_id INTEGER 1 -", "item_id INTEGER 0 -", "name TEXT 0 -",
      "qty_ordered REAL 1 0", "qty_received REAL 1 0", "unit_cost REAL 1 0"}},
};

// Each entry is an index name followed by the CREATE statement SQLite keeps in sqlite_master,
// sorted by name to match indexesOf's ORDER BY. The stored text is compared exactly, so spacing
// and column order in the program's statements must match. It holds the two unique indexes plus
// the ten listed in kSpeedIndexes.
const QStringList kExpectedIndexes = {
    "idx_gift_card_code CREATE UNIQUE INDEX idx_gift_card_code ON gift_cards(code)",
    "idx_invoice_lines_figures CREATE INDEX idx_invoice_lines_figures ON invoice_lines(invoice_id, name, "
    "qty, "
    "price, tax_percent)",
    "idx_invoice_lines_item CREATE INDEX idx_invoice_lines_item ON invoice_lines(item_id)",
    "idx_invoice_payments_invoice CREATE INDEX idx_invoice_payments_invoice ON invoice_payments(invoice_id)",
    "idx_invoices_date CREATE INDEX idx_invoices_date ON invoices(date)",
    "idx_invoices_loyalty_discounts CREATE INDEX idx_invoices_loyalty_discounts ON invoices(date) WHERE "
    "loyalty_discount_amount > 0",
    "idx_invoices_number_length CREATE INDEX idx_invoices_number_length ON invoices(length(number), number)",
    "idx_invoices_promotions CREATE INDEX idx_invoices_promotions ON invoices(date) WHERE promotion_id IS "
    "NOT NULL",
    "idx_invoices_returns CREATE INDEX idx_invoices_returns ON invoices(date) WHERE doc_type = 'return'",
    "idx_loyalty_customer CREATE UNIQUE INDEX idx_loyalty_customer ON loyalty_accounts(customer_id)",
    "idx_loyalty_ledger_created CREATE INDEX idx_loyalty_ledger_created ON loyalty_ledger(created_at, kind, "
    "points_delta, punch_delta)",
    "idx_loyalty_ledger_invoice CREATE INDEX idx_loyalty_ledger_invoice ON loyalty_ledger(invoice_id)",
};

QStringList columnsOf(const QString &db, const QString &table)
{
    QStringList out;
    for (const QVariantMap &c : sqlQuery(db, QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        // dflt_value is the default's SQL text or NULL. A NULL is written as "-", which keeps "no
        // default" apart from a default of '' (shown with its quotes) and from 0.
        const QVariant d = c.value(QStringLiteral("dflt_value"));
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(c.value(QStringLiteral("name")).toString(),
                        c.value(QStringLiteral("type")).toString(),
                        c.value(QStringLiteral("notnull")).toString(),
                        d.isNull() ? QStringLiteral("-") : d.toString());
    }
    return out;
}

// Lists user tables in sqlite_master rowid order, so the new-file test can check kExpected's
// order. The pattern skips SQLite's own tables, such as sqlite_sequence, which AUTOINCREMENT
// creates.
QStringList tablesOf(const QString &db)
{
    QStringList out;
    for (const QVariantMap &r :
         sqlQuery(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                     "AND name NOT LIKE 'sqlite_%' ORDER BY rowid")))
        out << r.value(QStringLiteral("name")).toString();
    return out;
}

// Filtering on sql IS NOT NULL drops the automatic indexes SQLite makes for UNIQUE and PRIMARY KEY
// constraints, leaving only indexes created by a statement.
QStringList indexesOf(const QString &db)
{
    QStringList out;
    for (const QVariantMap &r :
         sqlQuery(db, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type='index' "
                                     "AND sql IS NOT NULL ORDER BY name")))
        out << r.value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                   r.value(QStringLiteral("sql")).toString();
    return out;
}

int userVersion(const QString &db)
{
    return sqlQuery(db, QStringLiteral("PRAGMA user_version"))
        .first()
        .value(QStringLiteral("user_version"))
        .toInt();
}

// Used to prove a file was left byte for byte as it was. The open's result is not checked, so a
// missing file reads as an empty array.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// What older versions of the program created, version by version: the version-1 tables and
// then, for each later version, what it added.
const char *const kV1 =
    "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, price REAL NOT NULL "
    "DEFAULT 0, "
    "inventory REAL);"
    "CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT DEFAULT '', dial_code TEXT "
    "DEFAULT '', "
    "phone TEXT DEFAULT '', email TEXT DEFAULT '', address TEXT DEFAULT '', is_default INTEGER DEFAULT 0);"
    "CREATE TABLE invoices (id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, doc_type TEXT, customer_id "
    "INTEGER, "
    "customer_name TEXT, date TEXT, discount REAL, tax_percent REAL, subtotal REAL, total REAL);"
    "CREATE TABLE invoice_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_id INTEGER, item_id INTEGER, "
    "name TEXT, qty REAL, price REAL);"
    "INSERT INTO customers (is_default) VALUES (1);";

// Entry i holds what version i + 2 added, which is why makeFixture reads kStepsTo.at(step - 2).
// The 17 entries cover versions 2 to 18. Nothing here reaches 19, so the program's own ladder must
// bring every fixture to the current version.
const QStringList kStepsTo = {
    /* 2 */ "ALTER TABLE items ADD COLUMN barcode TEXT;",
    /* 3 */
    "ALTER TABLE customers ADD COLUMN vat_id TEXT DEFAULT '';"
    "ALTER TABLE invoice_lines ADD COLUMN tax_percent REAL DEFAULT 0;"
    "ALTER TABLE invoices ADD COLUMN reverse_charge INTEGER DEFAULT 0;",
    /* 4 */ "ALTER TABLE items ADD COLUMN tax_percent REAL;",
    /* 5 */
    "ALTER TABLE items ADD COLUMN photo_base64 TEXT DEFAULT '';"
    "ALTER TABLE items ADD COLUMN unit TEXT DEFAULT 'pc';"
    "ALTER TABLE items ADD COLUMN parent_item_id INTEGER;"
    "ALTER TABLE items ADD COLUMN variant_label TEXT DEFAULT '';"
    "ALTER TABLE customers ADD COLUMN notes TEXT DEFAULT '';"
    "ALTER TABLE invoice_lines ADD COLUMN unit TEXT DEFAULT '';"
    "ALTER TABLE invoice_lines ADD COLUMN variant_label TEXT DEFAULT '';",
    /* 6 */
    "CREATE TABLE quick_sale_tiles (id INTEGER PRIMARY KEY AUTOINCREMENT, item_id INTEGER NOT NULL, "
    "sort_order INTEGER NOT NULL DEFAULT 0);",
    /* 7 */
    "ALTER TABLE invoices ADD COLUMN tip_amount REAL DEFAULT 0;"
    "CREATE TABLE invoice_payments (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_id INTEGER NOT NULL, "
    "method TEXT NOT NULL, amount REAL NOT NULL DEFAULT 0);",
    /* 8 */
    "ALTER TABLE invoices ADD COLUMN related_invoice_id INTEGER;"
    "ALTER TABLE invoices ADD COLUMN return_reason TEXT DEFAULT '';",
    /* 9 */
    "CREATE TABLE cash_sessions (id INTEGER PRIMARY KEY AUTOINCREMENT, opened_at TEXT NOT NULL, closed_at "
    "TEXT, "
    "opening_amount REAL NOT NULL DEFAULT 0, expected_closing_amount REAL, actual_closing_amount REAL, "
    "note TEXT DEFAULT '');",
    /* 10 */
    "ALTER TABLE invoices ADD COLUMN promotion_id INTEGER;"
    "ALTER TABLE invoices ADD COLUMN promotion_discount REAL DEFAULT 0;"
    "ALTER TABLE invoices ADD COLUMN loyalty_points_redeemed REAL DEFAULT 0;"
    "ALTER TABLE invoices ADD COLUMN loyalty_discount_amount REAL DEFAULT 0;"
    "ALTER TABLE invoices ADD COLUMN punch_card_redeemed INTEGER DEFAULT 0;"
    "CREATE TABLE loyalty_accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id INTEGER NOT NULL, "
    "points_balance REAL NOT NULL DEFAULT 0, punch_count INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX idx_loyalty_customer ON loyalty_accounts(customer_id);"
    "CREATE TABLE loyalty_ledger (id INTEGER PRIMARY KEY AUTOINCREMENT, loyalty_account_id INTEGER NOT NULL, "
    "invoice_id INTEGER, kind TEXT NOT NULL, points_delta REAL NOT NULL DEFAULT 0, punch_delta INTEGER NOT "
    "NULL "
    "DEFAULT 0, created_at TEXT NOT NULL);"
    "CREATE TABLE promotions (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, kind TEXT NOT NULL, "
    "value REAL NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1);",
    /* 11 */
    "ALTER TABLE promotions ADD COLUMN start_date TEXT;"
    "ALTER TABLE promotions ADD COLUMN end_date TEXT;"
    "CREATE TABLE promotion_items (id INTEGER PRIMARY KEY AUTOINCREMENT, promotion_id INTEGER NOT NULL, "
    "item_id INTEGER NOT NULL);",
    /* 12 */
    "CREATE TABLE tabs (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT '', customer_id "
    "INTEGER, "
    "opened_at TEXT NOT NULL, closed_at TEXT, invoice_id INTEGER, note TEXT DEFAULT '');"
    "CREATE TABLE tab_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, tab_id INTEGER NOT NULL, item_id INTEGER, "
    "name TEXT, qty REAL, price REAL, tax_percent REAL DEFAULT 0, unit TEXT DEFAULT '', variant_label TEXT "
    "DEFAULT '');",
    /* 13 */
    "CREATE TABLE staff (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, pin_hash TEXT NOT NULL, "
    "pin_salt TEXT NOT NULL, permissions TEXT NOT NULL DEFAULT '', active INTEGER NOT NULL DEFAULT 1);"
    "ALTER TABLE invoices ADD COLUMN staff_id INTEGER;"
    "ALTER TABLE invoices ADD COLUMN staff_name TEXT DEFAULT '';"
    "ALTER TABLE cash_sessions ADD COLUMN opened_by_staff_id INTEGER;"
    "ALTER TABLE cash_sessions ADD COLUMN opened_by_staff_name TEXT DEFAULT '';"
    "ALTER TABLE cash_sessions ADD COLUMN closed_by_staff_id INTEGER;"
    "ALTER TABLE cash_sessions ADD COLUMN closed_by_staff_name TEXT DEFAULT '';",
    /* 14 */
    "ALTER TABLE items ADD COLUMN created_by_staff_id INTEGER; ALTER TABLE items ADD COLUMN "
    "created_by_staff_name "
    "TEXT DEFAULT ''; ALTER TABLE items ADD COLUMN updated_by_staff_id INTEGER; ALTER TABLE items ADD COLUMN "
    "updated_by_staff_name TEXT DEFAULT '';"
    "ALTER TABLE customers ADD COLUMN created_by_staff_id INTEGER; ALTER TABLE customers ADD COLUMN "
    "created_by_staff_name TEXT DEFAULT ''; ALTER TABLE customers ADD COLUMN updated_by_staff_id INTEGER; "
    "ALTER "
    "TABLE customers ADD COLUMN updated_by_staff_name TEXT DEFAULT '';"
    "ALTER TABLE promotions ADD COLUMN created_by_staff_id INTEGER; ALTER TABLE promotions ADD COLUMN "
    "created_by_staff_name TEXT DEFAULT ''; ALTER TABLE promotions ADD COLUMN updated_by_staff_id INTEGER; "
    "ALTER "
    "TABLE promotions ADD COLUMN updated_by_staff_name TEXT DEFAULT '';"
    "ALTER TABLE staff ADD COLUMN created_by_staff_id INTEGER; ALTER TABLE staff ADD COLUMN "
    "created_by_staff_name "
    "TEXT DEFAULT ''; ALTER TABLE staff ADD COLUMN updated_by_staff_id INTEGER; ALTER TABLE staff ADD COLUMN "
    "updated_by_staff_name TEXT DEFAULT '';"
    "ALTER TABLE invoices ADD COLUMN updated_by_staff_id INTEGER;"
    "ALTER TABLE invoices ADD COLUMN updated_by_staff_name TEXT DEFAULT '';",
    /* 15 */
    "CREATE TABLE restaurant_tables (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, seats INTEGER "
    "DEFAULT 4, pos_x REAL DEFAULT 0, pos_y REAL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1);"
    "ALTER TABLE tabs ADD COLUMN table_id INTEGER;",
    /* 16 */
    "ALTER TABLE tab_lines ADD COLUMN notes TEXT DEFAULT '';"
    "ALTER TABLE tab_lines ADD COLUMN seat INTEGER;"
    "ALTER TABLE invoice_lines ADD COLUMN notes TEXT DEFAULT '';",
    /* 17 */
    "CREATE TABLE gift_cards (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT NOT NULL, customer_id INTEGER, "
    "balance REAL NOT NULL DEFAULT 0, issued_at TEXT NOT NULL, expires_at TEXT, active INTEGER NOT NULL "
    "DEFAULT 1, "
    "created_by_staff_id INTEGER, created_by_staff_name TEXT DEFAULT '');"
    "CREATE UNIQUE INDEX idx_gift_card_code ON gift_cards(code);"
    "CREATE TABLE gift_card_ledger (id INTEGER PRIMARY KEY AUTOINCREMENT, gift_card_id INTEGER NOT NULL, "
    "invoice_id INTEGER, kind TEXT NOT NULL, amount_delta REAL NOT NULL DEFAULT 0, created_at TEXT NOT NULL);"
    "ALTER TABLE invoice_payments ADD COLUMN gift_card_id INTEGER;",
    /* 18 */ "ALTER TABLE items ADD COLUMN reorder_threshold REAL;",
};

// A database file as version `v` of the program left it, with a few rows.
void makeFixture(const QString &path, int v)
{
    // Writes the version-1 tables together with the default customer row that version created.
    sqlExec(path, QString::fromLatin1(kV1));
    // One item and two invoices, with document rates of 22 and 10, are written before any later
    // step. The columns those steps add must therefore fill in existing rows with their defaults.
    sqlExec(path,
            QStringLiteral("INSERT INTO items (name, price, inventory) VALUES ('Espresso', 1.2, 10);"
                           "INSERT INTO invoices (number, doc_type, date, tax_percent, subtotal, total) "
                           "VALUES ('INV-0001', 'invoice', '2024-05-01T10:00:00.000', 22, 10, 12.2);"
                           "INSERT INTO invoices (number, doc_type, date, tax_percent, subtotal, total) "
                           "VALUES ('INV-0002', 'invoice', '2024-05-02T10:00:00.000', 10, 5, 5.5);"));
    // Replays each version's additions in order. v = 1 runs none, and v = 5 runs the entries for
    // 2, 3, 4 and 5.
    for (int step = 2; step <= v; ++step)
        sqlExec(path, kStepsTo.at(step - 2));
    // From version 3 the lines have a tax_percent column, so the program's step to 3 has already
    // run for this file and won't copy rates again.
    if (v >= 3) {
        // Lines with a rate of 0, NULL and one of their own, on documents at 22 and 10.
        sqlExec(path,
                QStringLiteral("INSERT INTO invoice_lines (invoice_id, name, qty, price, tax_percent) VALUES "
                               "(1, 'a', 1, 10, 0), (1, 'b', 1, 5, NULL), (2, 'c', 1, 5, 4);"));
    } else {
        // Before version 3 the lines have no rate. The upgrade must give a and b the 22 of invoice
        // 1 and give c the 10 of invoice 2.
        sqlExec(path, QStringLiteral("INSERT INTO invoice_lines (invoice_id, name, qty, price) VALUES "
                                     "(1, 'a', 1, 10), (1, 'b', 1, 5), (2, 'c', 1, 5);"));
    }
    // The version is stamped last, so the file looks exactly as that version of the program left
    // it.
    sqlExec(path, QStringLiteral("PRAGMA user_version = %1").arg(v));
}

// Each test gets a fresh temporary folder. path() names a file inside it, and a second name keeps
// several files apart within one test.
class SchemaTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    QString path(const QString &name = QStringLiteral("korvanta.db")) const { return tmp.path(name); }
};

} // namespace

TEST_F(SchemaTest, NewDatabaseHasTheCurrentSchemaAndTheWalkInCustomer)
{
    // The databases subfolder doesn't exist yet, so the first operation must create both the
    // folder and the file.
    const QString file = tmp.path(QStringLiteral("databases/korvanta.db"));
    {
        // The scope closes the connection before the file is inspected from outside.
        AppDb db(file);
        EXPECT_TRUE(await(db.staffList()).isEmpty());
    }
    ASSERT_TRUE(QFileInfo::exists(file)) << "the folder and the file are created on first use";
    EXPECT_EQ(userVersion(file), 19);

    QStringList expectedTables;
    for (const auto &t : kExpected)
        expectedTables << t.first;
    // Compares as ordered lists, so a fresh file must create its tables in kExpected's order.
    EXPECT_EQ(tablesOf(file), expectedTables);
    for (const auto &t : kExpected)
        EXPECT_EQ(columnsOf(file, t.first), t.second) << t.first.toStdString();

    // A fresh file must already carry every index, including the speed indexes, without a separate
    // build.
    EXPECT_EQ(indexesOf(file), kExpectedIndexes);

    const auto customers = sqlQuery(file, QStringLiteral("SELECT * FROM customers"));
    // Exactly one default customer is expected: id 1, is_default 1, an empty name, and no creating
    // staff member.
    ASSERT_EQ(customers.size(), 1);
    EXPECT_EQ(customers[0].value(QStringLiteral("id")).toLongLong(), 1);
    EXPECT_EQ(customers[0].value(QStringLiteral("is_default")).toLongLong(), 1);
    EXPECT_EQ(customers[0].value(QStringLiteral("name")).toString(), QString());
    EXPECT_TRUE(customers[0].value(QStringLiteral("created_by_staff_id")).isNull());
}

TEST_F(SchemaTest, UniqueIndexesRefuseASecondAccountAndADuplicateGiftCardCode)
{
    {
        // Creates the current schema and then closes it, so the inserts below go straight to the
        // file.
        AppDb db(path());
        await(db.staffList());
    }
    sqlExec(path(), QStringLiteral("INSERT INTO loyalty_accounts (customer_id) VALUES (1)"));
    // A second account for customer 1 breaks idx_loyalty_customer, and sqlExec reports the failure
    // as std::runtime_error.
    EXPECT_THROW(sqlExec(path(), QStringLiteral("INSERT INTO loyalty_accounts (customer_id) VALUES (1)")),
                 std::runtime_error);
    sqlExec(path(), QStringLiteral("INSERT INTO gift_cards (code, issued_at, active) VALUES ('G1', 'x', 0)"));
    // The first G1 card is inactive, yet the code is still taken, because the unique index covers
    // code alone.
    EXPECT_THROW(
        sqlExec(path(), QStringLiteral("INSERT INTO gift_cards (code, issued_at) VALUES ('G1', 'y')")),
        std::runtime_error);
}

TEST_F(SchemaTest, EveryOldVersionUpgradesToTheCurrentSchemaKeepingItsRows)
{
    // Column definitions of a freshly created file, used as the target that every upgraded file
    // must match.
    QMap<QString, QStringList> fresh;
    {
        AppDb db(path(QStringLiteral("fresh.db")));
        await(db.staffList());
    }
    for (const auto &t : kExpected)
        fresh[t.first] = columnsOf(path(QStringLiteral("fresh.db")), t.first);

    for (int v = 1; v <= 18; ++v) {
        // Tags every failure in this iteration with the version being upgraded.
        SCOPED_TRACE(v);
        const QString file = path(QStringLiteral("v%1.db").arg(v));
        makeFixture(file, v);
        {
            AppDb db(file);
            // The first operation runs the upgrade ladder, and the build then adds the speed
            // indexes that the ladder leaves out.
            EXPECT_NO_THROW(await(db.staffList()));
            // The speed indexes come after the first screen, from the build.
            EXPECT_NO_THROW(await(db.buildSpeedIndexes()));
        }
        EXPECT_EQ(userVersion(file), 19);
        QStringList tables = tablesOf(file);
        // Table order after an upgrade follows the versions that created the tables, so both sides
        // are sorted. fresh.keys() already comes sorted from QMap.
        std::sort(tables.begin(), tables.end());
        QStringList want = fresh.keys();
        EXPECT_EQ(tables, want);
        for (const auto &t : kExpected) {
            // Columns may stand in another order after the ladder; their definitions may not differ.
            QStringList got = columnsOf(file, t.first), expect = fresh[t.first];
            // ALTER TABLE ADD COLUMN appends to the end of a table, so only the set of definitions
            // is compared.
            std::sort(got.begin(), got.end());
            std::sort(expect.begin(), expect.end());
            EXPECT_EQ(got, expect) << t.first.toStdString();
        }
        EXPECT_EQ(indexesOf(file), indexesOf(path(QStringLiteral("fresh.db"))));

        // Rows survive, added columns take their defaults, and the walk-in row is not doubled.
        const auto items = sqlQuery(file, QStringLiteral("SELECT name, unit, photo_base64 FROM items"));
        ASSERT_EQ(items.size(), 1);
        // The unit 'pc' comes from the step to 5 for every v: the fixture's own ALTER when v ≥ 5,
        // and the program's step when v < 5.
        EXPECT_EQ(items[0].value(QStringLiteral("unit")).toString(), QStringLiteral("pc"));
        // The default customer from kV1 is still the only row, so no step inserts it a second
        // time.
        EXPECT_EQ(sqlQuery(file, QStringLiteral("SELECT * FROM customers")).size(), 1);
        const auto docs =
            sqlQuery(file, QStringLiteral("SELECT tip_amount, return_reason FROM invoices ORDER BY id"));
        ASSERT_EQ(docs.size(), 2);
        EXPECT_EQ(docs[0].value(QStringLiteral("tip_amount")).toDouble(), 0.0);
        EXPECT_EQ(docs[0].value(QStringLiteral("return_reason")).toString(), QString());

        // Lines without a rate of their own take their document's rate, once, in the step to 3.
        const auto lines =
            sqlQuery(file, QStringLiteral("SELECT name, tax_percent FROM invoice_lines ORDER BY id"));
        ASSERT_EQ(lines.size(), 3);
        // For v < 3 the program's step to 3 copies the rates: a and b on invoice 1 get 22, and c
        // on invoice 2 gets 10.
        if (v < 3) {
            EXPECT_EQ(lines[0].value(QStringLiteral("tax_percent")).toDouble(), 22.0);
            EXPECT_EQ(lines[1].value(QStringLiteral("tax_percent")).toDouble(), 22.0);
            EXPECT_EQ(lines[2].value(QStringLiteral("tax_percent")).toDouble(), 10.0);
        } else {
            // For v ≥ 3 the copy has already happened or was never needed, so the rates 0, NULL
            // and 4 written by the fixture stay as they are.
            EXPECT_EQ(lines[0].value(QStringLiteral("tax_percent")).toDouble(), 0.0);
            EXPECT_TRUE(lines[1].value(QStringLiteral("tax_percent")).isNull());
            EXPECT_EQ(lines[2].value(QStringLiteral("tax_percent")).toDouble(), 4.0);
        }
    }
}

TEST_F(SchemaTest, AVersionTwoDatabaseCopiesTheDocumentRateOnlyIntoLinesWithoutOne)
{
    const QString file = path();
    // At version 2 the lines have no tax_percent, so every line depends on the copy the step to 3
    // makes.
    makeFixture(file, 2);
    // In version 2 the column doesn't exist yet; the ladder adds it with 0 and copies.
    {
        AppDb db(file);
        await(db.staffList());
    }
    const auto lines = sqlQuery(file, QStringLiteral("SELECT tax_percent FROM invoice_lines ORDER BY id"));
    // Line a on invoice 1 gets 22 and line c on invoice 2 gets 10, each from its own document.
    EXPECT_EQ(lines[0].value(QStringLiteral("tax_percent")).toDouble(), 22.0);
    EXPECT_EQ(lines[2].value(QStringLiteral("tax_percent")).toDouble(), 10.0);
}

TEST_F(SchemaTest, AFailingUpgradeLeavesTheFileAsItWasAndTheNextOperationTriesAgain)
{
    const QString file = path();
    // Starts at version 9, so the ladder runs several steps before the step to 10 meets the table
    // already in place.
    makeFixture(file, 9);
    // A table the step to 10 is about to create makes that step fail halfway through the ladder.
    sqlExec(file, QStringLiteral("CREATE TABLE loyalty_ledger (id INTEGER PRIMARY KEY)"));
    // Snapshot taken after the blocking table exists, so the comparison covers only what the
    // failed open might have changed.
    const QByteArray before = fileBytes(file);

    // The same AppDb is used for the failing operation and for the retry below, so a failed open
    // must not stick.
    AppDb db(file);
    try {
        await(db.staffList());
        ADD_FAILURE() << "the upgrade should have failed";
    } catch (const DbError &e) {
        // The error message must name the table that caused the failure.
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("loyalty_ledger")), -1) << e.what();
    }
    // Identical bytes and version 9 mean nothing from the ladder was kept, not even the steps
    // before the one that failed.
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(userVersion(file), 9);

    // Once the obstacle is gone, the next operation opens and upgrades the file.
    sqlExec(file, QStringLiteral("DROP TABLE loyalty_ledger"));
    // The same object opens again on the next operation and now runs the whole ladder to 19.
    EXPECT_NO_THROW(await(db.staffList()));
    EXPECT_EQ(userVersion(file), 19);
}

TEST_F(SchemaTest, VersionsTheProgramHasNoStepsForAreRefusedAndLeftUntouched)
{
    // 20 and 42 lie above the current version and -1 lies below 1. The ladder has steps for none
    // of them.
    for (int v : {20, 42, -1}) {
        SCOPED_TRACE(v);
        const QString file = path(QStringLiteral("v%1.db").arg(v));
        // A minimal file is enough, since the version alone must cause the refusal.
        sqlExec(file, QStringLiteral(
                          "CREATE TABLE staff (id INTEGER PRIMARY KEY, name TEXT); PRAGMA user_version = %1")
                          .arg(v));
        const QByteArray before = fileBytes(file);
        AppDb db(file);
        // Asking twice shows that every operation is refused, not only the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                await(db.staffList());
                ADD_FAILURE() << "a version-" << v << " file must be refused";
            } catch (const DbError &e) {
                const QString msg = QString::fromUtf8(e.what());
                // The message must carry the file's version, for example "version 42".
                EXPECT_TRUE(msg.contains(QStringLiteral("version %1").arg(v))) << e.what();
            }
        }
        EXPECT_EQ(fileBytes(file), before);
    }
}

// What stops the file from opening decides what the user is told to do, so each obstacle must
// arrive as its own kind, and none of them may change the file.
TEST_F(SchemaTest, EachObstacleToOpeningIsReportedAsItsOwnKind)
{
    const struct
    {
        const char *name;
        DbProblem kind;
    } cases[] = {
        {"text", DbProblem::UnreadableFile},          {"v20", DbProblem::NewerFile},
        {"v-1", DbProblem::UnreadableFile},           {"folderIsAFile", DbProblem::NotWritable},
        {"unwritableFolder", DbProblem::NotWritable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = path(QString::fromLatin1(c.name));
        // Every case gets its own folder, so the cases don't affect each other.
        QDir().mkpath(dir);
        QString file = dir + QStringLiteral("/korvanta.db");
        std::unique_ptr<UnwritableFolder> lock;
        const QString name = QString::fromLatin1(c.name);
        // A plain text file larger than a SQLite header must be reported as unreadable.
        if (name == QLatin1String("text")) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("Shopping list: bread, milk, eggs.\n").repeated(40));
        } else if (name.startsWith(QLatin1Char('v'))) {
            // name.mid(1) takes the version from the case name: "v20" gives 20 and "v-1" gives -1.
            sqlExec(file,
                    QStringLiteral("CREATE TABLE staff (id INTEGER PRIMARY KEY); PRAGMA user_version = %1")
                        .arg(name.mid(1)));
        } else if (name == QLatin1String("folderIsAFile")) {
            // A regular file named databases stands where the folder must go. The folder can't be
            // created, so the file can't be written.
            QFile blocker(dir + QStringLiteral("/databases"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            file = dir + QStringLiteral("/databases/korvanta.db");
        } else {
            // When the folder can't be locked for this user, the case is skipped instead of
            // failing.
            lock = std::make_unique<UnwritableFolder>(dir);
            if (!lock->locked())
                continue; // this machine lets every user write everywhere
        }
        // A missing file reads as empty, so the folderIsAFile and unwritableFolder cases also
        // check that no file was created.
        auto bytes = [&] {
            return QFile::exists(file) ? fileBytes(file) : QByteArray();
        };
        const QByteArray before = bytes();
        AppDb db(file);
        try {
            await(db.staffList());
            ADD_FAILURE() << "the file must be refused";
        } catch (const std::exception &e) {
            // dbProblemOf maps the caught exception to the kind of problem it reports, which must
            // match the case.
            EXPECT_EQ(dbProblemOf(e), c.kind) << e.what();
        }
        EXPECT_EQ(bytes(), before);
    }
}

namespace {

// The ten indexes that makeOld drops and buildSpeedIndexes must restore. They are kExpectedIndexes
// without the two unique ones.
const QStringList kSpeedIndexes = {"idx_invoice_lines_figures",  "idx_invoice_payments_invoice",
                                   "idx_invoices_date",          "idx_loyalty_ledger_invoice",
                                   "idx_invoice_lines_item",     "idx_invoices_returns",
                                   "idx_invoices_promotions",    "idx_invoices_loyalty_discounts",
                                   "idx_loyalty_ledger_created", "idx_invoices_number_length"};

// As a version of the program without the speed indexes left the file: with the lines index it
// made instead.
void makeOld(const QString &file)
{
    // DROP INDEX without IF EXISTS fails on a missing index, so the file must hold all ten at this
    // point.
    for (const QString &name : kSpeedIndexes)
        sqlExec(file, QStringLiteral("DROP INDEX %1").arg(name));
    // The build is expected to remove this older index, because the figures index begins with
    // invoice_id and covers the same lookups.
    sqlExec(file, QStringLiteral("CREATE INDEX idx_invoice_lines_invoice ON invoice_lines(invoice_id)"));
}

// Documents with lines and payments written straight into the file, so that building the
// indexes takes a while.
void addDocuments(const QString &file, int documents)
{
    // Raw sqlite3 writes the rows directly, bypassing AppDb, so that large volumes are written
    // fast.
    sqlite3 *raw = nullptr;
    // ASSERT_EQ returns from this void helper when it fails. The caller's test then goes on with a
    // file that has no added rows.
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    // The temporary table n holds the numbers 1 to documents, and the transaction opened here is
    // committed at the end of fill.
    sqlite3_exec(raw, "BEGIN; CREATE TEMP TABLE n(i INTEGER PRIMARY KEY);", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO n(i) VALUES (?)", -1, &st, nullptr);
    for (int i = 1; i <= documents; ++i) {
        sqlite3_bind_int(st, 1, i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Each number i becomes one receipt with customer i % 50, dated i × 300 seconds after a fixed
    // start. It gets five lines with k = 1 to 5 and one cash payment. For example, 2000 documents
    // give 2000 invoices, 10000 lines and 2000 payments.
    const char *fill =
        "INSERT INTO invoices (number, doc_type, customer_id, customer_name, date, subtotal, total) SELECT "
        "'N-' || i, "
        "'receipt', i % 50, 'Customer ' || (i % 50), strftime('%Y-%m-%dT%H:%M:%f', '2025-01-01', '+' || (i * "
        "300) || "
        "' seconds'), 10, 10 FROM n;"
        "INSERT INTO invoice_lines (invoice_id, item_id, name, qty, price, tax_percent) SELECT i, k, 'Item ' "
        "|| (i * k "
        "% 997), k, 2, 22 FROM n, (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
        "UNION "
        "ALL SELECT 5);"
        "INSERT INTO invoice_payments (invoice_id, method, amount) SELECT i, 'cash', 10 FROM n;"
        "COMMIT;";
    char *err = nullptr;
    // sqlite3_exec stops at the first failing statement, and its message is shown when the call
    // fails.
    ASSERT_EQ(sqlite3_exec(raw, fill, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(raw);
}

} // namespace

TEST_F(SchemaTest, AFileWithoutTheSpeedIndexesOpensAsItIsAndGetsThemFromTheBuild)
{
    const QString file = path();
    {
        AppDb db(file);
        await(db.staffList());
    }
    // A new file is created with every index and needs no build.
    EXPECT_EQ(indexesOf(file), kExpectedIndexes) << "a new file has them with its tables";
    makeOld(file);
    // An item to read back later, including while the file is read-only.
    sqlExec(file, QStringLiteral("INSERT INTO items (name, price) VALUES ('Tea', 2)"));
    const QStringList old = indexesOf(file);
    {
        AppDb db(file);
        // Opening and reading leave the dropped indexes missing, so the first screen doesn't wait
        // on a build.
        EXPECT_EQ(await(db.items()).size(), 1);
        EXPECT_EQ(indexesOf(file), old) << "opening builds nothing";
        await(db.buildSpeedIndexes());
        EXPECT_EQ(indexesOf(file), kExpectedIndexes) << "and the needless lines index is gone";
        // Asked again with nothing missing, it changes nothing.
        const QByteArray before = fileBytes(file);
        // The second build finds nothing missing, and the file's bytes must not change.
        await(db.buildSpeedIndexes());
        EXPECT_EQ(fileBytes(file), before);
    }
    EXPECT_EQ(userVersion(file), 19) << "the version stays";

    // A file of a version that made the others but not the item filter's index gets it too.
    sqlExec(file, QStringLiteral("DROP INDEX idx_invoice_lines_item"));
    {
        AppDb db(file);
        await(db.buildSpeedIndexes());
    }
    EXPECT_EQ(indexesOf(file), kExpectedIndexes);

    // A file the program may only read opens as before, without them, and is left as it was.
    makeOld(file);
    const QByteArray before = fileBytes(file);
    if (!setFileReadOnly(file, true))
        GTEST_SKIP() << "this machine can't make a file read-only for the test's user";
    // Stays empty when reading throws, which ASSERT_TRUE(items) then reports.
    std::optional<QList<Item>> items;
    {
        AppDb db(file);
        try {
            items = await(db.items());
            // On a file it may not write, the build must neither throw nor change anything.
            await(db.buildSpeedIndexes());
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
    // The file is made writable again before any ASSERT below can end the test early.
    ASSERT_TRUE(setFileReadOnly(file, false));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->first().name, QStringLiteral("Tea"));
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(indexesOf(file), old);
}

TEST_F(SchemaTest, ARefusedFileIsLeftAsItIsByTheBuild)
{
    const QString file = path();
    // Version 20 is above the current version, so the file is refused.
    sqlExec(file, QStringLiteral("CREATE TABLE t (x); PRAGMA user_version = 20"));
    const QByteArray before = fileBytes(file);
    {
        AppDb db(file);
        // The refusal arrives as DbVersionError specifically.
        EXPECT_THROW(await(db.staffList()), DbVersionError);
        EXPECT_NO_THROW(await(db.buildSpeedIndexes())) << "the build gives up without a word to the caller";
    }
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(SchemaTest, AFileAnotherProgramIsWritingOpensWithoutTheSpeedIndexesUntilNextTime)
{
    const QString file = path();
    {
        AppDb db(file);
        await(db.staffList());
    }
    makeOld(file);
    const QStringList old = indexesOf(file);
    // Another connection holds the write lock: reading works, building the indexes can't, and
    // the build does not wait for it.
    sqlite3 *other = nullptr;
    // A second connection outside AppDb starts BEGIN IMMEDIATE, which takes the write lock while
    // still letting others read.
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        AppDb db(file);
        EXPECT_NO_THROW(await(db.items())) << "the file opens all the same";
        QElapsedTimer t;
        t.start();
        EXPECT_NO_THROW(await(db.buildSpeedIndexes()));
        // Finishing under kBusyTimeoutMs shows the build didn't wait out the busy timeout for the
        // lock.
        EXPECT_LT(t.elapsed(), AppDb::kBusyTimeoutMs) << "the build gives up at once";
        EXPECT_NO_THROW(await(db.items())) << "and the file works on";
    }
    // Releases the lock, so the next AppDb can build.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Nothing was built while the lock was held.
    EXPECT_EQ(indexesOf(file), old);
    {
        AppDb db(file);
        // With the lock gone, a fresh build adds every missing index.
        await(db.buildSpeedIndexes());
    }
    EXPECT_EQ(indexesOf(file), kExpectedIndexes);
}

// Without the lines index of earlier versions, a document's lines are still found, read and
// deleted through an index: the figures index, which begins with the document.
TEST_F(SchemaTest, ADocumentsLinesAreFoundThroughTheFiguresIndex)
{
    const QString file = path();
    {
        AppDb db(file);
        await(db.staffList());
    }
    // 2000 documents give the planner enough rows to choose among indexes.
    addDocuments(file, 2000);
    // ANALYZE writes table statistics, so the plan reflects real data and not the planner's
    // default guesses.
    sqlExec(file, QStringLiteral("ANALYZE"));
    for (const char *sql :
         {"SELECT * FROM invoice_lines WHERE invoice_id=7 ORDER BY id",
          "SELECT * FROM invoice_lines WHERE invoice_id=7", "DELETE FROM invoice_lines WHERE invoice_id=7"}) {
        QStringList plan;
        for (const QVariantMap &row :
             sqlQuery(file, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(sql)))
            plan << row.value(QStringLiteral("detail")).toString();
        // Each plan must use idx_invoice_lines_figures, whose leading column invoice_id serves a
        // lookup by document.
        EXPECT_TRUE(plan.join(QLatin1Char('\n')).contains(QStringLiteral("INDEX idx_invoice_lines_figures")))
            << sql << ": " << plan.join(QStringLiteral("; ")).toStdString();
    }
}

// An operation that arrives while an index is being built runs within a moment: the build
// finishes in that moment or stops, is undone, and starts again once the worker is free, until
// every index stands.
TEST_F(SchemaTest, TheBuildGivesWayToEveryOperationAndFinishesAfterwards)
{
    const QString file = path();
    {
        AppDb db(file);
        await(db.staffList());
    }
    // 40000 documents make each index take long enough to be caught while it is being built.
    addDocuments(file, 40000);
    makeOld(file);
    // A rollback journal exists while a write transaction is open, so its presence shows that an
    // index is being built.
    const QString journal = file + QStringLiteral("-journal");
    AppDb db(file);
    await(db.staffList());
    // The build runs in the background, and operations queued after it must still get their turn.
    QFuture<void> build = db.buildSpeedIndexes();
    // A few times: a user who never pauses for as long as a build takes holds it off for good.
    int caught = 0;
    QElapsedTimer t;
    t.start();
    // Stops after three catches, when the build ends, or after 60 seconds.
    while (caught < 3 && !build.isFinished() && t.elapsed() < 60000) {
        // Polls every 200 µs until the build opens its transaction.
        if (!QFile::exists(journal)) {
            QThread::usleep(200);
            continue;
        }
        // An index is being built: this operation finds it stopped and undone.
        const QString left = await(db.run([&journal](SqlConn &c) {
            if (sqlite3_get_autocommit(c.handle()) == 0)
                return QStringLiteral("a transaction");
            return QFile::exists(journal) ? QStringLiteral("the journal") : QString();
        }));
        EXPECT_EQ(left, QString()) << "nothing of the build is left half done";
        ++caught;
    }
    // At least one operation must have arrived while the build was running, or the test proved
    // nothing.
    EXPECT_GT(caught, 0) << "no operation met a build";
    // Waits up to 60 seconds for the build, which restarts after each operation, to finish.
    await(build, 60000);
    EXPECT_EQ(indexesOf(file), kExpectedIndexes);
    // The connection's integrity check must report "ok" after all the interrupted builds.
    EXPECT_EQ(await(db.run(
                  [](SqlConn &c) { return c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(); })),
              QStringLiteral("ok"));
}

// The program killed while it builds the indexes after its first screen: the file stays sound,
// and the next start builds what is missing.
TEST_F(SchemaTest, AKillDuringTheBuildLeavesTheFileSoundAndTheNextStartBuildsTheRest)
{
    // The path comes from the build setup, and the test is skipped when the program hasn't been
    // built.
    const QString program = QStringLiteral(TILLORA_BINARY_DIR "/tillora");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "the program is not built";
    const QString folder = tmp.path(QStringLiteral("run"));
    // The test relies on the program, started in folder, opening this file in its databases
    // subfolder.
    const QString file = folder + QStringLiteral("/databases/korvanta.db");
    {
        AppDb db(file);
        await(db.staffList());
    }
    addDocuments(file, 40000);
    makeOld(file);
    const QString journal = file + QStringLiteral("-journal");
    const auto count = [&file](const char *table) {
        return sqlQuery(file, QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))
            .first()
            .value(QStringLiteral("n"))
            .toLongLong();
    };
    // Line count before the kill, to show afterwards that no rows were lost.
    const qint64 lines = count("invoice_lines");

    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The open's check that the file takes a write makes a journal for a moment too: the second
    // journal seen is the build's (or, had the check's gone unseen, the build's second step).
    QElapsedTimer t;
    t.start();
    // Polls until the journal's presence matches the wanted state. It gives up after 60 seconds on
    // the shared timer t, or when the program exits.
    const auto waitForJournal = [&](bool present) {
        while (QFile::exists(journal) != present && t.elapsed() < 60000 && p.state() == QProcess::Running)
            QThread::usleep(100);
    };
    // The journal appears for the open's write check, disappears, and then appears again for the
    // build.
    waitForJournal(true);
    waitForJournal(false);
    waitForJournal(true);
    // The journal must still exist at this point, which means the kill lands during a build.
    ASSERT_TRUE(QFile::exists(journal)) << "the program built no index";
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished(10000);

    // The next connection rolls back the leftover journal, so the file must check out as sound.
    EXPECT_EQ(sqlQuery(file, QStringLiteral("PRAGMA integrity_check")).first().first().toString(),
              QStringLiteral("ok"));
    EXPECT_EQ(count("invoice_lines"), lines);
    EXPECT_NE(indexesOf(file), kExpectedIndexes) << "killed before the build was over";
    {
        // A normal open followed by a build completes every index that the killed run left
        // missing.
        AppDb db(file);
        await(db.staffList());
        await(db.buildSpeedIndexes());
    }
    EXPECT_EQ(indexesOf(file), kExpectedIndexes);
    EXPECT_EQ(sqlQuery(file, QStringLiteral("PRAGMA integrity_check")).first().first().toString(),
              QStringLiteral("ok"));
}

TEST_F(SchemaTest, OperationsRunInOrderOnOneWorkerAndKeepTheirErrorType)
{
    AppDb db(path());
    // The lambda runs on the worker, and its SQL failure must reach await as a DbError, not some
    // other type.
    QFuture<int> bad = db.run([](SqlConn &c) {
        c.execute(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        return 1;
    });
    EXPECT_THROW(await(bad), DbError);
    // Values are bound: a name with quotes and SQL in it is stored as it is.
    const QString evil = QStringLiteral("O'Brien'); DROP TABLE staff; --");
    // insert binds its values. The quotes and the statement inside evil stay plain text, and the
    // staff table survives.
    await(db.run([evil](SqlConn &c) {
        return c.insert(QStringLiteral("staff"), {{QStringLiteral("name"), evil},
                                                  {QStringLiteral("pin_hash"), QString()},
                                                  {QStringLiteral("pin_salt"), QString()}});
    }));
    const auto staff = await(db.staffList());
    ASSERT_EQ(staff.size(), 1);
    EXPECT_EQ(staff[0].name, evil);
    // The new staff row is active because the schema's default for active is 1.
    EXPECT_TRUE(staff[0].active);
}

TEST_F(SchemaTest, ATransactionRollsBackWhenAnythingInsideFails)
{
    AppDb db(path());
    auto f = db.run([](SqlConn &c) {
        // Transaction must roll back when it is destroyed without commit(), which is what happens
        // when the second insert throws.
        Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO items (name) VALUES ('kept?')"));
        // The NOT NULL failure throws before tx.commit(), so the first insert must be undone.
        c.execute(QStringLiteral("INSERT INTO items (price) VALUES (1)")); // name is NOT NULL
        tx.commit();
    });
    EXPECT_THROW(await(f), DbError);
    // No row remains, which shows the first insert was not kept.
    EXPECT_EQ(await(db.run(
                  [](SqlConn &c) { return c.scalar(QStringLiteral("SELECT COUNT(*) FROM items")).toInt(); })),
              0);
}

// Whether the file takes a write is known at open, before a sale: SQLite opens a file it may not
// write for reading only, and a writable file in a folder it may not write for writing, failing
// at the first write when it can't make its journal. The open tries one and leaves the file as
// it was.
TEST_F(SchemaTest, TheOpenKnowsWhetherTheFileTakesAWrite)
{
    // A subfolder of its own, so its permissions can be changed without affecting the temporary
    // folder.
    const QString folder = QFileInfo(path()).absolutePath() + "/shop";
    QDir().mkpath(folder);
    const QString file = folder + "/korvanta.db";
    {
        AppDb db(file);
        // A new file in a writable folder reports Writable.
        EXPECT_EQ(await(db.writeAccess()), AppDb::WriteAccess::Writable);
        EXPECT_FALSE(await(db.isReadOnly()));
    }
    const QByteArray before = fileBytes(file);
    {
        // With the folder unwritable, SQLite can't create its journal, so the open's trial write
        // fails.
        UnwritableFolder blocked(folder);
        if (!blocked.locked())
            GTEST_SKIP() << "this machine can't make a folder unwritable for the test's user";
        AppDb db(file);
        // Refused differs from ReadOnlyFile: the file itself is writable, but its folder is not.
        EXPECT_EQ(await(db.writeAccess()), AppDb::WriteAccess::Refused);
        EXPECT_TRUE(await(db.isReadOnly()));
        // Reading still works on a file that refuses writes.
        EXPECT_EQ(await(db.staffList()).size(), 0) << "reading goes on";
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"korvanta.db"}) << "no journal left";
    // Makes the file itself read-only, which SQLite detects at open.
    if (!setFileReadOnly(file, true))
        GTEST_SKIP() << "this machine can't make a file read-only for the test's user";
    {
        AppDb db(file);
        // A read-only file reports ReadOnlyFile.
        EXPECT_EQ(await(db.writeAccess()), AppDb::WriteAccess::ReadOnlyFile);
        EXPECT_TRUE(await(db.isReadOnly()));
    }
    // Restores write permission, then checks that none of the opens changed the file.
    ASSERT_TRUE(setFileReadOnly(file, false));
    EXPECT_EQ(fileBytes(file), before);
}
