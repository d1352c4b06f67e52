// The return editor driven as a cashier would, against a real database file: partial and
// later returns, exchanges, the loyalty reversal, failed saves and a save that can't run twice.

#include "text/format.h"
#include "text/l10n.h"
#include "data/numbered_documents.h"
#include "reference/return_reasons.h"
#include "screens/documents/return_editor.h"
#include "screens/shell/document_routes.h"
#include "screens/shell/home_shell.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/item_picker.h"
#include "widgets/payment_method_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace testsupport;

namespace {

// Fixture for the return editor. Each test gets a fresh temporary folder holding its own database
// and settings file, and a staff member Cara with the sell and issueReturn permissions signed in.
// It also gets one stored receipt to Anna and a shown HomeShell that each editor is pushed over.
// Helpers find the open editor's children by object name and drive them with real key and mouse
// events, so the editor sees what a cashier's input would produce.
class ReturnEditorTest : public ::testing::Test
{
public:
    // Declared first because members are built in declaration order, and the two paths below are
    // derived from it.
    TempDir tmp;
    QString path = tmp.path("korvanta.db");
    QString settingsPath = tmp.path("settings.ini");
    // Built from settingsPath, which must already hold its value. This object carries the document
    // counter, nextNumber, which the tests check after each save.
    AppSettings settings{settingsPath};
    AppDb db{path};
    // Set to Cara in SetUp before the shell is built, so the shell and every editor see her as
    // signed in.
    ActiveStaffSession session;
    std::unique_ptr<HomeShell> shell;
    Staff cara;
    Invoice sale;
    // Fixed clock handed to every editor, so a stored document's date can be compared exactly with
    // isoText(now).
    const QDateTime now{QDate(2024, 5, 6), QTime(9, 15, 0)};
    // QPointer becomes null once the editor widget is deleted. closed() waits on that, and
    // TearDown deletes only an editor that is still alive.
    QPointer<ReturnEditorScreen> screen;
    // Future taken from the editor's result(). The tests expect true once a return is stored and
    // false when the editor is left without one.
    QFuture<bool> answer;

    void SetUp() override
    {
        // Reads once through AppDb and waits before the raw inserts below write straight into the
        // same file's tables.
        await(db.invoices({}));
        // 1 Shirt, tracked; 2 Hat, untracked without a rate; 4 Shoes with the variant 5 "42";
        // 6 Socks with a rate of its own. Customer 2 is Anna (the schema brings the walk-in).
        sql("INSERT INTO items (id, name, price, inventory, tax_percent, unit) VALUES "
            "(1, 'Shirt', 20, 10, 22, 'pc'), (2, 'Hat', 10, NULL, 0, 'pc'), (4, 'Shoes', 60, NULL, NULL, "
            "'pair'), "
            "(6, 'Socks', 5, NULL, 10, 'pair')");
        // Row 5 is a variant of item 4 through parent_item_id and has its own stock of 3. The
        // exchange test expects that stock to drop to 2.
        sql("INSERT INTO items (id, name, price, inventory, tax_percent, unit, parent_item_id, "
            "variant_label) "
            "VALUES (5, 'Shoes', 60, 3, NULL, 'pair', 4, '42')");
        // is_default 0 keeps Anna apart from the schema's default walk-in customer.
        sql("INSERT INTO customers (id, name, is_default) VALUES (2, 'Anna', 0)");
        cara.name = "Cara";
        cara.permissions = {"sell", "issueReturn"};
        // insertStaff answers the new id. The fixture keeps it so that staff_id columns can be
        // compared with *cara.id.
        cara.id = await(db.insertStaff(cara));
        session.set(cara);
        // The sale is numbered through insertNumbered before any editor runs, so it takes the
        // first number. The tests then treat settings.nextNumber 2 as meaning no return has been
        // numbered yet, and shirt stock 7 (10 − 3) as the starting stock.
        sale = makeSale();
        shell = std::make_unique<HomeShell>(db, session);
        shell->resize(1100, 800);
        // Showing the shell gives its children real geometry and visibility, which the isVisible
        // checks and the mouse clicks in the tests rely on.
        shell->show();
    }

    void TearDown() override
    {
        // The editor may already be gone after a save or Back, in which case the pointer is null.
        // A live one is deleted here, before the shell it was pushed onto is destroyed.
        if (screen)
            delete screen.data();
        shell.reset();
    }

    // A till receipt to Anna: 3 shirts at 20 plus 22 %, 1 hat at 10 without tax.
    Invoice makeSale()
    {
        // Totals are set by hand rather than computed: subtotal 3 × 20 + 10 = 70, tax 22 % of 60 =
        // 13.2, total 83.2, all paid in cash.
        Invoice s;
        s.docType = "receipt";
        s.customerId = 2;
        s.customerName = "Anna";
        s.date = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
        InvoiceLine shirt;
        shirt.itemId = 1;
        shirt.name = "Shirt";
        shirt.qty = 3;
        shirt.price = 20;
        shirt.taxPercent = 22;
        shirt.unit = "pc";
        InvoiceLine hat;
        hat.itemId = 2;
        hat.name = "Hat";
        hat.qty = 1;
        hat.price = 10;
        hat.unit = "pc";
        s.lines = {shirt, hat};
        s.subtotal = 70;
        s.total = 83.2;
        s.payments = {InvoicePayment{"cash", 83.2, {}}};
        s.staffId = cara.id;
        s.staffName = cara.name;
        // Reading the sale back gives it as stored, including the id that returns point to through
        // related_invoice_id.
        const qint64 id = await(insertNumbered(db, settings, s)).id;
        return *await(db.invoice(id));
    }

    // Raw SQL on the database file beside AppDb, used to set up rows and triggers and to check
    // what a save wrote.
    void sql(const QString &s) { sqlExec(path, s); }
    QList<QVariantMap> rows(const QString &s) { return sqlQuery(path, s); }
    QVariant one(const QString &s)
    {
        const QList<QVariantMap> r = rows(s);
        // An empty result gives a default QVariant; otherwise the first column of the first row is
        // returned.
        return r.isEmpty() ? QVariant() : r.first().first();
    }
    qint64 count(const QString &where)
    {
        // The condition is pasted into the SQL as it stands, so count("1") counts every invoice.
        return one("SELECT COUNT(*) FROM invoices WHERE " + where).toLongLong();
    }
    // A NULL inventory marks an item whose stock is not tracked. The tests check that it stays
    // NULL after a return.
    QVariant stock(int itemId) { return one(QString("SELECT inventory FROM items WHERE id=%1").arg(itemId)); }

    // Opens the editor over the shell for `doc` and waits until it has read the earlier returns.
    void open(const Invoice &doc, AppSettings *numbers = nullptr)
    {
        // `numbers` replaces the fixture's settings for this one editor, as the blocked-settings
        // test needs. The lambda makes the editor read the fixed time `now`.
        auto *s =
            new ReturnEditorScreen(db, session, numbers ? *numbers : settings, doc, [this] { return now; });
        screen = s;
        // Kept in `answer`, which the tests await after the editor has closed.
        answer = s->result();
        HomeShell::pushScreen(shell.get(), s);
        // The tests read the line cards right after open(), so this waits until the editor's read
        // of earlier returns has finished.
        ASSERT_TRUE(waitFor([&] { return !s->loading(); }));
    }
    void open() { open(sale); }

    // Looks a child up by object name inside the open editor. It gives null when the editor is
    // gone or no child has that name.
    template <class T = QWidget> T *get(const QString &name) const
    {
        return screen ? screen->findChild<T *>(name) : nullptr;
    }
    QLineEdit *field(const QString &name) const { return get<QLineEdit>(name); }
    QString text(const QString &name) const
    {
        auto *l = get<QLabel>(name);
        // A missing label yields "<no name>" instead of a null dereference, so a failed comparison
        // shows which label was absent.
        return l ? l->text() : QString("<no %1>").arg(name);
    }
    // Types as the cashier does, key by key, into an emptied field.
    void type(const QString &name, const QString &value)
    {
        QLineEdit *f = field(name);
        ASSERT_NE(f, nullptr) << name.toStdString();
        // Clearing first makes the typed text replace the old value. keyClicks sends one key event
        // per character, so the editor handles each keystroke the way it would for a person.
        f->clear();
        QTest::keyClicks(f, value);
    }
    // Scrolls the button into view first, as the cashier would, so the click lands on it.
    void click(const QString &name)
    {
        QWidget *w = get(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        // Pending layout requests are processed first, so the widget's geometry is current before
        // the scroll area moves to it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (auto *scroll = get<QScrollArea>("returnScroll"))
            scroll->ensureWidgetVisible(w);
        ASSERT_TRUE(clickChild(screen, name)) << name.toStdString();
    }
    bool closed()
    {
        // The screen counts as closed once its widget has been deleted and the QPointer is null.
        // waitFor reports false if that never happens.
        return waitFor([this] { return screen.isNull(); });
    }
    QString toast() const
    {
        // Several toast labels can exist under the shell; the last one found is read. No toast
        // gives an empty string.
        const QList<QLabel *> all = shell->findChildren<QLabel *>("toast");
        return all.isEmpty() ? QString() : all.last()->text();
    }
    PickerSheet *sheet() const
    {
        // Only a visible sheet counts as the open picker. The first visible one found is returned.
        for (PickerSheet *s : shell->findChildren<PickerSheet *>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // Chooses the row of the open picker whose first line is `first`.
    void chooseRow(const QString &first)
    {
        ASSERT_TRUE(waitFor([this] { return sheet() != nullptr; }));
        auto *list = sheet()->findChild<QListWidget *>("pickerList");
        for (int i = 0; i < list->count(); ++i) {
            // A row's text can span several lines; only the part before the first newline is
            // compared with `first`.
            if (list->item(i)->text().section('\n', 0, 0) == first) {
                // Clicks the centre of the row inside the list's viewport, as a mouse would,
                // instead of selecting the row through the list's API.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(i)).center());
                return;
            }
        }
        FAIL() << "no row " << first.toStdString();
    }
    void addItem(const QString &name, const QString &variant = {})
    {
        // Counts the replacement rows first. A new row is proven by the count rising by exactly
        // one, not by the picker closing.
        const int before = screen->draft().replacements.size();
        click("replacementAddItem");
        chooseRow(name);
        if (!variant.isEmpty()) {
            // For an item with variants, a second picker titled with the item's name opens, and
            // its rows carry the variant labels.
            ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->windowTitle() == name; }));
            chooseRow(variant);
        }
        ASSERT_TRUE(waitFor([&] { return screen->draft().replacements.size() == before + 1; }));
    }
    // Formats an amount in the settings' currency, so expected labels can be compared with the
    // editor's text character for character.
    QString m(double v) const { return money(v, settings.currency); }
};

} // namespace

TEST_F(ReturnEditorTest, PartOfAReceiptThenTheRestThenNothingLeft)
{
    open();
    EXPECT_EQ(text("returnEditorTitle"), L10n::t("returnRefund"));
    // Focus arrives after the editor is shown, so this waits for it instead of checking at once.
    EXPECT_TRUE(waitFor([this] { return field("returnQty_0")->hasFocus(); }))
        << "typing starts in the first line";
    // The reason: the four codes in their order, "defective" chosen.
    auto *reason = get<QComboBox>("returnReason");
    ASSERT_EQ(reason->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reason->itemData(i).toString(), returnReasons()[i].code);
        EXPECT_EQ(reason->itemText(i), returnReasonLabel(returnReasons()[i].code));
    }
    // "defective" is preselected. Index 1 is chosen before saving and is stored below as
    // wrong_item.
    EXPECT_EQ(reason->currentData().toString(), "defective");
    EXPECT_FALSE(get<QCheckBox>("returnExchange")->isChecked());
    EXPECT_EQ(text("returnExchangeHint"), L10n::t("exchangeHint"));
    EXPECT_FALSE(get("replacementSection")->isVisible());

    // One card per line: name, the grey line, the field with its maximum.
    EXPECT_EQ(text("returnLineName_0"), "Shirt");
    // The grey line shows the sold quantity and unit price; a later return adds the already
    // returned count to it.
    EXPECT_EQ(text("returnLineInfo_0"), L10n::t("qty") + ": 3 • " + m(20));
    EXPECT_EQ(text("returnMax_0"), L10n::t("max") + " 3");
    EXPECT_EQ(text("returnLineName_1"), "Hat");
    EXPECT_EQ(text("returnMax_1"), L10n::t("max") + " 1");
    EXPECT_EQ(get("returnLine_2"), nullptr);
    EXPECT_EQ(text("refundTotalAmount"), m(0));

    // The refund rows: four methods without the gift card; remove only from two rows on.
    auto *method = get<PaymentMethodField>("refundMethod_0");
    EXPECT_EQ(method->methods(), PaymentMethodField::refundMethods());
    EXPECT_EQ(method->value(), "cash");
    EXPECT_FALSE(get("refundRemove_0")->isVisible());
    click("refundAddPayment");
    EXPECT_TRUE(get("refundRemove_0")->isVisible());
    EXPECT_TRUE(get("refundRemove_1")->isVisible());
    click("refundRemove_1");
    // Runs pending events so that the removed row is actually gone before it is looked up.
    QTest::qWait(0);
    EXPECT_EQ(get("refundRow_1"), nullptr);
    EXPECT_FALSE(get("refundRemove_0")->isVisible());

    // Every keystroke updates the total; the field is never rebuilt.
    QLineEdit *qty = field("returnQty_0");
    // One shirt: 20 plus 22 % gives 24.4.
    QTest::keyClicks(qty, "1");
    EXPECT_EQ(text("refundTotalAmount"), m(24.4));
    // "1," still reads as 1, so the total stays at 24.4. The following "5" makes "1,5", read as
    // 1.5: 1.5 × 24.4 = 36.6.
    QTest::keyClicks(qty, ",");
    EXPECT_EQ(text("refundTotalAmount"), m(24.4));
    QTest::keyClicks(qty, "5");
    EXPECT_EQ(text("refundTotalAmount"), m(36.6));
    // Same widget pointer as before the typing, proving the updates left the field in place.
    EXPECT_EQ(field("returnQty_0"), qty);
    // Two shirts: 2 × 24.4 = 48.8.
    type("returnQty_0", "2");
    EXPECT_EQ(text("refundTotalAmount"), m(48.8));
    // The refund row takes the whole total. It is stored below as a payment of -48.8.
    type("refundAmount_0", "48.80");
    reason->setCurrentIndex(1);
    click("returnSave");
    ASSERT_TRUE(closed());
    EXPECT_TRUE(await(answer));

    // The return: negative lines and payment, positive totals, no staff, the link and the reason.
    const QList<QVariantMap> ret = rows("SELECT * FROM invoices WHERE doc_type='return'");
    ASSERT_EQ(ret.size(), 1);
    const QVariantMap &r = ret.first();
    // The sale took INV-0001, so the return takes the next number.
    EXPECT_EQ(r["number"], "INV-0002");
    EXPECT_EQ(r["related_invoice_id"].toLongLong(), *sale.id);
    EXPECT_EQ(r["return_reason"], "wrong_item");
    EXPECT_EQ(r["customer_id"].toLongLong(), 2);
    EXPECT_EQ(r["customer_name"], "Anna");
    EXPECT_EQ(r["date"], isoText(now));
    // Totals are stored positive: subtotal 2 × 20 = 40, total 48.8. The negative sign sits on the
    // line quantity and the payment.
    EXPECT_DOUBLE_EQ(r["subtotal"].toDouble(), 40);
    EXPECT_DOUBLE_EQ(r["total"].toDouble(), 48.8);
    // The return records no staff. The exchange test shows that a replacement receipt records
    // Cara.
    EXPECT_TRUE(r["staff_id"].isNull());
    EXPECT_EQ(r["staff_name"], "");
    EXPECT_TRUE(r["updated_by_staff_id"].isNull());
    EXPECT_EQ(r["updated_by_staff_name"], "");
    const qint64 retId = r["id"].toLongLong();
    const QList<QVariantMap> lines =
        rows(QString("SELECT * FROM invoice_lines WHERE invoice_id=%1").arg(retId));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["item_id"].toLongLong(), 1);
    EXPECT_DOUBLE_EQ(lines[0]["qty"].toDouble(), -2);
    EXPECT_DOUBLE_EQ(lines[0]["price"].toDouble(), 20);
    EXPECT_DOUBLE_EQ(lines[0]["tax_percent"].toDouble(), 22);
    const QList<QVariantMap> pays =
        rows(QString("SELECT * FROM invoice_payments WHERE invoice_id=%1").arg(retId));
    ASSERT_EQ(pays.size(), 1);
    EXPECT_EQ(pays[0]["method"], "cash");
    EXPECT_DOUBLE_EQ(pays[0]["amount"].toDouble(), -48.8);
    EXPECT_DOUBLE_EQ(stock(1).toDouble(), 9) << "7 after the sale, 2 back";
    // One stored return moved the counter from 2 to 3.
    EXPECT_EQ(settings.nextNumber, 3);

    // The second return: the shirt's maximum is what is left; more typed counts as that.
    open();
    EXPECT_EQ(text("returnLineInfo_0"),
              L10n::t("qty") + ": 3 • " + m(20) + " • " + L10n::t("alreadyReturned") + ": 2");
    EXPECT_EQ(text("returnMax_0"), L10n::t("max") + " 1");
    type("returnQty_0", "5");
    // The typed 5 counts as the remaining 1 in the total, 24.4, while the field keeps the text as
    // typed.
    EXPECT_EQ(text("refundTotalAmount"), m(24.4));
    EXPECT_EQ(field("returnQty_0")->text(), "5") << "the field keeps what was typed";
    type("returnQty_1", "1");
    // The hat adds 10 at no tax: 24.4 + 10 = 34.4.
    EXPECT_EQ(text("refundTotalAmount"), m(34.4));
    // Enter saves as well; a return without a payment row filled in stores no payment.
    QTest::keyClick(field("returnQty_1"), Qt::Key_Return);
    ASSERT_TRUE(closed());
    EXPECT_TRUE(await(answer));
    EXPECT_EQ(count("doc_type='return'"), 2);
    const qint64 second = one("SELECT MAX(id) FROM invoices WHERE doc_type='return'").toLongLong();
    const QList<QVariantMap> l2 =
        rows(QString("SELECT item_id, qty FROM invoice_lines WHERE invoice_id=%1 ORDER BY id").arg(second));
    ASSERT_EQ(l2.size(), 2);
    // Shirt first, then hat, both -1. The shirt's typed 5 was stored as the capped 1.
    EXPECT_DOUBLE_EQ(l2[0]["qty"].toDouble(), -1);
    EXPECT_DOUBLE_EQ(l2[1]["qty"].toDouble(), -1);
    EXPECT_EQ(one(QString("SELECT COUNT(*) FROM invoice_payments WHERE invoice_id=%1").arg(second)).toInt(),
              0);
    // 9 + 1 returned shirt = 10.
    EXPECT_DOUBLE_EQ(stock(1).toDouble(), 10);
    EXPECT_TRUE(stock(2).isNull()) << "an untracked item stays untracked";

    // Nothing is left: the text, and Save says what is missing.
    open();
    // All 3 shirts and the hat have now been returned, so no line has anything left.
    EXPECT_TRUE(get("returnNothingLeft")->isVisible());
    EXPECT_EQ(text("returnNothingLeft"), L10n::t("nothingLeftToReturn"));
    EXPECT_FALSE(get("returnBusy")->isVisible());
    click("returnSaveTop");
    EXPECT_EQ(toast(), L10n::t("needOneLine"));
    click("returnEditorBack");
    ASSERT_TRUE(closed());
    // Leaving without storing a return answers false, and the count stays at 2.
    EXPECT_FALSE(await(answer));
    EXPECT_EQ(count("doc_type='return'"), 2);
}

TEST_F(ReturnEditorTest, AnExchangeWritesTheReturnAndTheReplacementReceiptEachOnce)
{
    open();
    type("returnQty_0", "1");
    // A negative refund amount; the return's stored payment is -10 as well.
    type("refundAmount_0", "-10");
    click("returnExchange");
    EXPECT_TRUE(get("replacementSection")->isVisible());
    EXPECT_FALSE(get("replacementPaySection")->isVisible()) << "no replacement row yet";
    EXPECT_EQ(text("exchangeSummaryLabel"), L10n::t("refundToCustomer"));
    // One shirt back, 24.4, and no replacement yet to set against it, so the summary is a refund.
    EXPECT_EQ(text("exchangeSummaryAmount"), m(24.4));

    // Shoes have variants: the variant picker follows; no rate of its own gives Italy's 22 %.
    addItem("Shoes", "42");
    EXPECT_EQ(text("replacementName_0"), "Shoes");
    EXPECT_TRUE(get("replacementVariant_0")->isVisible());
    EXPECT_EQ(text("replacementVariant_0"), "42");
    EXPECT_EQ(field("replacementQty_0")->text(), "1");
    // The price is prefilled from the variant row's 60.
    EXPECT_EQ(field("replacementPrice_0")->text(), "60.00");
    EXPECT_TRUE(get("replacementPaySection")->isVisible());
    EXPECT_EQ(text("exchangeSummaryLabel"), L10n::t("customerOwes"));
    // Shoes at 60 plus 22 % = 73.2, minus the 24.4 refund, leaves 48.8 for the customer to pay.
    EXPECT_EQ(text("exchangeSummaryAmount"), m(73.2 - 24.4));

    // The same item twice makes two rows; a removed row is gone.
    addItem("Socks");
    addItem("Socks");
    // Socks have no variants, so the second row's variant label stays hidden.
    EXPECT_FALSE(get("replacementVariant_1")->isVisible());
    EXPECT_NE(get("replacementLine_2"), nullptr);
    // Each socks row is 5 plus its own 10 % = 5.5.
    EXPECT_EQ(text("exchangeSummaryAmount"), m(73.2 + 5.5 + 5.5 - 24.4));
    click("replacementRemove_2");
    QTest::qWait(0);
    EXPECT_EQ(get("replacementLine_2"), nullptr);
    EXPECT_EQ(text("exchangeSummaryAmount"), m(73.2 + 5.5 - 24.4));
    // Typing in a price updates the summary in place.
    type("replacementPrice_1", "4");
    EXPECT_EQ(text("exchangeSummaryAmount"), m(73.2 + 4.4 - 24.4));
    // Back to 5, so the stored receipt's subtotal is 60 + 5 = 65. The -5 typed in the first
    // payment row is stored as +5.
    type("replacementPrice_1", "5");
    type("replacementAmount_0", "-5");
    click("replacementAddPayment");
    type("replacementAmount_1", "40");

    // Switched off, the section hides and keeps its rows.
    click("returnExchange");
    EXPECT_FALSE(get("replacementSection")->isVisible());
    EXPECT_NE(get("replacementLine_1"), nullptr);
    click("returnExchange");
    EXPECT_TRUE(get("replacementSection")->isVisible());
    // Two rows survive the off-and-on switch: the shoes and the remaining socks.
    EXPECT_EQ(screen->draft().replacements.size(), 2);

    click("returnSaveTop");
    ASSERT_TRUE(closed());
    EXPECT_TRUE(await(answer));

    const QList<QVariantMap> docs =
        rows("SELECT * FROM invoices WHERE id > " + QString::number(*sale.id) + " ORDER BY id");
    ASSERT_EQ(docs.size(), 2);
    const QVariantMap &ret = docs[0];
    const QVariantMap &rec = docs[1];
    EXPECT_EQ(ret["doc_type"], "return");
    EXPECT_EQ(ret["number"], "INV-0002");
    EXPECT_TRUE(ret["staff_id"].isNull());
    EXPECT_EQ(ret["staff_name"], "");
    EXPECT_EQ(rec["doc_type"], "receipt");
    // The replacement takes the number after the return's INV-0002.
    EXPECT_EQ(rec["number"], "INV-0003");
    EXPECT_EQ(rec["staff_id"].toLongLong(), *cara.id);
    EXPECT_EQ(rec["staff_name"], "Cara");
    EXPECT_EQ(rec["updated_by_staff_id"].toLongLong(), *cara.id);
    EXPECT_EQ(rec["updated_by_staff_name"], "Cara");
    EXPECT_TRUE(rec["related_invoice_id"].isNull()) << "the replacement links to nothing";
    EXPECT_EQ(rec["return_reason"], "");
    EXPECT_EQ(rec["customer_id"].toLongLong(), 2);
    EXPECT_EQ(rec["date"], isoText(now));
    EXPECT_DOUBLE_EQ(rec["subtotal"].toDouble(), 65);
    // 73.2 + 5.5 = 78.7. A tolerance is used because the expected sum is computed in doubles.
    EXPECT_NEAR(rec["total"].toDouble(), 73.2 + 5.5, 1e-9);

    // Typed amounts count by their size: the refund goes out, the replacement payment comes in.
    EXPECT_DOUBLE_EQ(
        one("SELECT amount FROM invoice_payments WHERE invoice_id=" + ret["id"].toString()).toDouble(), -10);
    const QList<QVariantMap> recPays =
        rows("SELECT method, amount FROM invoice_payments WHERE invoice_id=" + rec["id"].toString() +
             " ORDER BY id");
    ASSERT_EQ(recPays.size(), 2);
    EXPECT_DOUBLE_EQ(recPays[0]["amount"].toDouble(), 5);
    EXPECT_DOUBLE_EQ(recPays[1]["amount"].toDouble(), 40);
    const QList<QVariantMap> recLines =
        rows("SELECT * FROM invoice_lines WHERE invoice_id=" + rec["id"].toString() + " ORDER BY id");
    ASSERT_EQ(recLines.size(), 2);
    EXPECT_EQ(recLines[0]["item_id"].toLongLong(), 5);
    EXPECT_EQ(recLines[0]["variant_label"], "42");
    EXPECT_EQ(recLines[0]["unit"], "pair");
    EXPECT_DOUBLE_EQ(recLines[0]["qty"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(recLines[0]["price"].toDouble(), 60);
    EXPECT_DOUBLE_EQ(recLines[0]["tax_percent"].toDouble(), 22);
    EXPECT_EQ(recLines[1]["item_id"].toLongLong(), 6);
    EXPECT_DOUBLE_EQ(recLines[1]["tax_percent"].toDouble(), 10);
    // Shirt stock 7 + 1 returned = 8. The size-42 variant drops from 3 to 2 as it goes out in the
    // exchange.
    EXPECT_DOUBLE_EQ(stock(1).toDouble(), 8);
    EXPECT_DOUBLE_EQ(stock(5).toDouble(), 2);
}

TEST_F(ReturnEditorTest, ReplacementRowsAreWrittenOnlyWithTheSwitchOnAndAQuantity)
{
    // On, but every replacement quantity 0: the return alone, one number.
    open();
    type("returnQty_1", "1");
    click("returnExchange");
    addItem("Socks");
    // Quantity 0 keeps the row on screen, but it gives no receipt, and its typed payment of 5 is
    // stored nowhere.
    type("replacementQty_0", "0");
    type("replacementAmount_0", "5");
    click("returnSave");
    ASSERT_TRUE(closed());
    EXPECT_EQ(count("doc_type='return'"), 1);
    EXPECT_EQ(count("doc_type='receipt'"), 1) << "only the sale";
    // Only the return took a number: 2 → 3.
    EXPECT_EQ(settings.nextNumber, 3);

    // Rows kept while switched off are not written.
    open();
    type("returnQty_0", "1");
    click("returnExchange");
    addItem("Socks");
    // The switch goes off after the row was added. The row is kept, as the exchange test shows,
    // but not written.
    click("returnExchange");
    click("returnSave");
    ASSERT_TRUE(closed());
    EXPECT_EQ(count("doc_type='return'"), 2);
    EXPECT_EQ(count("doc_type='receipt'"), 1);
    // The second return alone moved the counter from 3 to 4.
    EXPECT_EQ(settings.nextNumber, 4);
}

TEST_F(ReturnEditorTest, TheFirstReturnOfAPointsSaleReversesItsPointsOnce)
{
    // Turned on only now, so only this second sale earns points: 1 point per unit of its 83.2
    // total gives 83.2.
    settings.loyaltyMode = "points";
    settings.loyaltyPointsPerCurrency = 1;
    const Invoice pointsSale = makeSale();
    EXPECT_DOUBLE_EQ(one("SELECT points_balance FROM loyalty_accounts WHERE customer_id=2").toDouble(), 83.2);

    // Two partial returns of one shirt each, against the same points sale.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        open(pointsSale);
        type("returnQty_0", "1");
        click("returnSave");
        ASSERT_TRUE(closed());
    }
    const QList<QVariantMap> reversal =
        rows("SELECT invoice_id, points_delta FROM loyalty_ledger WHERE kind='return_reversal'");
    ASSERT_EQ(reversal.size(), 1);
    EXPECT_EQ(reversal[0]["invoice_id"].toLongLong(), *pointsSale.id);
    // The single reversal takes back the sale's full 83.2 points, not a share for one shirt, and
    // the balance ends at 0.
    EXPECT_DOUBLE_EQ(reversal[0]["points_delta"].toDouble(), -83.2);
    EXPECT_NEAR(one("SELECT points_balance FROM loyalty_accounts WHERE customer_id=2").toDouble(), 0, 1e-9);
}

TEST_F(ReturnEditorTest, AFailedReplacementLeavesNeitherDocumentAndTheNextSaveWritesBoth)
{
    // This trigger aborts any receipt insert, so the replacement fails in the database while the
    // return itself is accepted.
    sql("CREATE TRIGGER refuse_receipt BEFORE INSERT ON invoices WHEN NEW.doc_type = 'receipt' "
        "BEGIN SELECT RAISE(ABORT, 'replacement refused'); END");
    open();
    type("returnQty_0", "1");
    type("refundAmount_0", "24.40");
    click("returnExchange");
    addItem("Socks");
    click("returnSave");

    // The replacement fails inside the exchange's transaction: the return goes with it, and the
    // screen stays as it was and says why.
    ASSERT_TRUE(waitFor([this] { return toast().contains("replacement refused"); })) << toast().toStdString();
    ASSERT_FALSE(screen.isNull());
    // The toast can appear before saving ends, so the end of saving is awaited separately.
    ASSERT_TRUE(waitFor([this] { return !screen->saving(); }));
    EXPECT_FALSE(screen->returnWritten());
    EXPECT_EQ(count("doc_type='return'"), 0);
    EXPECT_EQ(count("doc_type='receipt'"), 1) << "only the sale";
    EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_lines").toInt(), 2) << "only the sale's lines";
    EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_payments").toInt(), 1) << "only the sale's payment";
    EXPECT_DOUBLE_EQ(stock(1).toDouble(), 7) << "no stock came back";
    // The counter is still at 2 after the failed exchange.
    EXPECT_EQ(settings.nextNumber, 2) << "a write that fails uses neither number";
    EXPECT_FALSE(field("returnQty_0")->isReadOnly());
    EXPECT_TRUE(get("returnExchange")->isEnabled());
    EXPECT_FALSE(field("refundAmount_0")->isReadOnly());
    EXPECT_FALSE(field("replacementQty_0")->isReadOnly());
    EXPECT_TRUE(get("returnSave")->isEnabled());
    // Two socks on the next try give the replacement a subtotal of 2 × 5 = 10.
    type("replacementQty_0", "2");

    // Dropped trigger: Save writes both under the numbers the failed write did not use, the
    // return's the lower one.
    sql("DROP TRIGGER refuse_receipt");
    click("returnSaveTop");
    ASSERT_TRUE(closed());
    EXPECT_TRUE(await(answer));
    EXPECT_EQ(one("SELECT number FROM invoices WHERE doc_type='return'"), "INV-0002");
    const QList<QVariantMap> rec =
        rows("SELECT * FROM invoices WHERE doc_type='receipt' AND id > " + QString::number(*sale.id));
    ASSERT_EQ(rec.size(), 1);
    EXPECT_EQ(rec[0]["number"], "INV-0003");
    EXPECT_EQ(settings.nextNumber, 4);
    EXPECT_DOUBLE_EQ(rec[0]["subtotal"].toDouble(), 10);
    // Shirt stock 7 + 1 = 8, counted once across the failed save and the later one.
    EXPECT_DOUBLE_EQ(stock(1).toDouble(), 8) << "stock came back once";
    // Only the return's 24.40 refund is stored as a negative payment.
    EXPECT_EQ(one("SELECT COUNT(*) FROM invoice_payments WHERE amount < 0").toInt(), 1) << "one refund";
}

TEST_F(ReturnEditorTest, LeavingAfterAFailedExchangeAnswersFalse)
{
    sql("CREATE TRIGGER refuse_receipt BEFORE INSERT ON invoices WHEN NEW.doc_type = 'receipt' "
        "BEGIN SELECT RAISE(ABORT, 'replacement refused'); END");
    open();
    type("returnQty_1", "1");
    click("returnExchange");
    addItem("Socks");
    click("returnSave");
    ASSERT_TRUE(
        waitFor([this] { return screen && toast().contains("replacement refused") && !screen->saving(); }));
    click("returnEditorBack");
    ASSERT_TRUE(closed());
    // The failed exchange stored nothing, so Back answers false.
    EXPECT_FALSE(await(answer));
    EXPECT_EQ(count("doc_type='return'"), 0);
}

TEST_F(ReturnEditorTest, SaveCannotRunTwice)
{
    open();
    type("returnQty_0", "1");
    // A double click (two clicks in a row), the other Save, Enter and Back while the first
    // save runs.
    QTest::mouseClick(get("returnSave"), Qt::LeftButton);
    QTest::mouseDClick(get("returnSave"), Qt::LeftButton);
    QTest::mouseClick(get("returnSave"), Qt::LeftButton);
    EXPECT_TRUE(screen->saving());
    // Both Save buttons turn disabled while a save runs.
    EXPECT_FALSE(get("returnSave")->isEnabled());
    EXPECT_FALSE(get("returnSaveTop")->isEnabled());
    // A helper click, a second Save, Enter in a quantity, Escape and Back follow. The test expects
    // one return and a true answer, so none of these starts a save or ends the first one with
    // false.
    click("returnSave");
    QTest::mouseClick(get("returnSaveTop"), Qt::LeftButton);
    QTest::keyClick(field("returnQty_0"), Qt::Key_Return);
    QTest::keyClick(screen, Qt::Key_Escape);
    click("returnEditorBack");
    ASSERT_TRUE(closed());
    EXPECT_TRUE(await(answer));
    EXPECT_EQ(count("doc_type='return'"), 1);
    // One number used: 2 → 3.
    EXPECT_EQ(settings.nextNumber, 3);
}

TEST_F(ReturnEditorTest, NothingToReturnTakesNoNumberAlsoWithReplacementRows)
{
    open();
    click("returnExchange");
    addItem("Socks");
    // Empty and "0" both mean nothing to return. Each shows the toast and starts no save, although
    // a replacement row exists.
    for (const char *typed : {"", "0"}) {
        SCOPED_TRACE(typed);
        type("returnQty_0", typed);
        click("returnSave");
        EXPECT_EQ(toast(), L10n::t("needOneLine"));
        EXPECT_FALSE(screen->saving());
    }
    // A quantity below 0 or one that holds no number is named under its field instead.
    for (const char *typed : {"-1", "abc"}) {
        SCOPED_TRACE(typed);
        type("returnQty_0", typed);
        click("returnSave");
        EXPECT_TRUE(get("returnQtyError_0")->isVisible());
        EXPECT_FALSE(screen->saving());
    }
    ASSERT_TRUE(answersDelivered());
    EXPECT_FALSE(screen.isNull());
    // count("1") covers every invoice: still only the sale, and the counter is unchanged at 2.
    EXPECT_EQ(count("1"), 1) << "only the sale";
    EXPECT_EQ(settings.nextNumber, 2);
}

TEST_F(ReturnEditorTest, AFailedReturnKeepsTheScreenAsItWasAndUsesNoNumber)
{
    // The return's insert fails: nothing of it stays, the form is as it was.
    sql("CREATE TRIGGER refuse_return BEFORE INSERT ON invoices WHEN NEW.doc_type = 'return' "
        "BEGIN SELECT RAISE(ABORT, 'return refused'); END");
    open();
    type("returnQty_0", "1");
    type("refundAmount_0", "5");
    click("returnSave");
    ASSERT_TRUE(waitFor([this] { return toast().contains("return refused"); })) << toast().toStdString();
    ASSERT_TRUE(waitFor([this] { return !screen->saving(); }));
    EXPECT_FALSE(screen->returnWritten());
    EXPECT_EQ(count("doc_type='return'"), 0);
    EXPECT_DOUBLE_EQ(stock(1).toDouble(), 7);
    EXPECT_EQ(settings.nextNumber, 2);
    // The typed values survive the failure, and the fields stay editable.
    EXPECT_EQ(field("returnQty_0")->text(), "1");
    EXPECT_FALSE(field("returnQty_0")->isReadOnly());
    EXPECT_EQ(field("refundAmount_0")->text(), "5");
    EXPECT_FALSE(field("refundAmount_0")->isReadOnly());
    EXPECT_TRUE(get("returnExchange")->isEnabled());
    EXPECT_TRUE(get("returnSave")->isEnabled());

    sql("DROP TRIGGER refuse_return");
    click("returnSave");
    ASSERT_TRUE(closed());
    EXPECT_TRUE(await(answer));
    EXPECT_EQ(one("SELECT number FROM invoices WHERE doc_type='return'"), "INV-0002")
        << "the refused insert used no number";
    // 7 + 1 once the return is accepted.
    EXPECT_DOUBLE_EQ(stock(1).toDouble(), 8);
}

TEST_F(ReturnEditorTest, ASettingsStoreThatCannotBeWrittenCostsTheStoredReturnNothing)
{
    // The counter is written after the return is stored: a store that can't take it leaves the
    // return standing, and the next number comes from the file.
    QDir().mkpath(tmp.path("blocked.ini"));
    AppSettings blocked(tmp.path("blocked.ini"));
    // Only this first editor gets the blocked settings.
    open(sale, &blocked);
    type("returnQty_0", "1");
    click("returnSave");
    ASSERT_TRUE(closed());
    EXPECT_TRUE(await(answer));
    EXPECT_EQ(one("SELECT number FROM invoices WHERE doc_type='return'"), "INV-0002");
    // This editor uses the fixture's settings, whose counter the blocked save never moved from 2.
    // The test still expects INV-0003 after the stored INV-0002.
    open();
    type("returnQty_1", "1");
    click("returnSave");
    ASSERT_TRUE(closed());
    EXPECT_EQ(count("doc_type='return' AND number='INV-0003'"), 1);
}

TEST_F(ReturnEditorTest, AFailedReadOfTheEarlierReturnsShowsItsError)
{
    // Renaming the table makes the editor's read of earlier returns fail, and the error text is
    // expected to name the table.
    sql("ALTER TABLE invoices RENAME TO invoices_elsewhere");
    open();
    EXPECT_TRUE(get("returnLoadError")->isVisible());
    EXPECT_TRUE(text("returnLoadError").contains("invoices")) << text("returnLoadError").toStdString();
    EXPECT_FALSE(get("returnBusy")->isVisible());
    // No line cards are built when that read fails.
    EXPECT_EQ(get("returnQty_0"), nullptr);
}

TEST_F(ReturnEditorTest, TheRouteOpensTheEditorOverTheShellAndAnswersWhetherAReturnWasWritten)
{
    // The route creates the editor itself, so the fixture finds it by type afterwards to use its
    // helpers.
    QFuture<bool> first = openReturnEditor(shell.get(), db, session, sale);
    // The editor counts as ready once its first quantity field exists.
    ASSERT_TRUE(waitFor([this] { return shell->findChild<QLineEdit *>("returnQty_0") != nullptr; }));
    screen = shell->findChild<ReturnEditorScreen *>();
    EXPECT_TRUE(screen->isVisible());
    click("returnEditorBack");
    ASSERT_TRUE(closed());
    // Back without saving answers false, and the second opening below answers true after a save.
    EXPECT_FALSE(await(first));

    QFuture<bool> second = openReturnEditor(shell.get(), db, session, sale);
    ASSERT_TRUE(waitFor([this] { return shell->findChild<QLineEdit *>("returnQty_0") != nullptr; }));
    screen = shell->findChild<ReturnEditorScreen *>();
    type("returnQty_1", "1");
    click("returnSave");
    ASSERT_TRUE(closed());
    EXPECT_TRUE(await(second));
    EXPECT_EQ(count("doc_type='return'"), 1);
}

// A quantity or price that holds no number, or a quantity below 0, is named under its field
// on Save and nothing is stored, no number taken; the message goes once the field is edited.
// Replacement rows count only while the exchange is on.
TEST_F(ReturnEditorTest, NumberFieldsSayWhatIsWrongAndNothingIsStored)
{
    open();
    click("returnExchange");
    addItem("Socks");
    // Each case gives the field, the text typed into it, and the l10n key of the message expected
    // under it.
    const struct
    {
        const char *field, *typed, *key;
    } cases[] = {
        {"returnQty_0", "abc", "fieldNotANumber"},      {"returnQty_0", "1e999", "fieldNotANumber"},
        {"returnQty_0", "-3", "qtyBelowZero"},          {"replacementQty_0", "abc", "fieldNotANumber"},
        {"replacementQty_0", "-1", "qtyBelowZero"},     {"replacementPrice_0", "1e999", "fieldNotANumber"},
        {"replacementPrice_0", "x", "fieldNotANumber"},
    };
    const QString errorOf[][2] = {{"returnQty_0", "returnQtyError_0"},
                                  {"replacementQty_0", "replacementQtyError_0"},
                                  {"replacementPrice_0", "replacementPriceError_0"}};
    // Maps a field to the label that shows its error. An unknown field gives an empty name, for
    // which get() returns null.
    const auto errorName = [&](const QString &field) {
        for (const auto &pair : errorOf)
            if (pair[0] == field)
                return pair[1];
        return QString();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.typed);
        // Every round starts from valid values in all three fields, so only the case's own field
        // is wrong.
        type("returnQty_0", "1");
        type("replacementQty_0", "1");
        type("replacementPrice_0", "5.00");
        type(c.field, c.typed);
        click("returnSave");
        const QString name = QString::fromLatin1(c.field);
        auto *error = get<QLabel>(errorName(name));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), L10n::t(QString::fromLatin1(c.key)));
        // The failing field gets keyboard focus so the cashier can correct it at once.
        EXPECT_EQ(screen->window()->focusWidget(), field(name));
        EXPECT_FALSE(screen->saving());
        EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
        ASSERT_TRUE(answersDelivered());
        EXPECT_EQ(count("1"), 1) << "only the sale";
        EXPECT_EQ(settings.nextNumber, 2);
        // Editing the field takes its message away.
        QTest::keyClicks(field(name), "1");
        EXPECT_FALSE(error->isVisible());
    }

    // The exchange's price "1e999" no longer gives the item away: switched off, the hidden row
    // refuses nothing and the return alone is written.
    type("returnQty_0", "1");
    type("replacementQty_0", "1");
    type("replacementPrice_0", "1e999");
    click("returnSave");
    // With the exchange on, the hidden-once-off price is refused and nothing is stored.
    EXPECT_TRUE(get("replacementPriceError_0")->isVisible());
    EXPECT_EQ(count("1"), 1);
    click("returnExchange");
    click("returnSave");
    ASSERT_TRUE(closed());
    EXPECT_EQ(count("doc_type='return'"), 1);
    EXPECT_EQ(count("doc_type='receipt'"), 1) << "only the sale";
}

// While the file takes no write, neither Save nor Enter in a quantity writes or tries to: no
// number is taken and no failure is shown for a save that was never offered.
TEST_F(ReturnEditorTest, OnAFileThatTakesNoWriteEnterInAQuantitySavesNothing)
{
    // Skips on systems where the file can't be made read-only for the test's user.
    if (!setFileReadOnly(path, true))
        GTEST_SKIP() << "this machine can't make a file read-only for the test's user";
    // The destructor gives the file write access back however the test ends, including a failed
    // ASSERT.
    struct Writable
    {
        QString file;
        ~Writable() { setFileReadOnly(file, false); }
    } restore{path};
    // Opened on the file after it was made read-only. The editor below works only through this
    // AppDb.
    AppDb readOnly(path);
    auto *s = new ReturnEditorScreen(readOnly, session, settings, sale, [this] { return now; });
    screen = s;
    HomeShell::pushScreen(shell.get(), s);
    ASSERT_TRUE(waitFor([&] { return !s->loading(); }));
    // Both Save buttons must turn disabled; the test waits for this instead of checking at once.
    ASSERT_TRUE(
        waitFor([&] { return !get("returnSaveTop")->isEnabled() && !get("returnSave")->isEnabled(); }));
    type("returnQty_0", "1");
    // Enter in a quantity is the remaining way to save. It must neither start a save nor show a
    // failure.
    QTest::keyClick(field("returnQty_0"), Qt::Key_Return);
    EXPECT_FALSE(s->saving());
    ASSERT_TRUE(answersDelivered());
    EXPECT_TRUE(toast().isEmpty()) << toast().toStdString();
    EXPECT_FALSE(screen.isNull()) << "the editor stays open";
    EXPECT_EQ(count("1"), 1) << "only the sale";
    EXPECT_EQ(settings.nextNumber, 2);
    delete screen.data(); // before the database it works on
}
