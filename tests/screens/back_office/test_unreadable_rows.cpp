/*
 * Checks that damaged or oddly typed values in the app's SQLite file never hide rows. Each list
 * still shows every row, flags the ones not read in full and shows a toast with their count. A
 * read that fails outright shows a failure page with its reason instead of the empty-list text.
 * The fixture logs in a member, creates the file through a first read, and keeps at most one
 * screen alive, which show() replaces. Tests write raw SQL straight into the file, open a screen
 * and poll with waitFor, since loading finishes later.
 */
#include "text/format.h"
#include "text/l10n.h"
#include "screens/documents/document_list_model.h"
#include "screens/back_office/customer_detail_screen.h"
#include "screens/back_office/customers_screen.h"
#include "screens/restaurant/floor_plan_screen.h"
#include "screens/back_office/gift_cards_screen.h"
#include "screens/documents/invoices_screen.h"
#include "screens/back_office/items_screen.h"
#include "screens/restaurant/manage_tables_screen.h"
#include "screens/restaurant/tabs_list_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/unread_rows.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <memory>
#include <sqlite3.h>

using namespace testsupport;

namespace {

// A file that another program (or a damaged disk) left with one value no record can read in
// each list: the list shows every row and says how many could not be read in full.
class UnreadableRowsTest : public StaffFixture
{
public:
    // Kept in the fixture's temporary directory and handed to every screen, so all screens and
    // tests read the same settings.
    AppSettings settings{tmp.path("settings.ini")};
    // Owns the one screen on display; show() replaces it, deleting the previous one first.
    std::unique_ptr<QWidget> screen;

    // Every later sql() call needs the tables to exist, so this read must run before any test
    // writes rows.
    void SetUp() override
    {
        session.set(addMember("Ada", "1234", permissionKeys()));
        // The first operation makes the file with its schema and the walk-in customer.
        (void)await(db.customers());
    }
    void TearDown() override
    {
        // The screen goes first, then deferred deletions are flushed, so objects queued with
        // deleteLater are gone before the fixture itself is torn down.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Writes straight to the file at dbPath() rather than through db, so values land with whatever
    // type SQLite gives them. Statements run in list order, so a later SELECT, such as the tab
    // line for Bob, finds rows inserted before it.
    void sql(const QStringList &statements) const
    {
        for (const QString &s : statements)
            sqlExec(dbPath(), s);
    }
    QString toast() const
    {
        // Returns the text of the first visible label named "toast", or an empty string when none
        // is visible. Tests compare it with unreadRowsText(n).
        for (QLabel *l : screen->findChildren<QLabel *>(QStringLiteral("toast")))
            if (l->isVisible())
                return l->text();
        return {};
    }
    // Takes ownership through screen, sizes and shows the widget so child isVisible checks work,
    // and returns it with its own type so callers keep screen-specific accessors.
    template <class S> S *show(S *s)
    {
        screen.reset(s);
        s->resize(1000, 700);
        s->show();
        return s;
    }
    int rowsNamed(const char *prefix) const
    {
        // Counts descendants of the current screen whose object names match the pattern. Some
        // lists expose their rows only as named widgets.
        return int(screen->findChildren<QWidget *>(QRegularExpression(QString::fromLatin1(prefix))).size());
    }
};

// One list under test: its rows, a way to open its screen that returns a counting probe, and the
// count the probe must reach.
struct ListCase
{
    const char *name;
    QStringList rows; // the readable rows and the damaged one
    // Opens the screen; answers how many rows it lists.
    std::function<std::function<int()>(UnreadableRowsTest &)> open;
    // Expected rows including the damaged one; for customers it also counts the walk-in customer
    // kept in every file.
    int listed;
};

// A fully valid invoice used by several tests. Its date is earlier than every other invoice's, so
// newest-first reads put it last.
const char *const kGoodInvoice =
    "INSERT INTO invoices (number, doc_type, customer_name, date, subtotal, total) "
    "VALUES ('INV-0001', 'invoice', 'Ann', '2026-02-01T10:00:00.000', 10, 10)";

std::vector<ListCase> cases()
{
    return {
        {"documents",
         {kGoodInvoice,
          // A number column holding text, a blob for a name and a date no one can read.
          "INSERT INTO invoices (number, doc_type, customer_name, date, subtotal, total) "
          "VALUES ('INV-0002', 'invoice', X'00FF10', 'soon', 5, 'five')",
          "INSERT INTO invoices (number, doc_type, customer_name, date, subtotal, total) "
          "VALUES ('INV-0003', 'receipt', 'Bea', '2026-02-03T10:00:00.000', 7, 7)"},
         [](UnreadableRowsTest &t) -> std::function<int()> {
             auto *s = t.show(new InvoicesScreen(t.db, t.session, t.settings));
             // There is no loaded check here; an empty list before loading just fails to match the
             // expected count until the load arrives.
             return [s] { return int(s->documents().size()); };
         },
         3},
        {"catalog",
         {"INSERT INTO items (name, price) VALUES ('Tea', 2)",
          "INSERT INTO items (name, price, inventory) VALUES ('Odd', 'cheap', 'plenty')",
          "INSERT INTO items (name, price) VALUES ('Water', 1)"},
         [](UnreadableRowsTest &t) -> std::function<int()> {
             auto *s = t.show(new ItemsScreen(t.db, t.session, t.settings));
             // Returns -1 until loaded, so a count taken before the load can never match early.
             return [s] { return s->isLoaded() ? int(s->shownItems().size()) : -1; };
         },
         3},
        {"customers",
         {"INSERT INTO customers (name, phone) VALUES ('Pia', '333')",
          "INSERT INTO customers (name, phone) VALUES (X'414243', 12345)"},
         [](UnreadableRowsTest &t) -> std::function<int()> {
             auto *s = t.show(new CustomersScreen(t.db, t.session, t.settings));
             return [s] { return s->isLoaded() ? int(s->shownCustomers().size()) : -1; };
         },
         3}, // the walk-in customer too
        {"gift cards",
         {"INSERT INTO gift_cards (code, balance, issued_at, active) VALUES ('GOOD', 20, "
          "'2026-01-01T09:00:00.000', 1)",
          "INSERT INTO gift_cards (code, balance, issued_at, active) VALUES ('ODD', 'lots', 7, 1)"},
         [](UnreadableRowsTest &t) -> std::function<int()> {
             auto *s = t.show(new GiftCardsScreen(t.db, t.session, t.settings));
             return [s] { return int(s->cards().size()); };
         },
         2},
        {"tabs",
         {"INSERT INTO tabs (name, opened_at) VALUES ('Anna', '2026-01-01T09:00:00.000')",
          "INSERT INTO tabs (name, opened_at) VALUES ('Bob', '2026-01-01T09:05:00.000')",
          // A damaged line makes its tab one not read in full.
          "INSERT INTO tab_lines (tab_id, name, qty, price) SELECT id, 'Tea', 'two', 3 FROM tabs WHERE name = 'Bob'"},
         [](UnreadableRowsTest &t) -> std::function<int()> {
             auto *s = t.show(new TabsListScreen(t.db, t.session, t.settings));
             // Captures the fixture by reference; it outlives the probe, which is only polled
             // inside the loop that opened it.
             return [s, &t] { return s->isLoaded() ? t.rowsNamed("^tabRow_") : -1; };
         },
         2},
        {"tables",
         {"INSERT INTO restaurant_tables (name, seats, pos_x, pos_y, active) VALUES ('T1', 4, 0, 0, 1)",
          "INSERT INTO restaurant_tables (name, seats, pos_x, pos_y, active) VALUES ('T2', 'many', 0.5, 0, 1)"},
         [](UnreadableRowsTest &t) -> std::function<int()> {
             auto *s = t.show(new ManageTablesScreen(t.db, t.session, t.settings));
             return [s, &t] { return s->isLoaded() ? t.rowsNamed("^tableRow_") : -1; };
         },
         2},
        {"floor plan",
         {"INSERT INTO restaurant_tables (name, seats, pos_x, pos_y, active) VALUES ('T1', 4, 0, 0, 1)",
          "INSERT INTO restaurant_tables (name, seats, pos_x, pos_y, active) VALUES ('T2', 4, 'left', 0, 1)"},
         [](UnreadableRowsTest &t) -> std::function<int()> {
             auto *s = t.show(new FloorPlanScreen(t.db, t.session, t.settings));
             return [s] { return s->isLoaded() ? int(s->tables().size()) : -1; };
         },
         2},
    };
}

} // namespace

// Runs every list case in turn on the same file, clearing each list's tables before writing that
// case's rows.
TEST_F(UnreadableRowsTest, EachListShowsEveryRowAndSaysHowManyWereNotReadInFull)
{
    for (const ListCase &c : cases()) {
        SCOPED_TRACE(c.name);
        // Only this list's rows on file (the walk-in customer stays).
        sql({"DELETE FROM invoices", "DELETE FROM items", "DELETE FROM customers WHERE is_default = 0",
             "DELETE FROM gift_cards", "DELETE FROM tab_lines", "DELETE FROM tabs",
             "DELETE FROM restaurant_tables"});
        // Rows go in after the clearing and before the screen opens, so the screen's first load
        // sees exactly this case's rows.
        sql(c.rows);
        const std::function<int()> listed = c.open(*this);
        // On failure the last count is printed, which tells a short list apart from a load that
        // never finished (-1).
        EXPECT_TRUE(waitFor([&] { return listed() == c.listed; })) << listed();
        // Each case holds exactly one damaged row, so the notice must say 1. For tabs the damaged
        // row is a tab line, which marks Bob's tab.
        EXPECT_TRUE(waitFor([&] { return toast() == unreadRowsText(1); })) << toast().toStdString();
        // Drops this case's screen so the next case starts with none on display.
        screen.reset();
    }
}

TEST_F(UnreadableRowsTest, DamagedFieldsReadAsTheirFallbacks)
{
    sql({kGoodInvoice, "INSERT INTO invoices (number, doc_type, customer_name, date, subtotal, total) "
                       "VALUES ('INV-0002', 'return', X'00FF10', 'soon', 5, 'five')"});
    // Taken before the read: the unreadable date 'soon' is expected to come back at or after this
    // moment, which tells its fallback apart from any stored date.
    const QDateTime before = QDateTime::currentDateTime();
    const QList<Invoice> docs = await(db.invoices({}));
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(partlyReadCount(docs), 1);
    // The fallback date at or after now makes the damaged invoice newer than the good one, so it
    // sorts first.
    const Invoice &bad = docs.first(); // newest first
    EXPECT_TRUE(bad.partlyRead);
    EXPECT_EQ(bad.number, "INV-0002");
    // Readable columns of a damaged row keep their values; only the bad ones fall back.
    EXPECT_EQ(bad.docType, "return");
    // The blob name reads as an empty string and the text total 'five' reads as 0, while the
    // subtotal 5 survives.
    EXPECT_EQ(bad.customerName, QString());
    EXPECT_EQ(bad.subtotal, 5.0);
    EXPECT_EQ(bad.total, 0.0);
    EXPECT_GE(bad.date, before);
    EXPECT_FALSE(docs.last().partlyRead);
    EXPECT_EQ(docs.last().total, 10.0);

    // The same for one document read with its lines.
    sqlExec(dbPath(), "INSERT INTO invoice_lines (invoice_id, name, qty, price) VALUES (1, 'Tea', 'x', 2)");
    // Id 1 is the good invoice inserted first, so its damaged line alone must mark the whole
    // document partly read.
    const std::optional<Invoice> one = await(db.invoice(1));
    ASSERT_TRUE(one.has_value());
    EXPECT_TRUE(one->partlyRead);
    ASSERT_EQ(one->lines.size(), 1);
    // The text quantity 'x' falls back to 0 while the line's price is kept.
    EXPECT_EQ(one->lines[0].qty, 0.0);
    EXPECT_EQ(one->lines[0].price, 2.0);
}

TEST_F(UnreadableRowsTest, TheCustomerPageShowsItsDocumentsAndSaysSo)
{
    // Points mode makes the page read the loyalty account and ledger, so the ledger row's damage
    // counts too.
    settings.loyaltyMode = "points";
    Customer pia;
    pia.name = QStringLiteral("Pia");
    const qint64 id = await(db.insertCustomer(pia));
    // Two rows are damaged in different tables: the 'none' tip on INV-0002 and the 'many' points
    // delta in the ledger. The notice must therefore count 2.
    sql({QStringLiteral("INSERT INTO invoices (number, doc_type, customer_id, date, subtotal, total) "
                        "VALUES ('INV-0001', 'invoice', %1, '2026-02-01T10:00:00.000', 10, 10)")
             .arg(id),
         QStringLiteral("INSERT INTO invoices (number, doc_type, customer_id, date, subtotal, total, tip_amount) "
                        "VALUES ('INV-0002', 'invoice', %1, '2026-02-02T10:00:00.000', 4, 4, 'none')")
             .arg(id),
         QStringLiteral("INSERT INTO loyalty_accounts (customer_id, points_balance, punch_count) VALUES (%1, 3, 0)")
             .arg(id),
         "INSERT INTO loyalty_ledger (loyalty_account_id, kind, points_delta, created_at) "
         "SELECT id, 'earn_points', 'many', '2026-02-02T10:00:00.000' FROM loyalty_accounts"});
    auto *page = show(new CustomerDetailScreen(db, session, settings, id));
    ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    // Both invoices stay on the page as purchase rows, the damaged one included.
    EXPECT_EQ(rowsNamed("^purchaseRow_"), 2);
    EXPECT_TRUE(waitFor([&] { return toast() == unreadRowsText(2); })) << toast().toStdString();
}

// An amount stored as an infinity (a damaged row, another program's write) is no amount: it reads
// as an unreadable value, shown as its fallback with the rows-not-read notice, never as "€inf".
TEST_F(UnreadableRowsTest, AmountsThatAreNoNumbersReadAsUnreadableValues)
{
    // 9e999 is too large for a double, so SQLite stores it as positive infinity, and -9e999 as
    // negative infinity.
    sql({kGoodInvoice,
         "INSERT INTO invoices (number, doc_type, customer_name, date, subtotal, total) "
         "VALUES ('INV-0002', 'invoice', 'Bo', '2026-02-02T10:00:00.000', 9e999, 9e999)",
         "INSERT INTO invoices (number, doc_type, customer_name, date, subtotal, total) "
         "VALUES ('INV-0003', 'receipt', 'Cy', '2026-02-03T10:00:00.000', 1, -9e999)",
         "INSERT INTO invoice_lines (invoice_id, name, qty, price) VALUES (1, 'Tea', 9e999, 2)",
         "INSERT INTO items (name, price, inventory) VALUES ('Odd', 9e999, -9e999)"});
    const QList<Invoice> docs = await(db.invoices({}));
    ASSERT_EQ(docs.size(), 3);
    // Only INV-0002 and INV-0003 are flagged here; INV-0001's damage is in its line, which this
    // list read is not expected to count.
    EXPECT_EQ(partlyReadCount(docs), 2);
    for (const Invoice &d : docs) {
        SCOPED_TRACE(d.number.toStdString());
        EXPECT_TRUE(std::isfinite(d.total));
        EXPECT_TRUE(std::isfinite(d.subtotal));
    }
    // INV-0003 is newest, so index 1 is INV-0002, whose infinite total must read as 0.
    EXPECT_EQ(docs[1].total, 0.0);
    // The paged document read must flag the same two invoices as the full list.
    const AppDb::DocumentPage page = await(db.documentPage({}, std::nullopt, 10));
    ASSERT_EQ(page.documents.size(), 3);
    EXPECT_EQ(partlyReadCount(page.documents), 2);
    const std::optional<Invoice> one = await(db.invoice(1));
    ASSERT_TRUE(one && one->lines.size() == 1);
    EXPECT_TRUE(one->partlyRead);
    EXPECT_EQ(one->lines[0].qty, 0.0);
    const QList<Item> items = await(db.items());
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].partlyRead);
    EXPECT_EQ(items[0].price, 0.0);
    // An infinite inventory reads as no stored value at all, not as 0.
    EXPECT_FALSE(items[0].inventory.has_value());

    auto *list = show(new InvoicesScreen(db, session, settings));
    ASSERT_TRUE(waitFor([&] { return list->documents().size() == 3; }));
    // The screen's notice counts the same two invoices as the data layer.
    EXPECT_TRUE(waitFor([&] { return toast() == unreadRowsText(2); })) << toast().toStdString();
    auto *view = list->findChild<QAbstractItemView *>("documentList");
    for (int row = 0; row < 3; ++row) {
        // Checks the formatted total each row hands to its view, so no non-finite value leaks into
        // the text.
        const QString total = view->model()->index(row, 0).data(DocumentListModel::TotalRole).toString();
        EXPECT_FALSE(total.contains("inf", Qt::CaseInsensitive) || total.contains("nan", Qt::CaseInsensitive))
            << total.toStdString();
    }
}

namespace {

// The file's first page overwritten under the running program, as a damaged disk leaves it.
void damage(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Writing at the start of the freshly opened file overwrites SQLite's header, so later reads
    // of the file fail. An ASSERT inside this void helper only leaves the helper.
    f.write(QByteArray(4096, '\x5a'));
}

struct FailingList
{
    const char *name;
    const char *failedPage; // the page that says the list could not be read
    const char *emptyPage;  // the empty-list text that must not show
    // Opens the list's screen and returns it, so the test can look up its labels.
    std::function<QWidget *(UnreadableRowsTest &)> open;
};

} // namespace

// A read that fails (the file damaged under the running program) shows that the list could not
// be read, and why, in the user's language; never the text of an empty list.
TEST_F(UnreadableRowsTest, AListThatCannotBeReadSaysSoAndWhyNeverThatItIsEmpty)
{
    const FailingList lists[] = {
        {"documents", "invoicesReadFailed", "invoicesEmpty",
         [](UnreadableRowsTest &t) {
             return t.show(new InvoicesScreen(t.db, t.session, t.settings));
         }},
        {"customers", "customersListReadFailed", "customersEmpty",
         [](UnreadableRowsTest &t) {
             return t.show(new CustomersScreen(t.db, t.session, t.settings));
         }},
        {"catalog", "itemsListReadFailed", "itemsEmpty",
         [](UnreadableRowsTest &t) {
             return t.show(new ItemsScreen(t.db, t.session, t.settings));
         }},
    };
    // Damaged once; every list in both languages then reads the same broken file.
    damage(dbPath());
    // Each language opens every list anew, so its text is built in that language.
    for (const char *language : {"en", "it"}) {
        L10n::setLanguage(QString::fromLatin1(language));
        for (const FailingList &l : lists) {
            SCOPED_TRACE(std::string(language) + " " + l.name);
            QWidget *s = l.open(*this);
            auto *failed = s->findChild<QLabel *>(QString::fromLatin1(l.failedPage));
            ASSERT_NE(failed, nullptr);
            EXPECT_TRUE(waitFor([&] { return failed->isVisible(); }));
            // Two translated lines: the general notice, then the reason for a damaged file.
            EXPECT_EQ(failed->text(), L10n::t("listNotRead") + "\n" + L10n::t("readProblemDamaged"));
            auto *empty = s->findChild<QLabel *>(QString::fromLatin1(l.emptyPage));
            ASSERT_NE(empty, nullptr);
            // The empty-list text must stay hidden when the read failed.
            EXPECT_FALSE(empty->isVisible());
            screen.reset();
        }
    }
    // The language is global, so English is restored for tests that run after this one.
    L10n::setLanguage("en");
}

// Another program holds the file exclusively past the wait: the customers say so and why; once
// it lets go, the list reads again.
TEST_F(UnreadableRowsTest, AListHeldByAnotherProgramSaysWhyAndReadsOnceItIsFree)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &other), SQLITE_OK);
    // A second connection holds an exclusive lock with a pending write, so the app's reads wait
    // out its busy timeout and then fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE customers SET notes = 'held';", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    auto *s = show(new CustomersScreen(db, session, settings));
    auto *failed = s->findChild<QLabel *>("customersListReadFailed");
    // Allows three busy timeouts, so the app's own wait can run out before this check gives up.
    EXPECT_TRUE(waitFor([&] { return failed->isVisible(); }, 3 * AppDb::kBusyTimeoutMs));
    // The reason line here is the busy-database text, not the damaged-file one.
    EXPECT_EQ(failed->text(), L10n::t("listNotRead") + "\n" + L10n::t("dbBusy"));
    EXPECT_FALSE(s->findChild<QLabel *>("customersEmpty")->isVisible());
    // The rollback drops the notes update and releases the lock.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // A fresh load after the lock is gone; one row means the walk-in customer alone.
    s->load();
    EXPECT_TRUE(waitFor([&] { return s->isLoaded() && s->shownCustomers().size() == 1; }));
    // A successful read hides the failure page again.
    EXPECT_FALSE(failed->isVisible());
}
