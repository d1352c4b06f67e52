/*
 * Drives recordSale end to end against a real database file in a temporary folder, then reads the
 * stored invoice back through AppDb and through raw SQL. The fixture builds settings, the database
 * and a staff session over that folder, logs in a member who holds only "sell", and pins the clock
 * to one moment so stored dates compare exactly. Each case fills a Cart, takes its snapshot and
 * records it with a CheckoutResult. It then checks the document, the invoice counter in
 * AppSettings, and the stock, loyalty and tab rows. The failure cases plant SQLite triggers or a
 * second connection holding a lock, to show that a failed write leaves no rows and spends no
 * number.
 */
#include "sales/sale_recording.h"

#include "data/db.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "test_support.h"

#include "text/l10n.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace sales;
using namespace testsupport;

namespace {

class SaleRecordingTest : public ::testing::Test
{
public:
    // Declared first so the folder exists before the settings and database members below open
    // files in it; members are built in declaration order.
    TempDir tmp;
    QString dbPath() const { return tmp.path("korvanta.db"); }
    AppSettings settings{tmp.path("settings.ini")};
    AppDb db{dbPath()};
    ActiveStaffSession session;
    // A fixed moment handed out by clock, so the stored invoice date can be compared with
    // EXPECT_EQ.
    const QDateTime now{QDate(2025, 3, 3), QTime(14, 10)};
    Clock clock = [this] {
        return now;
    };

    void SetUp() override
    {
        // The cases that redeem and earn points run under this loyalty mode.
        settings.loyaltyMode = QStringLiteral("points");
        // Member id 4 named Cara is what every recorded invoice must carry as its staff id and
        // name.
        Staff cara;
        cara.id = 4;
        cara.name = QStringLiteral("Cara");
        cara.permissions = {QStringLiteral("sell")};
        session.set(cara);
    }

    // Inserts an item sold per kg and returns its new id; with no stock given, the item's
    // inventory stays empty.
    qint64 addItem(const char *name, double price, std::optional<double> stock = {})
    {
        Item i;
        i.name = QString::fromLatin1(name);
        i.price = price;
        i.inventory = stock;
        i.unit = QStringLiteral("kg");
        return await(db.insertItem(i));
    }

    // Inserts the customer, then writes its loyalty account row straight into the file with the
    // given points and zero punches.
    Customer addCustomer(const char *name, double points)
    {
        Customer c;
        c.name = QString::fromLatin1(name);
        c.id = await(db.insertCustomer(c));
        sqlExec(dbPath(),
                QStringLiteral("INSERT INTO loyalty_accounts (customer_id, points_balance, punch_count) "
                               "VALUES (%1, %2, 0)")
                    .arg(*c.id)
                    .arg(points));
        return c;
    }

    // Counts a table's rows with a separate SQL read of the file, apart from AppDb's own queries.
    qint64 count(const QString &table) const
    {
        return sqlQuery(dbPath(), QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
            .first()
            .value(QStringLiteral("n"))
            .toLongLong();
    }
};

InvoicePayment payment(const char *method, double amount)
{
    InvoicePayment p;
    p.method = QString::fromLatin1(method);
    p.amount = amount;
    return p;
}

} // namespace

TEST_F(SaleRecordingTest, EveryFieldOfTheReceiptReadsBack)
{
    // Price 10 with stock 5: selling two leaves the 3 checked at the end.
    const qint64 tea = addItem("Tea", 10, 5.0);
    const Customer ada = addCustomer("Ada", 500);
    Cart cart;
    // With 0.01 as the first rule, Ada's 500 points come to the 5 taken off the total.
    cart.setLoyaltyRules(0.01, 10);
    Item teaItem = await(db.itemById(tea)).value();
    teaItem.variantLabel = QStringLiteral("Large");
    // Added twice with tax 22: the two adds merge into one line of quantity 2, as the line checks
    // below expect.
    cart.addItem(teaItem, 22);
    cart.addItem(teaItem, 22);
    // Ten percent off the subtotal of 20 gives the promotion discount of 2.
    Promotion p;
    p.id = 3;
    p.kind = QStringLiteral("percent_off");
    p.value = 10;
    const qint64 tab = await(db.openTab(QStringLiteral("Table 5")));
    SaleTab loaded;
    loaded.id = tab;
    // Loading the tab keeps the cart's lines and attaches Ada, so the sale carries her as customer
    // and closes tab `tab`.
    cart.loadTab(loaded, cart.lines(), ada);
    cart.setManualDiscount(2);
    cart.setPromotion(p, {});
    cart.setLoyaltyAccount(await(db.loyaltyAccountFor(*ada.id)));
    cart.setRedeemPoints(true);
    cart.setNotesAndSeat(0, QStringLiteral("no sugar"), 1);

    const SaleSnapshot sale = cart.snapshot();
    // subtotal 20, tax 4.40, discount 2, promotion 2, points 5.
    EXPECT_DOUBLE_EQ(sale.amounts.total, 20 - 2 - 2 - 5 + 4.4);
    // The two payments add up to 16.90, which is the 15.40 total plus the 1.50 tip.
    CheckoutResult paid;
    paid.tip = 1.5;
    paid.payments = {payment("card", 10), payment("cash", 6.9)};

    // The first sale over an empty file takes number 1 and moves the counter on to 2.
    const RecordedSale done = await(recordSale(db, settings, session, sale, paid, clock));
    EXPECT_EQ(done.number, QStringLiteral("INV-0001"));
    EXPECT_EQ(settings.nextNumber, 2);

    const Invoice doc = await(db.invoice(done.invoiceId)).value();
    EXPECT_EQ(doc.number, QStringLiteral("INV-0001"));
    EXPECT_EQ(doc.docType, QStringLiteral("receipt"));
    EXPECT_EQ(doc.customerId, ada.id);
    EXPECT_EQ(doc.customerName, QStringLiteral("Ada"));
    EXPECT_EQ(doc.date, now);
    EXPECT_DOUBLE_EQ(doc.discount, 2);
    // The document-level rate stays 0, while the 22 percent is carried on the line.
    EXPECT_EQ(doc.taxPercent, 0);
    EXPECT_DOUBLE_EQ(doc.subtotal, 20);
    EXPECT_DOUBLE_EQ(doc.total, sale.amounts.total) << "the tip is not in the total";
    EXPECT_FALSE(doc.reverseCharge);
    EXPECT_DOUBLE_EQ(doc.tipAmount, 1.5);
    EXPECT_FALSE(doc.relatedInvoiceId);
    EXPECT_TRUE(doc.returnReason.isEmpty());
    EXPECT_EQ(doc.promotionId, OptId(3));
    EXPECT_DOUBLE_EQ(doc.promotionDiscount, 2);
    // All 500 points are spent for the 5 off.
    EXPECT_DOUBLE_EQ(doc.loyaltyPointsRedeemed, 500);
    EXPECT_DOUBLE_EQ(doc.loyaltyDiscountAmount, 5);
    EXPECT_FALSE(doc.punchCardRedeemed);
    EXPECT_EQ(doc.staffId, OptId(4));
    EXPECT_EQ(doc.staffName, QStringLiteral("Cara"));
    EXPECT_EQ(doc.updatedByStaffId, OptId(4));
    EXPECT_EQ(doc.updatedByStaffName, QStringLiteral("Cara"));
    ASSERT_EQ(doc.lines.size(), 1);
    EXPECT_EQ(doc.lines[0].itemId, OptId(tea));
    EXPECT_EQ(doc.lines[0].name, QStringLiteral("Tea"));
    EXPECT_EQ(doc.lines[0].qty, 2);
    EXPECT_EQ(doc.lines[0].price, 10);
    EXPECT_EQ(doc.lines[0].taxPercent, 22);
    EXPECT_EQ(doc.lines[0].unit, QStringLiteral("kg"));
    EXPECT_EQ(doc.lines[0].variantLabel, QStringLiteral("Large"));
    EXPECT_EQ(doc.lines[0].notes, QStringLiteral("no sugar"));
    ASSERT_EQ(doc.payments.size(), 2);
    EXPECT_EQ(doc.payments[0].method, QStringLiteral("card"));
    EXPECT_DOUBLE_EQ(doc.payments[1].amount, 6.9);

    // The transaction booked stock and loyalty; the tab is closed with the document.
    EXPECT_DOUBLE_EQ(await(db.itemById(tea))->inventory.value(), 3);
    // Starting at 500, spending all 500 and then earning on this sale leaves a balance equal to
    // the 15.40 total.
    EXPECT_NEAR(await(db.loyaltyAccountFor(*ada.id))->pointsBalance, sale.amounts.total, 1e-9);
    // The tab row is read raw, to see that it points at the new invoice and has a closing time.
    const auto tabRow = sqlQuery(dbPath(), QStringLiteral("SELECT * FROM tabs WHERE id=%1").arg(tab)).first();
    EXPECT_EQ(tabRow.value("invoice_id").toLongLong(), done.invoiceId);
    EXPECT_FALSE(tabRow.value("closed_at").isNull());
}

TEST_F(SaleRecordingTest, WalkInSaleStoresNoCustomerAndThePunchFlag)
{
    // Price 4 with no stock; the line below is added with tax 0.
    const qint64 tea = addItem("Tea", 4);
    // The default customer counts as a walk-in: recording it stores neither a customer id nor a
    // name.
    const Customer walkIn = await(db.defaultCustomer());
    Cart cart;
    cart.addItem(await(db.itemById(tea)).value(), 0);
    cart.setCustomer(walkIn);
    // An empty CheckoutResult records a sale with no payment lines.
    const RecordedSale done = await(recordSale(db, settings, session, cart.snapshot(), {}, clock));
    const Invoice doc = await(db.invoice(done.invoiceId)).value();
    EXPECT_FALSE(doc.customerId);
    EXPECT_TRUE(doc.customerName.isEmpty());
    EXPECT_TRUE(doc.payments.isEmpty());
    EXPECT_FALSE(doc.promotionId);

    // A ready card redeemed: the flag is stored, the discount shows only in the total.
    const Customer bo = addCustomer("Bo", 0);
    // Ten punches put on Bo's account make the card ready to redeem.
    sqlExec(dbPath(),
            QStringLiteral("UPDATE loyalty_accounts SET punch_count=10 WHERE customer_id=%1").arg(*bo.id));
    cart.setCustomer(bo);
    cart.setLoyaltyAccount(await(db.loyaltyAccountFor(*bo.id)));
    cart.setRedeemPunchCard(true);
    // The same single tea at 4 is recorded again: with the card redeemed the total is 0, and as
    // the second stored sale it takes INV-0002.
    const Invoice punched =
        await(db.invoice(await(recordSale(db, settings, session, cart.snapshot(), {}, clock)).invoiceId))
            .value();
    EXPECT_TRUE(punched.punchCardRedeemed);
    EXPECT_EQ(punched.total, 0);
    EXPECT_EQ(punched.number, QStringLiteral("INV-0002"));
}

TEST_F(SaleRecordingTest, NoMemberActiveStoresNoStaff)
{
    // With nobody logged in, the invoice gets no staff fields at all.
    session.logout();
    Cart cart;
    cart.addItem(await(db.itemById(addItem("Tea", 4))).value(), 0);
    const Invoice doc =
        await(db.invoice(await(recordSale(db, settings, session, cart.snapshot(), {}, clock)).invoiceId))
            .value();
    EXPECT_FALSE(doc.staffId);
    EXPECT_TRUE(doc.staffName.isEmpty());
    EXPECT_FALSE(doc.updatedByStaffId);
}

TEST_F(SaleRecordingTest, AFailedInsertLeavesNothingAndUsesNoNumber)
{
    const qint64 tea = addItem("Tea", 4, 2.0);
    // Every insert into invoices now aborts with a known message, so the failure is raised inside
    // the sale's own write.
    sqlExec(dbPath(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON invoices BEGIN "
                                     "SELECT RAISE(ABORT, 'refused by the test'); END"));
    Cart cart;
    cart.addItem(await(db.itemById(tea)).value(), 0);
    // The spy proves the counter is not saved to the settings store when the write fails.
    QSignalSpy saves(&settings, &AppSettings::saved);
    // The future is made before the try, and await rethrows the write's error inside it.
    auto f = recordSale(db, settings, session, cart.snapshot(), {}, clock);
    try {
        await(f);
        ADD_FAILURE() << "the failure must reach the caller";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("refused by the test"))) << e.what();
    }
    EXPECT_EQ(settings.nextNumber, 1) << "the number is taken inside the write that failed";
    EXPECT_EQ(saves.count(), 0);
    EXPECT_EQ(count(QStringLiteral("invoices")), 0);
    EXPECT_EQ(count(QStringLiteral("invoice_lines")), 0);
    // Stock stays at 2: the stock change rolled back with the invoice.
    EXPECT_DOUBLE_EQ(await(db.itemById(tea))->inventory.value(), 2);

    // With the trigger gone, the same number 1 is handed out, since the failed attempt used
    // nothing up.
    sqlExec(dbPath(), QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(await(recordSale(db, settings, session, cart.snapshot(), {}, clock)).number,
              QStringLiteral("INV-0001"));
    EXPECT_EQ(settings.nextNumber, 2);
    EXPECT_EQ(saves.count(), 1) << "the counter is saved once the document stands";
}

TEST_F(SaleRecordingTest, ASettingsStoreThatCannotBeWrittenCostsTheStoredSaleNothing)
{
    // The settings store can't be written: a folder stands where its file should be. The sale is
    // stored before the counter is written, and the next sale takes its number from the file.
    QDir().mkpath(tmp.path("blocked.ini"));
    // These settings sit over a path that is a folder, so saving the counter cannot succeed.
    AppSettings blocked(tmp.path("blocked.ini"));
    Cart cart;
    cart.addItem(await(db.itemById(addItem("Tea", 4))).value(), 0);
    EXPECT_EQ(await(recordSale(db, blocked, session, cart.snapshot(), {}, clock)).number,
              QStringLiteral("INV-0001"));
    // fresh is never loaded and its path holds no file, so the 2 in INV-0002 cannot come from a
    // saved counter; it follows the invoice already stored.
    AppSettings fresh(tmp.path("blocked.ini"));
    EXPECT_EQ(await(recordSale(db, fresh, session, cart.snapshot(), {}, clock)).number,
              QStringLiteral("INV-0002"));
    EXPECT_EQ(count(QStringLiteral("invoices")), 2);
}

// The sale and the close of its tab stand or fall together: a tab that can't be closed (here a
// trigger refuses, as a kill between two writes would leave it) leaves no sale behind.
TEST_F(SaleRecordingTest, FailedTabCloseStoresNoSale)
{
    // The tab is opened before the trigger goes in, since the trigger would refuse any later
    // update of the tabs row.
    const qint64 tab = await(db.openTab(QStringLiteral("T1")));
    // Every update of a tabs row aborts, so the close of the tab fails inside the sale's write.
    sqlExec(dbPath(), QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE ON tabs BEGIN "
                                     "SELECT RAISE(ABORT, 'tab locked'); END"));
    Cart cart;
    SaleTab t;
    t.id = tab;
    Item tea = await(db.itemById(addItem("Tea", 4, 5.0))).value();
    // A single tab line for the tea, turned into a cart line and paid below with 4 in cash.
    cart.loadTab(t, {cartLineFromTab(SaleTabLine{{}, tab, tea.id, tea.name, 1, 4, 0, {}, {}, {}, {}}, tea)},
                 {});
    CheckoutResult paid;
    paid.payments << payment("cash", 4);
    auto f = recordSale(db, settings, session, cart.snapshot(), paid, clock);
    try {
        await(f);
        ADD_FAILURE() << "the failure must reach the caller";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("tab locked"))) << e.what();
    }
    EXPECT_EQ(count(QStringLiteral("invoices")), 0);
    EXPECT_EQ(count(QStringLiteral("invoice_lines")), 0);
    EXPECT_EQ(count(QStringLiteral("invoice_payments")), 0);
    // Stock stays at 5: the stock booking was undone along with the invoice.
    EXPECT_DOUBLE_EQ(await(db.itemById(*tea.id))->inventory.value(), 5);
    EXPECT_TRUE(sqlQuery(dbPath(), QStringLiteral("SELECT closed_at FROM tabs WHERE id=%1").arg(tab))
                    .first()
                    .value("closed_at")
                    .isNull());
}

// Another program (a backup tool, an SQLite shell) holding the file for a while: with a write
// lock ("BEGIN IMMEDIATE", reads still go through) or the whole file ("BEGIN EXCLUSIVE").
class OtherProgram
{
public:
    // Opens its own connection to the file and runs the given BEGIN; held is true only when that
    // BEGIN succeeded, which every caller asserts before relying on the lock.
    OtherProgram(const QString &path, const char *begin)
    {
        sqlite3_open(path.toUtf8().constData(), &_db);
        _held = sqlite3_exec(_db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The lock is rolled back before the connection is closed.
    ~OtherProgram()
    {
        release();
        sqlite3_close(_db);
    }
    bool held() const { return _held; }
    // Rolls back the open transaction, which drops the lock. A second call does nothing because
    // held is already cleared; the timer and the destructor may both call it.
    void release()
    {
        if (_held)
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        _held = false;
    }

private:
    // Own SQLite handle, apart from AppDb's connection.
    sqlite3 *_db = nullptr;
    // True while the transaction started in the constructor is still open.
    bool _held = false;
};

TEST_F(SaleRecordingTest, ASaleWaitsForAFileHeldAMomentAndSaysWhoHoldsItWhenTheWaitRunsOut)
{
    // Stock 10: the two waited sales leave 8, the refused sale leaves 8, and the last sale leaves
    // 7.
    const qint64 tea = addItem("Tea", 4, 10.0);
    Cart cart;
    cart.addItem(await(db.itemById(tea)).value(), 0);

    // Held for one second, then let go: the sale waits and is stored.
    for (const char *begin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(begin);
        const qint64 before = count(QStringLiteral("invoices"));
        OtherProgram other(dbPath(), begin);
        ASSERT_TRUE(other.held());
        // After one second the timer releases the lock from the event loop; it can fire only
        // because await keeps the loop running while the sale waits.
        QTimer::singleShot(1000, QCoreApplication::instance(), [&other] { other.release(); });
        const RecordedSale done = await(recordSale(db, settings, session, cart.snapshot(), {}, clock));
        // The sale returned only once the lock had been let go.
        EXPECT_FALSE(other.held());
        EXPECT_GT(done.invoiceId, 0);
        EXPECT_EQ(count(QStringLiteral("invoices")), before + 1);
    }

    // Held past the wait: the sale fails with the message in the interface language and
    // nothing is written; once the file is free the next sale goes through.
    L10n::setLanguage(QStringLiteral("it"));
    {
        OtherProgram other(dbPath(), "BEGIN IMMEDIATE");
        ASSERT_TRUE(other.held());
        auto f = recordSale(db, settings, session, cart.snapshot(), {}, clock);
        try {
            // Waits three times the busy timeout, so the sale's own wait runs out before await
            // gives up.
            await(f, AppDb::kBusyTimeoutMs * 3);
            ADD_FAILURE() << "a file held past the wait fails the sale";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      L10n::lookup(QStringLiteral("it"), QStringLiteral("dbBusy")));
            // The error is classed as Busy as well as worded for the user.
            EXPECT_EQ(dbProblemOf(e), DbProblem::Busy);
        }
    }
    // English is set back for the cases that follow.
    L10n::setLanguage(QStringLiteral("en"));
    // Still only the two sales from the loop: the refused one wrote nothing, and stock stayed at
    // 8.
    EXPECT_EQ(count(QStringLiteral("invoices")), 2);
    EXPECT_DOUBLE_EQ(await(db.itemById(tea))->inventory.value(), 8);
    // other has gone out of scope and rolled back, so this sale goes through.
    await(recordSale(db, settings, session, cart.snapshot(), {}, clock));
    EXPECT_EQ(count(QStringLiteral("invoices")), 3);
    EXPECT_DOUBLE_EQ(await(db.itemById(tea))->inventory.value(), 7);
}
