/*
 * Drives the customers section through its real widgets: the fixture opens the list from the
 * shell, seeds customers, loyalty accounts, ledger rows and documents straight into the database,
 * then clicks and types and reads labels by object name. The fixture counts the `loaded` signals
 * of the list in loads and of the detail page in pageLoads. Tests take a count before an action
 * and wait for it to grow, so only differences matter. openCustomers must run before list(), loads
 * or openPage are used, and openPage before page, pageLoads or the onPage helpers. Permission
 * checks switch the session user between a clerk and an admin.
 */
#include "back_office_fixture.h"
#include "db_support.h"
#include "text/format.h"
#include "text/l10n.h"
#include "screens/back_office/customer_detail_screen.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace testsupport;

namespace {

class CustomersTest : public BackOfficeFixture
{
public:
    // Set by openCustomers from the shell's current section and null until then; each helper
    // reaches the list through it.
    CustomersScreen *screen = nullptr;
    // Counted only from the moment openCustomers connects, so a load finished before that is not
    // in it; read as a difference, never as an absolute.
    int loads = 0;
    // The detail page found in the shell by openPage, or by a test waiting on its own; it keeps
    // pointing at the last page opened.
    CustomerDetailScreen *page = nullptr;
    // Counts the page's `loaded` signals from the connection on, like loads does for the list.
    int pageLoads = 0;

    void openCustomers()
    {
        shell->selectSection(HomeShell::Customers);
        screen = qobject_cast<CustomersScreen *>(shell->currentSection());
        ASSERT_NE(screen, nullptr);
        // The screen is both sender and context object, so the lambda is dropped when the screen
        // is destroyed.
        QObject::connect(screen, &CustomersScreen::loaded, screen, [this] { ++loads; });
        // An ASSERT failing here returns only from this helper; the test goes on, but the failure
        // is recorded.
        ASSERT_TRUE(waitFor([&] { return screen->isLoaded(); }));
    }
    // Looked up by object name on every call rather than kept in a field.
    RowList *list() const { return screen->findChild<RowList *>("customersList"); }
    // Inserts through the database API and waits for the new id; empty defaults leave the contact
    // fields blank.
    qint64 addCustomer(const QString &name, const QString &dial = {}, const QString &phone = {},
                       const QString &email = {})
    {
        Customer c;
        c.name = name;
        c.dialCode = dial;
        c.phone = phone;
        c.email = email;
        return await(db.insertCustomer(c));
    }
    void openPage(const QString &title)
    {
        // indexOf takes the first row whose title matches exactly and gives -1 when none does,
        // which fails the assert with the title printed.
        const int row = titles(list()).indexOf(title);
        ASSERT_GE(row, 0) << title.toStdString();
        clickRow(list(), row);
        // The assignment inside the lambda stores the page in the field as soon as the shell has
        // one.
        ASSERT_TRUE(waitFor([&] { return (page = shell->findChild<CustomerDetailScreen *>()) != nullptr; }));
        // pageLoads counts from here on, so the first load may already be over; the next line
        // waits on isLoaded for that reason.
        QObject::connect(page, &CustomerDetailScreen::loaded, page, [this] { ++pageLoads; });
        ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    }
    // Returns null when no child of that type has the name.
    template <class W = QWidget> W *onPage(const QString &name) const { return page->findChild<W *>(name); }
    QString pageText(const QString &name) const
    {
        auto *l = onPage<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    bool pageReloadedSince(int before)
    {
        // True once the page has emitted `loaded` more times than the count `before` taken ahead
        // of the action.
        return waitFor([&] { return pageLoads > before; });
    }
    qint64 accountFor(qint64 customerId, double points, qint64 punches)
    {
        // Raw SQL writes an account directly, bypassing the application's own loyalty logic.
        sqlExec(dbPath(),
                QStringLiteral("INSERT INTO loyalty_accounts (customer_id, points_balance, punch_count) "
                               "VALUES (%1, %2, %3)")
                    .arg(customerId)
                    .arg(points)
                    .arg(punches));
        // MAX(id) picks the account just inserted; in these tests it is the newest row.
        return one("SELECT MAX(id) FROM loyalty_accounts").toLongLong();
    }
    void ledger(qint64 account, const QString &kind, double points, qint64 punches)
    {
        // Every row gets the same created_at, so the newest-first order the tests expect cannot
        // come from the timestamp alone and follows insertion order.
        sqlExec(dbPath(),
                QStringLiteral("INSERT INTO loyalty_ledger (loyalty_account_id, kind, points_delta, "
                               "punch_delta, created_at) VALUES (%1, '%2', %3, %4, "
                               "'2026-01-01T10:00:00.000')")
                    .arg(account)
                    .arg(kind)
                    .arg(points)
                    .arg(punches));
    }
    // Builds a document whose subtotal and total are both `total`, with a separate tip, stamped at
    // 11:30 on `day`, and inserts it with the app settings.
    qint64 document(qint64 customerId, const QString &number, const QString &type, double total, double tip,
                    const QDate &day)
    {
        Invoice d;
        d.number = number;
        d.docType = type;
        d.customerId = customerId;
        d.date = QDateTime(day, QTime(11, 30));
        d.subtotal = total;
        d.total = total;
        d.tipAmount = tip;
        return await(dbsupport::insertInvoice(db, d, settings));
    }
    QStringList purchaseRows() const
    {
        QStringList out;
        // The pattern keeps only children whose object name starts with purchaseRow_; they are
        // returned in findChildren order.
        const auto rows = page->findChildren<QAbstractButton *>(QRegularExpression("^purchaseRow_"));
        for (QAbstractButton *b : rows)
            out << b->accessibleName();
        return out;
    }
};

} // namespace

TEST_F(CustomersTest, TheWalkInCustomerComesFirstWithoutBinOrPage)
{
    addCustomer("bob");
    addCustomer("Anna", "+39", "333 1234567", "anna@example.com");
    addCustomer("", "+39", "347 7654321");
    addCustomer("", {}, {}, "only@mail.it");
    openCustomers();
    // Without a name: the phone, else "Customer". Rows with equal (empty) names come in either order.
    QStringList rows;
    for (int i = 0; i < list()->count(); ++i)
        rows << list()->item(i)->text() + " | " + list()->item(i)->data(RowList::SubtitleRole).toString();
    // Four added customers plus the default walk-in row gives 5.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], "Walking customer | ");
    // Both names are empty, so they sort together in either order: one falls back to its dial code
    // and phone, the other, with no phone, to "Customer".
    EXPECT_EQ((QSet<QString>{rows[1], rows[2]}),
              (QSet<QString>{"+39 347 7654321 | +39 347 7654321", "Customer | only@mail.it"}));
    // The subtitle joins the full phone and the email with a bullet; "Anna" sorts ahead of "bob"
    // by name.
    EXPECT_EQ(rows[3], "Anna | +39 333 1234567 • anna@example.com");
    EXPECT_EQ(rows[4], "bob | ");
    // The walk-in row alone has no bin; every real customer can be deleted from the list.
    EXPECT_FALSE(list()->item(0)->data(RowList::BinRole).toBool());
    for (int i = 1; i < list()->count(); ++i)
        EXPECT_TRUE(list()->item(i)->data(RowList::BinRole).toBool()) << i;
    // An empty bin rectangle leaves no area on the walk-in row that a click could delete through.
    EXPECT_TRUE(list()->binRect(0).isEmpty());

    // A click, Return and Delete are each tried on the walk-in row; none of them opens a page or a
    // confirm dialog.
    clickRow(list(), 0);
    list()->setCurrentRow(0);
    QTest::keyClick(list(), Qt::Key_Return);
    QTest::keyClick(list(), Qt::Key_Delete);
    QTest::qWait(100);
    EXPECT_EQ(shell->findChild<CustomerDetailScreen *>(), nullptr) << "the walk-in customer has no page";
    EXPECT_TRUE(windowGone("confirmDialog", 100));
}

TEST_F(CustomersTest, AddingThroughTheCustomerForm)
{
    openCustomers();
    // Taken before the form opens so the wait below sees the reload that the save triggers.
    const int before = loads;
    ASSERT_TRUE(clickChild(screen, "customersAdd"));
    QWidget *form = waitForWindow("customerForm");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(typeInto(form, "customerName", "Zoe"));
    ASSERT_TRUE(clickChild(form, "customerSave"));
    EXPECT_TRUE(waitFor([&] { return loads > before; }));
    EXPECT_EQ(titles(list()), (QStringList{"Walking customer", "Zoe"}));
    // The new row records the name of the staff member in the session.
    EXPECT_EQ(one("SELECT created_by_staff_name FROM customers WHERE name='Zoe'").toString(), "Ada");
}

TEST_F(CustomersTest, DeleteRefusedDeclinedAndDone)
{
    const qint64 id = addCustomer("Bruno");
    openCustomers();
    // A clerk lacks the delete permission, so the bin asks for authorisation, which is refused.
    session.set(clerk);
    clickRow(list(), 1, true);
    refusePrompt();
    QTest::qWait(50);
    // Two rows: the walk-in customer and the one added above.
    EXPECT_EQ(count("customers"), 2);

    session.set(admin);
    // The third argument clicks the row's bin rather than the row itself.
    clickRow(list(), 1, true);
    QWidget *confirm = waitForWindow("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), L10n::t("deleteCustomerQ"));
    answerConfirm(false);
    QTest::qWait(50);
    EXPECT_EQ(count("customers"), 2);
    EXPECT_EQ(shell->findChild<CustomerDetailScreen *>(), nullptr) << "the bin opens no page";

    // Done, from the keyboard; the customer's documents stay.
    document(id, "INV-0001", "invoice", 10, 0, QDate(2026, 1, 5));
    // Delete acts on the current row, so focus and selection are set before the key is sent.
    list()->setFocus();
    list()->setCurrentRow(1);
    const int before = loads;
    QTest::keyClick(list(), Qt::Key_Delete);
    answerConfirm(true);
    EXPECT_TRUE(waitFor([&] { return loads > before; }));
    EXPECT_EQ(titles(list()), QStringList{"Walking customer"});
    // Deleting a customer leaves their documents in place.
    EXPECT_EQ(count("invoices"), 1);
}

TEST_F(CustomersTest, ThePageInEachLoyaltyMode)
{
    Customer c;
    c.name = QStringLiteral("Rosa");
    c.dialCode = QStringLiteral("+39");
    c.phone = QStringLiteral("333 1234567");
    c.email = QStringLiteral("rosa@example.com");
    c.address = QStringLiteral("Via Roma 1");
    c.vatId = QStringLiteral("IT0123");
    c.notes = QStringLiteral("Allergic to nuts");
    const qint64 id = await(db.insertCustomer(c));
    // The account holds 12.5 points and 3 punches, with one earn row in its ledger.
    const qint64 account = accountFor(id, 12.5, 3);
    ledger(account, "earn_points", 12.5, 0);
    struct Case
    {
        const char *mode;
        QString balance; // empty: no loyalty card
    };
    // Each mode is read when the page loads; an empty balance means that mode shows no loyalty
    // card.
    const Case cases[] = {{"none", {}}, {"points", "12.5 Points"}, {"punchcard", "3 / 10 Punches"}};
    openCustomers();
    for (const Case &m : cases) {
        SCOPED_TRACE(m.mode);
        // Set before openPage because a new page is built for each case after the previous one is
        // left.
        settings.loyaltyMode = QString::fromLatin1(m.mode);
        openPage("Rosa");
        EXPECT_EQ(page->findChild<QLabel *>("customerTitle")->text(), "Rosa");
        EXPECT_EQ(pageText("contactPhone"), "+39 333 1234567");
        EXPECT_EQ(pageText("contactEmail"), "rosa@example.com");
        EXPECT_EQ(pageText("contactAddress"), "Via Roma 1");
        EXPECT_EQ(pageText("contactTaxId"), L10n::t("taxId") + ": IT0123");
        EXPECT_EQ(pageText("contactNotesLabel"), L10n::t("notes"));
        EXPECT_EQ(pageText("contactNotes"), "Allergic to nuts");
        // The card exists exactly when the mode has a balance to show.
        EXPECT_EQ(onPage("loyaltyCard") != nullptr, !m.balance.isEmpty());
        if (!m.balance.isEmpty()) {
            EXPECT_EQ(pageText("loyaltyBalanceValue"), m.balance);
            EXPECT_NE(onPage<QPushButton>("addPoints"), nullptr);
        }
        // The customer has no documents, so the empty-history label stands in for the list.
        EXPECT_EQ(pageText("noPurchases"), L10n::t("noPurchases"));
        const int before = loads;
        ASSERT_TRUE(clickChild(page, "customerBack"));
        // Leaving the page reloads the list and removes the page from the shell.
        EXPECT_TRUE(waitFor([&] { return loads > before; })) << "the list reloads when the page is left";
        EXPECT_TRUE(waitFor([&] { return shell->findChild<CustomerDetailScreen *>() == nullptr; }));
    }
}

TEST_F(CustomersTest, PunchCardWithoutAnAccountAndEmptyContact)
{
    settings.loyaltyMode = QStringLiteral("punchcard");
    settings.punchCardTarget = 10;
    addCustomer("Nico");
    openCustomers();
    openPage("Nico");
    // Without an account the count reads 0 against the target of 10.
    EXPECT_EQ(pageText("loyaltyBalanceValue"), "0 / 10 Punches");
    // The adjust button is offered even before any account exists.
    EXPECT_NE(onPage<QPushButton>("addPoints"), nullptr);
    EXPECT_EQ(pageText("noLedgerEntries"), L10n::t("noLedgerEntries"));
    for (const char *absent :
         {"contactPhone", "contactEmail", "contactAddress", "contactTaxId", "contactNotes"})
        EXPECT_EQ(onPage(absent), nullptr) << absent;

    settings.loyaltyMode = QStringLiteral("points");
    const int before = pageLoads;
    // Calling load directly re-reads the mode changed above, without leaving the page.
    page->load();
    EXPECT_TRUE(pageReloadedSince(before));
    // Zero points shows without decimals.
    EXPECT_EQ(pageText("loyaltyBalanceValue"), "0 Points");
}

TEST_F(CustomersTest, TheTwentyNewestLedgerEntriesWithLabelsSignsAndColours)
{
    settings.loyaltyMode = QStringLiteral("points");
    const qint64 id = addCustomer("Lia");
    const qint64 account = accountFor(id, 100, 0);
    // 20 earn rows plus 5 later rows makes 25; the page lists the newest 20, which leaves out the
    // oldest five earn rows.
    for (int i = 0; i < 20; ++i)
        ledger(account, "earn_points", 1, 0); // the oldest five stay out of the list
    // An unknown kind falls back to the manual-adjustment label, as ledgerKindLabel("") does
    // below.
    ledger(account, "weird_kind", 2, 0);
    ledger(account, "return_reversal", -3, 0);
    ledger(account, "punch", 0, 1);
    ledger(account, "redeem_points", -5, 0);
    ledger(account, "redeem_punch_card", 0, -10);
    openCustomers();
    openPage("Lia");
    struct Want
    {
        QString kind, amount;
        bool green;
    };
    // Newest first. The amount is the points delta when non-zero, else the punch delta, and
    // positive values get a leading plus.
    const Want want[] = {
        {"Redeemed free item", "-10", false},
        {"Redeemed points", "-5", false},
        {"Punch", "+1", true},
        {"Return reversal", "-3", false},
        {"Manual adjustment", "+2", true},
        {"Earned points", "+1", true},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pageText(QStringLiteral("ledgerKind_%1").arg(i)), want[i].kind);
        EXPECT_EQ(pageText(QStringLiteral("ledgerAmount_%1").arg(i)), want[i].amount);
        // Only positive amounts carry the colour that the `green` field expects.
        EXPECT_EQ(onPage<QLabel>(QStringLiteral("ledgerAmount_%1").arg(i))->styleSheet().contains("#2e7d32"),
                  want[i].green);
    }
    EXPECT_NE(onPage(QStringLiteral("ledgerKind_19")), nullptr);
    EXPECT_EQ(onPage(QStringLiteral("ledgerKind_20")), nullptr) << "25 entries, 20 shown";
}

TEST_F(CustomersTest, AdjustingPointsWithoutAnAccount)
{
    settings.loyaltyMode = QStringLiteral("points");
    const qint64 id = addCustomer("Omar");
    openCustomers();
    openPage("Omar");
    // No account exists yet; saving the adjustment must create one.
    ASSERT_EQ(count("loyalty_accounts"), 0);

    ASSERT_TRUE(clickChild(page, "addPoints"));
    QWidget *dialog = waitForWindow("adjustPointsDialog");
    ASSERT_NE(dialog, nullptr);
    // The amount field takes focus when the dialog opens.
    EXPECT_TRUE(waitFor([&] { return dialog->findChild<QLineEdit *>("pointsToAdd")->hasFocus(); }));
    // Surrounding spaces are trimmed, so " -5 " is read as -5.
    QTest::keyClicks(dialog->findChild<QLineEdit *>("pointsToAdd"), " -5 ");
    QTest::keyClicks(dialog->findChild<QLineEdit *>("pointsReason"), "  broken cup ");
    const int before = pageLoads;
    ASSERT_TRUE(clickChild(dialog, "pointsSave"));
    EXPECT_TRUE(windowGone("adjustPointsDialog"));
    EXPECT_TRUE(pageReloadedSince(before));

    const auto accounts = sqlQuery(dbPath(), "SELECT * FROM loyalty_accounts");
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts[0].value("customer_id").toLongLong(), id);
    EXPECT_EQ(accounts[0].value("points_balance").toDouble(), -5.0);
    const auto entries = sqlQuery(dbPath(), "SELECT * FROM loyalty_ledger");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].value("kind").toString(), "manual_adjustment");
    EXPECT_EQ(entries[0].value("points_delta").toDouble(), -5.0);
    // A manual adjustment is tied to no document.
    EXPECT_TRUE(entries[0].value("invoice_id").isNull());
    EXPECT_EQ(pageText("loyaltyBalanceValue"), "-5 Points");
    EXPECT_EQ(pageText("ledgerKind_0"), "Manual adjustment");
    EXPECT_EQ(pageText("ledgerAmount_0"), "-5");
    EXPECT_TRUE(onPage<QLabel>("ledgerAmount_0")->styleSheet().contains("#c62828")) << "red";

    // Text that is not a plain number with a point, or reads 0, changes nothing.
    for (const char *text : {"2,5", "0", "abc", "inf", "", "1e999"}) {
        // A comma decimal, zero, letters, infinity, empty text and an overflowing exponent are
        // each refused.
        SCOPED_TRACE(text);
        ASSERT_TRUE(clickChild(page, "addPoints"));
        dialog = waitForWindow("adjustPointsDialog");
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->findChild<QLineEdit *>("pointsToAdd"), QString::fromLatin1(text));
        ASSERT_TRUE(clickChild(dialog, "pointsSave"));
        // The dialog closes even when the text is refused, and it writes no ledger row and shows
        // no toast.
        EXPECT_TRUE(windowGone("adjustPointsDialog"));
        QTest::qWait(30);
        EXPECT_EQ(count("loyalty_ledger"), 1);
        EXPECT_EQ(toastText(), QString());
    }
    EXPECT_EQ(one("SELECT points_balance FROM loyalty_accounts").toDouble(), -5.0);
}

TEST_F(CustomersTest, AdjustingAsksThePermissionAndAFailureKeepsTheDialog)
{
    settings.loyaltyMode = QStringLiteral("punchcard");
    addCustomer("Ivo");
    openCustomers();
    openPage("Ivo");
    session.set(clerk);
    ASSERT_TRUE(clickChild(page, "addPoints"));
    // The clerk is asked for authorisation, which is refused, so the dialog never opens.
    refusePrompt();
    EXPECT_TRUE(windowGone("adjustPointsDialog", 200));

    session.set(admin);
    // The trigger makes every ledger insert fail with the message that the toast should show.
    sqlExec(dbPath(), "CREATE TRIGGER refuse BEFORE INSERT ON loyalty_ledger BEGIN SELECT RAISE(ABORT, "
                      "'ledger full'); END");
    ASSERT_TRUE(clickChild(page, "addPoints"));
    QWidget *dialog = waitForWindow("adjustPointsDialog");
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit *>("pointsToAdd"), "7.5");
    ASSERT_TRUE(clickChild(dialog, "pointsSave"));
    EXPECT_TRUE(waitFor([&] { return toastText().contains("ledger full"); }));
    // A failed save keeps the dialog open with the typed amount, so it can be retried.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLineEdit *>("pointsToAdd")->text(), "7.5");
    // The account insert is undone together with the failed ledger insert.
    EXPECT_EQ(count("loyalty_accounts"), 0) << "nothing half-written";
    sqlExec(dbPath(), "DROP TRIGGER refuse");
    const int before = pageLoads;
    auto *save = dialog->findChild<QPushButton *>("pointsSave");
    // Two clicks and a Return in quick succession must still save only once.
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::keyClick(dialog->findChild<QLineEdit *>("pointsToAdd"), Qt::Key_Return);
    EXPECT_TRUE(pageReloadedSince(before));
    // Waits a little longer so that a second save, if one ran, would have landed before the counts
    // are read.
    QTest::qWait(50);
    // The adjustment is written to the points balance even though the mode here is punchcard.
    EXPECT_EQ(one("SELECT points_balance FROM loyalty_accounts").toDouble(), 7.5) << "saved once";
    EXPECT_EQ(count("loyalty_ledger"), 1);
}

TEST_F(CustomersTest, AFailedDeleteShowsItsError)
{
    addCustomer("Tess");
    openCustomers();
    // The trigger aborts every delete on customers, carrying its message into the error toast.
    sqlExec(dbPath(),
            "CREATE TRIGGER keep BEFORE DELETE ON customers BEGIN SELECT RAISE(ABORT, 'still owed'); END");
    clickRow(list(), 1, true);
    answerConfirm(true);
    EXPECT_TRUE(waitFor([&] { return toastText().contains("still owed"); }));
    // After the failure the list still shows the customer.
    EXPECT_EQ(titles(list()), (QStringList{"Walking customer", "Tess"}));
    EXPECT_EQ(count("customers"), 2);
}

TEST_F(CustomersTest, PurchaseHistoryAndReloadingAfterADocument)
{
    const qint64 id = addCustomer("Pia");
    const qint64 other = addCustomer("Other");
    document(id, "INV-0001", "invoice", 10, 2, QDate(2026, 2, 1));
    document(other, "INV-0002", "invoice", 99, 0, QDate(2026, 2, 2));
    document(id, "RET-0001", "return", 4, 0, QDate(2026, 2, 3));
    openCustomers();
    openPage("Pia");
    // Newest first, only this customer's documents. The amount is total plus tip: 10 + 2 shows as
    // 12. A return adds its type label.
    EXPECT_EQ(purchaseRows(),
              (QStringList{"RET-0001 03/02/2026 " + money(4) + " Return / Refund", "INV-0001 01/02/2026 " + money(12)}));
    // With purchases present, the empty-history label is not built.
    EXPECT_EQ(onPage("noPurchases"), nullptr);

    auto rows = page->findChildren<QAbstractButton *>(QRegularExpression("^purchaseRow_"));
    ASSERT_EQ(rows.size(), 2);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    QWidget *doc = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (doc = shell->findChild<QWidget *>("invoiceDetailScreen")) && doc->isVisible(); }));
    // A document added while its detail is on show only appears once the page reloads on return.
    document(id, "INV-0003", "receipt", 5, 0.5, QDate(2026, 2, 4));
    const int before = pageLoads;
    ASSERT_TRUE(clickChild(doc, "detailBack"));
    EXPECT_TRUE(pageReloadedSince(before));
    EXPECT_EQ(purchaseRows().size(), 3);
    // 5 + 0.5 tip gives 5.5, and the new receipt is the newest row.
    EXPECT_EQ(purchaseRows().first(), "INV-0003 04/02/2026 " + money(5.5));
    EXPECT_TRUE(waitFor([&] { return page->isVisible(); }));
}

TEST_F(CustomersTest, TheEditActionReloadsThePage)
{
    addCustomer("Ugo");
    openCustomers();
    openPage("Ugo");
    ASSERT_TRUE(clickChild(page, "customerEdit"));
    QWidget *form = waitForWindow("customerForm");
    ASSERT_NE(form, nullptr);
    auto *name = form->findChild<QLineEdit *>("customerName");
    // Selecting all first makes the typed text replace the old name instead of adding to it.
    name->selectAll();
    QTest::keyClicks(name, "Ugo Bassi");
    ASSERT_TRUE(typeInto(form, "customerEmail", "ugo@example.com"));
    const int before = pageLoads;
    ASSERT_TRUE(clickChild(form, "customerSave"));
    EXPECT_TRUE(pageReloadedSince(before));
    EXPECT_EQ(page->findChild<QLabel *>("customerTitle")->text(), "Ugo Bassi");
    EXPECT_EQ(pageText("contactEmail"), "ugo@example.com");
    // Leaving the page reloads the list, which then carries the new name.
    const int listBefore = loads;
    ASSERT_TRUE(clickChild(page, "customerBack"));
    EXPECT_TRUE(waitFor([&] { return loads > listBefore; }));
    EXPECT_TRUE(titles(list()).contains("Ugo Bassi"));
}

TEST_F(CustomersTest, APageWhoseCustomerIsGoneStaysLoading)
{
    // Built directly with an id that has no customer row; its load never completes.
    CustomerDetailScreen missing(db, session, settings, 4242);
    missing.resize(800, 600);
    missing.show();
    // Waits long enough for the load to have finished if it were going to.
    QTest::qWait(150);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_TRUE(missing.findChild<QProgressBar *>("customerLoading")->isVisible());
    // The generic title stays because no customer was read.
    EXPECT_EQ(missing.findChild<QLabel *>("customerTitle")->text(), L10n::t("customerDetails"));
    EXPECT_FALSE(missing.findChild<QToolButton *>("customerEdit")->isVisible());
}

TEST(CustomerLedger, KindLabelsAndAmounts)
{
    EXPECT_EQ(ledgerKindLabel("earn_points"), L10n::t("kindEarnPoints"));
    EXPECT_EQ(ledgerKindLabel("manual_adjustment"), L10n::t("kindManualAdjustment"));
    // An empty kind gets the manual-adjustment label.
    EXPECT_EQ(ledgerKindLabel(""), L10n::t("kindManualAdjustment"));
    struct Case
    {
        double points;
        qint64 punches;
        const char *text;
    };
    // Points win when non-zero, so (3, 1) gives "+3". Only positive values get a plus, and (0, 0)
    // gives a bare "0".
    const Case cases[] = {{2.5, 0, "+2.5"}, {-5, 0, "-5"}, {0, 1, "+1"},
                          {0, -10, "-10"},  {0, 0, "0"},   {3, 1, "+3"}};
    for (const Case &c : cases) {
        LoyaltyLedgerEntry e;
        e.pointsDelta = c.points;
        e.punchDelta = c.punches;
        EXPECT_EQ(ledgerAmountText(e), QString::fromLatin1(c.text));
    }
}

TEST_F(CustomersTest, PointsShowWithoutFloatNoise)
{
    settings.loyaltyMode = QStringLiteral("points");
    const qint64 id = addCustomer("Noor");
    // Full precision on file: sums of doubles as the sale-saving transaction leaves them.
    sqlExec(dbPath(), QStringLiteral("INSERT INTO loyalty_accounts (customer_id, points_balance, punch_count) "
                                     "VALUES (%1, %2, 0)")
                          .arg(id)
                          .arg(QString::number(15.149999999999999, 'g', 17)));
    const qint64 account = one("SELECT MAX(id) FROM loyalty_accounts").toLongLong();
    sqlExec(dbPath(), QStringLiteral("INSERT INTO loyalty_ledger (loyalty_account_id, kind, points_delta, "
                                     "punch_delta, created_at) VALUES (%1, 'earn_points', %2, 0, "
                                     "'2026-01-01T10:00:00.000')")
                          .arg(account)
                          .arg(QString::number(0.1 + 0.2, 'g', 17)));
    openCustomers();
    openPage("Noor");
    // The stored 15.149999999999999 is rounded for display to 15.15.
    EXPECT_EQ(pageText("loyaltyBalanceValue"), "15.15 Points");
    // 0.1 + 0.2 is stored as 0.30000000000000004 and shows as +0.3.
    EXPECT_EQ(pageText("ledgerAmount_0"), "+0.3");
    // Only the display rounds: the stored balance stays as it was.
    EXPECT_EQ(one("SELECT points_balance FROM loyalty_accounts").toDouble(), 15.149999999999999);
}

TEST_F(CustomersTest, AMegabyteNameAndNotesAreShownCut)
{
    // 1 << 20 is 1,048,576 characters.
    const QString huge = QString(1 << 20, QLatin1Char('x'));
    Customer c;
    c.name = huge;
    c.notes = huge;
    c.address = huge;
    await(db.insertCustomer(c));
    openCustomers();
    // The walk-in row plus the one inserted.
    ASSERT_EQ(list()->count(), 2);
    EXPECT_EQ(list()->item(1)->text(), shownText(huge));
    // The row is clicked by index because openPage matches the full title, and the list shows only
    // the shortened text.
    clickRow(list(), 1);
    ASSERT_TRUE(waitFor([&] { return (page = shell->findChild<CustomerDetailScreen *>()) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return page->isLoaded(); }));
    EXPECT_EQ(page->findChild<QLabel *>("customerTitle")->text(), shownText(huge));
    EXPECT_EQ(pageText("contactNotes"), shownText(huge));
    EXPECT_EQ(pageText("contactAddress"), shownText(huge));
    // What is stored stays whole.
    EXPECT_EQ(one("SELECT length(notes) FROM customers WHERE is_default = 0").toInt(), 1 << 20);
}
