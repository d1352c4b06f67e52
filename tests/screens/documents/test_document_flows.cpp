// The document screens as the program joins them: the shell with its real sections, the
// register, the document list, the detail screen, the invoice editor, the return editor and the
// customer page, driven through objectNames against a real database file.

#include "db_support.h"
#include "text/format.h"
#include "text/l10n.h"
#include "sales/catalog_model.h"
#include "screens/back_office/customer_detail_screen.h"
#include "screens/back_office/customers_screen.h"
#include "screens/back_office/row_list.h"
#include "screens/documents/document_list_model.h"
#include "screens/documents/invoice_detail.h"
#include "screens/documents/invoices_screen.h"
#include "screens/register/pos_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/sections.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/numpad.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

using namespace testsupport;

namespace {

// Fixture for the joined screens: two staff members, one stocked item and a HomeShell built per
// test, with helpers to reach the list, the detail screen and the database file.
class DocumentFlowTest : public StaffFixture
{
public:
    // The boss has every permission key. The cashier lacks only `issueReturn`, so the return
    // button raises the no-permission dialog for that member.
    Staff boss, cashier;
    // Id of the one stored item, price 10, barcode 5001, 5 in stock. The register and editor tests
    // scan this barcode, and `storeReceipt` lines point to it.
    qint64 shirt = 0;
    // Null until `openShell`. Held by the fixture so TearDown can destroy it before the fixture's
    // database goes.
    std::unique_ptr<HomeShell> shell;

    void SetUp() override
    {
        boss = addMember("Bea", "1111", permissionKeys());
        QStringList limited = permissionKeys();
        limited.removeAll("issueReturn");
        cashier = addMember("Carl", "2222", limited);
        // The session starts as the boss, so screens open with every right. Tests switch members
        // mid-screen to check rights at the moment of a click.
        session.set(boss);
        Item i;
        i.name = QStringLiteral("Shirt");
        i.price = 10;
        i.barcode = QStringLiteral("5001");
        i.inventory = 5;
        shirt = await(db.insertItem(i));
    }
    void TearDown() override
    {
        // The shell goes first, then pending `deleteLater` deletions run now, so no widget from
        // this test is destroyed later during another one.
        shell.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The shell as the program builds it, showing section `index`.
    void openShell(int index)
    {
        // `makeSection` is the program's own section factory, so the shell holds the real
        // sections.
        shell = std::make_unique<HomeShell>(db, session, nullptr, makeSection);
        shell->resize(1200, 800);
        shell->show();
        // The shell already shows the register, so only other sections need a click on their
        // `navRail_<index>` button.
        if (index != HomeShell::PointOfSale) {
            // An ASSERT in a void helper leaves only the helper, so tests call `openShell` and
            // then wait on what they need.
            ASSERT_TRUE(clickChild(shell.get(), QStringLiteral("navRail_%1").arg(index)));
        }
        ASSERT_TRUE(waitFor([&] { return shell->currentSection() != nullptr; }));
    }
    // Null when the current section is not the document list. The tests' waits check for that
    // before use.
    InvoicesScreen *list() const { return qobject_cast<InvoicesScreen *>(shell->currentSection()); }
    // The detail screen on top of the shell once it has read its document.
    InvoiceDetailScreen *shownDetail() const
    {
        // Skips hidden screens and screens still reading, so a caller gets a detail screen only
        // once its document is there.
        for (InvoiceDetailScreen *d : shell->findChildren<InvoiceDetailScreen *>())
            if (d->isVisible() && d->document().has_value())
                return d;
        return nullptr;
    }
    InvoiceDetailScreen *waitForDetail()
    {
        InvoiceDetailScreen *d = nullptr;
        // On a timeout `d` stays null, which the callers' ASSERT_NE reports.
        waitFor([&] { return (d = shownDetail()) != nullptr; }, 10000);
        return d;
    }
    void tapFirstDocument()
    {
        auto *view = list()->findChild<QListView *>("documentList");
        // A click at the centre of row 0 on the viewport, as a tap would land, rather than setting
        // the selection in code.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
    }
    // One line of `qty` shirts at 10 each, paid in full in cash: qty 2 gives subtotal, total and
    // cash payment of 20. Returns the new invoice id.
    qint64 storeReceipt(const QString &number, double qty, OptId customer = {})
    {
        Invoice d;
        d.number = number;
        d.docType = QStringLiteral("receipt");
        d.date = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
        d.customerId = customer;
        InvoiceLine l;
        l.itemId = shirt;
        l.name = QStringLiteral("Shirt");
        l.qty = qty;
        l.price = 10;
        l.unit = QStringLiteral("pc");
        d.lines = {l};
        d.subtotal = 10 * qty;
        d.total = d.subtotal;
        d.payments = {InvoicePayment{"cash", d.total, {}}};
        return await(dbsupport::insertInvoice(db, d));
    }
    // Reads the database file with SQL, outside `db`. Gives the first column of the first row, or
    // an invalid QVariant when no row comes back.
    QVariant one(const QString &sql) const
    {
        const auto rows = sqlQuery(dbPath(), sql);
        return rows.isEmpty() ? QVariant() : rows.first().first();
    }
};

} // namespace

// A receipt opened from the list: a member without the right gets no return editor; with it, a
// return for cash shows on the reloaded detail screen and, red, on top of the list.
TEST_F(DocumentFlowTest, AReturnFromTheDetailScreenShowsThereAndOnTopOfTheList)
{
    // Two units sold, so returning one leaves one on the receipt.
    const qint64 sale = storeReceipt("REC-1", 2);
    openShell(HomeShell::Invoices);
    ASSERT_TRUE(waitFor([&] { return list() && list()->documents().size() == 1; }));
    tapFirstDocument();
    InvoiceDetailScreen *detail = waitForDetail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->invoiceId(), sale);
    // No returned-count label before any return exists.
    EXPECT_EQ(detail->findChild<QLabel *>("detailReturned"), nullptr);

    session.set(cashier);
    ASSERT_TRUE(clickChild(detail, "detailReturn"));
    ASSERT_TRUE(clickChild(waitForWindow("noPermissionDialog"), "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    // Gives an editor that would open late the time to appear before checking that none did.
    QTest::qWait(100);
    EXPECT_EQ(shell->findChild<QWidget *>("returnEditorScreen"), nullptr);

    session.set(boss);
    ASSERT_TRUE(clickChild(detail, "detailReturn"));
    // A QPointer turns null when the editor is destroyed, which the wait after saving relies on.
    QPointer<QWidget> editor;
    ASSERT_TRUE(waitFor([&] {
        editor = shell->findChild<QWidget *>("returnEditorScreen");
        // Waits for the first line's quantity field as well, not only the editor, before typing
        // into it.
        return editor && editor->isVisible() && editor->findChild<QLineEdit *>("returnQty_0");
    }));
    QTest::keyClicks(editor->findChild<QLineEdit *>("returnQty_0"), "1");
    auto *amount = editor->findChild<QLineEdit *>("refundAmount_0");
    // The refund field is cleared first because `keyClicks` appends. 1 unit × 10 = a refund of 10.
    amount->clear();
    QTest::keyClicks(amount, "10");
    auto *save = editor->findChild<QPushButton *>("returnSave");
    // Scrolls the save button into view so the mouse click lands on a visible widget.
    editor->findChild<QScrollArea *>("returnScroll")->ensureWidgetVisible(save);
    QTest::mouseClick(save, Qt::LeftButton);
    // Saving closes and destroys the editor.
    ASSERT_TRUE(waitFor([&] { return editor.isNull(); }, 10000));

    ASSERT_TRUE(waitFor([&] {
        auto *box = detail->findChild<QLabel *>("detailReturned");
        return box && box->isVisible();
    }));
    EXPECT_EQ(detail->findChild<QLabel *>("detailReturned")->text(), L10n::t("returned") + ": 1");
    EXPECT_EQ(one("SELECT COUNT(*) FROM invoices WHERE doc_type='return'").toInt(), 1);
    // 5 on hand, 2 sold, 1 back.
    EXPECT_EQ(one(QStringLiteral("SELECT inventory FROM items WHERE id=%1").arg(shirt)).toDouble(), 4);

    // Back on the list, the return comes first and is drawn as a return.
    ASSERT_TRUE(clickChild(detail, "detailBack"));
    // The list rereads when it shows again and now holds the receipt and its return.
    ASSERT_TRUE(waitFor([&] { return list()->isVisible() && list()->documents().size() == 2; }));
    EXPECT_EQ(list()->documents().first().docType, "return");
    auto *view = list()->findChild<QListView *>("documentList");
    EXPECT_TRUE(view->model()->index(0, 0).data(DocumentListModel::IsReturnRole).toBool());
    EXPECT_FALSE(view->model()->index(1, 0).data(DocumentListModel::IsReturnRole).toBool());
}

// A sale opens the new document's real detail screen; closing it leaves an empty register ready
// for the next scan.
TEST_F(DocumentFlowTest, ASaleOpensItsDocumentAndClosingItLeavesTheRegisterReady)
{
    openShell(HomeShell::PointOfSale);
    auto *pos = qobject_cast<PosScreen *>(shell->currentSection());
    ASSERT_NE(pos, nullptr);
    // Both the catalog and the cart's customer must be ready before the scan goes in.
    ASSERT_TRUE(waitFor([&] { return pos->catalog().isCurrent() && pos->cart().customer().has_value(); }));
    auto *barcode = shell->findChild<QLineEdit *>("posBarcode");
    barcode->setFocus();
    QTest::keyClicks(barcode, "5001");
    QTest::keyClick(barcode, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return pos->cart().lineCount() == 1; }));
    QTest::mouseClick(shell->findChild<QPushButton *>("posCharge"), Qt::LeftButton);
    QWidget *checkout = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (checkout = shell->findChild<QWidget *>("checkoutScreen")) != nullptr; }));
    ASSERT_TRUE(clickChild(checkout, "checkoutMethod_cash"));
    auto *pad = qobject_cast<NumpadDialog *>(waitForWindow("numpadDialog"));
    ASSERT_NE(pad, nullptr);
    // Empties whatever amount the pad proposed, then enters 10, the price of the one shirt in the
    // cart.
    while (!pad->buffer().isEmpty())
        pad->backspace();
    pad->tap("1");
    pad->tap("0");
    ASSERT_TRUE(clickChild(pad, "numpadSave"));
    ASSERT_TRUE(windowGone("numpadDialog"));
    ASSERT_TRUE(clickChild(checkout, "checkoutConfirm"));

    InvoiceDetailScreen *detail = waitForDetail();
    ASSERT_NE(detail, nullptr);
    // The sale is the only invoice in the file, so the query returns its id.
    const qint64 id = one("SELECT id FROM invoices").toLongLong();
    EXPECT_EQ(detail->invoiceId(), id);
    EXPECT_EQ(detail->document()->lines.size(), 1);
    // The cart is already empty while the detail screen is still up.
    EXPECT_TRUE(pos->cart().isEmpty());

    // Focus moves away on purpose, so the wait below proves closing the detail screen puts it back
    // on the barcode field.
    shell->findChild<QLineEdit *>("posSearch")->setFocus();
    ASSERT_TRUE(clickChild(detail, "detailBack"));
    ASSERT_TRUE(waitFor([&] { return shell->focusWidget() == barcode; }));
    EXPECT_TRUE(pos->isVisible());
    EXPECT_TRUE(pos->cart().isEmpty());
    // The detail screen is gone from the shell, not only hidden.
    EXPECT_EQ(shell->findChild<InvoiceDetailScreen *>(), nullptr);
}

// "New invoice": after Save the editor gives way to the new document's detail screen, and the
// list shows the document once that closes.
TEST_F(DocumentFlowTest, ANewInvoiceIsReplacedByItsDetailAndThenListed)
{
    // One stored document, so the new one can be seen taking first place.
    storeReceipt("REC-OLD", 1);
    openShell(HomeShell::Invoices);
    ASSERT_TRUE(waitFor([&] { return list() && list()->documents().size() == 1; }));
    ASSERT_TRUE(clickChild(list(), "newInvoiceButton"));
    QPointer<QWidget> editor;
    ASSERT_TRUE(waitFor([&] {
        editor = shell->findChild<QWidget *>("invoiceEditor");
        return editor && editor->isVisible();
    }));
    auto *scan = editor->findChild<QLineEdit *>("editorScanField");
    scan->setFocus();
    QTest::keyClicks(scan, "5001");
    QTest::keyClick(scan, Qt::Key_Return);
    // A total other than 0 shows the scan has added the shirt.
    ASSERT_TRUE(waitFor([&] { return editor->findChild<QLabel *>("editorTotal")->text() != money(0); }));
    QTest::mouseClick(editor->findChild<QPushButton *>("editorSave"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editor.isNull(); }, 10000));

    InvoiceDetailScreen *detail = waitForDetail();
    ASSERT_NE(detail, nullptr);
    // Ids grow, so the highest is the invoice just saved.
    const qint64 fresh = one("SELECT MAX(id) FROM invoices").toLongLong();
    EXPECT_EQ(detail->invoiceId(), fresh);
    // The detail screen stands in place of the list, which stays hidden until it closes.
    EXPECT_FALSE(list()->isVisible());

    ASSERT_TRUE(clickChild(detail, "detailBack"));
    ASSERT_TRUE(waitFor([&] { return list()->isVisible() && list()->documents().size() == 2; }));
    EXPECT_EQ(list()->documents().first().id, OptId(fresh));
    EXPECT_EQ(shell->findChild<QWidget *>("invoiceEditor"), nullptr);
}

// Save, then Escape pressed again and again at once (refused while the save runs, then
// closing the detail screen that replaced the editor): the list that shows again has the new
// document on top, in view and current, not the one that was on top before.
TEST_F(DocumentFlowTest, ASaveLandingAfterLeavingTheEditorShowsOnTopOfTheList)
{
    // Two stored receipts, so the check below can tell the new document from the one that was on
    // top.
    storeReceipt("REC-OLD", 1);
    storeReceipt("REC-OLDER", 2);
    openShell(HomeShell::Invoices);
    ASSERT_TRUE(waitFor([&] { return list() && list()->documents().size() == 2; }));
    auto *view = list()->findChild<QListView *>("documentList");
    // The entry on top is current, as when the list has the keyboard.
    view->setCurrentIndex(view->model()->index(0, 0));
    ASSERT_TRUE(clickChild(list(), "newInvoiceButton"));
    QPointer<QWidget> editor;
    ASSERT_TRUE(waitFor([&] {
        editor = shell->findChild<QWidget *>("invoiceEditor");
        return editor && editor->isVisible();
    }));
    auto *scan = editor->findChild<QLineEdit *>("editorScanField");
    scan->setFocus();
    QTest::keyClicks(scan, "5001");
    QTest::keyClick(scan, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return editor->findChild<QLabel *>("editorTotal")->text() != money(0); }));
    // The count before saving, so the wait below needs a reload that happened after the save.
    const int loads = list()->loadCount();
    QTest::mouseClick(editor->findChild<QPushButton *>("editorSave"), Qt::LeftButton);
    // Each poll ends if the list shows. Otherwise it presses Escape on whatever has focus,
    // repeating until the list returns or 10 s pass.
    ASSERT_TRUE(waitFor(
        [&] {
            if (list()->isVisible())
                return true;
            // Between windows no widget may have focus; that poll then presses nothing.
            if (QWidget *top = shell->window()->focusWidget())
                QTest::keyClick(top, Qt::Key_Escape);
            return false;
        },
        10000));
    // A reload after the save holding three documents: the two old ones and the new one.
    ASSERT_TRUE(waitFor([&] { return list()->loadCount() > loads && list()->documents().size() == 3; }));
    const qint64 fresh = one("SELECT MAX(id) FROM invoices").toLongLong();
    EXPECT_EQ(list()->documents().first().id, OptId(fresh));
    // The current row moved to the new document rather than staying on the old top one.
    EXPECT_EQ(view->currentIndex().row(), 0);
    const QRect first = view->visualRect(view->model()->index(0, 0));
    EXPECT_TRUE(view->viewport()->rect().contains(first))
        << "the new document is in view, at " << first.top();
}

// The customer page's purchase history opens the real detail screen; a document deleted there
// is gone from the page when it shows again.
TEST_F(DocumentFlowTest, TheCustomerPageOpensADocumentAndReloadsOnReturn)
{
    Customer c;
    c.name = QStringLiteral("Pia");
    // The customer whose purchase history holds both receipts below.
    const qint64 pia = await(db.insertCustomer(c));
    storeReceipt("REC-A", 1, pia);
    const qint64 doomed = storeReceipt("REC-B", 2, pia);
    openShell(HomeShell::Customers);
    RowList *customers = nullptr;
    ASSERT_TRUE(waitFor([&] {
        customers = shell->findChild<RowList *>("customersList");
        // The list has two rows, one being the customer added here. The loop below finds that row
        // by its text, not by position.
        return customers && customers->count() == 2;
    }));
    int row = -1;
    for (int i = 0; i < customers->count(); ++i)
        if (customers->item(i)->text() == "Pia")
            row = i;
    ASSERT_GE(row, 0);
    QTest::mouseClick(customers->viewport(), Qt::LeftButton, {},
                      customers->visualItemRect(customers->item(row)).center());
    CustomerDetailScreen *page = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (page = shell->findChild<CustomerDetailScreen *>()) && page->isLoaded(); }));
    // Searched again on each call, because the page rebuilds its rows when it reloads.
    auto purchases = [&] {
        return page->findChildren<QAbstractButton *>(QRegularExpression("^purchaseRow_"));
    };
    ASSERT_EQ(purchases().size(), 2);

    // Each history row's objectName carries its invoice id, so the receipt to delete is found by
    // its id.
    QAbstractButton *entry = page->findChild<QAbstractButton *>(QStringLiteral("purchaseRow_%1").arg(doomed));
    ASSERT_NE(entry, nullptr);
    // Scrolls the row into view so the click lands on it.
    page->findChild<QScrollArea *>("customerScroll")->ensureWidgetVisible(entry);
    QTest::mouseClick(entry, Qt::LeftButton);
    InvoiceDetailScreen *detail = waitForDetail();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->invoiceId(), doomed);

    // Watches the detail screen, which destroys itself after a confirmed delete.
    QPointer<InvoiceDetailScreen> alive(detail);
    ASSERT_TRUE(clickChild(detail, "detailDelete"));
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }, 10000));
    // The page shows again, rereads, and lists only the remaining purchase.
    ASSERT_TRUE(waitFor([&] { return page->isVisible() && page->isLoaded() && purchases().size() == 1; }));
    EXPECT_EQ(purchases().first()->objectName(),
              QStringLiteral("purchaseRow_%1").arg(one("SELECT id FROM invoices").toLongLong()));
}
