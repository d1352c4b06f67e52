/*
 * Drives the invoice editor screen through its real widgets, found by object name, with QTest
 * mouse and key events, and then checks three things: the editor's draft, the labels it shows, and
 * the rows written to the database, read back with raw SQL. The fixture gives each test a settings
 * file, a customer display, a logged-in member who may sell and delete invoices, and three
 * catalogue items, one of them a variant of another. Its helpers open a new or stored document and
 * wait for the asynchronous loads with waitFor. Other helpers pick entries in picker sheets,
 * answer prompts, and write documents straight to the database so that edits start from known
 * data. The tests cover adding rows, tax and totals, payments and gift cards, rights checks,
 * repeated or failing saves, reverse charge, loyalty, promotions, number validation, and the
 * agreement between on-screen, stored and printed totals.
 */
#include "customer_display/customer_display.h"
#include "db_support.h"
#include "documents/document_totals.h"
#include "text/format.h"
#include "text/l10n.h"
#include "documents/pdf_generator.h"
#include "pos/receipt_builder.h"
#include "sales/checkout_math.h"
#include "screens/documents/invoice_editor.h"
#include "screens/documents/invoice_editor_parts.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/gift_card_lookup.h"
#include "widgets/item_picker.h"
#include "widgets/payment_method_field.h"
#include "widgets/quick_sale_tiles.h"
#include "widgets/vat_rate_field.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Fixed clock handed to every editor through options(), so a new document's date and its stored
// timestamp can be compared exactly.
const QDateTime kNow(QDate(2025, 3, 3), QTime(14, 10));

// Uses db, session, tmp, addMember and the wait helpers from StaffFixture; every test builds at
// most one editor at a time and keeps it in `editor`.
class InvoiceEditorTest : public StaffFixture
{
public:
    // Settings live in a file under the fixture's temporary folder; tests read nextNumber to tell
    // whether a save took a document number, expecting 1 when none was taken.
    AppSettings settings{tmp.path("settings.ini")};
    // The display is built on a path that names no existing location; the editor only receives it
    // through options().
    CustomerDisplay display{QStringLiteral("/nonexistent/tillora")};
    // QPointer turns null when the editor deletes itself after a successful save, which is what
    // closed() waits for and why TearDown checks it first.
    QPointer<InvoiceEditorScreen> editor;
    // The member logged in by SetUp; storeDocument stamps its id and name on documents written
    // directly.
    Staff seller;
    // Item ids filled in by SetUp and used to check which item a row points at.
    qint64 coffee = 0, shirt = 0, shirtRed = 0, cake = 0;

    void SetUp() override
    {
        // An EU country code: reverse charge is offered only for EU businesses, and the totals
        // below expect rows without a rate to count at 22 %.
        settings.businessCountryCode = QStringLiteral("IT");
        // Editing a stored document asks for the right that guards removing it.
        seller = addMember(QStringLiteral("Ada"), QStringLiteral("1111"),
                           {QStringLiteral("sell"), QStringLiteral("deleteInvoice")});
        // Logged in before any editor is built, so the rights checks of a save see this member
        // unless a test switches the session.
        session.set(seller);
        // Coffee carries its own 22 % rate and barcode "111".
        coffee = addItem(QStringLiteral("Coffee"), 2.5, QStringLiteral("111"), 22);
        // No rate of its own, so its rows fall back to the country's default rate.
        shirt = addItem(QStringLiteral("Shirt"), 20, QStringLiteral("222"), std::nullopt);
        // A variant of the shirt: parentItemId links it to its parent, and its price of 21 and
        // barcode "333" differ from the parent's, so tests can tell which one a row holds.
        Item red;
        red.name = QStringLiteral("Shirt");
        red.price = 21;
        red.parentItemId = shirt;
        red.variantLabel = QStringLiteral("red");
        red.barcode = QStringLiteral("333");
        shirtRed = await(db.insertItem(red));
    }
    // Deletes what a test leaves open; the detail screen opened after a save is a separate
    // top-level window, so it is found by name rather than through the editor.
    void TearDown() override
    {
        if (editor)
            delete editor.data();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("invoiceDetailScreen"))
                delete w;
    }

    // Inserts a catalogue item and returns its id; a nullopt rate leaves the item without a rate
    // of its own.
    qint64 addItem(const QString &name, double price, const QString &barcode, std::optional<double> rate)
    {
        Item i;
        i.name = name;
        i.price = price;
        i.barcode = barcode;
        i.taxPercent = rate;
        return await(db.insertItem(i));
    }

    // Settings, display and the fixed clock, in the order InvoiceEditorOptions takes them.
    InvoiceEditorOptions options()
    {
        return {&settings, &display, [] {
                    return kNow;
                }};
    }

    // A new document is ready once its customer is set, which the tests expect to be the walk-in
    // customer by default.
    void openNew()
    {
        editor = new InvoiceEditorScreen(db, session, std::nullopt, options());
        show();
        ASSERT_TRUE(waitFor([this] { return editor->draft().customer.has_value(); }));
    }
    // A stored document is ready once Save is enabled; when its customer cannot be read, Save
    // stays off (see SaveWaitsForTheStoredCustomer), so that case builds the editor by hand
    // instead.
    void openStored(qint64 id)
    {
        editor = new InvoiceEditorScreen(db, session, id, options());
        show();
        ASSERT_TRUE(waitFor([this] { return editor->findChild<QPushButton *>("editorSave")->isEnabled(); }));
    }
    // A fixed size keeps the layout, and so the sheet height checked at 0.72 of the editor height,
    // the same from run to run.
    void show()
    {
        editor->resize(900, 1400);
        editor->show();
        editor->activateWindow();
    }

    // Returns null once the editor has gone, so a check made after a save does not reach into a
    // deleted widget.
    template <class T = QWidget> T *child(const char *name) const
    {
        return editor ? editor->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Assumes the label exists; a missing name crashes rather than failing softly.
    QString text(const char *name) const { return child<QLabel>(name)->text(); }

    // Polls until a picker sheet is both present and visible; on a timeout it returns whatever was
    // found, possibly null, so callers assert on the result.
    PickerSheet *picker() const
    {
        PickerSheet *found = nullptr;
        waitFor([&] {
            found = editor->findChild<PickerSheet *>();
            return found && found->isVisible();
        });
        return found;
    }
    // Picks the entry the search finds first, with the keyboard.
    void pickInSheet(const QString &search)
    {
        // Sheets open asynchronously, hence the wait inside picker().
        PickerSheet *sheet = picker();
        ASSERT_NE(sheet, nullptr);
        auto *field = sheet->findChild<QLineEdit *>("pickerSearch");
        // Some sheets have no search field; an empty search leaves the list unfiltered, so row 0
        // is simply the first entry.
        if (field)
            QTest::keyClicks(field, search);
        auto *list = sheet->findChild<QListWidget *>("pickerList");
        ASSERT_GT(list->count(), 0);
        list->setCurrentRow(0);
        // Return on the list accepts the current row the way a user would.
        QTest::keyClick(list, Qt::Key_Return);
        // The sheet is waited on until it is destroyed, not just hidden, so the next picker() call
        // cannot find the old one.
        ASSERT_TRUE(waitFor([&] { return editor->findChild<PickerSheet *>() == nullptr; }));
    }
    void addFromList(const QString &search)
    {
        // Counted before the click so the wait below checks for exactly one new row, not merely
        // some change.
        const int before = int(editor->draft().rows.size());
        QTest::mouseClick(child<QPushButton>("editorFromList"), Qt::LeftButton);
        pickInSheet(search);
        ASSERT_TRUE(waitFor([&] { return editor->draft().rows.size() == before + 1; }));
    }
    EditorLineCard *card(int i) const { return editor->lineCards().at(i); }
    // selectAll first so the typed text replaces the field's value; each keystroke updates the
    // draft and totals at once, which is why tests read labels right after typing.
    void typeInto(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    void clickSave() { QTest::mouseClick(child<QPushButton>("editorSave"), Qt::LeftButton); }
    // Answers the switch-staff prompt of a save with Cancel and waits for the save to end.
    void cancelPermissionPrompt()
    {
        // The prompt is a separate window, found by its object name.
        QWidget *box = waitForWindow("noPermissionDialog");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
        // Cancelling ends the save asynchronously, so the saving flag is waited on before anything
        // is checked.
        ASSERT_TRUE(waitFor([&] { return !editor->isSaving(); }));
    }
    // Waits for the editor to close after a save.
    bool closed()
    {
        // True once the QPointer is null, which happens only when a save has succeeded and the
        // editor has deleted itself.
        return waitFor([this] { return editor.isNull(); });
    }

    // The table name is pasted into the SQL as text; callers pass only fixed names.
    int count(const char *table) const
    {
        return sqlQuery(dbPath(),
                        QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QString::fromLatin1(table)))
            .first()
            .value("n")
            .toInt();
    }
    // Runs any query against the test database file and returns its rows as maps keyed by column
    // name.
    QList<QVariantMap> rows(const QString &sql) const { return sqlQuery(dbPath(), sql); }

    // Answers the gift-card look-up of payment row `row` with `code`.
    void lookUpGiftCard(int row, const QString &code)
    {
        // The payment row's method combo is looked up by its object name inside that row.
        auto *combo = editor->paymentRows().at(row)->findChild<QComboBox *>("paymentMethodCombo");
        const int index = combo->findData(QStringLiteral("gift_card"));
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        // setCurrentIndex emits only currentIndexChanged; activated is the signal Qt sends for a
        // user's choice, so it is emitted by hand to start the look-up.
        emit combo->activated(index);
        GiftCardLookupDialog *dialog = nullptr;
        ASSERT_TRUE(waitFor([&] {
            dialog = editor->findChild<GiftCardLookupDialog *>();
            return dialog && dialog->isVisible();
        }));
        // Return in the code field starts the search for the typed code.
        auto *field = dialog->findChild<QLineEdit *>("giftCardCodeField");
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
        auto *action = dialog->findChild<QPushButton *>("giftCardAction");
        // The action button is pressed only once the dialog has found a card, since before that
        // there is nothing to apply.
        ASSERT_TRUE(waitFor([&] { return action->isEnabled() && dialog->found().has_value(); }));
        QTest::mouseClick(action, Qt::LeftButton);
        // The dialog is waited on until it has gone, so the payment row holds the card before the
        // caller continues.
        ASSERT_TRUE(waitFor([&] { return editor->findChild<GiftCardLookupDialog *>() == nullptr; }));
    }

    // A stored document written straight through the database.
    qint64 storeDocument(const QList<InvoiceLine> &lines, const QList<InvoicePayment> &payments, double total,
                         const QString &docType = QStringLiteral("invoice"))
    {
        // Bypasses the editor, so no document number is taken from settings; the fixed number lets
        // the edit tests check that it is kept.
        Invoice doc;
        doc.number = QStringLiteral("INV-0042");
        doc.docType = docType;
        doc.date = QDateTime(QDate(2025, 3, 3), QTime(9, 30));
        doc.lines = lines;
        doc.payments = payments;
        doc.total = total;
        // Subtotal equals total here; no tax split is stored for these documents.
        doc.subtotal = total;
        doc.staffId = seller.id;
        doc.staffName = seller.name;
        return await(dbsupport::insertInvoice(db, doc));
    }
};

// Builds one document row; the item id and notes are optional so hand-typed rows can be written
// without an item.
InvoiceLine line(const QString &name, double qty, double price, double rate, OptId itemId = {},
                 const QString &notes = {})
{
    InvoiceLine l;
    l.itemId = itemId;
    l.name = name;
    l.qty = qty;
    l.price = price;
    l.taxPercent = rate;
    l.notes = notes;
    return l;
}

} // namespace

// Covers the four ways a row gets in, then the totals and the stored result of a first save.
TEST_F(InvoiceEditorTest, ANewDocumentFromTheListATileABlankRowAndAScan)
{
    // The shirt's tile comes first, so tile 0 is an item with a variant and opens the variant
    // picker.
    await(db.setQuickSaleTiles({shirt, coffee}));
    openNew();
    EXPECT_EQ(child<QLabel>("invoiceEditorTitle")->text(), L10n::t("newInvoice"));
    EXPECT_EQ(text("editorCustomerName"), L10n::t("walkingCustomer"));
    // The date label shows the fixed clock's day as day/month/year.
    EXPECT_EQ(text("editorDate"), QStringLiteral("03/03/2025"));
    EXPECT_TRUE(child<QPushButton>("editorTypeInvoice")->isChecked());

    // The same item twice gives two rows.
    addFromList(QStringLiteral("coffee"));
    // A second pick of the same item adds a new row rather than raising the first row's quantity.
    addFromList(QStringLiteral("coffee"));
    ASSERT_EQ(editor->draft().rows.size(), 2);
    EXPECT_EQ(card(1)->qtyField()->text(), QStringLiteral("1"));
    EXPECT_EQ(card(1)->priceField()->text(), QStringLiteral("2.50"));

    // The panel opened by itself; a tile of an item with variants asks for the variant.
    ASSERT_TRUE(waitFor([&] { return child("quickSaleGrid") && child("quickSaleGrid")->isVisible(); }));
    // With stored tiles the panel opens by itself; TheTileEditorFromTheEditorPanel checks the
    // closed case without tiles.
    auto *tiles = child<QuickSaleTileGrid>("quickSaleGrid");
    ASSERT_EQ(tiles->tiles().size(), 2);
    QTest::mouseClick(tiles->tiles().at(0), Qt::LeftButton);
    // The search is left empty: the red shirt is the only variant, so it is the first entry.
    pickInSheet(QString());
    ASSERT_TRUE(waitFor([&] { return editor->draft().rows.size() == 3; }));
    // The row points at the variant, not at the parent whose tile was clicked.
    EXPECT_EQ(editor->draft().rows[2].itemId, OptId(shirtRed));
    EXPECT_EQ(editor->draft().rows[2].variantLabel, QStringLiteral("red"));
    // Dismissing the variant picker adds nothing.
    QTest::mouseClick(tiles->tiles().at(0), Qt::LeftButton);
    // Escape on the sheet closes it as a dismissal.
    QTest::keyClick(picker(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return editor->findChild<PickerSheet *>() == nullptr; }));
    // Still three rows: a dismissed picker adds nothing.
    EXPECT_EQ(editor->draft().rows.size(), 3);

    // A blank row typed by hand.
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
    ASSERT_EQ(editor->draft().rows.size(), 4);
    // A blank row has a name field, unlike rows that come from an item.
    ASSERT_NE(card(3)->nameField(), nullptr);
    QTest::keyClicks(card(3)->nameField(), QStringLiteral("Cake"));
    typeInto(card(3)->qtyField(), QStringLiteral("2"));
    typeInto(card(3)->priceField(), QStringLiteral("3"));
    // The amount follows quantity times price: 2 × 3 = 6.
    EXPECT_EQ(card(3)->amountLabel()->text(), money(6));

    // The scan: blanks only do nothing; an unknown code says so; the parent's code adds the parent.
    QTest::mouseClick(child<QToolButton>("editorScanToggle"), Qt::LeftButton);
    auto *scan = child<QLineEdit>("editorScanField");
    // Opening the scan field moves the focus into it, ready for a scanner's input.
    ASSERT_TRUE(waitFor([&] { return scan->isVisible() && editor->focusWidget() == scan; }));
    // Three spaces then Return: the field is cleared and no row is added.
    QTest::keyClicks(scan, QStringLiteral("   "));
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(scan->text(), QString());
    QTest::keyClicks(scan, QStringLiteral("999"));
    QTest::keyClick(scan, Qt::Key_Return);
    // The toast appears asynchronously, so it is polled for.
    auto *toast = static_cast<QLabel *>(nullptr);
    ASSERT_TRUE(waitFor([&] {
        toast = editor->findChild<QLabel *>("toast");
        return toast != nullptr;
    }));
    EXPECT_EQ(toast->text(), L10n::t("barcodeNotFound"));
    // Spaces around the code are ignored, and the parent's own barcode adds the parent directly,
    // without the variant picker.
    QTest::keyClicks(scan, QStringLiteral(" 222 "));
    QTest::keyClick(scan, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return editor->draft().rows.size() == 5; }));
    EXPECT_EQ(editor->draft().rows[4].itemId, OptId(shirt));
    // The focus stays in the scan field, so the next scan needs no click.
    EXPECT_EQ(editor->focusWidget(), scan);

    // Totals: 2.50 × 2 at 22 %, 21 + 20 at the default 22 %, the cake at 22 %: all at 22 %.
    const double subtotal = 5 + 21 + 6 + 20;
    // Subtotal 5 + 21 + 6 + 20 = 52; all rows at 22 % give tax 11.44 and a total of 63.44.
    EXPECT_EQ(text("editorSubtotal"), money(subtotal));
    EXPECT_EQ(text("editorTax_22"), money(subtotal * 0.22));
    EXPECT_EQ(text("editorTotal"), money(subtotal * 1.22));

    // The save should close the editor and open the document's detail screen in its place.
    clickSave();
    ASSERT_TRUE(closed());
    ASSERT_NE(waitForWindow("invoiceDetailScreen"), nullptr);
    const auto doc = rows("SELECT * FROM invoices");
    ASSERT_EQ(doc.size(), 1);
    // The first number is INV-0001 because nextNumber starts at 1, and the counter is expected to
    // stand at 2 afterwards.
    EXPECT_EQ(doc[0].value("number").toString(), QStringLiteral("INV-0001"));
    EXPECT_EQ(doc[0].value("customer_name").toString(), QStringLiteral("Walking customer"));
    // The walk-in customer is stored by id and name, not left empty.
    EXPECT_EQ(doc[0].value("customer_id").toLongLong(), 1);
    EXPECT_EQ(doc[0].value("staff_name").toString(), QStringLiteral("Ada"));
    // The stored date is the fixed clock's time, in ISO form with milliseconds.
    EXPECT_EQ(doc[0].value("date").toString(), QStringLiteral("2025-03-03T14:10:00.000"));
    EXPECT_NEAR(doc[0].value("total").toDouble(), subtotal * 1.22, 1e-9);
    const auto lines = rows("SELECT * FROM invoice_lines ORDER BY id");
    // Five lines, one for each row, in the order they were added.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[3].value("name").toString(), QStringLiteral("Cake"));
    // The hand-typed row's line has no unit, while the catalogue item made for it on save gets
    // "pc" and no inventory figure.
    EXPECT_EQ(lines[3].value("unit").toString(), QString());
    const auto cakeItem = rows("SELECT * FROM items WHERE name='Cake'");
    ASSERT_EQ(cakeItem.size(), 1);
    // The Cake line is linked to the item created for it during the save.
    EXPECT_EQ(lines[3].value("item_id").toLongLong(), cakeItem[0].value("id").toLongLong());
    EXPECT_EQ(cakeItem[0].value("unit").toString(), QStringLiteral("pc"));
    EXPECT_TRUE(cakeItem[0].value("inventory").isNull());
    EXPECT_EQ(settings.nextNumber, 2);
}

// Editing a stored document should keep its number and author, record who changed it, and take no
// new number.
TEST_F(InvoiceEditorTest, AnEditKeepsTheNumberAndSetsTheUpdater)
{
    // Total 6.1 = 2 × 2.50 × 1.22.
    const qint64 id = storeDocument({line("Coffee", 2, 2.5, 22, coffee)}, {}, 6.1);
    const Staff other = addMember(QStringLiteral("Bo"), QStringLiteral("2222"),
                                  {QStringLiteral("sell"), QStringLiteral("deleteInvoice")});
    // A different member opens the edit, so the updater can be told apart from the original
    // seller.
    session.set(other);
    openStored(id);
    EXPECT_EQ(child<QLabel>("invoiceEditorTitle")->text(), L10n::t("editInvoice"));
    // The document was stored without a customer, and the editor shows the walk-in customer for
    // it.
    EXPECT_EQ(text("editorCustomerName"), L10n::t("walkingCustomer")); // stored without a customer
    // The promotion and loyalty choices are for new documents only.
    EXPECT_FALSE(child("editorApplyPromotion")->isVisible());
    typeInto(card(0)->qtyField(), QStringLiteral("3"));
    // Three at 2.50 is 7.50, which is 9.15 with 22 % tax.
    EXPECT_EQ(text("editorTotal"), money(7.5 * 1.22));
    clickSave();
    ASSERT_TRUE(closed());
    const auto doc = rows(QStringLiteral("SELECT * FROM invoices WHERE id=%1").arg(id));
    EXPECT_EQ(doc[0].value("number").toString(), QStringLiteral("INV-0042"));
    // The author stays the member who first wrote the document; the editing member goes in
    // updated_by_staff_name.
    EXPECT_EQ(doc[0].value("staff_name").toString(), QStringLiteral("Ada"));
    EXPECT_EQ(doc[0].value("updated_by_staff_name").toString(), QStringLiteral("Bo"));
    EXPECT_NEAR(doc[0].value("total").toDouble(), 7.5 * 1.22, 1e-9);
    EXPECT_EQ(rows("SELECT qty FROM invoice_lines").first().value("qty").toDouble(), 3);
    EXPECT_EQ(count("invoices"), 1);
    // Still 1: an edit keeps INV-0042 and takes no number.
    EXPECT_EQ(settings.nextNumber, 1); // no number taken
}

// Covers the payment rows, the change or remaining amount, and how a second row is prefilled.
TEST_F(InvoiceEditorTest, PaymentRowsChangeAndRemaining)
{
    openNew();
    addFromList(QStringLiteral("coffee"));
    // 34.6721 × 1.22 = 42.299962, shown as 42.30.
    typeInto(card(0)->priceField(), QStringLiteral("34.6721"));
    // 34.6721 × 1.22 = 42.30
    EXPECT_EQ(text("editorTotal"), money(42.299962));
    ASSERT_EQ(editor->paymentRows().size(), 1);
    // A single payment row has no remove button; one must always remain.
    EXPECT_EQ(editor->paymentRows()[0]->findChild<QWidget *>("paymentRemove"), nullptr);
    EXPECT_EQ(text("editorPaymentStatusLabel"), L10n::t("remainingToCollect"));
    // Paying 50 against 42.299962 leaves 7.700038 change.
    typeInto(editor->paymentRows()[0]->amountField(), QStringLiteral("50"));
    EXPECT_EQ(text("editorPaymentStatusLabel"), L10n::t("changeDue"));
    EXPECT_EQ(text("editorPaymentStatus"), money(50 - 42.299962));

    // Add payment takes what is left; two rows show a close button each.
    typeInto(editor->paymentRows()[0]->amountField(), QStringLiteral("20"));
    // The new row takes what the 20 already paid leaves: 42.299962 − 20 = 22.299962, shown as
    // 22.30.
    QTest::mouseClick(child<QPushButton>("editorAddPayment"), Qt::LeftButton);
    ASSERT_EQ(editor->paymentRows().size(), 2);
    EXPECT_EQ(editor->paymentRows()[1]->amountField()->text(), QStringLiteral("22.30"));
    // The first row defaults to cash, and the added row defaults to card.
    EXPECT_EQ(editor->paymentRows()[1]->methodField()->value(), QStringLiteral("card"));
    for (EditorPaymentRow *r : editor->paymentRows())
        EXPECT_NE(r->findChild<QWidget *>("paymentRemove"), nullptr);
    // Both rows together cover the total, so nothing remains or is due back.
    EXPECT_EQ(text("editorPaymentStatus"), money(0));
    clickSave();
    ASSERT_TRUE(closed());
    const auto pays = rows("SELECT * FROM invoice_payments ORDER BY id");
    ASSERT_EQ(pays.size(), 2);
    EXPECT_EQ(pays[0].value("method").toString(), QStringLiteral("cash"));
    // The first row's typed 20 is stored as entered.
    EXPECT_EQ(pays[0].value("amount").toDouble(), 20);
    // The prefill stands for the exact amount left, so nothing stays open.
    EXPECT_NEAR(pays[1].value("amount").toDouble(), 42.299962 - 20, 1e-9);
}

// A member without the sell right is stopped before anything is written, both for a new document
// and for an edit.
TEST_F(InvoiceEditorTest, SellRefusedWritesNothingForANewOrAStoredDocument)
{
    const qint64 id = storeDocument({line("Coffee", 1, 2.5, 22, coffee)}, {}, 3.05);
    // No rights at all, so the save asks to switch staff.
    const Staff clerk = addMember(QStringLiteral("Cy"), QStringLiteral("3333"), {});
    session.set(clerk);

    openNew();
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
    QTest::keyClicks(card(0)->nameField(), QStringLiteral("Cake"));
    typeInto(card(0)->priceField(), QStringLiteral("3"));
    clickSave();
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(waitFor([&] { return !editor->isSaving(); }));
    // Only the directly stored document exists; the refused save wrote no invoice.
    EXPECT_EQ(count("invoices"), 1);
    // The catalogue item for a hand-typed row is made only as part of a save that goes through.
    EXPECT_TRUE(rows("SELECT * FROM items WHERE name='Cake'").isEmpty());
    EXPECT_EQ(settings.nextNumber, 1);
    // The refused save leaves the typed row in the draft so the work is not lost.
    EXPECT_EQ(editor->draft().rows.size(), 1); // the rows stay
    // Deleted by hand because a refused save leaves the editor open.
    delete editor.data();

    openStored(id);
    typeInto(card(0)->qtyField(), QStringLiteral("5"));
    clickSave();
    box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(waitFor([&] { return !editor->isSaving(); }));
    // The stored quantity is still 1 after the refused edit.
    EXPECT_EQ(rows("SELECT qty FROM invoice_lines").first().value("qty").toDouble(), 1);
}

// Save refuses an empty document or a row it could not store, and repeated triggers write a single
// document.
TEST_F(InvoiceEditorTest, SaveRunsOnceAndRefusesRowsItWouldNotStore)
{
    openNew();
    // No rows at all: the toast asks for at least one line.
    clickSave();
    ASSERT_TRUE(waitFor([&] { return editor->findChild<QLabel *>("toast") != nullptr; }));
    EXPECT_EQ(editor->findChild<QLabel *>("toast")->text(), L10n::t("needOneLine"));

    addFromList(QStringLiteral("coffee"));
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
    // A blank row with a price but no name cannot be stored, so the whole save is refused.
    typeInto(card(1)->priceField(), QStringLiteral("4"));
    clickSave();
    ASSERT_TRUE(waitFor([&] {
        auto *t = editor->findChild<QLabel *>("toast");
        return t && t->text() == L10n::t("editorUnstorableRow");
    }));
    EXPECT_EQ(count("invoices"), 0);
    // Removing the bad row leaves only the coffee row, which can be saved.
    QTest::mouseClick(card(1)->findChild<QToolButton *>("lineRemove"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editor->lineCards().size() == 1; }));

    // A double click, the title bar's button and Enter on the button: one document.
    auto *save = child<QPushButton>("editorSave");
    // A double click, the title-bar save action and Return on the focused button all fire while
    // the first save runs.
    QTest::mouseDClick(save, Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>("editorSaveAction"), Qt::LeftButton);
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Return);
    ASSERT_TRUE(closed());
    // Lets events run for 200 ms so a late second save would have time to write before counting.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(count("invoices"), 1);
    // Exactly one number taken, matching the single stored document.
    EXPECT_EQ(settings.nextNumber, 2);
}

// Opening and saving a document without changes should keep line notes and the exact split
// payments.
TEST_F(InvoiceEditorTest, AnUnchangedEditKeepsNotesAndAThreeWaySplit)
{
    // The bill split in three and capped as a sale stores it.
    const double total = 10.0 / 3 + 2 * (10.0 / 3);
    // Splits the total evenly into three and caps the parts to the total, the same way a sale
    // would store them; the three parts are expected to have unequal cents.
    const QList<InvoicePayment> thirds = sales::capPayments(total, *sales::splitEvenly(total, 0, 3));
    ASSERT_EQ(thirds.size(), 3);
    const qint64 id = storeDocument({line("Pizza", 1, 10.0 / 3, 0, {}, QStringLiteral("no onions")),
                                     line("Wine", 2, 10.0 / 3, 0, {}, QStringLiteral("table 4"))},
                                    thirds, total);
    // Payment amounts as stored, kept to compare after the save.
    const auto before = rows("SELECT amount FROM invoice_payments ORDER BY id");
    openStored(id);
    // Shown rounded to 3.33, while the stored price is 10/3.
    EXPECT_EQ(card(0)->priceField()->text(), QStringLiteral("3.33"));
    EXPECT_EQ(editor->paymentRows()[0]->amountField()->text(), QStringLiteral("3.33"));
    clickSave();
    ASSERT_TRUE(closed());
    const auto lines = rows("SELECT * FROM invoice_lines ORDER BY id");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("notes").toString(), QStringLiteral("no onions"));
    EXPECT_EQ(lines[1].value("notes").toString(), QStringLiteral("table 4"));
    // Exact equality: an unchanged save must not replace 10/3 with the rounded 3.33 shown in the
    // field.
    EXPECT_EQ(lines[0].value("price").toDouble(), 10.0 / 3);
    const auto after = rows("SELECT amount FROM invoice_payments ORDER BY id");
    ASSERT_EQ(after.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after[i].value("amount").toDouble(), before[i].value("amount").toDouble());
    EXPECT_EQ(rows("SELECT total FROM invoices").first().value("total").toDouble(), total);
    // No discount is introduced when nothing was changed.
    EXPECT_EQ(rows("SELECT discount FROM invoices").first().value("discount").toDouble(), 0);
}

// In an edit only the carried gift-card row offers gift cards, and a new document cannot spend one
// card twice.
TEST_F(InvoiceEditorTest, GiftCardsInAnEditAndTwoRowsOfOneCard)
{
    // A card with a balance of 15, spent later in this test.
    const qint64 card15 = await(db.issueGiftCard(QStringLiteral("GC15"), std::nullopt, QString(), 15));
    // A second card, already used for the stored document's payment of 40.
    const qint64 paid = await(db.issueGiftCard(QStringLiteral("GC50"), std::nullopt, QString(), 50));
    const qint64 id =
        storeDocument({line("Coffee", 4, 10, 0, coffee)}, {{QStringLiteral("gift_card"), 40, paid}}, 40);
    openStored(id);
    ASSERT_EQ(editor->paymentRows().size(), 1);
    // The carried row keeps gift_card among its methods so the existing payment can be shown.
    EXPECT_TRUE(editor->paymentRows()[0]->methodField()->methods().contains(QStringLiteral("gift_card")));
    QTest::mouseClick(child<QPushButton>("editorAddPayment"), Qt::LeftButton);
    ASSERT_EQ(editor->paymentRows().size(), 2);
    // A row added during an edit is not offered gift card.
    EXPECT_FALSE(editor->paymentRows()[1]->methodField()->methods().contains(QStringLiteral("gift_card")));
    // The carried row switched to cash no longer offers the card.
    auto *combo = editor->paymentRows()[0]->findChild<QComboBox *>("paymentMethodCombo");
    // The combo is switched to cash, and activated is emitted as a user's choice would emit it.
    combo->setCurrentIndex(combo->findData(QStringLiteral("cash")));
    emit combo->activated(combo->currentIndex());
    ASSERT_TRUE(waitFor([&] {
        return !editor->paymentRows()[0]->methodField()->methods().contains(QStringLiteral("gift_card"));
    }));
    // Deleted by hand so openNew below can build a fresh editor.
    delete editor.data();

    // A new document of 40: the card of 15 on two rows pays 15 in all.
    openNew();
    addFromList(QStringLiteral("coffee"));
    // With the rate set to 0 below, the total is exactly 40.
    typeInto(card(0)->priceField(), QStringLiteral("40"));
    card(0)->rateField()->dropDown()->setCurrentIndex(
        card(0)->rateField()->dropDown()->findData(QStringLiteral("0")));
    emit card(0)->rateField()->dropDown()->activated(card(0)->rateField()->dropDown()->currentIndex());
    ASSERT_EQ(text("editorTotal"), money(40));
    lookUpGiftCard(0, QStringLiteral("GC15"));
    // The card fills in its whole balance of 15, which is less than the 40 due.
    EXPECT_EQ(editor->paymentRows()[0]->amountField()->text(), QStringLiteral("15.00"));
    EXPECT_EQ(editor->paymentRows()[0]->findChild<QLabel *>("paymentBalance")->text(),
              L10n::t("balance") + QStringLiteral(": ") + money(15));
    QTest::mouseClick(child<QPushButton>("editorAddPayment"), Qt::LeftButton);
    // Cleared so that any prefill from the second look-up would show.
    editor->paymentRows()[1]->amountField()->clear();
    lookUpGiftCard(1, QStringLiteral("GC15"));
    // The same card on a second row fills in nothing, since its balance is already used by row 0.
    EXPECT_EQ(editor->paymentRows()[1]->amountField()->text(), QString());
    typeInto(editor->paymentRows()[0]->amountField(), QStringLiteral("30"));
    // Both rows are set to 30, more than the card holds, so the save has to limit them.
    typeInto(editor->paymentRows()[1]->amountField(), QStringLiteral("30"));
    clickSave();
    ASSERT_TRUE(closed());
    // Excludes the stored document's own payment.
    const auto pays = rows("SELECT * FROM invoice_payments WHERE invoice_id <> " + QString::number(id));
    ASSERT_EQ(pays.size(), 1);
    // The test expects one payment of 15 and the card's balance at 0: the two rows of one card
    // count as the card's balance once.
    EXPECT_EQ(pays[0].value("amount").toDouble(), 15);
    EXPECT_EQ(rows(QStringLiteral("SELECT balance FROM gift_cards WHERE id=%1").arg(card15))
                  .first()
                  .value("balance")
                  .toDouble(),
              0);
}

// A write that fails keeps the draft, and retrying makes only one catalogue item for a typed row.
TEST_F(InvoiceEditorTest, AFailedWriteKeepsTheRowsAndARetryMakesOneItem)
{
    // A trigger that aborts every insert into invoices with the message "disk is full".
    sqlExec(
        dbPath(),
        "CREATE TRIGGER refuse BEFORE INSERT ON invoices BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");
    openNew();
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
    QTest::keyClicks(card(0)->nameField(), QStringLiteral("Cake"));
    typeInto(card(0)->priceField(), QStringLiteral("3"));
    typeInto(editor->paymentRows()[0]->amountField(), QStringLiteral("3"));
    clickSave();
    ASSERT_TRUE(waitFor([&] {
        auto *t = editor->findChild<QLabel *>("toast");
        // The toast should carry the database's own error text.
        return t && t->text().contains(QStringLiteral("disk is full"));
    }));
    ASSERT_TRUE(waitFor([&] { return !editor->isSaving(); }));
    EXPECT_EQ(count("invoices"), 0);
    // The rows and the typed payment are kept after the failure.
    EXPECT_EQ(editor->draft().rows.size(), 1);
    EXPECT_EQ(editor->paymentRows()[0]->amountField()->text(), QStringLiteral("3"));
    // After the failed write the row no longer counts as custom, so the retry can reuse the item
    // already made.
    EXPECT_FALSE(editor->draft().rows[0].isCustom);
    // Removing the trigger lets the next insert succeed.
    sqlExec(dbPath(), "DROP TRIGGER refuse;");
    clickSave();
    ASSERT_TRUE(closed());
    // One Cake item after the retry, not one per attempt.
    EXPECT_EQ(rows("SELECT * FROM items WHERE name='Cake'").size(), 1);
    EXPECT_EQ(count("invoices"), 1);
}

// Reverse charge follows the customer's EU VAT id, can be switched off by hand, and is offered
// only for EU businesses.
TEST_F(InvoiceEditorTest, ReverseChargeForAForeignEuCustomer)
{
    Customer de;
    de.name = QStringLiteral("Berlin GmbH");
    // Lower case and surrounding spaces should still be read as a foreign EU VAT id.
    de.vatId = QStringLiteral(" de123456789 ");
    const qint64 deId = await(db.insertCustomer(de));
    Customer de2;
    de2.name = QStringLiteral("Munich AG");
    de2.vatId = QStringLiteral("DE999999999");
    await(db.insertCustomer(de2));
    openNew();
    addFromList(QStringLiteral("coffee"));
    typeInto(card(0)->priceField(), QStringLiteral("100"));
    // The walk-in customer has no VAT id, so reverse charge starts off with the hint shown.
    EXPECT_FALSE(child<QCheckBox>("editorReverseCharge")->isChecked());
    EXPECT_EQ(text("editorReverseChargeNote"), L10n::t("reverseChargeHint"));

    QTest::mouseClick(child<QPushButton>("editorCustomerChange"), Qt::LeftButton);
    CustomerChoiceSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = editor->findChild<CustomerChoiceSheet *>();
        return sheet && sheet->isVisible();
    }));
    // The customer sheet takes about 72 % of the editor's height, within 2 px.
    EXPECT_NEAR(sheet->height(), 0.72 * editor->height(), 2);
    QTest::keyClicks(sheet->findChild<QLineEdit *>("customerSearch"), QStringLiteral("berlin"));
    auto *list = sheet->findChild<QListWidget *>("customerList");
    // The search matches one customer, but the walk-in customer stays listed as row 0.
    ASSERT_EQ(list->count(), 2); // the walk-in customer always stays
    // Row 1 is the customer the search found.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(
        waitFor([&] { return editor->draft().customer && editor->draft().customer->id == OptId(deId); }));
    EXPECT_TRUE(child<QCheckBox>("editorReverseCharge")->isChecked());
    EXPECT_EQ(text("editorReverseChargeNote"), L10n::t("reverseChargeDetected"));
    // Under reverse charge the tax is 0, so the total equals the net 100.
    EXPECT_EQ(text("editorTaxReverseCharge"), money(0));
    EXPECT_EQ(text("editorTotal"), money(100));
    // The rate field is disabled while reverse charge applies.
    EXPECT_FALSE(card(0)->rateField()->isEnabled());

    // Switched off by hand, it stays off for the next foreign customer.
    child<QCheckBox>("editorReverseCharge")->click();
    // Switched off, the 22 % comes back: 100 × 1.22 = 122.
    EXPECT_EQ(text("editorTotal"), money(122));
    QTest::mouseClick(child<QPushButton>("editorCustomerChange"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        sheet = editor->findChild<CustomerChoiceSheet *>();
        return sheet && sheet->isVisible();
    }));
    QTest::keyClicks(sheet->findChild<QLineEdit *>("customerSearch"), QStringLiteral("munich"));
    list = sheet->findChild<QListWidget *>("customerList");
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return editor->draft().customer->name == QStringLiteral("Munich AG"); }));
    // A hand choice wins: picking another foreign customer does not switch it back on.
    EXPECT_FALSE(child<QCheckBox>("editorReverseCharge")->isChecked());
    // Switched back on by hand so the saved document is reverse charged.
    child<QCheckBox>("editorReverseCharge")->click();
    clickSave();
    ASSERT_TRUE(closed());
    const auto doc = rows("SELECT * FROM invoices");
    EXPECT_EQ(doc[0].value("reverse_charge").toInt(), 1);
    EXPECT_EQ(doc[0].value("customer_name").toString(), QStringLiteral("Munich AG"));
    // The stored line's rate is 0 under reverse charge.
    EXPECT_EQ(rows("SELECT tax_percent FROM invoice_lines").first().value("tax_percent").toDouble(), 0);

    // Outside the EU the card is hidden.
    settings.businessCountryCode = QStringLiteral("US");
    // The previous editor closed on save, so a fresh one is built with the new country code.
    openNew();
    EXPECT_FALSE(child("editorReverseCard")->isVisible());
}

// A stored document keeps the name of a deleted customer, and a stored return opens read-only.
TEST_F(InvoiceEditorTest, StoredCustomersAndAReturnOpenedReadOnly)
{
    Customer gone;
    gone.name = QStringLiteral("Gone Ltd");
    const qint64 goneId = await(db.insertCustomer(gone));
    const qint64 id = storeDocument({line("Coffee", 1, 2.5, 22, coffee)}, {}, 3.05);
    // Attaches the customer to the only stored invoice by writing to its row directly.
    sqlExec(dbPath(),
            QStringLiteral("UPDATE invoices SET customer_id=%1, customer_name='Gone Ltd'").arg(goneId));
    await(db.deleteCustomer(goneId));
    openStored(id);
    // The name comes from the document, since the customer row is gone.
    EXPECT_EQ(text("editorCustomerName"), QStringLiteral("Gone Ltd"));
    clickSave();
    ASSERT_TRUE(closed());
    const auto doc = rows("SELECT * FROM invoices");
    // Saving drops the id of the deleted customer and keeps the stored name.
    EXPECT_TRUE(doc[0].value("customer_id").isNull());
    EXPECT_EQ(doc[0].value("customer_name").toString(), QStringLiteral("Gone Ltd"));

    // A return: read-only, with the message, and Save refuses it.
    const qint64 ret = storeDocument({line("Coffee", -1, 2.5, 22, coffee)},
                                     {{QStringLiteral("cash"), -3.05, {}}}, 3.05, QStringLiteral("return"));
    // A return opens read-only, with a note saying so.
    openStored(ret);
    EXPECT_TRUE(editor->readOnly());
    EXPECT_TRUE(child("editorNote")->isVisible());
    EXPECT_EQ(text("editorNote"), L10n::t("editorReturnReadOnly"));
    EXPECT_FALSE(card(0)->qtyField()->isEnabled());
    EXPECT_FALSE(child<QPushButton>("editorTypeInvoice")->isChecked());
    // Neither document type is checked, since a return is neither.
    EXPECT_FALSE(child<QPushButton>("editorTypeReceipt")->isChecked());
    // A return offers no gift-card payment.
    EXPECT_FALSE(editor->paymentRows()[0]->methodField()->methods().contains(QStringLiteral("gift_card")));
    // The stored date is read before the refused save, to show afterwards that nothing was
    // rewritten.
    const QString before =
        rows(QStringLiteral("SELECT * FROM invoices WHERE id=%1").arg(ret)).first().value("date").toString();
    clickSave();
    ASSERT_TRUE(waitFor([&] {
        auto *t = editor->findChild<QLabel *>("toast");
        return t && t->text() == L10n::t("editorReturnReadOnly");
    }));
    // A refused save leaves the editor open.
    EXPECT_FALSE(editor.isNull());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT * FROM invoices WHERE id=%1").arg(ret)).first().value("date").toString(),
        before);
}

// When the stored customer cannot be read, the editor explains why and keeps Save off.
TEST_F(InvoiceEditorTest, SaveWaitsForTheStoredCustomer)
{
    Customer c;
    c.name = QStringLiteral("Slow Ltd");
    const qint64 cid = await(db.insertCustomer(c));
    const qint64 id = storeDocument({line("Coffee", 1, 2.5, 22, coffee)}, {}, 3.05);
    sqlExec(dbPath(),
            QStringLiteral("UPDATE invoices SET customer_id=%1, customer_name='Slow Ltd'").arg(cid));
    // The document is loaded first, so the editor below receives it ready and only has to read the
    // customer.
    auto d = await(db.invoice(id));
    // The customer's read fails: the screen says why and Save stays off.
    sqlExec(dbPath(), "ALTER TABLE customers RENAME TO customers_away;");
    // Built by hand rather than with openStored, since that helper waits for Save to be enabled.
    editor = new InvoiceEditorScreen(db, session, d, options());
    show();
    ASSERT_TRUE(waitFor([&] { return child("editorNote")->isVisible(); }));
    // The note is the localized message, a space, and the database's error.
    EXPECT_TRUE(text("editorNote").startsWith(L10n::t("editorCustomerReadFailed") + QStringLiteral(" ")));
    // The error should name the customers table that could not be read.
    EXPECT_TRUE(text("editorNote").contains(QStringLiteral("customers")));
    EXPECT_FALSE(child<QPushButton>("editorSave")->isEnabled());
    clickSave();
    // Lets events run for 100 ms; a click on a disabled button must not start a save.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(editor.isNull());
    // Restores the table name.
    sqlExec(dbPath(), "ALTER TABLE customers_away RENAME TO customers;");
}

// With no tiles the panel starts closed; the tile editor opened from it adds a tile that then adds
// a row.
TEST_F(InvoiceEditorTest, TheTileEditorFromTheEditorPanel)
{
    openNew();
    // Without tiles the panel is closed; the grid button opens it with the empty card.
    EXPECT_FALSE(child("quickSaleEditEmpty")->isVisible());
    // The grid button opens the panel, which shows its empty state.
    QTest::mouseClick(child<QToolButton>("editorQuickSaleToggle"), Qt::LeftButton);
    ASSERT_TRUE(child("quickSaleEditEmpty")->isVisible());
    EXPECT_EQ(text("quickSaleNone"), L10n::t("noQuickSaleItems"));
    QTest::mouseClick(child<QPushButton>("quickSaleEditEmpty"), Qt::LeftButton);
    // The tile editor is its own top-level window.
    QWidget *tileEditor = waitForWindow("quickSaleEditor");
    ASSERT_NE(tileEditor, nullptr);
    // Tiles are added once the stored ones have been read.
    auto *addTile = tileEditor->findChild<QToolButton *>("quickSaleAdd");
    // Adding is enabled only after the stored tiles have been read.
    ASSERT_TRUE(waitFor([&] { return addTile->isEnabled(); }));
    QTest::mouseClick(addTile, Qt::LeftButton);
    PickerSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = tileEditor->findChild<PickerSheet *>();
        return sheet && sheet->isVisible();
    }));
    QTest::keyClicks(sheet->findChild<QLineEdit *>("pickerSearch"), QStringLiteral("coffee"));
    auto *list = sheet->findChild<QListWidget *>("pickerList");
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    // Each tile entry is named after its item's id.
    ASSERT_TRUE(waitFor(
        [&] { return tileEditor->findChild<QWidget *>("quickSaleEntry_" + QString::number(coffee)); }));
    QTest::mouseClick(tileEditor->findChild<QToolButton *>("quickSaleSave"), Qt::LeftButton);
    // Saving closes the tile editor and refreshes the panel's grid.
    ASSERT_TRUE(windowGone("quickSaleEditor"));
    ASSERT_TRUE(waitFor([&] { return child<QuickSaleTileGrid>("quickSaleGrid")->tiles().size() == 1; }));
    EXPECT_TRUE(child("quickSaleGrid")->isVisible());
    // Coffee has no variants, so its tile adds a row directly.
    QTest::mouseClick(child<QuickSaleTileGrid>("quickSaleGrid")->tiles().at(0), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editor->draft().rows.size() == 1; }));
    EXPECT_EQ(editor->draft().rows[0].itemId, OptId(coffee));
}

// A day chosen from the calendar is stored at midnight, and a customer's points are redeemed at
// their set value.
TEST_F(InvoiceEditorTest, TheDateAndTheLoyaltyPointsOfANewDocument)
{
    settings.loyaltyMode = QStringLiteral("points");
    // Each point is worth 0.10.
    settings.loyaltyPointValueInCurrency = 0.1;
    Customer c;
    c.name = QStringLiteral("Loyal Lou");
    const qint64 cid = await(db.insertCustomer(c));
    // The customer holds 30 points, so 3.00 can be redeemed.
    await(db.adjustLoyaltyPoints(cid, 30));
    openNew();
    addFromList(QStringLiteral("coffee"));
    typeInto(card(0)->priceField(), QStringLiteral("10"));

    // A day from the calendar at 00:00.
    child<ClickableCard>("editorDateCard")->setFocus();
    // Return on the focused date card opens the picker window.
    QTest::keyClick(child("editorDateCard"), Qt::Key_Return);
    QWidget *picker = waitForWindow("datePicker");
    ASSERT_NE(picker, nullptr);
    auto *calendar = picker->findChild<QCalendarWidget *>("datePickerCalendar");
    // The calendar limits the choosable days to the range shown.
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    calendar->setSelectedDate(QDate(2025, 5, 5));
    ASSERT_TRUE(clickChild(picker, "datePickerOk"));
    // The chosen day is stored at 00:00, not at the fixed clock's time.
    ASSERT_TRUE(waitFor([&] { return editor->draft().date == QDateTime(QDate(2025, 5, 5), QTime(0, 0)); }));
    EXPECT_EQ(text("editorDate"), QStringLiteral("05/05/2025"));

    // The customer's points: 30 points of 0.10 = 3.00 off.
    editor->pickCustomer();
    CustomerChoiceSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = editor->findChild<CustomerChoiceSheet *>();
        return sheet && sheet->isVisible();
    }));
    QTest::keyClicks(sheet->findChild<QLineEdit *>("customerSearch"), QStringLiteral("lou"));
    // Return in the search field takes the single match.
    QTest::keyClick(sheet->findChild<QLineEdit *>("customerSearch"), Qt::Key_Return);
    auto *points = child<QCheckBox>("editorRedeemPoints");
    ASSERT_TRUE(waitFor([&] { return points->isVisible(); }));
    // 30 points × 0.10 = 3.00, shown with the point count.
    EXPECT_EQ(points->text(), L10n::t("redeemPoints") + QStringLiteral(" (30) — -") + money(3));
    points->click();
    EXPECT_EQ(text("editorLoyaltyDiscount"), QStringLiteral("- ") + money(3));
    // 10 − 3 = 7, plus tax of 2.2, which is 22 % of the full 10, not of 7: 9.20.
    EXPECT_EQ(text("editorTotal"), money(7 + 2.2));
    clickSave();
    ASSERT_TRUE(closed());
    const auto doc = rows("SELECT * FROM invoices");
    // The stored date is the picked day at midnight.
    EXPECT_EQ(doc[0].value("date").toString(), QStringLiteral("2025-05-05T00:00:00.000"));
    EXPECT_EQ(doc[0].value("loyalty_points_redeemed").toDouble(), 30);
    EXPECT_EQ(doc[0].value("loyalty_discount_amount").toDouble(), 3);
    // The redeeming customer is stored on the document.
    EXPECT_EQ(doc[0].value("customer_id").toLongLong(), cid);
}

// A discount or tip below 0 counts as 0, a discount above the net amount counts as that amount,
// and a note says why.
TEST_F(InvoiceEditorTest, NegativeAndExcessAmountsCountAsTheFieldSays)
{
    openNew();
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
    QTest::keyClicks(card(0)->nameField(), QStringLiteral("Cake"));
    typeInto(card(0)->priceField(), QStringLiteral("100"));
    // 100 at the default 22 % gives 122.
    const QString full = money(122);
    ASSERT_EQ(text("editorTotal"), full);

    // "-50" takes nothing off and adds nothing; the field says why.
    typeInto(child<QLineEdit>("editorDiscount"), QStringLiteral("-50"));
    // A discount of −50 leaves the total unchanged.
    EXPECT_EQ(text("editorTotal"), full);
    EXPECT_TRUE(child("editorDiscountNote")->isVisible());
    EXPECT_EQ(text("editorDiscountNote"), L10n::t("discountBelowZero"));
    // A tip of "-5" lowers nothing that is due.
    typeInto(child<QLineEdit>("editorTip"), QStringLiteral("-5"));
    // A tip below 0 is ignored, and its note explains why.
    EXPECT_TRUE(child("editorTipNote")->isVisible());
    EXPECT_EQ(text("editorTipNote"), L10n::t("tipBelowZero"));
    // With no tip counted there is no separate amount to collect.
    EXPECT_FALSE(child("editorAmountToCollect")->isVisible());
    // The full total remains to collect.
    EXPECT_EQ(text("editorPaymentStatus"), full);

    // More than the document can take off counts as what it can, and the field says so.
    typeInto(child<QLineEdit>("editorDiscount"), QStringLiteral("150"));
    // A discount of 150 counts as the net 100; tax stays on 100, so 0 + 22 = 22.
    EXPECT_EQ(text("editorTotal"), money(22));
    // The note names the amount that was actually taken off.
    EXPECT_EQ(text("editorDiscountNote"), L10n::t("discountCapped") + QStringLiteral(" ") + money(100));
    typeInto(child<QLineEdit>("editorDiscount"), QStringLiteral("20"));
    // A discount within range removes the note.
    EXPECT_FALSE(child("editorDiscountNote")->isVisible());
    typeInto(child<QLineEdit>("editorTip"), QStringLiteral("3"));
    EXPECT_FALSE(child("editorTipNote")->isVisible());
    typeInto(child<QLineEdit>("editorDiscount"), QStringLiteral("150"));
    typeInto(child<QLineEdit>("editorTip"), QStringLiteral("-5"));
    // Invalid values are set again before saving; the payment of 50 is typed above the capped
    // total of 22.
    typeInto(editor->paymentRows()[0]->amountField(), QStringLiteral("50"));
    clickSave();
    ASSERT_TRUE(closed());
    const auto doc = rows("SELECT * FROM invoices");
    ASSERT_EQ(doc.size(), 1);
    // Stored as counted: discount 100, tip 0, total 22.
    EXPECT_EQ(doc[0].value("discount").toDouble(), 100);
    EXPECT_EQ(doc[0].value("tip_amount").toDouble(), 0);
    EXPECT_NEAR(doc[0].value("total").toDouble(), 22, 1e-9);
    // The payment is stored at 22, capped to the total rather than the 50 typed.
    EXPECT_NEAR(rows("SELECT amount FROM invoice_payments").first().value("amount").toDouble(), 22, 1e-9);
}

// The rate field shows the rate its row actually counts, whether a custom rate was left empty or
// matches a listed rate.
TEST_F(InvoiceEditorTest, TheRateFieldFollowsItsRowOnEveryRedraw)
{
    openNew();
    // Coffee's own 22 %.
    addFromList(QStringLiteral("coffee")); // 22 %
    VatRateField *rate = card(0)->rateField();
    // The key of the 22 % entry, kept to compare after the custom field closes.
    const QString rate22 = rate->selectedKey();
    // Chooses an entry by its shown text and emits activated, as a user's choice would.
    const auto choose = [rate](const QString &text) {
        QComboBox *combo = rate->dropDown();
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };

    // "Custom…" with nothing typed: a keystroke elsewhere shows the rate the row counts.
    choose(L10n::t("vatCustomRate"));
    // Choosing the custom entry moves the focus into the custom field.
    ASSERT_TRUE(waitFor([&] { return editor->focusWidget() == rate->customField(); }));
    EXPECT_TRUE(rate->customField()->isVisible());
    // The focus leaves the custom field while it is still empty.
    card(0)->qtyField()->setFocus();
    typeInto(card(0)->qtyField(), QStringLiteral("2"));
    // The empty custom field falls back to the row's 22 %, and the field hides again.
    EXPECT_EQ(rate->selectedKey(), rate22);
    EXPECT_FALSE(rate->customField()->isVisible());
    EXPECT_EQ(editor->draft().rows[0].taxPercent, 22);

    // A typed rate of the country's list becomes its entry once the focus has left.
    choose(L10n::t("vatCustomRate"));
    ASSERT_TRUE(waitFor([&] { return editor->focusWidget() == rate->customField(); }));
    // A typed 10 counts at once, while the custom field still has the focus.
    QTest::keyClicks(rate->customField(), QStringLiteral("10"));
    EXPECT_EQ(editor->draft().rows[0].taxPercent, 10);
    EXPECT_TRUE(rate->customField()->isVisible()) << "the typed text stays in charge while focused";
    card(0)->priceField()->setFocus();
    typeInto(card(0)->priceField(), QStringLiteral("3"));
    // Once the focus leaves, the typed 10 becomes the listed 10 % entry.
    EXPECT_EQ(rate->dropDown()->currentText(), QStringLiteral("10%"));
    EXPECT_FALSE(rate->customField()->isVisible());
    // Quantity 2 from above at price 3 is 6, and 10 % of 6 is 0.60.
    EXPECT_EQ(text("editorTax_10"), money(0.6));
}

// Escape and the back button do nothing while a save runs; the screen closes when that save ends.
TEST_F(InvoiceEditorTest, BackWaitsWhileASaveRuns)
{
    openNew();
    // Two hand-typed rows, so the save also has two catalogue items to create.
    for (const auto &[name, price] : {std::pair{"Cake", "3"}, std::pair{"Pie", "4"}}) {
        QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
        QTest::keyClicks(editor->lineCards().last()->nameField(), QString::fromLatin1(name));
        typeInto(editor->lineCards().last()->priceField(), QString::fromLatin1(price));
    }
    // The database is busy while Save runs: its answers wait.
    std::atomic<bool> release{false};
    // Runs a job on the database that loops until released, so the save's queries wait behind it.
    QFuture<void> busy = db.run([&release](SqlConn &) {
        while (!release)
            QThread::msleep(5);
    });
    clickSave();
    // The save has started and is now waiting on the busy database.
    ASSERT_TRUE(waitFor([&] { return editor->isSaving(); }));
    // Both ways of leaving are tried while the save is pending.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::mouseClick(child<QToolButton>("invoiceEditorBack"), Qt::LeftButton);
    // Gives any close request 100 ms to take effect before checking that the editor is still
    // there.
    waitFor([] { return false; }, 100);
    EXPECT_FALSE(editor.isNull()) << "the screen waits for its save";
    // Released only now, so the save finishes after the attempts to leave.
    release = true;
    await(busy);
    // The pending save completes normally and closes the screen.
    ASSERT_TRUE(closed());
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_EQ(count("invoice_lines"), 2);
    // Both typed rows became items, none twice.
    EXPECT_EQ(rows("SELECT * FROM items WHERE name IN ('Cake','Pie')").size(), 2);
}

// Editing a stored sale needs the deleteInvoice right on top of sell; a new document needs only
// sell.
TEST_F(InvoiceEditorTest, EditingAStoredSaleAsksTheRightToRemoveIt)
{
    const qint64 id = storeDocument({line("Coffee", 1, 2.5, 22, coffee)}, {}, 3.05);
    // Only the sell right.
    const Staff cashier = addMember(QStringLiteral("Cy"), QStringLiteral("3333"), {QStringLiteral("sell")});
    session.set(cashier);

    // Selling is enough for a new document.
    openNew();
    addFromList(QStringLiteral("coffee"));
    clickSave();
    ASSERT_TRUE(closed());
    // The new document was saved next to the stored one.
    EXPECT_EQ(count("invoices"), 2);

    // Not for lowering a finished sale: the switch-staff prompt, and nothing written.
    openStored(id);
    // Lowering the price of a finished sale needs the stronger right.
    typeInto(card(0)->priceField(), QStringLiteral("0.50"));
    clickSave();
    // Cancelling leaves the editor open with the edit in place.
    cancelPermissionPrompt();
    EXPECT_FALSE(editor.isNull());
    const auto stored = rows(QStringLiteral("SELECT * FROM invoice_lines WHERE invoice_id=%1").arg(id));
    ASSERT_EQ(stored.size(), 1);
    // The stored line still holds the old price of 2.50.
    EXPECT_EQ(stored[0].value("price").toDouble(), 2.5);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT total FROM invoices WHERE id=%1").arg(id))[0].value("total").toDouble(),
        3.05);

    // A member who holds it saves the edit.
    session.set(seller);
    // The same open editor retries the save under the member who holds deleteInvoice.
    clickSave();
    ASSERT_TRUE(closed());
    EXPECT_EQ(rows(QStringLiteral("SELECT price FROM invoice_lines WHERE invoice_id=%1").arg(id))[0]
                  .value("price")
                  .toDouble(),
              0.5);
}

// A promotion set on a parent item also discounts a row of its variant.
TEST_F(InvoiceEditorTest, AVariantRowUnderAPromotionOnItsParent)
{
    Promotion p;
    p.name = QStringLiteral("Shirts 10%");
    p.kind = QStringLiteral("percent_off");
    // 10 % off, under percent_off.
    p.value = 10;
    p.active = true;
    const qint64 pid = await(dbsupport::insertPromotion(db, p));
    // Only the parent shirt is linked to the promotion.
    await(dbsupport::setPromotionItems(db, pid, {shirt}));
    openNew();
    // Scanning the variant's barcode adds the red shirt at 21.
    editor->handleScannedCode(QStringLiteral("333")); // the red shirt, a variant
    ASSERT_TRUE(waitFor([&] { return editor->draft().rows.size() == 1; }));
    // Opens the promotion picker, which pickInSheet then answers.
    editor->applyPromotion();
    // The first entry is the only promotion stored.
    pickInSheet(QString());
    ASSERT_TRUE(waitFor([&] { return editor->draft().promotion.has_value(); }));
    // 10 % of the variant's 21 is 2.10.
    EXPECT_EQ(text("editorPromotionDiscount"), QStringLiteral("- ") + money(2.1));
    clickSave();
    ASSERT_TRUE(closed());
    EXPECT_NEAR(rows("SELECT promotion_discount FROM invoices")[0].value("promotion_discount").toDouble(),
                2.1, 1e-9);
}

// A pasted name with a tab and a line break shows on one line and is stored trimmed.
TEST_F(InvoiceEditorTest, APastedNameIsStoredOnOneLine)
{
    openNew();
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
    // A tab inside the text and a line break at its end.
    QApplication::clipboard()->setText(QStringLiteral("Torta\tdella nonna\n"));
    QLineEdit *name = card(0)->nameField();
    // A new blank row puts the focus in its name field.
    EXPECT_EQ(editor->focusWidget(), name);
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    // The tab and the line break each become a space in the field.
    EXPECT_EQ(name->text(), QStringLiteral("Torta della nonna "));
    typeInto(card(0)->priceField(), QStringLiteral("3"));
    clickSave();
    ASSERT_TRUE(closed());
    // The trailing space is dropped in both the new item and the stored line.
    EXPECT_EQ(rows("SELECT name FROM items WHERE name LIKE 'Torta%'")[0].value("name").toString(),
              QStringLiteral("Torta della nonna"));
    EXPECT_EQ(rows("SELECT name FROM invoice_lines")[0].value("name").toString(),
              QStringLiteral("Torta della nonna"));
}

// A quantity or price that holds no number, or a quantity below 0, is named under its field on
// Save; nothing is stored, no number is taken and no item made, and the message goes once the
// field is edited.
TEST_F(InvoiceEditorTest, NumberFieldsSayWhatIsWrongAndNothingIsStored)
{
    // Row 0 comes from the catalogue and row 1 is typed by hand, so both kinds of row are checked.
    openNew();
    addFromList(QStringLiteral("coffee"));
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
    QTest::keyClicks(card(1)->nameField(), QStringLiteral("Cake"));
    typeInto(card(1)->priceField(), QStringLiteral("3"));
    // Item count before the loop, to show no failed save creates one.
    const int items = count("items");
    // Each case sets one row's fields and names the message expected under each field.
    const struct
    {
        int row;
        const char *qty, *price;
        const char *qtyKey, *priceKey; // the messages under the fields, null for none
    } cases[] = {
        {0, "abc", "2.50", "fieldNotANumber", nullptr},
        {0, "1e999", "2.50", "fieldNotANumber", nullptr},
        {0, "-3", "100", "qtyBelowZero", nullptr},
        {0, "2", "abc", nullptr, "fieldNotANumber"},
        {0, "2", "1e999", nullptr, "fieldNotANumber"},
        // A row typed by hand, the only one with a fault: nothing says "Add at least one item".
        {1, "-1", "3", "qtyBelowZero", nullptr},
        {1, "x", "y", "fieldNotANumber", "fieldNotANumber"},
    };
    // Each case starts from the mended values the previous case left.
    for (const auto &c : cases) {
        // Labels failures with the typed values.
        SCOPED_TRACE(std::string(c.qty) + " / " + c.price);
        EditorLineCard *row = card(c.row);
        // "1e999" overflows a double to infinity, and the test expects it to be refused the same
        // way as text.
        typeInto(row->qtyField(), QString::fromUtf8(c.qty));
        typeInto(row->priceField(), QString::fromUtf8(c.price));
        // The title bar's button stays in view however long the document grows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Saves through the title bar's action, as opposed to the button at the bottom.
        QTest::mouseClick(child<QToolButton>("editorSaveAction"), Qt::LeftButton);
        auto *qtyError = row->findChild<QLabel *>("lineQtyError");
        auto *priceError = row->findChild<QLabel *>("linePriceError");
        // Waits until a message appears, since the check runs asynchronously.
        ASSERT_TRUE(waitFor([&] { return qtyError->isVisible() || priceError->isVisible(); }));
        // Each message shows only where the case expects one; "x" and "y" expect both.
        EXPECT_EQ(qtyError->isVisible(), c.qtyKey != nullptr);
        EXPECT_EQ(priceError->isVisible(), c.priceKey != nullptr);
        if (c.qtyKey) {
            EXPECT_EQ(qtyError->text(), L10n::t(QString::fromLatin1(c.qtyKey)));
        }
        if (c.priceKey) {
            EXPECT_EQ(priceError->text(), L10n::t(QString::fromLatin1(c.priceKey)));
        }
        // The first field to mend has the focus, and no message covers the screen.
        EXPECT_EQ(editor->window()->focusWidget(), c.qtyKey ? row->qtyField() : row->priceField());
        // The field messages replace the toast; no covering message appears.
        EXPECT_EQ(editor->findChild<QLabel *>("toast"), nullptr);
        // A refused save does not stay in its saving state.
        EXPECT_FALSE(editor->isSaving());
        // Lets events run for 50 ms before checking that nothing was written.
        waitFor([] { return false; }, 50);
        EXPECT_EQ(count("invoices"), 0);
        EXPECT_EQ(count("items"), items);
        // No number taken by a refused save.
        EXPECT_EQ(settings.nextNumber, 1);
        // Editing the field takes its message away.
        typeInto(row->qtyField(), QStringLiteral("1"));
        // Editing the quantity field hides its message.
        EXPECT_FALSE(qtyError->isVisible());
        typeInto(row->priceField(), QStringLiteral("2"));
        // Editing the price field hides its message.
        EXPECT_FALSE(priceError->isVisible());
    }
    // Mended, both rows are stored; a price below 0 is a price like any other.
    typeInto(card(1)->priceField(), QStringLiteral("-0,50"));
    // A price below 0, typed with a comma, is accepted; the stored value is −0.5.
    clickSave();
    ASSERT_TRUE(closed());
    const auto lines = rows("SELECT qty, price FROM invoice_lines ORDER BY id");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].value("price").toDouble(), -0.5);
}

namespace {

// Writes the PDF bytes into the folder and returns the text pdftotext prints; the text is empty
// when the write is short or the tool does not finish within 30 s.
QString pdfText(const QByteArray &pdf, const QString &folder)
{
    const QString path = folder + QStringLiteral("/doc.pdf");
    QFile f(path);
    // A short write counts as a failure too, not only a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    f.close();
    QProcess p;
    // "-raw" keeps the text in content order, and "-" sends it to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The amounts after `from` in a printed text, a "- " before one taking it off.
QList<double> amountsAfter(const QString &text, const QString &from)
{
    // An optional "- " prefix, then € or EUR, then a number with thousands commas and two
    // decimals; for example "- €1,234.50" reads as −1234.5.
    static const QRegularExpression amount(QStringLiteral("(- )?(?:€|EUR)(-?[0-9,]+\\.[0-9]{2})"));
    QList<double> out;
    for (auto it = amount.globalMatch(text.mid(text.indexOf(from))); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The sign comes from the "- " prefix; the commas are removed before the number is parsed.
        out << (m.captured(1).isEmpty() ? 1 : -1) * m.captured(2).remove(u',').toDouble();
    }
    return out;
}

} // namespace

// The reward is one unit of the cheapest row that is saved: a blank row and a row of quantity 0
// neither give nor spend it. The editor's total, the stored document and every printed form of
// it then agree, and the rows between the subtotal and the total add up to it.
TEST_F(InvoiceEditorTest, ThePunchCardRewardIsTheCheapestSavedRowEverywhere)
{
    // Punch-card mode, where a reward takes one unit of a row off.
    settings.loyaltyMode = QStringLiteral("punchcard");
    Customer c;
    c.name = QStringLiteral("Punchy");
    // The id is kept on the customer so the receipt and PDF below are built for the same customer.
    c.id = await(db.insertCustomer(c));
    // An account with 12 punches, for which the test expects the redeem choice to appear.
    sqlExec(dbPath(),
            QStringLiteral("INSERT INTO loyalty_accounts (customer_id, points_balance, punch_count) "
                           "VALUES (%1, 0, 12)")
                .arg(*c.id));
    openNew();
    editor->pickCustomer();
    CustomerChoiceSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = editor->findChild<CustomerChoiceSheet *>();
        return sheet && sheet->isVisible();
    }));
    QTest::keyClicks(sheet->findChild<QLineEdit *>("customerSearch"), QStringLiteral("punchy"));
    QTest::keyClick(sheet->findChild<QLineEdit *>("customerSearch"), Qt::Key_Return);
    auto *redeem = child<QCheckBox>("editorRedeemPunchCard");
    // The redeem box shows once the chosen customer has been loaded.
    ASSERT_TRUE(waitFor([&] { return redeem->isVisible(); }));

    addFromList(QStringLiteral("coffee"));
    // The only row that is saved: coffee at 10.
    typeInto(card(0)->priceField(), QStringLiteral("10"));
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton); // left blank
    QTest::mouseClick(child<QPushButton>("editorNewRow"), Qt::LeftButton);
    QTest::keyClicks(card(2)->nameField(), QStringLiteral("Tea"));
    // A quantity of 0 makes this row one that is not saved, although its price of 3 is lower.
    typeInto(card(2)->qtyField(), QStringLiteral("0"));
    typeInto(card(2)->priceField(), QStringLiteral("3"));
    redeem->click();
    // The reward is the coffee's 10, not the tea's 3 or the blank row.
    EXPECT_EQ(text("editorPunchCardDiscount"), QStringLiteral("- ") + money(10));
    // 10 − 10 = 0 net, plus the 2.2 tax that is kept on the full 10.
    EXPECT_EQ(text("editorTotal"), money(2.2));
    clickSave();
    ASSERT_TRUE(closed());

    const auto stored = rows("SELECT id, total, punch_card_redeemed FROM invoices");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("punch_card_redeemed").toInt(), 1);
    EXPECT_NEAR(stored[0].value("total").toDouble(), 2.2, 1e-9);
    const std::optional<Invoice> doc = await(db.invoice(stored[0].value("id").toLongLong()));
    ASSERT_TRUE(doc.has_value());
    // Only the coffee line is stored; the blank row and the row with quantity 0 are dropped.
    ASSERT_EQ(doc->lines.size(), 1);
    // The reward worked out again from the stored document matches the 10 shown in the editor.
    EXPECT_DOUBLE_EQ(punchCardRewardOf(*doc), 10);
    EXPECT_EQ(count("items"), 3) << "the rows not stored made no item";

    // The detail screen that replaced the editor.
    QWidget *detail = nullptr;
    // Several detail screens may exist; the one with a total row is the one to read.
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("invoiceDetailScreen") &&
                w->findChild<QLabel *>("totalRow_total"))
                detail = w;
        return detail != nullptr;
    }));
    // A missing label reads "(none)", so a failed comparison shows what was absent.
    const auto shown = [&](const char *name) {
        auto *l = detail->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(none)");
    };
    // The detail screen shows the same subtotal, reward, tax and total as the editor.
    EXPECT_EQ(shown("totalRow_subtotal"), money(10));
    EXPECT_EQ(shown("totalRow_punchCardReward"), QStringLiteral("- ") + money(10));
    EXPECT_EQ(shown("totalRow_tax_0"), money(2.2));
    EXPECT_EQ(shown("totalRow_total"), money(2.2));

    // The receipt and the invoice PDF: subtotal, reward and tax give the total.
    const QString receipt = QString::fromLatin1(buildReceiptBytes(*doc, c, PaperWidth::Mm80, settings));
    EXPECT_TRUE(receipt.contains(L10n::t("punchCardReward"))) << receipt.toStdString();
    const QList<double> printed = amountsAfter(receipt, QStringLiteral("Subtotal"));
    ASSERT_GE(printed.size(), 4) << receipt.toStdString();
    // The first four amounts after "Subtotal" are subtotal, reward, tax and total: 10 − 10 + 2.2 =
    // 2.2.
    EXPECT_EQ(printed.mid(0, 4), (QList<double>{10, -10, 2.2, 2.2})) << receipt.toStdString();
    // The PDF is turned into text so its amounts can be read the same way as the receipt's.
    const QString pdf = pdfText(await(buildInvoicePdf(*doc, c, settings)), tmp.path(QString()));
    const QList<double> pdfRows = amountsAfter(pdf, QStringLiteral("Subtotal"));
    ASSERT_GE(pdfRows.size(), 4) << pdf.toStdString();
    EXPECT_EQ(pdfRows.mid(0, 4), (QList<double>{10, -10, 2.2, 2.2})) << pdf.toStdString();
}
