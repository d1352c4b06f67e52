/*
 * GUI tests that drive the purchase-order screens inside a shown HomeShell against a real
 * database, checking the widgets by object name and the stored rows through direct SQL. The
 * fixture seeds two staff members and four items, and its helpers wait for answers because
 * database calls complete later. openList must run first, since newOrder and openDetail both start
 * from the list it sets. The creation tests go list → new-order screen → picker sheets → drafts →
 * save. The receiving tests go list → detail → receive dialog → stored quantities, stock and
 * status.
 */
#include "text/format.h"
#include "keep_or_cancel.h"
#include "text/l10n.h"
#include "on_screen.h"
#include "refused_entry.h"
#include "screens/back_office/purchase_orders_screen.h"
#include "screens/shell/home_shell.h"
#include "data/settings.h"
#include "staff_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace testsupport;

namespace {

// Fixture shared by every test below. db, session, tmp and the member, query and wait helpers it
// uses are not declared here; they come from StaffFixture or testsupport.
class PurchaseOrdersTest : public StaffFixture
{
public:
    // Settings file in the temporary directory, so each test starts from its own file.
    AppSettings settings{tmp.path("settings.ini")};
    // buyer holds only managePurchaseOrders and cashier only sell; the permission test switches
    // the session to cashier.
    Staff buyer, cashier;
    std::unique_ptr<HomeShell> shell;
    // Ids of the seeded items, filled in by SetUp; the zero start is never used by a test.
    qint64 beans = 0, mugs = 0, shirt = 0, shirtM = 0;
    // Fixed clock handed to the list screen, so a saved order's created_at is
    // 2024-06-03T10:30:00.000 whatever the wall time is.
    const QDateTime now{QDate(2024, 6, 3), QTime(10, 30)};
    // Set by openList; every helper that reads list needs openList to have run first.
    PurchaseOrdersScreen *list = nullptr;
    // Counts the list's loaded signals, so a test can tell that leaving the detail screen
    // triggered a reload.
    int listLoads = 0;

    // The session is set to buyer before the shell is built, and the shell is shown so that
    // visibility, focus and window activation behave as they do on screen.
    void SetUp() override
    {
        buyer = addMember("Bea", "1111", {"managePurchaseOrders"});
        cashier = addMember("Carl", "2222", {"sell"});
        // Stock values: Beans is tracked at 10, Mugs has no inventory (stored as NULL), and Shirt
        // M is a variant of Shirt labelled M, which makes the picker ask for a variant after
        // Shirt.
        beans = addItem("Beans", 3, 10.0);
        mugs = addItem("Mugs", 2.5, std::nullopt);
        shirt = addItem("Shirt", 12, 0.0);
        shirtM = addItem("Shirt M", 13, 1.0, shirt, "M");
        session.set(buyer);
        shell = std::make_unique<HomeShell>(db, session);
        shell->resize(1000, 700);
        shell->show();
    }

    // Inserts through the app's database object and blocks on the returned result to get the new
    // id.
    qint64 addItem(const QString &name, double price, std::optional<double> stock, OptId parent = {},
                   const QString &label = {})
    {
        Item i;
        i.name = name;
        i.price = price;
        i.inventory = stock;
        i.parentItemId = parent;
        i.variantLabel = label;
        return await(db.insertItem(i));
    }

    // Writes an order straight to the database, bypassing the new-order screen. Its date is fixed
    // so the detail shows 20/05/2024, and each line's cost is 3 for beans and 2 otherwise. For
    // example, {{beans, 6}, {mugs, 1.5}} totals 6 × 3 + 1.5 × 2 = 21.
    qint64 addOrder(const QString &supplier, const QList<std::pair<qint64, double>> &lines)
    {
        PurchaseOrder po;
        po.supplierName = supplier;
        po.createdAt = QDateTime(QDate(2024, 5, 20), QTime(9, 0));
        for (const auto &[item, qty] : lines) {
            PurchaseOrderLine l;
            l.itemId = item;
            // The line name is chosen from the item id rather than read from the items table.
            l.name = item == beans ? "Beans" : item == mugs ? "Mugs" : "Other";
            l.qtyOrdered = qty;
            l.unitCost = item == beans ? 3 : 2;
            po.lines << l;
        }
        return await(db.insertPurchaseOrder(po));
    }

    // Pushes the list over the shell and waits for its first rows. (A read that answers at
    // once is shown before the constructor returns, so the first load is judged by the rows.)
    void openList(int expected)
    {
        list = new PurchaseOrdersScreen(db, session, settings, [this] { return now; });
        // list is the connection's context, so the counter stops being called once the screen is
        // gone.
        QObject::connect(list, &PurchaseOrdersScreen::loaded, list, [this] { ++listLoads; });
        HomeShell::pushScreen(shell->currentSection(), list);
        // With zero expected orders, orders().size() is already 0 before any load. The empty label
        // is therefore what proves the load has finished.
        ASSERT_TRUE(waitFor([&] {
            return list->orders().size() == expected &&
                   (expected > 0 || list->findChild<QLabel *>("purchaseOrdersEmpty")->isVisible());
        }));
    }

    NewPurchaseOrderScreen *newOrder()
    {
        // Returns nullptr when the add button is missing. The result of the wait is ignored, so a
        // timeout also yields nullptr.
        if (!clickChild(list, "purchaseOrdersAdd"))
            return nullptr;
        waitFor([&] { return shell->findChild<NewPurchaseOrderScreen *>() != nullptr; });
        return shell->findChild<NewPurchaseOrderScreen *>();
    }

    // Picks the row whose first line is `name` in the open picker; false when there is none.
    static bool pick(const QString &name)
    {
        // waitForWindow looks up a top-level window by object name and returns null if none shows
        // in time.
        QWidget *sheet = waitForWindow("pickerSheet");
        if (!sheet)
            return false;
        // Once the sheet is placed and has the keyboard, so the row is where it is drawn.
        QPointer<QWidget> guard(sheet);
        sheet->activateWindow();
        waitFor([&] { return !guard || QApplication::activeWindow() == sheet; }, 2000);
        if (!guard)
            return false;
        auto *rows = sheet->findChild<QListWidget *>("pickerList");
        // Only the first line of a row's text is compared, so extra lines under the name do not
        // stop a match.
        for (int i = 0; i < rows->count(); ++i) {
            if (rows->item(i)->text().section('\n', 0, 0) == name) {
                rows->scrollToItem(rows->item(i));
                // QListWidget takes mouse input on its viewport, so the click lands at the centre
                // of the item's visual rectangle there. The item is scrolled into view first.
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                                  rows->visualItemRect(rows->item(i)).center());
                // This sheet, not the name: the variant picker may follow at once.
                return waitFor([&] { return !guard || !guard->isVisible(); });
            }
        }
        return false;
    }
    // Add item until the picker opens: a click while the last pick is still being answered
    // is ignored, as it should be.
    static bool openPicker(NewPurchaseOrderScreen *screen)
    {
        // Up to 20 tries with a 250 ms wait each, about five seconds in all, before giving up.
        for (int i = 0; i < 20; ++i) {
            if (!clickChild(screen, "poAddItem"))
                return false;
            if (waitForWindow("pickerSheet", 250))
                return true;
        }
        return false;
    }
    // Add item, then the row `name`: true once the line is there.
    static bool addLine(NewPurchaseOrderScreen *screen, const QString &name)
    {
        // The new line is detected by the draft count growing by exactly one from this snapshot.
        const auto before = screen->drafts().size();
        if (!openPicker(screen) || !pick(name))
            return false;
        return waitFor([&] { return screen->drafts().size() == before + 1; });
    }
    static bool dismissPicker()
    {
        // Closes the picker with Escape, picking nothing; true once the sheet is hidden or
        // destroyed.
        QWidget *sheet = waitForWindow("pickerSheet");
        if (!sheet)
            return false;
        // Once the sheet has the keyboard, as it does for a user.
        sheet->activateWindow();
        waitFor([&] { return QApplication::activeWindow() == sheet; }, 2000);
        // The guard covers the case where the sheet is deleted as soon as Escape closes it.
        QPointer<QWidget> guard(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        return waitFor([&] { return !guard || !guard->isVisible(); });
    }

    static QWidget *draft(QWidget *screen, int serial)
    {
        // Draft rows are named poDraft_<serial>, numbered 0, 1, 2 … in the order they were added;
        // a removed serial no longer finds a widget.
        return screen->findChild<QWidget *>(QString("poDraft_%1").arg(serial));
    }
    static QLineEdit *draftField(QWidget *screen, int serial, const char *name)
    {
        QWidget *d = draft(screen, serial);
        // nullptr when the draft row is gone, rather than searching a null widget.
        return d ? d->findChild<QLineEdit *>(name) : nullptr;
    }

    QString toast() const
    {
        // Several toast labels can exist at once, so the text of the last one found wins; the
        // result is empty when there is none.
        QString text;
        for (QLabel *l : shell->window()->findChildren<QLabel *>("toast"))
            text = l->text();
        return text;
    }

    // Reads the file directly with SQL, so the count reflects what is stored, not what the screens
    // hold.
    int orderCount() const { return int(sqlQuery(dbPath(), "SELECT id FROM purchase_orders").size()); }
    QVariantMap orderRow(qint64 id) const
    {
        // value(0) returns an empty map when no row has this id.
        return sqlQuery(dbPath(), QString("SELECT * FROM purchase_orders WHERE id=%1").arg(id)).value(0);
    }
    QVariant inventory(qint64 item) const
    {
        // Indexes row 0 without checking, so the item must exist. An untracked item's NULL
        // inventory comes back as an invalid QVariant.
        return sqlQuery(dbPath(),
                        QString("SELECT inventory FROM items WHERE id=%1").arg(item))[0]["inventory"];
    }
    QList<QVariantMap> lineRows(qint64 order) const
    {
        return sqlQuery(
            dbPath(),
            QString("SELECT * FROM purchase_order_lines WHERE purchase_order_id=%1 ORDER BY id").arg(order));
    }

    // Opens the order from the list and waits until it is shown.
    PurchaseOrderDetailScreen *openDetail(qint64 id)
    {
        // Each list row is a button named purchaseOrderRow_<order id>; returns nullptr when the
        // order is not listed.
        auto *row = list->findChild<QPushButton *>(QString("purchaseOrderRow_%1").arg(id));
        if (!row)
            return nullptr;
        QTest::mouseClick(row, Qt::LeftButton);
        PurchaseOrderDetailScreen *detail = nullptr;
        // Waits until the order has loaded and its status label is built, not merely until the
        // screen exists.
        waitFor([&] {
            detail = shell->findChild<PurchaseOrderDetailScreen *>();
            return detail && detail->order() && detail->findChild<QLabel *>("poDetailStatus");
        });
        return detail;
    }
    static QWidget *lineCard(QWidget *detail, qint64 lineId)
    {
        return detail->findChild<QWidget *>(QString("poLine_%1").arg(lineId));
    }
    static QString lineSubtitle(QWidget *detail, qint64 lineId)
    {
        QWidget *c = lineCard(detail, lineId);
        // Empty when the line card is missing, so callers can compare or poll without a null
        // check.
        return c ? c->findChild<QLabel *>("poLineSubtitle")->text() : QString();
    }
    static QPushButton *receiveButton(QWidget *detail, qint64 lineId)
    {
        QWidget *c = lineCard(detail, lineId);
        // nullptr once the line is fully received, because the card then has no receive button.
        return c ? c->findChild<QPushButton *>("poLineReceive") : nullptr;
    }
    static QPushButton *cancelButton(QWidget *detail)
    {
        // nullptr once the order can no longer be cancelled: after any receipt, or once it is
        // cancelled or received.
        return detail->findChild<QPushButton *>("poCancelOrder");
    }

    // Receive on the line, typing `qty` into the dialog and confirming.
    void receive(QWidget *detail, qint64 lineId, const QString &qty, const QString &expectFilled)
    {
        QPushButton *b = receiveButton(detail, lineId);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QWidget *dialog = waitForWindow("receiveQtyDialog");
        ASSERT_NE(dialog, nullptr);
        auto *field = dialog->findChild<QLineEdit *>("receiveQtyField");
        EXPECT_EQ(field->text(), expectFilled);
        EXPECT_EQ(dialog->findChild<QLabel *>("receiveQtyHint")->text(), "Max " + expectFilled);
        // Waits for focus to reach the field before typing, so the dialog is settled when the text
        // changes.
        EXPECT_TRUE(waitFor([&] { return dialog->focusWidget() == field; }));
        field->setText(qty);
        ASSERT_TRUE(clickChild(dialog, "receiveQtyConfirm"));
        // Confirming closes the dialog; the stored result is checked by the caller, because the
        // write completes later.
        ASSERT_TRUE(windowGone("receiveQtyDialog"));
    }
};

} // namespace

// Five drafts are added and then edited. Draft 0 takes 2,5, read as 2.5 at 3.00. Drafts 1 and 2
// have quantities of 0 and −3 and are dropped. Draft 3 becomes 1.5 at 2.00, and draft 4 is
// removed. That leaves two stored lines.
TEST_F(PurchaseOrdersTest, SavingKeepsTheLinesAboveZeroAndRecordsTheCreator)
{
    openList(0);
    EXPECT_EQ(list->findChild<QLabel *>("purchaseOrdersEmpty")->text(), "No purchase orders yet.");
    NewPurchaseOrderScreen *screen = newOrder();
    ASSERT_NE(screen, nullptr);
    for (const char *name : {"Beans", "Mugs", "Beans", "Mugs", "Beans"}) {
        ASSERT_TRUE(addLine(screen, name)) << name;
    }
    ASSERT_EQ(screen->drafts().size(), 5);
    // Quantity 1 and the price with two decimals and a point.
    EXPECT_EQ(draftField(screen, 0, "poDraftQty")->text(), "1");
    // Prices are prefilled with two decimals: 3 shows as 3.00 and 2.5 as 2.50.
    EXPECT_EQ(draftField(screen, 0, "poDraftCost")->text(), "3.00");
    EXPECT_EQ(draftField(screen, 1, "poDraftCost")->text(), "2.50");
    EXPECT_EQ(draft(screen, 1)->findChild<QLabel *>("poDraftName")->text(), "Mugs");

    screen->findChild<QLineEdit *>("poSupplier")->setText("  Acme Supplies ");
    screen->findChild<QLineEdit *>("poNote")->setText(" by Friday ");
    draftField(screen, 0, "poDraftQty")->setText("2,5"); // kept: 2.5 at 3.00
    draftField(screen, 1, "poDraftQty")->setText("0");   // dropped
    draftField(screen, 2, "poDraftQty")->setText("-3");  // dropped
    draftField(screen, 3, "poDraftQty")->setText("1.5"); // kept: 1.5 at 2.00
    draftField(screen, 3, "poDraftCost")->setText("2");
    // Removed at once, without asking.
    ASSERT_TRUE(clickChild(draft(screen, 4), "poDraftRemove"));
    EXPECT_EQ(screen->drafts().size(), 4);
    // drafts() shrinks at once, but the row widget goes away later, so its disappearance is
    // polled.
    EXPECT_TRUE(waitFor([&] { return draft(screen, 4) == nullptr; }));

    QPointer<NewPurchaseOrderScreen> guard(screen);
    ASSERT_TRUE(clickChild(screen, "poSave"));
    // Saving closes the new-order screen; the QPointer turns null when it is deleted.
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); })) << "the screen closes once saved";
    ASSERT_EQ(orderCount(), 1);
    const QVariantMap po = sqlQuery(dbPath(), "SELECT * FROM purchase_orders")[0];
    const qint64 id = po["id"].toLongLong();
    // Supplier and note are stored with their surrounding spaces trimmed.
    EXPECT_EQ(po["supplier_name"].toString(), "Acme Supplies");
    EXPECT_EQ(po["note"].toString(), "by Friday");
    EXPECT_EQ(po["status"].toString(), "ordered");
    // The timestamp comes from the injected clock, not from the current time.
    EXPECT_EQ(po["created_at"].toString(), "2024-06-03T10:30:00.000");
    // received_at stays NULL while the order is only ordered.
    EXPECT_FALSE(po["received_at"].isValid());
    EXPECT_EQ(po["created_by_staff_id"].toLongLong(), *buyer.id);
    EXPECT_EQ(po["created_by_staff_name"].toString(), "Bea");
    const auto lines = lineRows(id);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["item_id"].toLongLong(), beans);
    EXPECT_EQ(lines[0]["name"].toString(), "Beans");
    EXPECT_DOUBLE_EQ(lines[0]["qty_ordered"].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(lines[0]["qty_received"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(lines[0]["unit_cost"].toDouble(), 3);
    EXPECT_EQ(lines[1]["item_id"].toLongLong(), mugs);
    EXPECT_DOUBLE_EQ(lines[1]["qty_ordered"].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(lines[1]["unit_cost"].toDouble(), 2);
    // Ordering moves no stock.
    EXPECT_DOUBLE_EQ(inventory(beans).toDouble(), 10);

    // The list has loaded again: 2.5 × 3.00 + 1.5 × 2.00.
    ASSERT_TRUE(waitFor([&] { return list->orders().size() == 1; }));
    auto *row = list->findChild<QPushButton *>(QString("purchaseOrderRow_%1").arg(id));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel *>("purchaseOrderTitle")->text(), "Acme Supplies");
    // "2 Items" counts the stored lines, not the five drafts that were added.
    EXPECT_EQ(row->findChild<QLabel *>("purchaseOrderSubtitle")->text(), "03/06/2024 • 2 Items");
    EXPECT_EQ(row->findChild<QLabel *>("purchaseOrderTotal")->text(), money(10.5));
    EXPECT_TRUE(row->findChild<QLabel *>("purchaseOrderTotal")->font().bold());
    auto *status = row->findChild<QLabel *>("purchaseOrderStatus");
    EXPECT_EQ(status->text(), "Ordered");
    // The status colour is applied through the label's style sheet.
    EXPECT_TRUE(status->styleSheet().contains(statusColor("ordered").name()));
    EXPECT_FALSE(list->findChild<QLabel *>("purchaseOrdersEmpty")->isVisible());
}

// Every case types into draft 1 only, and each one must be refused with the same message while
// nothing reaches the database.
TEST_F(PurchaseOrdersTest, ALineNumberThatHoldsNoNumberIsNamedAndNothingIsStored)
{
    openList(0);
    NewPurchaseOrderScreen *screen = newOrder();
    ASSERT_NE(screen, nullptr);
    for (const char *name : {"Beans", "Mugs", "Beans"})
        ASSERT_TRUE(addLine(screen, name)) << name;
    // Once the picker has handed the keyboard back, as it has for a user.
    screen->window()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == screen->window(); }));
    QPointer<NewPurchaseOrderScreen> guard(screen);
    // Each field's error label is named after the field with "Error" appended.
    auto error = [&](int serial, const char *field) {
        return draft(screen, serial)->findChild<QLabel *>(QString(field) + "Error");
    };
    // Lists the visible errors over all three drafts as "serial field text", so a test can assert
    // that exactly one error shows.
    auto shownErrors = [&] {
        QStringList out;
        for (int serial = 0; serial < 3; ++serial)
            for (const char *field : {"poDraftQty", "poDraftCost"})
                if (error(serial, field)->isVisible())
                    out << QString("%1 %2 %3").arg(serial).arg(field, error(serial, field)->text());
        return out;
    };
    EXPECT_TRUE(shownErrors().isEmpty());
    const QString message = L10n::t("typedNumberInvalid");

    const struct
    {
        const char *field;
        const char *typed;
    } cases[] = {
        {"poDraftQty", "abc"},     {"poDraftQty", ""},     {"poDraftQty", "  "},   {"poDraftQty", "2..5"},
        {"poDraftQty", "1e999"},   {"poDraftQty", "3 kg"}, {"poDraftCost", "abc"}, {"poDraftCost", "€3"},
        {"poDraftCost", "3,00,0"}, {"poDraftCost", "--1"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.typed + "'");
        QLineEdit *field = draftField(screen, 1, c.field);
        const QString before = field->text();
        field->setText(c.typed);
        // The Save button and the check mark in the title bar alike.
        ASSERT_TRUE(clickChild(screen, ++n % 2 ? "poSave" : "newPurchaseOrderCheck"));
        ASSERT_FALSE(guard.isNull()) << "the screen stays";
        expectRefusedEntry(screen, field, error(1, c.field), c.typed, message);
        EXPECT_EQ(shownErrors(), QStringList{QString("1 %1 %2").arg(c.field, message)});
        EXPECT_EQ(orderCount(), 0);
        EXPECT_TRUE(sqlQuery(dbPath(), "SELECT * FROM purchase_order_lines").isEmpty());
        EXPECT_TRUE(toast().isEmpty());
        // Restores the old text so that the next case starts with only its own field invalid.
        field->setText(before);
    }

    // All that needs mending shows at once; the first is focused.
    draftField(screen, 2, "poDraftCost")->setText("x");
    draftField(screen, 1, "poDraftQty")->setText("y");
    ASSERT_TRUE(clickChild(screen, "poSave"));
    // Gives focus and the error labels a moment to settle after the click.
    QTest::qWait(20);
    EXPECT_EQ(shownErrors(), (QStringList{"1 poDraftQty " + message, "2 poDraftCost " + message}));
    EXPECT_EQ(screen->focusWidget(), draftField(screen, 1, "poDraftQty"));
    EXPECT_EQ(orderCount(), 0);

    // A message goes as its field is mended, before any Save; the other one stays.
    QLineEdit *cost = draftField(screen, 2, "poDraftCost");
    // Typing key by key, rather than setText, is what a user does; the error has to clear as the
    // field becomes valid.
    cost->selectAll();
    QTest::keyClicks(cost, "4.20");
    EXPECT_EQ(cost->text(), "4.20");
    EXPECT_EQ(shownErrors(), QStringList{"1 poDraftQty " + message});
    QLineEdit *qty = draftField(screen, 1, "poDraftQty");
    qty->selectAll();
    QTest::keyClicks(qty, "3");
    EXPECT_TRUE(shownErrors().isEmpty());
    EXPECT_EQ(orderCount(), 0);

    // Mended: an empty cost costs nothing, a line of 0 is left out as before.
    draftField(screen, 0, "poDraftQty")->setText("0");
    draftField(screen, 1, "poDraftQty")->setText("2");
    draftField(screen, 2, "poDraftCost")->setText("");
    ASSERT_TRUE(clickChild(screen, "poSave"));
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    ASSERT_EQ(orderCount(), 1);
    const auto lines = sqlQuery(dbPath(), "SELECT * FROM purchase_order_lines ORDER BY id");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["name"].toString(), "Mugs");
    EXPECT_DOUBLE_EQ(lines[0]["qty_ordered"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(lines[0]["unit_cost"].toDouble(), 2.5);
    EXPECT_EQ(lines[1]["name"].toString(), "Beans");
    EXPECT_DOUBLE_EQ(lines[1]["qty_ordered"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(lines[1]["unit_cost"].toDouble(), 0);
}

// Saving with no lines, or only zero-quantity lines, gives a toast and keeps the screen. Back then
// discards everything without writing.
TEST_F(PurchaseOrdersTest, NoLineLeftSaysSoAndBackDiscards)
{
    openList(0);
    NewPurchaseOrderScreen *screen = newOrder();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(clickChild(screen, "poSave"));
    EXPECT_TRUE(waitFor([&] { return toast() == "Add at least one item"; }));

    ASSERT_TRUE(addLine(screen, "Beans"));
    draftField(screen, 0, "poDraftQty")->setText("0");
    // Removes the first toast so that the second wait can only pass on a new one.
    qDeleteAll(shell->window()->findChildren<QLabel *>("toast"));
    // The check mark in the title bar saves as well.
    ASSERT_TRUE(clickChild(screen, "newPurchaseOrderCheck"));
    EXPECT_TRUE(waitFor([&] { return toast() == "Add at least one item"; }));
    EXPECT_EQ(screen->drafts().size(), 1) << "the lines stay for correcting";
    EXPECT_EQ(orderCount(), 0);

    QPointer<NewPurchaseOrderScreen> guard(screen);
    ASSERT_TRUE(clickChild(screen, "newPurchaseOrderBack"));
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    // A short wait lets any late write land before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(orderCount(), 0);
}

// The clicked signals are emitted directly, so all three reach the save handler before the first
// write answers. Only one order may result.
TEST_F(PurchaseOrdersTest, ADoubleSaveWritesOneOrder)
{
    openList(0);
    NewPurchaseOrderScreen *screen = newOrder();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(addLine(screen, "Beans"));
    QPointer<NewPurchaseOrderScreen> guard(screen);
    auto *save = screen->findChild<QPushButton *>("poSave");
    auto *check = screen->findChild<QAbstractButton *>("newPurchaseOrderCheck");
    // Both reach the handler before the write can answer.
    emit save->clicked();
    emit check->clicked();
    emit save->clicked();
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    // Waits past the close so that a second write, if one were sent, would show up in the count.
    QTest::qWait(100);
    EXPECT_EQ(orderCount(), 1);
}

// Closing either picker without choosing adds nothing. Shirt has a variant, so picking it opens a
// second picker, and only choosing M there adds the line.
TEST_F(PurchaseOrdersTest, VariantsReplaceTheirItemAndDismissedPickersAddNothing)
{
    openList(0);
    NewPurchaseOrderScreen *screen = newOrder();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(openPicker(screen));
    ASSERT_TRUE(dismissPicker());
    ASSERT_TRUE(openPicker(screen));
    ASSERT_TRUE(pick("Shirt"));
    ASSERT_TRUE(dismissPicker()) << "the variant picker follows for an item with variants";
    QTest::qWait(50);
    EXPECT_TRUE(screen->drafts().isEmpty());

    ASSERT_TRUE(openPicker(screen));
    ASSERT_TRUE(pick("Shirt"));
    ASSERT_TRUE(pick("M"));
    ASSERT_TRUE(waitFor([&] { return screen->drafts().size() == 1; }));
    EXPECT_EQ(screen->drafts()[0].itemId, OptId(shirtM));
    EXPECT_EQ(screen->drafts()[0].name, "Shirt M");
    // The name and cost come from the variant (Shirt M, price 13) rather than from its parent,
    // whose price is 12.
    EXPECT_EQ(screen->drafts()[0].unitCost, "13.00");
    // The same item again is a line of its own.
    ASSERT_TRUE(addLine(screen, "Beans"));
    ASSERT_TRUE(addLine(screen, "Beans"));
    EXPECT_EQ(screen->drafts()[1].itemId, screen->drafts()[2].itemId);
}

// Beans: 6 ordered; receiving 2 raises stock from 10 to 12. Typing 10 when 4 remain records only
// 4, for 6 received and stock 16. Mugs complete the order, but their NULL stock stays NULL.
TEST_F(PurchaseOrdersTest, ReceivingAddsToTrackedStockAndCompletesTheOrder)
{
    const qint64 id = addOrder("Roastery", {{beans, 6}, {mugs, 2}});
    const auto lines = lineRows(id);
    const qint64 beanLine = lines[0]["id"].toLongLong(), mugLine = lines[1]["id"].toLongLong();
    openList(1);
    PurchaseOrderDetailScreen *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChild<QLabel *>("poDetailTitle")->text(), "Roastery");
    EXPECT_EQ(detail->findChild<QLabel *>("poDetailDate")->text(), "20/05/2024");
    EXPECT_EQ(detail->findChild<QLabel *>("poDetailStatus")->text(), "Ordered");
    EXPECT_EQ(lineSubtitle(detail, beanLine), "Ordered: 6 • Received: 0 • " + money(3) + "/Unit");
    EXPECT_TRUE(cancelButton(detail)->isVisible());

    // Enter does not confirm; Cancel changes nothing.
    QTest::mouseClick(receiveButton(detail, beanLine), Qt::LeftButton);
    QWidget *dialog = waitForWindow("receiveQtyDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Beans");
    // Return in the field must not confirm; the dialog stays open.
    QTest::keyClick(dialog->findChild<QLineEdit *>("receiveQtyField"), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(clickChild(dialog, "receiveQtyCancel"));
    ASSERT_TRUE(windowGone("receiveQtyDialog"));
    EXPECT_DOUBLE_EQ(lineRows(id)[0]["qty_received"].toDouble(), 0);

    // 2 of 6: still ordered, no way to cancel any more.
    receive(detail, beanLine, "2", "6");
    ASSERT_TRUE(waitFor([&] { return lineSubtitle(detail, beanLine).contains("Received: 2"); }));
    EXPECT_EQ(lineSubtitle(detail, beanLine), "Ordered: 6 • Received: 2 • " + money(3) + "/Unit");
    EXPECT_EQ(detail->findChild<QLabel *>("poDetailStatus")->text(), "Ordered");
    // Once anything has been received, the order offers no cancel button.
    EXPECT_EQ(cancelButton(detail), nullptr);
    EXPECT_DOUBLE_EQ(inventory(beans).toDouble(), 12);

    // 10 where 4 are still to come records 4 and shows the check mark.
    receive(detail, beanLine, "10", "4");
    ASSERT_TRUE(waitFor([&] { return receiveButton(detail, beanLine) == nullptr; }));
    EXPECT_NE(lineCard(detail, beanLine)->findChild<QLabel *>("poLineDone"), nullptr);
    EXPECT_DOUBLE_EQ(lineRows(id)[0]["qty_received"].toDouble(), 6);
    EXPECT_DOUBLE_EQ(inventory(beans).toDouble(), 16);
    EXPECT_EQ(orderRow(id)["status"].toString(), "ordered");

    // The last line: the order is received; an untracked item keeps no stock.
    receive(detail, mugLine, "2", "2");
    ASSERT_TRUE(waitFor([&] { return detail->findChild<QLabel *>("poDetailStatus")->text() == "Received"; }));
    EXPECT_TRUE(
        detail->findChild<QLabel *>("poDetailStatus")->styleSheet().contains(statusColor("received").name()));
    EXPECT_EQ(detail->findChildren<QPushButton *>("poLineReceive").size(), 0);
    EXPECT_EQ(detail->findChildren<QLabel *>("poLineDone").size(), 2);
    EXPECT_EQ(cancelButton(detail), nullptr);
    const QVariantMap po = orderRow(id);
    EXPECT_EQ(po["status"].toString(), "received");
    EXPECT_TRUE(po["received_at"].isValid());
    EXPECT_FALSE(inventory(mugs).isValid());

    // Closing the order reloads the list.
    const int before = listLoads;
    ASSERT_TRUE(clickChild(detail, "poDetailBack"));
    ASSERT_TRUE(waitFor([&] { return listLoads > before; }));
    auto *row = list->findChild<QPushButton *>(QString("purchaseOrderRow_%1").arg(id));
    EXPECT_EQ(row->findChild<QLabel *>("purchaseOrderStatus")->text(), "Received");
}

// Each case is refused with its own message key. 0,0 parses as zero and so counts as not above
// zero rather than as invalid. Afterwards 2,5 is accepted as 2.5, giving stock 12.5.
TEST_F(PurchaseOrdersTest, AReceiveQuantityThatIsNotANumberAboveZeroIsNamedAndReceivesNothing)
{
    const qint64 id = addOrder("Roastery", {{beans, 6}});
    const qint64 line = lineRows(id)[0]["id"].toLongLong();
    openList(1);
    PurchaseOrderDetailScreen *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(receiveButton(detail, line), Qt::LeftButton);
    QWidget *dialog = waitForWindow("receiveQtyDialog");
    ASSERT_NE(dialog, nullptr);
    auto *field = dialog->findChild<QLineEdit *>("receiveQtyField");
    auto *error = dialog->findChild<QLabel *>("receiveQtyError");
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->isVisible());
    ASSERT_TRUE(waitFor([&] { return dialog->focusWidget() == field; })) << "the dialog is settled";
    const struct
    {
        const char *typed;
        const char *key;
    } cases[] = {
        {"abc", "typedNumberInvalid"},  {"", "typedNumberInvalid"}, {"1..2", "typedNumberInvalid"},
        {"6 kg", "typedNumberInvalid"}, {"0", "qtyNotAboveZero"},   {"0,0", "qtyNotAboveZero"},
        {"-2", "qtyNotAboveZero"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        field->setText(c.typed);
        ASSERT_TRUE(clickChild(dialog, "receiveQtyConfirm"));
        expectRefusedEntry(dialog, field, error, c.typed, L10n::t(c.key));
        EXPECT_DOUBLE_EQ(lineRows(id)[0]["qty_received"].toDouble(), 0);
        EXPECT_DOUBLE_EQ(inventory(beans).toDouble(), 10);
    }
    field->setText("2,5");
    ASSERT_TRUE(clickChild(dialog, "receiveQtyConfirm"));
    ASSERT_TRUE(windowGone("receiveQtyDialog"));
    ASSERT_TRUE(waitFor([&] { return lineSubtitle(detail, line).contains("Received: 2.5"); }));
    EXPECT_DOUBLE_EQ(inventory(beans).toDouble(), 12.5);
}

TEST_F(PurchaseOrdersTest, AnUntouchedOrderCanBeCancelled)
{
    // An empty supplier name: the list titles the row "Purchase order #<id>" and the detail just
    // "Purchase order".
    const qint64 id = addOrder("", {{beans, 6}, {mugs, 1.5}});
    openList(1);
    auto *row = list->findChild<QPushButton *>(QString("purchaseOrderRow_%1").arg(id));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel *>("purchaseOrderTitle")->text(), QString("Purchase order #%1").arg(id));
    EXPECT_EQ(row->findChild<QLabel *>("purchaseOrderTotal")->text(), money(6 * 3 + 1.5 * 2));

    PurchaseOrderDetailScreen *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChild<QLabel *>("poDetailTitle")->text(), "Purchase order");
    EXPECT_EQ(lineSubtitle(detail, lineRows(id)[1]["id"].toLongLong()),
              "Ordered: 1.5 • Received: 0 • " + money(2) + "/Unit");

    // Keep order: nothing changes.
    ASSERT_TRUE(clickChild(detail, "poCancelOrder"));
    auto *box = qobject_cast<QMessageBox *>(waitForWindow("confirmDialog"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Cancel this purchase order?");
    EXPECT_EQ(box->findChild<QPushButton *>("confirmNo")->text(), "Keep order");
    EXPECT_EQ(box->findChild<QPushButton *>("confirmYes")->text(), "Cancel order");
    // Keep order is the default button, so the dialog's default choice leaves the order as it is.
    EXPECT_EQ(box->defaultButton(), box->findChild<QPushButton *>("confirmNo"));
    ASSERT_TRUE(clickChild(box, "confirmNo"));
    ASSERT_TRUE(windowGone("confirmDialog"));
    QTest::qWait(50);
    EXPECT_EQ(orderRow(id)["status"].toString(), "ordered");

    // Cancel order: cancelled, receive buttons disabled, no cancel button.
    ASSERT_TRUE(clickChild(detail, "poCancelOrder"));
    box = qobject_cast<QMessageBox *>(waitForWindow("confirmDialog"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "confirmYes"));
    ASSERT_TRUE(
        waitFor([&] { return detail->findChild<QLabel *>("poDetailStatus")->text() == "Cancelled"; }));
    EXPECT_EQ(orderRow(id)["status"].toString(), "cancelled");
    EXPECT_FALSE(orderRow(id)["received_at"].isValid());
    // After cancelling, the receive buttons remain but are disabled.
    const auto receives = detail->findChildren<QPushButton *>("poLineReceive");
    ASSERT_EQ(receives.size(), 2);
    for (QPushButton *b : receives)
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(cancelButton(detail), nullptr);
    EXPECT_DOUBLE_EQ(inventory(beans).toDouble(), 10);
}

TEST_F(PurchaseOrdersTest, TheCancelQuestionOffersKeepingOrCancellingInEveryLanguage)
{
    const qint64 id = addOrder("Roastery", {{beans, 6}});
    openList(1);
    PurchaseOrderDetailScreen *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    // English again whatever fails below.
    const auto english = qScopeGuard([] { L10n::setLanguage("en"); });
    // The question is asked once per language, and each round must leave the order's status
    // ordered.
    for (const QString &language : L10n::languages()) {
        SCOPED_TRACE(language.toStdString());
        L10n::setLanguage(language);
        ASSERT_TRUE(clickChild(detail, "poCancelOrder"));
        ASSERT_NO_FATAL_FAILURE(expectKeepOrCancelAndEscape(language, "keepOrder", "confirmCancelOrder"));
        EXPECT_EQ(orderRow(id)["status"].toString(), "ordered");
    }
}

// With 25 orders at three window sizes, the last row after scrolling to the end must sit inside
// the viewport and above the floating add button.
TEST_F(PurchaseOrdersTest, TheAddButtonNeverCoversTheLastOrder)
{
    for (int i = 0; i < 25; ++i)
        addOrder(QStringLiteral("Supplier %1").arg(i), {{beans, 1}});
    shell->resize(1024, 600);
    openList(25);
    auto *scroll = list->findChild<QScrollArea *>("purchaseOrdersScroll");
    auto *add = list->findChild<QToolButton *>("purchaseOrdersAdd");
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(add, nullptr);
    for (const QSize size : {QSize(1024, 600), QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        shell->resize(size);
        // The zero wait and processEvents let the new size lay out before anything is measured.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        scrollToEnd(scroll);
        // The orders are newest first, so the last row is the first one stored.
        const QList<PurchaseOrder> &orders = list->orders();
        auto *last =
            list->findChild<QWidget *>(QString("purchaseOrderRow_%1").arg(orders.last().id.value_or(0)));
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(globalRect(scroll->viewport()).contains(globalRect(last)));
        EXPECT_LE(globalRect(last).bottom(), globalRect(add).top());
    }
}

TEST_F(PurchaseOrdersTest, AFailedWriteShowsItsErrorAndChangesNothing)
{
    const qint64 id = addOrder("Roastery", {{beans, 6}});
    const qint64 line = lineRows(id)[0]["id"].toLongLong();
    openList(1);
    PurchaseOrderDetailScreen *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    // The trigger aborts any update of order lines. Stock must still read 10 afterwards, so the
    // failed receive leaves inventory unchanged as well.
    sqlExec(dbPath(), "CREATE TRIGGER no_receipts BEFORE UPDATE ON purchase_order_lines "
                      "BEGIN SELECT RAISE(ABORT, 'the stock room is closed'); END");
    receive(detail, line, "2", "6");
    ASSERT_TRUE(waitFor([&] { return toast().contains("the stock room is closed"); }));
    EXPECT_DOUBLE_EQ(lineRows(id)[0]["qty_received"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(inventory(beans).toDouble(), 10);
    EXPECT_EQ(orderRow(id)["status"].toString(), "ordered");
    EXPECT_EQ(lineSubtitle(detail, line), "Ordered: 6 • Received: 0 • " + money(3) + "/Unit");
    // The cancel button still shows, because nothing was received.
    EXPECT_NE(cancelButton(detail), nullptr);

    // Receiving works again once the database takes it.
    sqlExec(dbPath(), "DROP TRIGGER no_receipts");
    receive(detail, line, "2", "6");
    EXPECT_TRUE(waitFor([&] { return lineSubtitle(detail, line).contains("Received: 2"); }));
    ASSERT_TRUE(clickChild(detail, "poDetailBack"));
    ASSERT_TRUE(
        waitFor([&] { return !shell->findChild<PurchaseOrderDetailScreen *>() && list->isVisible(); }));

    // A failed save keeps the new order's lines for another try.
    sqlExec(dbPath(), "CREATE TRIGGER no_orders BEFORE INSERT ON purchase_orders "
                      "BEGIN SELECT RAISE(ABORT, 'ordering is paused'); END");
    NewPurchaseOrderScreen *screen = newOrder();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(addLine(screen, "Mugs"));
    screen->findChild<QLineEdit *>("poSupplier")->setText("Potter");
    ASSERT_TRUE(clickChild(screen, "poSave"));
    ASSERT_TRUE(waitFor([&] { return toast().contains("ordering is paused"); }));
    EXPECT_EQ(orderCount(), 1);
    EXPECT_TRUE(
        sqlQuery(dbPath(), QString("SELECT * FROM purchase_order_lines WHERE purchase_order_id<>%1").arg(id))
            .isEmpty());
    // The drafts, the supplier text and an enabled Save all survive the failure, so the same save
    // can be tried again.
    EXPECT_EQ(screen->drafts().size(), 1);
    EXPECT_EQ(screen->findChild<QLineEdit *>("poSupplier")->text(), "Potter");
    EXPECT_TRUE(screen->findChild<QPushButton *>("poSave")->isEnabled());
    sqlExec(dbPath(), "DROP TRIGGER no_orders");
    QPointer<NewPurchaseOrderScreen> guard(screen);
    ASSERT_TRUE(clickChild(screen, "poSave"));
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_EQ(orderCount(), 2);
}

// The cashier lacks managePurchaseOrders. Cancelling the permission prompt must then open nothing
// and change nothing.
TEST_F(PurchaseOrdersTest, WhoMayNotManagePurchaseOrdersIsAsked)
{
    const qint64 id = addOrder("Roastery", {{beans, 6}});
    session.set(cashier);
    openList(1);

    // A new order: the prompt, cancelled: no screen.
    ASSERT_TRUE(clickChild(list, "purchaseOrdersAdd"));
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(50);
    EXPECT_EQ(shell->findChild<NewPurchaseOrderScreen *>(), nullptr);

    // Receiving and cancelling: the prompt, cancelled: no dialog, nothing changed.
    PurchaseOrderDetailScreen *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    for (const char *action : {"receive", "cancel"}) {
        SCOPED_TRACE(action);
        // For receive, the name resolves to the line card, and the receive button is looked up
        // inside it.
        const QString button = QString(action) == "receive"
                                   ? QString("poLine_%1").arg(lineRows(id)[0]["id"].toLongLong())
                                   : QString("poCancelOrder");
        // A click while the last prompt is still being answered is ignored: click until asked.
        box = nullptr;
        // Up to 20 clicks with a 250 ms wait each, until the prompt appears.
        for (int i = 0; i < 20 && !box; ++i) {
            if (QString(action) == "receive")
                QTest::mouseClick(
                    detail->findChild<QWidget *>(button)->findChild<QPushButton *>("poLineReceive"),
                    Qt::LeftButton);
            else
                ASSERT_TRUE(clickChild(detail, button));
            box = waitForWindow("noPermissionDialog", 250);
        }
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
        ASSERT_TRUE(windowGone("noPermissionDialog"));
        QTest::qWait(50);
        // Neither the receive dialog nor the cancel question may follow a cancelled prompt.
        EXPECT_EQ(waitForWindow("receiveQtyDialog", 50), nullptr);
        EXPECT_EQ(waitForWindow("confirmDialog", 50), nullptr);
    }
    EXPECT_EQ(orderRow(id)["status"].toString(), "ordered");
    EXPECT_TRUE(toast().isEmpty());
}

TEST_F(PurchaseOrdersTest, StatusLabelsAndColours)
{
    EXPECT_EQ(statusLabel("ordered"), "Ordered");
    EXPECT_EQ(statusLabel("received"), "Received");
    EXPECT_EQ(statusLabel("cancelled"), "Cancelled");
    // An unknown status falls back to the ordered label and colour.
    EXPECT_EQ(statusLabel("lost"), "Ordered");
    EXPECT_EQ(statusColor("lost"), statusColor("ordered"));
    EXPECT_NE(statusColor("received"), statusColor("ordered"));
    EXPECT_NE(statusColor("cancelled"), statusColor("received"));
}

TEST_F(PurchaseOrdersTest, AnOrderThatIsGoneSaysSo)
{
    // Id 999 was never inserted, so the screen has no order to load.
    auto *detail = new PurchaseOrderDetailScreen(db, session, settings, 999);
    HomeShell::pushScreen(shell->currentSection(), detail);
    EXPECT_TRUE(waitFor([&] {
        auto *missing = detail->findChild<QLabel *>("poDetailMissing");
        return missing && missing->isVisible();
    }));
    EXPECT_EQ(detail->findChild<QLabel *>("poDetailMissing")->text(),
              "This purchase order no longer exists.");
    EXPECT_FALSE(detail->order().has_value());
    // deleteLater lets the event loop destroy the screen once the test body returns.
    detail->deleteLater();
}

TEST_F(PurchaseOrdersTest, QuantitiesShowWithoutFloatNoiseAndAnUnchangedFillReceivesAll)
{
    // 0.1 + 0.2 is not exactly 0.3 as a double. The detail must still show 0.3, and the prefilled
    // 0.3, left as it is, must receive the exact stored value.
    const qint64 id = addOrder("Roastery", {{beans, 0.1 + 0.2}});
    const qint64 line = lineRows(id)[0]["id"].toLongLong();
    openList(1);
    PurchaseOrderDetailScreen *detail = openDetail(id);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(lineSubtitle(detail, line), "Ordered: 0.3 • Received: 0 • " + money(3) + "/Unit");
    // The fill reads 0.3 and, left as it is, stands for all that is still to come.
    receive(detail, line, "0.3", "0.3");
    ASSERT_TRUE(waitFor([&] { return detail->findChild<QLabel *>("poDetailStatus")->text() == "Received"; }));
    // EXPECT_EQ rather than EXPECT_DOUBLE_EQ: the received amount must equal the stored 0.1 + 0.2
    // bit for bit, so that the line counts as complete.
    EXPECT_EQ(lineRows(id)[0]["qty_received"].toDouble(), 0.1 + 0.2);
    EXPECT_EQ(inventory(beans).toDouble(), 10 + (0.1 + 0.2));
}
