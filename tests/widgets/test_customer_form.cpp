/*
 * Drives the customer form from showCustomerForm through saving, editing, cancelling, a failed
 * save and VAT checks, then reads back what reached the database. The fixture owns a temporary
 * database and settings file, a staff session with Ada (id 7) logged in, and a canned HTTP server
 * whose url the form uses for VAT checks. open() must run before any field lookup, because every
 * lookup searches inside the form it picked. Widgets are found by object name, so renaming one in
 * the form breaks these tests. The form answers through the QFuture kept in answer, which
 * saveAndWait and the tests await.
 */
#include "reference/business_country.h"
#include "canned_http_server.h"
#include "reference/country_codes.h"
#include "data/db.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "test_support.h"
#include "widgets/customer_form.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::await;
using testsupport::CannedHttpServer;
using testsupport::waitFor;

namespace {

// Members are built in declaration order, so tmp must stay above db and settings, whose files live
// inside it.
class CustomerFormTest : public ::testing::Test
{
public:
    testsupport::TempDir tmp;
    AppDb db{tmp.path("korvanta.db")};
    AppSettings settings{tmp.path("settings.ini")};
    ActiveStaffSession session;
    // Each test sets what this server answers, or makes it silent, and then reads its requestLines
    // and connections to see what the form sent.
    CannedHttpServer vies;
    QWidget host;
    // Resolves to the saved customer, or to nullopt when the form is cancelled; it stays
    // unfinished while the form is open, including after a failed save.
    QFuture<std::optional<Customer>> answer;
    // Not owned here: the form is made as a child of host and found again by open().
    CustomerForm *form = nullptr;

    // Ada's id 7 and name are what the tests later expect as the staff marks of a save; host is
    // shown so the forms opened over it become visible.
    void SetUp() override
    {
        Staff ada;
        ada.id = 7;
        ada.name = QStringLiteral("Ada");
        session.set(ada);
        host.resize(1000, 700);
        host.show();
    }

    // The timeout reaches the form with the settings, session and server url; the busy-indicator
    // test shortens it to 400 ms so a silent server counts as unreachable quickly.
    void open(const std::optional<Customer> &existing = std::nullopt, int viesTimeoutMs = 10000)
    {
        answer = showCustomerForm(&host, db, existing, {&settings, &session, vies.url(), viesTimeoutMs});
        // A form that has answered is deleted later, from the event loop, so one opened before in
        // the same test may still be there: the one just opened is the last made.
        const QList<CustomerForm *> forms = host.findChildren<CustomerForm *>();
        ASSERT_FALSE(forms.isEmpty());
        form = forms.last();
    }
    // Searches the form's descendants by object name and gives null when the form builds no such
    // widget, as with the VAT field outside the EU.
    template <class W> W *field(const char *name) const
    {
        return form->findChild<W *>(QString::fromLatin1(name));
    }
    QLineEdit *line(const char *name) const { return field<QLineEdit>(name); }
    void click(const char *name) const { QTest::mouseClick(field<QAbstractButton>(name), Qt::LeftButton); }

    // Blocks until the form answers, so it is only used where the save is expected to succeed; the
    // failed-save test clicks and waits for the error label instead.
    std::optional<Customer> saveAndWait()
    {
        click("customerSave");
        return await(answer);
    }
    // On a missing row the failed expectation is recorded and a default Customer comes back, so
    // the test goes on to report its remaining checks.
    Customer stored(qint64 id)
    {
        std::optional<Customer> c = await(db.customerById(id));
        EXPECT_TRUE(c.has_value());
        return c.value_or(Customer{});
    }
    // Takes the customer by value, so the caller's copy gets its id only by assigning the returned
    // value.
    qint64 existingCustomer(Customer c)
    {
        c.id = await(db.insertCustomer(c));
        return *c.id;
    }
    QString vatResult() const { return field<QLabel>("customerVatResult")->text(); }
    // Types the VAT text, runs the check and waits for its answer.
    QString check(const QString &vatText)
    {
        // The wait ends once the check button is visible again, since it is hidden while a check
        // runs; the label text is read whether or not the 8 s wait ran out.
        line("customerVatId")->setText(vatText);
        click("customerVatCheck");
        waitFor([this] { return field<QToolButton>("customerVatCheck")->isVisible(); }, 8000);
        return vatResult();
    }
};

} // namespace

// Every typed field is stored trimmed, the VAT text is upper-cased while typing ("it0123" shows as
// "IT0123"), and the dialling code comes from the settings.
TEST_F(CustomerFormTest, SavesANewCustomerWithTrimmedFieldsAndStaffMarks)
{
    // Set before open() so the drop-down starts on +49, which is then stored next to the phone.
    settings.dialCode = QStringLiteral("+49");
    open();
    EXPECT_EQ(field<QLabel>("customerFormTitle")->text(), L10n::t(QStringLiteral("addCustomer")));
    EXPECT_EQ(field<QComboBox>("customerDial")->currentData().toString(), QStringLiteral("+49"));
    QTest::keyClicks(line("customerName"), QStringLiteral("  Rossi Mario "));
    QTest::keyClicks(line("customerPhone"), QStringLiteral(" 333 1234 "));
    QTest::keyClicks(line("customerEmail"), QStringLiteral(" m@rossi.it"));
    QTest::keyClicks(line("customerAddress"), QStringLiteral("Via Roma 1 "));
    QTest::keyClicks(field<QPlainTextEdit>("customerNotes"), QStringLiteral(" regular "));
    QTest::keyClicks(line("customerVatId"), QStringLiteral("it0123"));
    EXPECT_EQ(line("customerVatId")->text(), QStringLiteral("IT0123"));

    const std::optional<Customer> c = saveAndWait();
    ASSERT_TRUE(c.has_value());
    ASSERT_TRUE(c->id.has_value());
    const Customer row = stored(*c->id);
    EXPECT_EQ(row.name, QStringLiteral("Rossi Mario"));
    EXPECT_EQ(row.phone, QStringLiteral("333 1234"));
    EXPECT_EQ(row.dialCode, QStringLiteral("+49"));
    EXPECT_EQ(row.email, QStringLiteral("m@rossi.it"));
    EXPECT_EQ(row.address, QStringLiteral("Via Roma 1"));
    EXPECT_EQ(row.notes, QStringLiteral("regular"));
    EXPECT_EQ(row.vatId, QStringLiteral("IT0123"));
    EXPECT_FALSE(row.isDefault);
    EXPECT_EQ(row.createdByStaffId, OptId(7));
    EXPECT_EQ(row.createdByStaffName, QStringLiteral("Ada"));
    EXPECT_EQ(row.updatedByStaffId, OptId(7));
    EXPECT_EQ(row.updatedByStaffName, QStringLiteral("Ada"));
    EXPECT_EQ(c->name, row.name);
}

TEST_F(CustomerFormTest, AllFieldsEmptyAndNobodyActive)
{
    // With nobody logged in the staff ids stay nullopt and the names empty; with no phone the
    // dialling code is stored empty.
    session.logout();
    open();
    const std::optional<Customer> c = saveAndWait();
    ASSERT_TRUE(c && c->id);
    const Customer row = stored(*c->id);
    EXPECT_EQ(row.name, QString());
    EXPECT_EQ(row.phone, QString());
    EXPECT_EQ(row.dialCode, QString()); // no phone, no dialling code, whatever the drop-down shows
    EXPECT_EQ(row.email, QString());
    EXPECT_EQ(row.vatId, QString());
    EXPECT_EQ(row.createdByStaffId, std::nullopt);
    EXPECT_EQ(row.createdByStaffName, QString());
    EXPECT_EQ(row.updatedByStaffId, std::nullopt);
}

// A stored "+999" matches no entry, so the drop-down shows index 0 and saving stores that first
// code; the creator and isDefault survive an edit while the updater becomes Ada.
TEST_F(CustomerFormTest, EditingKeepsTheCreatorAndFixesAnUnknownDialCode)
{
    Customer old;
    old.name = QStringLiteral("Bianchi");
    old.dialCode = QStringLiteral("+999");
    old.phone = QStringLiteral("555");
    old.vatId = QStringLiteral("IT999");
    old.isDefault = true;
    old.createdByStaffId = 3;
    old.createdByStaffName = QStringLiteral("Bob");
    old.id = existingCustomer(old);
    open(old);
    EXPECT_EQ(field<QLabel>("customerFormTitle")->text(), L10n::t(QStringLiteral("editCustomer")));
    EXPECT_EQ(line("customerName")->text(), QStringLiteral("Bianchi"));
    auto *dial = field<QComboBox>("customerDial");
    EXPECT_EQ(dial->currentIndex(), 0);
    // The code the drop-down shows at index 0, expected in the saved row.
    const QString first = uniqueDialCodes().first().dial;
    line("customerName")->setText(QStringLiteral("Bianchi Srl"));

    const std::optional<Customer> c = saveAndWait();
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->id, old.id);
    const Customer row = stored(*old.id);
    EXPECT_EQ(row.name, QStringLiteral("Bianchi Srl"));
    EXPECT_EQ(row.dialCode, first);
    EXPECT_EQ(row.vatId, QStringLiteral("IT999"));
    EXPECT_TRUE(row.isDefault);
    EXPECT_EQ(row.createdByStaffId, OptId(3));
    EXPECT_EQ(row.createdByStaffName, QStringLiteral("Bob"));
    EXPECT_EQ(row.updatedByStaffId, OptId(7));
    EXPECT_EQ(row.updatedByStaffName, QStringLiteral("Ada"));
    // LIKE 'Bianchi%' matches both the old and the new name, so a count of 1 proves the edit
    // changed the row instead of adding one.
    EXPECT_EQ(
        testsupport::sqlQuery(
            db.path(),
            QStringLiteral(
                "SELECT COUNT(*) AS n FROM customers WHERE name LIKE 'Bianchi%'"))[0][QStringLiteral("n")]
            .toInt(),
        1);
}

// A customer stored without a creator gets the active staff id 7 as creator on edit, but the
// creator name stays empty.
TEST_F(CustomerFormTest, EditingACustomerWithoutCreatorRecordsTheActiveIdOnly)
{
    Customer old;
    old.name = QStringLiteral("Legacy");
    old.id = existingCustomer(old);
    open(old);
    saveAndWait();
    const Customer row = stored(*old.id);
    EXPECT_EQ(row.createdByStaffId, OptId(7));
    EXPECT_EQ(row.createdByStaffName, QString());
}

TEST_F(CustomerFormTest, OutsideTheEuThereIsNoVatFieldAndTheStoredOneStays)
{
    // BD is outside the EU, so the form builds neither the VAT field nor its check button, and the
    // stored " X1 " is saved back untouched, spaces included.
    settings.businessCountryCode = QStringLiteral("BD");
    Customer old;
    old.name = QStringLiteral("Khan");
    old.vatId = QStringLiteral(" X1 ");
    old.id = existingCustomer(old);
    open(old);
    EXPECT_EQ(line("customerVatId"), nullptr);
    EXPECT_EQ(field<QToolButton>("customerVatCheck"), nullptr);
    saveAndWait();
    EXPECT_EQ(stored(*old.id).vatId, QStringLiteral(" X1 "));
}

// Cancel answers nullopt and nothing typed reaches the database.
TEST_F(CustomerFormTest, CancelSavesNothing)
{
    open();
    QTest::keyClicks(line("customerName"), QStringLiteral("Nobody"));
    click("customerCancel");
    EXPECT_EQ(await(answer), std::nullopt);
    for (const Customer &c : await(db.customers()))
        EXPECT_NE(c.name, QStringLiteral("Nobody"));
}

// The second click comes while the first save is running; the 50 ms wait lets a late second insert
// land before the rows are counted.
TEST_F(CustomerFormTest, SaveRunsOnce)
{
    open();
    QTest::keyClicks(line("customerName"), QStringLiteral("Twice"));
    click("customerSave");
    click("customerSave");
    ASSERT_TRUE(await(answer).has_value());
    QTest::qWait(50);
    EXPECT_EQ(testsupport::sqlQuery(db.path(), QStringLiteral("SELECT id FROM customers WHERE name='Twice'"))
                  .size(),
              1);
}

// Any answer that is neither a clear yes nor a clear no shows as unreachable:
// MS_MAX_CONCURRENT_REQ despite isValid false, a 500 status, or a body that is not JSON.
TEST_F(CustomerFormTest, ShowsTheAnswerOfTheVatCheck)
{
    struct Case
    {
        const char *what;
        int status;
        QByteArray body;
        QString shown;
    };
    const QString valid = L10n::t(QStringLiteral("viesValid"));
    const QString invalid = L10n::t(QStringLiteral("viesInvalid"));
    const QString unreachable = L10n::t(QStringLiteral("viesUnreachable"));
    const QList<Case> cases = {
        {"valid, named", 200, R"({"isValid":true,"userError":"VALID","name":"ACME SRL"})",
         valid + QStringLiteral(" — ACME SRL")},
        {"valid, no name", 200, R"({"isValid":true,"userError":"VALID"})", valid},
        {"invalid", 200, R"({"isValid":false})", invalid},
        {"not registered", 200, R"({"isValid":false,"userError":"INVALID"})", invalid},
        {"service busy", 200, R"({"isValid":false,"userError":"MS_MAX_CONCURRENT_REQ"})", unreachable},
        {"server error", 500, "oops", unreachable},
        {"not JSON", 200, "<html/>", unreachable},
    };
    open();
    EXPECT_EQ(vatResult(), QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        vies.answer(c.status, c.body);
        vies.requestLines.clear();
        // The spaces and the tab are dropped and the text upper-cased, so "  it 123 45\t678 "
        // becomes country IT and number 12345678 in the request path; each check sends exactly one
        // request.
        EXPECT_EQ(check(QStringLiteral("  it 123 45\t678 ")), c.shown);
        ASSERT_EQ(vies.requestLines.size(), 1);
        EXPECT_EQ(vies.requestLines[0], "GET /taxation_customs/vies/rest-api/ms/IT/vat/12345678 HTTP/1.1");
    }
    // The shown answer is not stored and editing the field keeps it.
    line("customerVatId")->setText(QStringLiteral("DE1"));
    // The last case left "unreachable" shown, and changing the VAT text does not clear it.
    EXPECT_EQ(vatResult(), unreachable);
}

// Texts of two characters or fewer once trimmed show nothing; texts with an inner space, a slash
// or query characters show as not valid; neither kind opens a connection.
TEST_F(CustomerFormTest, VatTextsThatSendNothing)
{
    vies.answer(200, R"({"isValid":true})");
    open();
    // Two characters or fewer: nothing happens at all.
    for (const QString &text : {QString(), QStringLiteral("IT"), QStringLiteral("  IT  ")}) {
        EXPECT_EQ(check(text), QString());
    }
    // Malformed: shown as not valid.
    for (const QString &text :
         {QStringLiteral("I T123"), QStringLiteral("IT12/34"), QStringLiteral("IT1?x=2")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(check(text), L10n::t(QStringLiteral("viesInvalid")));
    }
    // Lets any pending connection reach the server before connections() is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(vies.connections(), 0);
}

TEST_F(CustomerFormTest, ACheckInProgressShowsABusyIndicatorAndNeverBlocksSaving)
{
    // The silent server never answers, so with the 400 ms timeout the check ends as unreachable
    // while the progress bar stands in for the button.
    vies.silent = true;
    open(std::nullopt, 400);
    line("customerVatId")->setText(QStringLiteral("IT123"));
    click("customerVatCheck");
    EXPECT_FALSE(field<QToolButton>("customerVatCheck")->isVisible());
    EXPECT_TRUE(field<QProgressBar>("customerVatBusy")->isVisible());
    ASSERT_TRUE(waitFor([this] { return !vatResult().isEmpty(); }, 5000));
    EXPECT_EQ(vatResult(), L10n::t(QStringLiteral("viesUnreachable")));
    EXPECT_TRUE(field<QToolButton>("customerVatCheck")->isVisible());
    EXPECT_EQ(vies.connections(), 1);

    // A check still running when the form closes is dropped.
    click("customerVatCheck");
    const std::optional<Customer> c = saveAndWait();
    ASSERT_TRUE(c.has_value());
    // 600 ms is past the 400 ms timeout, so a late answer of the dropped check would have arrived
    // by now; the stored VAT stays IT123.
    QTest::qWait(600);
    EXPECT_EQ(stored(*c->id).vatId, QStringLiteral("IT123"));
}

TEST_F(CustomerFormTest, AFailedSaveSaysSoAndKeepsTheForm)
{
    // The database file only exists after a first query, so one runs before the table is dropped
    // to make the insert fail.
    await(db.customers()); // creates the file
    testsupport::sqlExec(db.path(), QStringLiteral("DROP TABLE customers"));
    open();
    QTest::keyClicks(line("customerName"), QStringLiteral("Lost"));
    click("customerSave");
    auto *error = field<QLabel>("customerFormError");
    ASSERT_TRUE(waitFor([&] { return error->isVisible(); }));
    EXPECT_FALSE(error->text().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(field<QPushButton>("customerSave")->isEnabled());
    EXPECT_EQ(line("customerName")->text(), QStringLiteral("Lost"));
    EXPECT_FALSE(answer.isFinished());
    click("customerCancel");
    EXPECT_EQ(await(answer), std::nullopt);
}

// A long note, pasted, is stored whole: nothing is cut at any length, also when more is pasted
// into a stored note that is long already.
TEST_F(CustomerFormTest, APastedLongNoteIsStoredWhole)
{
    QString note;
    // Lines are added until the note passes 2100 characters, then a last line follows; the
    // assertion confirms the total is at least 2130.
    for (int i = 1; note.size() < 2100; ++i)
        note += QStringLiteral("Visit %1: espresso, no sugar; table by the window.\n").arg(i);
    note += QStringLiteral("Allergic to nuts and sesame.");
    ASSERT_GE(note.size(), 2130);
    open();
    auto *notes = field<QPlainTextEdit>("customerNotes");
    notes->setFocus();
    QGuiApplication::clipboard()->setText(note);
    // Pasted with Ctrl+V from the clipboard, which needs the focus set above.
    QTest::keyClick(notes, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(notes->toPlainText(), note);
    const std::optional<Customer> c = saveAndWait();
    ASSERT_TRUE(c.has_value() && c->id.has_value());
    EXPECT_EQ(stored(*c->id).notes, note);

    // Opened again, more pasted at the end is kept too.
    open(stored(*c->id));
    notes = field<QPlainTextEdit>("customerNotes");
    ASSERT_EQ(notes->toPlainText(), note);
    notes->setFocus();
    // Moves the cursor to the end so the paste appends instead of inserting at the start.
    notes->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral(" Also lactose."));
    QTest::keyClick(notes, Qt::Key_V, Qt::ControlModifier);
    const std::optional<Customer> again = saveAndWait();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(stored(*c->id).notes, note + QStringLiteral(" Also lactose."));
}
