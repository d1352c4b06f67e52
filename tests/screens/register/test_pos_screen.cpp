/*
 * Runs the register inside a HomeShell over a temporary database and settings file. SetUp seeds
 * two staff members, of whom only Cara may sell, and items that differ in barcode, stock, tax rate
 * and variants. Tests press widgets by object name and scan by typing into the barcode field and
 * pressing Return. They read the cart through PosScreen, totals from labels, and stored documents
 * either through the program's own connection, which waits behind queued work, or straight from
 * the file. A busy worker is made by queueing a sleeping job on db.run, failing writes by SQLite
 * triggers added with sqlExec, and most tests check the barcode field gets the keyboard back after
 * each sheet.
 */
#include "answers_delivered.h"
#include "data/db.h"
#include "db_support.h"
#include "text/format.h"
#include "text/l10n.h"
#include "modal_helpers.h"
#include "on_screen.h"
#include "access/pin_hash.h"
#include "sales/catalog_model.h"
#include "screens/register/pos_cart_view.h"
#include "screens/register/pos_catalog_tiles.h"
#include "screens/register/pos_screen.h"
#include "screens/shell/home_shell.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "widgets/numpad.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class PosScreenTest : public ::testing::Test
{
public:
    // Declared before settings and db, whose files live inside it; members are built in
    // declaration order.
    TempDir tmp;
    // The file db opens, reached by sqlExec and sqlQuery directly rather than through the
    // program's queue.
    QString dbPath() const { return tmp.path("korvanta.db"); }
    AppSettings settings{tmp.path("settings.ini")};
    AppDb db{dbPath()};
    ActiveStaffSession session;
    // Made by open(); reset() destroys the shell along with its register, which the language and
    // locked-folder tests rely on.
    std::unique_ptr<HomeShell> shell;
    // Cara has the sell permission and Sam has none; SetUp makes Cara the session's member.
    Staff cara, sam;
    // Item ids filled by SetUp: tea has its own 10 % rate, cake a stock of 5, the sandwich a stock
    // of 0, bread no barcode, and the shirt a variant M with barcode 444.
    qint64 tea = 0, cake = 0, soldOut = 0, noCode = 0, shirt = 0, shirtM = 0;

    void SetUp() override
    {
        // With IT as the business country, an item without its own rate is taxed at 22 %, as the
        // tile test checks on the cake.
        settings.businessCountryCode = QStringLiteral("IT");
        // Points mode, so a customer's points can be redeemed from the cart.
        settings.loyaltyMode = QStringLiteral("points");
        cara = addMember("Cara", "1111", {"sell"});
        sam = addMember("Sam", "2222", {});
        session.set(cara);
        tea = addItem("Tea", 2.50, "111", {}, 10.0);
        cake = addItem("Cake", 4.00, "222", 5.0);
        soldOut = addItem("Sandwich", 5.00, "333", 0.0);
        noCode = addItem("Bread", 1.00, "");
        shirt = addItem("Shirt", 15, "");
        shirtM = addItem("Shirt (M)", 16, "444", {}, {}, shirt, "M");
    }
    // L10n's language is global and outlives the fixture, so it is set back to English after each
    // test.
    void TearDown() override { L10n::setLanguage(QStringLiteral("en")); }

    Staff addMember(const QString &name, const QString &pin, const QStringList &permissions)
    {
        Staff s;
        s.name = name;
        // A fresh salt per member; the PIN is stored only as its hash with that salt.
        s.pinSalt = generateSalt();
        s.pinHash = hashPin(pin, s.pinSalt);
        s.permissions = permissions;
        s.id = await(db.insertStaff(s));
        return s;
    }

    // An empty optional leaves stock or rate unset; parent and label make the item a variant of
    // another item.
    qint64 addItem(const char *name, double price, const char *barcode, std::optional<double> stock = {},
                   std::optional<double> rate = {}, OptId parent = {}, const char *label = "")
    {
        Item i;
        i.name = QString::fromUtf8(name);
        i.price = price;
        i.barcode = QString::fromUtf8(barcode);
        i.inventory = stock;
        i.taxPercent = rate;
        i.parentItemId = parent;
        i.variantLabel = QString::fromUtf8(label);
        return await(db.insertItem(i));
    }

    Customer addCustomer(const char *name, double points, qint64 punches)
    {
        Customer c;
        c.name = QString::fromUtf8(name);
        c.id = await(db.insertCustomer(c));
        // The loyalty row is written straight into the file with the given points and punches;
        // arg() fills %1, %2 and %3 in order.
        sqlExec(dbPath(),
                QStringLiteral("INSERT INTO loyalty_accounts (customer_id, points_balance, punch_count) "
                               "VALUES (%1, %2, %3)")
                    .arg(*c.id)
                    .arg(points)
                    .arg(punches));
        return c;
    }

    // The shell with the register as its first section, on the test's own settings.
    PosScreen *open()
    {
        // The factory makes a PosScreen only for the PointOfSale section and returns nullptr for
        // the others. Assigning to shell destroys any earlier shell once the new one is built.
        shell =
            std::make_unique<HomeShell>(db, session, nullptr, [this](int index, HomeShell *s) -> QWidget * {
                return index == HomeShell::PointOfSale ? new PosScreen(db, session, settings, s) : nullptr;
            });
        shell->resize(1200, 800);
        shell->show();
        PosScreen *p = pos();
        EXPECT_NE(p, nullptr);
        // The register is ready once its catalog has loaded and a customer, the walk-in one at
        // first, is set. EXPECT rather than ASSERT, so p is returned either way.
        EXPECT_TRUE(waitFor([&] { return p->catalog().isCurrent() && p->cart().customer().has_value(); }));
        EXPECT_TRUE(waitFor([&] { return barcodeHasFocus(); }))
            << "the barcode field has the focus at opening";
        return p;
    }
    // Null when another section is shown or the register has been destroyed.
    PosScreen *pos() const { return qobject_cast<PosScreen *>(shell->currentSection()); }
    QLineEdit *barcode() const { return shell->findChild<QLineEdit *>("posBarcode"); }
    // Where the register's window keeps the keyboard. The offscreen platform gives no window
    // back its activation once a dialog has closed, so the window's own focus widget is what
    // tells; tests move the focus away first, so only the register can bring it back.
    bool barcodeHasFocus() const { return shell->focusWidget() == barcode(); }
    // Puts the keyboard in the search field, so a later barcodeHasFocus() shows that the register
    // moved it back; the ASSERT stops only this helper.
    void moveFocusAway() const
    {
        shell->findChild<QLineEdit *>("posSearch")->setFocus();
        ASSERT_FALSE(barcodeHasFocus());
    }
    // Rows read through the program's own connection, which waits for its own writes.
    QList<QVariantMap> rows(const QString &sql)
    {
        // sqlQuery on dbPath() reads the file at once instead; the left-mid-save test uses it to
        // look past a sale still in the queue.
        return await(db.run([sql](SqlConn &c) { return c.query(sql); }));
    }
    QString toast() const
    {
        // Empty text when no toast widget exists.
        auto *t = shell->findChild<QLabel *>("toast");
        return t ? t->text() : QString();
    }
    QPushButton *button(const char *name) const { return shell->findChild<QPushButton *>(name); }
    QString valueOf(const char *name) const
    {
        auto *l = shell->findChild<QLabel *>(name);
        return l ? l->text() : QString();
    }

    void scan(const QString &text)
    {
        // Focus first, so the keys land in the barcode field as a keyboard-style scanner's would;
        // Return submits the code.
        barcode()->setFocus();
        QTest::keyClicks(barcode(), text);
        QTest::keyClick(barcode(), Qt::Key_Return);
    }
    // Row of the item in the catalog as currently filtered, or −1 when the search hides it.
    int rowOf(qint64 itemId) const
    {
        const auto &items = pos()->catalog().items();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].id == itemId)
                return i;
        return -1;
    }
    void clickTile(qint64 itemId)
    {
        auto *grid = shell->findChild<CatalogGrid *>("posTiles");
        // For row −1 both the index and its rectangle are invalid, which the assert catches.
        const QRect r = grid->visualRect(grid->model()->index(rowOf(itemId), 0));
        ASSERT_TRUE(r.isValid());
        // Clicked at the centre of the tile's rectangle in the grid's viewport.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Types `text` on the keypad that opens and saves it.
    void answerNumpad(const QString &text)
    {
        // Same steps as the checkout test's answer(): empty the suggested amount, tap each
        // character, save, and wait for the amount to arrive.
        auto *pad = qobject_cast<NumpadDialog *>(waitForWindow("numpadDialog"));
        ASSERT_NE(pad, nullptr);
        while (!pad->buffer().isEmpty())
            pad->backspace();
        for (QChar c : text)
            pad->tap(QString(c));
        ASSERT_TRUE(clickChild(pad, "numpadSave"));
        ASSERT_TRUE(closedAndAnswered("numpadDialog"));
    }
    // Null once the checkout has closed.
    QWidget *checkout() const { return shell->findChild<QWidget *>("checkoutScreen"); }
    // Goes through the program's connection, so the count includes writes queued before it.
    qint64 invoiceCount() { return testsupport::await(db.invoices({})).size(); }
    void charge()
    {
        // Charge must be enabled; the locked-folder test shows a case where it is not.
        ASSERT_TRUE(button("posCharge")->isEnabled());
        QTest::mouseClick(button("posCharge"), Qt::LeftButton);
        // The checkout shows inside the shell, so it is found as a child rather than as a separate
        // window.
        ASSERT_TRUE(waitFor([&] { return checkout() && checkout()->isVisible(); }));
    }
    void pay(const char *method, const QString &amount)
    {
        // Opens the method's keypad inside the checkout and saves the amount on it.
        ASSERT_TRUE(clickChild(checkout(), QString("checkoutMethod_") + method));
        answerNumpad(amount);
    }
};

} // namespace

TEST_F(PosScreenTest, BarcodeFieldFindsTrimsAndClears)
{
    PosScreen *p = open();
    // The surrounding spaces are trimmed, so 111 finds the tea, and the field is emptied for the
    // next scan.
    scan("  111 ");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    EXPECT_EQ(p->cart().line(0).item.id, OptId(tea));
    EXPECT_TRUE(barcode()->text().isEmpty());

    // An unknown code adds nothing and says so in a toast.
    scan("999");
    ASSERT_TRUE(waitFor([&] { return toast() == L10n::t("barcodeNotFound"); }));
    EXPECT_EQ(p->cart().lineCount(), 1);

    // Blank text looks nothing up: itemByBarcode("") would find an item without a barcode.
    ASSERT_TRUE(await(db.itemByBarcode(QString())).has_value());
    // The assert above is what gives this step meaning: an empty barcode does match an item, bread
    // or the shirt, so a blank scan must not be looked up at all.
    scan("   ");
    // No change is expected, so the worker is drained to be sure no lookup is still on its way.
    ASSERT_TRUE(workerAnswered(db));
    EXPECT_EQ(p->cart().lineCount(), 1);
    EXPECT_TRUE(barcode()->text().isEmpty());

    // A scanned code of an item in the cart adds to its line; a variant's code adds the variant
    // without asking; an item at stock 0 is added by its code.
    scan("111");
    scan("444");
    scan("333");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 3; }));
    EXPECT_EQ(p->cart().line(0).qty, 2);
    EXPECT_EQ(p->cart().line(1).item.id, OptId(shirtM));
    EXPECT_EQ(p->cart().line(2).item.id, OptId(soldOut));
    EXPECT_TRUE(barcodeHasFocus());

    // The scan button's page answers a code the same way (here typed: no camera on this machine).
    moveFocusAway();
    // posScan opens a separate scanner window with a field for typing a code.
    ASSERT_TRUE(clickChild(shell.get(), "posScan"));
    QWidget *scanner = waitForWindow("barcodeScannerScreen");
    ASSERT_NE(scanner, nullptr);
    ASSERT_TRUE(waitFor([&] { return scanner->findChild<QLineEdit *>("scannerCodeField")->isVisible(); }));
    ASSERT_TRUE(typeInto(scanner, "scannerCodeField", " 222 ", true));
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 4; }));
    EXPECT_EQ(p->cart().line(3).item.id, OptId(cake));
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); })) << "the focus comes back after the scanner";
}

// The worker busy longer than the gap between two scans (a sale being written, a photo read, a
// file held by another program): the codes still go into the cart in the order scanned, each
// after the one before, with its quantity.
TEST_F(PosScreenTest, ScansBehindABusyWorkerGoInInTheOrderScanned)
{
    PosScreen *p = open();
    struct Case
    {
        QStringList codes;
        QList<std::pair<qint64, double>> lines;
    };
    // Each case lists the codes scanned and the lines expected. A repeated code adds to its first
    // line (222, 111, 222 gives cake 2 then tea 1), and an unknown code (999) drops out without
    // holding up the ones behind it.
    const Case cases[] = {
        {{"111", "222", "444"}, {{tea, 1}, {cake, 1}, {shirtM, 1}}},
        {{"222", "111", "222"}, {{cake, 2}, {tea, 1}}},
        {{"444", "999", "111"}, {{shirtM, 1}, {tea, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codes.join(' ').toStdString());
        // Each case starts from an empty cart.
        p->resetSale();
        ASSERT_TRUE(waitFor([&] { return p->cart().isEmpty(); }));
        // Holds the worker 80 ms; scans 30 ms apart then queue behind it.
        db.run([](SqlConn &) { QThread::msleep(80); });
        for (int i = 0; i < c.codes.size(); ++i) {
            if (i > 0)
                QTest::qWait(30);
            scan(c.codes[i]);
        }
        ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == c.lines.size(); }));
        // Once the count matches, the worker is drained and the count checked again, so a late
        // extra line would show.
        ASSERT_TRUE(workerAnswered(db));
        ASSERT_EQ(p->cart().lineCount(), c.lines.size());
        for (int i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(p->cart().line(i).item.id, OptId(c.lines[i].first)) << "line " << i;
            EXPECT_EQ(p->cart().line(i).qty, c.lines[i].second) << "line " << i;
        }
    }

    // An item with variants scanned first: its picker holds the scans after it until it is
    // answered, and the variant chosen comes first.
    sqlExec(dbPath(), QString("UPDATE items SET barcode='555' WHERE id=%1").arg(shirt));
    p->resetSale();
    ASSERT_TRUE(waitFor([&] { return p->cart().isEmpty(); }));
    db.run([](SqlConn &) { QThread::msleep(80); });
    // Just above, the parent shirt was given the barcode 555, so this scan opens the variant
    // picker, and the tea and cake scans after it must wait.
    scan("555");
    QTest::qWait(30);
    scan("111");
    QTest::qWait(30);
    scan("222");
    QWidget *picker = waitForWindow("pickerSheet");
    ASSERT_NE(picker, nullptr);
    // Even with the worker drained, neither the tea nor the cake has reached the cart.
    ASSERT_TRUE(workerAnswered(db));
    EXPECT_TRUE(p->cart().isEmpty()) << "the later scans wait behind the picker";
    auto *list = picker->findChild<QListWidget *>("pickerList");
    // The shirt's one variant, M.
    ASSERT_EQ(list->count(), 1);
    // Choosing M releases the held scans; the cart then reads shirt M, tea, cake.
    emit list->itemClicked(list->item(0));
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 3; }));
    EXPECT_EQ(p->cart().line(0).item.id, OptId(shirtM));
    EXPECT_EQ(p->cart().line(1).item.id, OptId(tea));
    EXPECT_EQ(p->cart().line(2).item.id, OptId(cake));
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); }));
}

TEST_F(PosScreenTest, TilesAddMergeAndDimmedTilesIgnoreClicks)
{
    PosScreen *p = open();
    for (int i = 0; i < 3; ++i)
        clickTile(cake);
    // Three clicks on the same tile merge into one line with quantity 3.
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1 && p->cart().line(0).qty == 3; }));
    EXPECT_EQ(p->cart().line(0).taxPercent, 22) << "Italy's first rate for an item without its own";
    // The sandwich's stock is 0, so its tile is dimmed; a scan of its code added it in the barcode
    // test, but a click here does not.
    clickTile(soldOut);
    ASSERT_TRUE(workerAnswered(db));
    EXPECT_EQ(p->cart().lineCount(), 1) << "a dimmed tile ignores clicks";
    EXPECT_TRUE(barcodeHasFocus()) << "tiles take no focus";

    // An item with variants asks which; dismissing the picker adds nothing.
    moveFocusAway();
    // The shirt has a variant, so its tile opens the picker instead of adding a line.
    clickTile(shirt);
    QWidget *picker = waitForWindow("pickerSheet");
    ASSERT_NE(picker, nullptr);
    QTest::keyClick(picker, Qt::Key_Escape);
    // Escape dismisses the picker; nothing is added, and the barcode field gets the keyboard back.
    ASSERT_TRUE(closedAndAnswered("pickerSheet"));
    EXPECT_EQ(p->cart().lineCount(), 1);
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); }));
    clickTile(shirt);
    picker = waitForWindow("pickerSheet");
    ASSERT_NE(picker, nullptr);
    auto *list = picker->findChild<QListWidget *>("pickerList");
    ASSERT_EQ(list->count(), 1);
    emit list->itemClicked(list->item(0));
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 2; }));
    EXPECT_EQ(p->cart().line(1).item.id, OptId(shirtM));

    // The search filters on each keystroke.
    QTest::keyClicks(shell->findChild<QLineEdit *>("posSearch"), "ca");
    // "ca" leaves a single item, the cake.
    ASSERT_TRUE(waitFor([&] { return p->catalog().isCurrent() && p->catalog().rowCount() == 1; }));
    // keyClicks appends, so the search is now "caxyz", which matches nothing and shows the
    // empty-catalog text.
    QTest::keyClicks(shell->findChild<QLineEdit *>("posSearch"), "xyz");
    ASSERT_TRUE(waitFor([&] { return p->catalog().isCurrent() && p->catalog().rowCount() == 0; }));
    EXPECT_TRUE(shell->findChild<QLabel *>("posNoItems")->isVisible());
}

TEST_F(PosScreenTest, CartRowsKeypadsAndOneRowRedrawn)
{
    PosScreen *p = open();
    scan("111");
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 2; }));
    auto *lines = shell->findChild<CartLinesView *>("posCartLines");
    // Rows are built and shown asynchronously; the wait lasts until row 1 is visible.
    ASSERT_TRUE(waitFor([&] { return lines->row(1)->isVisible(); }));
    // Redraw count before the change, to count the redraws one plus causes.
    const int before = lines->drawCount();
    QTest::mouseClick(lines->row(1)->findChild<QToolButton *>("posLinePlus"), Qt::LeftButton);
    EXPECT_EQ(p->cart().line(1).qty, 2);
    EXPECT_EQ(lines->drawCount(), before + 1) << "one changed line redraws one row";
    EXPECT_EQ(lines->row(1)->findChild<QPushButton *>("posLineQty")->text(), "2");
    // 2 × 4.00 = 8 for the cake's line.
    EXPECT_EQ(lines->row(1)->findChild<QLabel *>("posLineAmount")->text(), money(8));
    EXPECT_TRUE(barcodeHasFocus());

    // Price keypad: titled with the item's name, its result the line's price.
    moveFocusAway();
    QTest::mouseClick(lines->row(0)->findChild<QPushButton *>("posLinePrice"), Qt::LeftButton);
    QWidget *pad = waitForWindow("numpadDialog");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->windowTitle(), L10n::t("price") + " — Tea");
    answerNumpad("0");
    EXPECT_EQ(p->cart().lineCount(), 2) << "a price of 0 keeps the line";
    EXPECT_EQ(p->cart().line(0).price, 0);
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); })) << "the focus comes back after the keypad";

    // Quantity keypad: 0 removes the line.
    QTest::mouseClick(lines->row(0)->findChild<QPushButton *>("posLineQty"), Qt::LeftButton);
    answerNumpad("0");
    ASSERT_EQ(p->cart().lineCount(), 1);
    EXPECT_EQ(lines->rowCount(), 1);
    EXPECT_EQ(p->cart().line(0).item.id, OptId(cake));

    // Minus on a line of 1 removes it; the empty text shows again.
    QTest::mouseClick(lines->row(0)->findChild<QToolButton *>("posLineMinus"), Qt::LeftButton);
    // The cake was at 2: the first minus left 1, and this second one removes the line.
    QTest::mouseClick(lines->row(0)->findChild<QToolButton *>("posLineMinus"), Qt::LeftButton);
    EXPECT_TRUE(p->cart().isEmpty());
    EXPECT_TRUE(shell->findChild<QLabel *>("posEmptyCart")->isVisible());
    EXPECT_FALSE(button("posCharge")->isEnabled()) << "Charge needs a line";
}

// A quantity too long for the cart's narrow column ends in "…" with the whole figure as its
// tooltip, instead of showing only the digits that happen to fit.
TEST_F(PosScreenTest, AQuantityThatDoesNotFitIsElidedWithTheWholeValueAsTooltip)
{
    PosScreen *p = open();
    scan("111");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    auto *lines = shell->findChild<CartLinesView *>("posCartLines");
    ASSERT_TRUE(waitFor([&] { return lines->row(0)->isVisible(); }));
    auto qtyButton = [&] {
        return lines->row(0)->findChild<ElidingButton *>("posLineQty");
    };
    ASSERT_NE(qtyButton(), nullptr);
    // Short and long values in turn, whole and decimal, so a value that fits right after one that
    // did not must show whole again with no tooltip.
    const struct
    {
        const char *typed;
        bool elided;
    } cases[] = {{"12", false}, {"999999999999", true}, {"1.5", false}, {"123456.5", true}, {"7", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::mouseClick(qtyButton(), Qt::LeftButton);
        answerNumpad(QString::fromLatin1(c.typed));
        // text() holds the whole value, while displayedText() is what is drawn.
        ASSERT_TRUE(waitFor([&] { return qtyButton()->text() == QString::fromLatin1(c.typed); }));
        ElidingButton *b = qtyButton();
        EXPECT_EQ(b->isElided(), c.elided) << b->displayedText().toStdString();
        if (c.elided) {
            EXPECT_TRUE(b->displayedText().endsWith(QStringLiteral("…")));
            EXPECT_EQ(b->toolTip(), QString::fromLatin1(c.typed));
        } else {
            EXPECT_EQ(b->displayedText(), QString::fromLatin1(c.typed));
            EXPECT_TRUE(b->toolTip().isEmpty());
        }
        // Whatever is drawn fits within the button's width.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->displayedText()), b->width());
    }
}

TEST_F(PosScreenTest, DiscountPromotionAndTotals)
{
    Promotion promo;
    promo.name = QStringLiteral("Tea & cake");
    promo.kind = QStringLiteral("percent_off");
    promo.value = 10;
    // 10 % off, limited to the tea by setPromotionItems.
    const qint64 promoId = await(dbsupport::insertPromotion(db, promo));
    await(dbsupport::setPromotionItems(db, promoId, {tea}));

    PosScreen *p = open();
    scan("111");
    scan("111");
    scan("222");
    // Tea 2 × 2.50 = 5.00 at 10 % and cake 4.00 at 22 %: subtotal 9, taxes 0.50 and 0.88, total
    // 10.38.
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 2; }));
    EXPECT_EQ(valueOf("posSubtotalValue"), money(9));
    EXPECT_EQ(valueOf("posTax_22"), money(0.88));
    EXPECT_EQ(valueOf("posTax_10"), money(0.5));
    EXPECT_EQ(button("posCharge")->text(), L10n::t("charge") + "  " + money(10.38));

    QTest::mouseClick(button("posDiscount"), Qt::LeftButton);
    // A discount of 1, shown on the button and as its own line.
    answerNumpad("1");
    EXPECT_EQ(button("posDiscount")->text(), L10n::t("discount") + ": " + money(1));
    EXPECT_EQ(valueOf("posDiscountValue"), "- " + money(1));

    QTest::mouseClick(button("posPromotion"), Qt::LeftButton);
    QWidget *picker = waitForWindow("pickerSheet");
    ASSERT_NE(picker, nullptr);
    auto *list = picker->findChild<QListWidget *>("pickerList");
    ASSERT_EQ(list->count(), 1);
    emit list->itemClicked(list->item(0));
    ASSERT_TRUE(waitFor([&] { return p->cart().promotion().has_value(); }));
    EXPECT_EQ(button("posPromotion")->text(), "Tea && cake") << "a name from the data is shown as it is";
    EXPECT_EQ(valueOf("posPromotionValue"), "- " + money(0.5)) << "10 % of the tea only";
    // 9 − 1 − 0.5 + 1.38 = 8.88: the taxes stay at 0.88 + 0.50 after the discount and the
    // promotion.
    EXPECT_DOUBLE_EQ(p->cart().pricing().total, 9 - 1 - 0.5 + 1.38);
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); }));

    // One tap removes it.
    QTest::mouseClick(button("posPromotion"), Qt::LeftButton);
    // With a promotion applied, one tap on its button removes it, and its value line is gone.
    EXPECT_FALSE(p->cart().promotion());
    EXPECT_EQ(button("posPromotion")->text(), L10n::t("applyPromotion"));
    EXPECT_EQ(shell->findChild<QLabel *>("posPromotionValue"), nullptr);
}

TEST_F(PosScreenTest, CustomerSheetLoyaltySwitchesAndClear)
{
    // Ada has 120 points and 10 punches; Bo has neither.
    const Customer ada = addCustomer("Ada", 120, 10);
    addCustomer("Bo", 0, 0);
    PosScreen *p = open();
    EXPECT_EQ(shell->findChild<QLabel *>("posCustomerName")->text(), L10n::t("walkingCustomer"));
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));

    moveFocusAway();
    QTest::mouseClick(button("posChangeCustomer"), Qt::LeftButton);
    QWidget *sheet = waitForWindow("posCustomerSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(waitFor([&] { return sheet->findChild<QLineEdit *>("posCustomerSearch")->hasFocus(); }));
    auto *list = sheet->findChild<QListWidget *>("posCustomerList");
    // The walk-in customer plus Ada and Bo.
    ASSERT_EQ(list->count(), 3);
    // "AD" typed in capitals still finds Ada, and the walk-in row stays.
    QTest::keyClicks(sheet->findChild<QLineEdit *>("posCustomerSearch"), "AD");
    ASSERT_EQ(list->count(), 2) << "the walk-in customer is always listed";
    // item(1) is Ada, below the walk-in row.
    emit list->itemClicked(list->item(1));
    ASSERT_TRUE(waitFor([&] { return p->cart().loyaltyAccount().has_value(); }));
    EXPECT_EQ(p->cart().customer()->id, ada.id);
    EXPECT_EQ(shell->findChild<QLabel *>("posCustomerName")->text(), "Ada");
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); })) << "the focus comes back after the sheet";

    auto *points = shell->findChild<QCheckBox *>("posRedeemPoints");
    auto *punch = shell->findChild<QCheckBox *>("posRedeemPunchCard");
    ASSERT_TRUE(points->isVisible());
    EXPECT_EQ(points->text(), L10n::t("redeemPoints") + " (120 " + L10n::t("points") + ")");
    EXPECT_TRUE(punch->isVisible());
    // Clicked 6 px from the left edge, on the box itself rather than its text.
    QTest::mouseClick(points, Qt::LeftButton, {}, QPoint(6, points->height() / 2));
    EXPECT_TRUE(p->cart().redeemPoints());
    // 120 points take 1.20 off.
    EXPECT_EQ(valueOf("posLoyaltyValue"), "- " + money(1.20));
    QTest::mouseClick(punch, Qt::LeftButton, {}, QPoint(6, punch->height() / 2));
    // The punch card takes 4 off, the price of the cake, the cart's only line.
    EXPECT_EQ(valueOf("posPunchCardValue"), "- " + money(4));

    // Back to the walk-in customer: both rewards go.
    QTest::mouseClick(button("posCustomerRow"), Qt::LeftButton);
    // The customer row opens the same sheet; item(0) is the walk-in customer, whose choice drops
    // both rewards.
    sheet = waitForWindow("posCustomerSheet");
    ASSERT_NE(sheet, nullptr);
    list = sheet->findChild<QListWidget *>("posCustomerList");
    emit list->itemClicked(list->item(0));
    ASSERT_TRUE(waitFor([&] { return !p->cart().loyaltyAccount(); }));
    EXPECT_FALSE(p->cart().redeemPoints());
    EXPECT_FALSE(p->cart().redeemPunchCard());
    EXPECT_FALSE(points->isVisible());
    EXPECT_FALSE(punch->isVisible());

    // Clear asks first; Cancel keeps the cart, Delete empties it.
    moveFocusAway();
    auto *clear = shell->findChild<QToolButton *>("posClearCart");
    // Clear asks in a confirm dialog first; No keeps the one line.
    QTest::mouseClick(clear, Qt::LeftButton);
    QWidget *box = waitForWindow("confirmDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "confirmNo"));
    ASSERT_TRUE(closedAndAnswered("confirmDialog"));
    EXPECT_EQ(p->cart().lineCount(), 1);
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    ASSERT_TRUE(waitFor([&] { return p->cart().isEmpty(); }));
    EXPECT_FALSE(clear->isVisible());
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); }));
}

TEST_F(PosScreenTest, SaleWithTipAndTwoPayments)
{
    PosScreen *p = open();
    scan("111");
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 2; }));
    // Tea 2.50 at 10 %, cake 4.00 at 22 %: total 7.63.
    EXPECT_DOUBLE_EQ(p->cart().pricing().total, 2.5 + 4 + 0.25 + 0.88);
    charge();
    QWidget *c = checkout();
    EXPECT_TRUE(waitFor([&] { return shell->focusWidget() == c; })) << "the keyboard goes to the checkout";
    EXPECT_FALSE(c->findChild<QPushButton *>("checkoutConfirm")->isEnabled());
    EXPECT_EQ(c->findChild<QPushButton *>("checkoutSplit"), nullptr) << "no tab, no split";

    ASSERT_TRUE(clickChild(c, "checkoutTip"));
    QWidget *tips = waitForWindow("tipSheet");
    ASSERT_NE(tips, nullptr);
    // A 10 % tip: 7.63 × 0.1 = 0.763, for a grand total of 8.393.
    ASSERT_TRUE(clickChild(tips, "tipOption_1"));
    ASSERT_TRUE(closedAndAnswered("tipSheet"));
    EXPECT_EQ(c->findChild<QPushButton *>("checkoutTip")->text(), L10n::t("tip") + ": " + money(0.763));
    EXPECT_EQ(c->findChild<QLabel *>("checkoutGrandTotal")->text(), money(7.63 * 1.1));

    // Card 5 leaves 3.393 to pay.
    pay("card", "5");
    EXPECT_TRUE(c->findChild<QLabel *>("checkoutRemaining")->isVisible());
    // Cash 10 overpays: the change is 15 − 8.393 = 6.607.
    pay("cash", "10");
    EXPECT_TRUE(c->findChild<QLabel *>("checkoutChange")->isVisible());
    EXPECT_EQ(c->findChild<QLabel *>("checkoutChange")->text(),
              L10n::t("changeDue") + ": " + money(15 - 7.63 * 1.1));
    ASSERT_TRUE(clickChild(c, "checkoutConfirm"));

    ASSERT_TRUE(waitFor([&] { return invoiceCount() == 1; }));
    ASSERT_TRUE(waitFor([&] { return shell->findChild<QWidget *>("invoiceDetailScreen") != nullptr; }));
    // The first document is numbered INV-0001; its total leaves out the tip, which is stored on
    // its own.
    const auto doc = rows("SELECT * FROM invoices").first();
    EXPECT_EQ(doc.value("number").toString(), "INV-0001");
    EXPECT_EQ(doc.value("doc_type").toString(), "receipt");
    EXPECT_NEAR(doc.value("total").toDouble(), 7.63, 1e-9);
    EXPECT_NEAR(doc.value("tip_amount").toDouble(), 0.763, 1e-9);
    EXPECT_TRUE(doc.value("customer_id").isNull());
    EXPECT_EQ(doc.value("staff_name").toString(), "Cara");
    const auto payments = rows("SELECT method, amount FROM invoice_payments ORDER BY id");
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments[0].value("method").toString(), "card");
    EXPECT_DOUBLE_EQ(payments[0].value("amount").toDouble(), 5);
    EXPECT_EQ(payments[1].value("method").toString(), "cash");
    EXPECT_NEAR(payments[1].value("amount").toDouble(), 7.63 * 1.1 - 5, 1e-9) << "the change is not stored";
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM invoice_lines").first().value("n").toInt(), 2);

    // The register is empty for the walk-in customer; going back shows it with the focus.
    EXPECT_TRUE(p->cart().isEmpty());
    EXPECT_TRUE(p->cart().isWalkIn());
    EXPECT_FALSE(p->isSelling());
    ASSERT_TRUE(clickChild(shell->findChild<QWidget *>("invoiceDetailScreen"), "detailBack"));
    ASSERT_TRUE(waitFor([&] { return p->isVisible() && barcodeHasFocus(); }))
        << "the focus is back in the barcode field after the sale";
}

TEST_F(PosScreenTest, CheckoutBackChangesNothingAndChargeOpensOneCheckout)
{
    PosScreen *p = open();
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    moveFocusAway();
    // Two quick clicks on Charge must still open only one checkout.
    QTest::mouseClick(button("posCharge"), Qt::LeftButton);
    QTest::mouseClick(button("posCharge"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return checkout() != nullptr; }));
    // Gives a second checkout time to appear before counting them.
    QTest::qWait(50);
    EXPECT_EQ(shell->findChildren<QWidget *>("checkoutScreen").size(), 1);
    pay("cash", "5");
    // Escape is a shortcut of the active window; the offscreen platform gives no window its
    // activation back once the keypad has closed, as a desktop does.
    shell->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    // Escape closes the checkout: no document, and the cart and Charge stay as they were.
    QTest::keyClick(checkout(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return checkout() == nullptr; }));
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); })) << "the focus comes back after the checkout";
    EXPECT_EQ(invoiceCount(), 0);
    EXPECT_EQ(p->cart().lineCount(), 1);
    EXPECT_FALSE(p->isSelling());
    EXPECT_TRUE(button("posCharge")->isEnabled());
}

TEST_F(PosScreenTest, ConfirmTwiceAndEnterGiveOneDocument)
{
    PosScreen *p = open();
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    charge();
    pay("cash", "10");
    auto *confirm = checkout()->findChild<QPushButton *>("checkoutConfirm");
    QWidget *c = checkout();
    // Two clicks emitted back to back plus a Return: one document, and one number used, as
    // nextNumber 2 shows.
    emit confirm->clicked();
    emit confirm->clicked();
    QTest::keyClick(c, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return invoiceCount() == 1; }));
    // Time for a second write to land, were one queued.
    QTest::qWait(200);
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(settings.nextNumber, 2);
}

TEST_F(PosScreenTest, MemberWithoutSellSwitchesStaffOrKeepsTheCart)
{
    // Sam has no sell permission.
    session.set(sam);
    PosScreen *p = open();
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));

    // Refused: nothing stored, no number taken, the cart kept.
    moveFocusAway();
    charge();
    pay("cash", "10");
    // Confirm asks for permission instead of writing the sale.
    ASSERT_TRUE(clickChild(checkout(), "checkoutConfirm"));
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr) << "the prompt comes once the register shows again";
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(waitFor([&] { return !p->isSelling(); }));
    EXPECT_EQ(invoiceCount(), 0);
    EXPECT_EQ(settings.nextNumber, 1);
    EXPECT_EQ(p->cart().lineCount(), 1);
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); })) << "the focus comes back after the prompt";

    // Switching to a member who may sell records the sale under that member.
    charge();
    pay("cash", "10");
    ASSERT_TRUE(clickChild(checkout(), "checkoutConfirm"));
    box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    // Switch leads through the staff list and Cara's PIN, after which the sale is written without
    // another Confirm.
    ASSERT_TRUE(clickChild(box, "noPermissionSwitch"));
    QWidget *list = waitForWindow("whosWorkingDialog");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(clickChild(list, QString("staffOption_%1").arg(*cara.id)));
    QWidget *pin = waitForWindow("staffPinDialog");
    ASSERT_NE(pin, nullptr);
    ASSERT_TRUE(typeInto(pin, "pinDialogField", "1111", true));
    ASSERT_TRUE(waitFor([&] { return invoiceCount() == 1; }));
    EXPECT_EQ(rows("SELECT staff_name FROM invoices").first().value("staff_name").toString(), "Cara");
    EXPECT_EQ(session.current()->id, cara.id);
}

TEST_F(PosScreenTest, FailedInsertKeepsTheCartAndSaysWhy)
{
    PosScreen *p = open();
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    // Every insert into invoices aborts with "disk says no", and that message reaches the toast.
    sqlExec(dbPath(),
            "CREATE TRIGGER refuse BEFORE INSERT ON invoices BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    charge();
    pay("cash", "10");
    ASSERT_TRUE(clickChild(checkout(), "checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return toast().startsWith(L10n::t("saleNotRecorded")); }));
    EXPECT_TRUE(toast().contains("disk says no"));
    EXPECT_EQ(invoiceCount(), 0);
    EXPECT_EQ(settings.nextNumber, 1) << "a write that fails uses no number";
    EXPECT_EQ(p->cart().lineCount(), 1);
    EXPECT_FALSE(p->isSelling());
    EXPECT_TRUE(button("posCharge")->isEnabled()) << "the sale can be charged again";
    EXPECT_EQ(shell->findChild<QWidget *>("invoiceDetailScreen"), nullptr);
}

// The sale and the close of its tab are one write: a failure between the two (here the tab
// refuses the close) leaves neither, so the tab can't stay open to be charged a second time.
TEST_F(PosScreenTest, FailedTabCloseStoresNoSaleAndKeepsTheTab)
{
    PosScreen *p = open();
    const qint64 teaStock = 10;
    // A known stock of 10, checked after the failure to see that the sale's stock change was
    // undone as well.
    sqlExec(dbPath(), QString("UPDATE items SET inventory=%1 WHERE id=%2").arg(teaStock).arg(tea));
    const qint64 tabId = await(db.openTab(QStringLiteral("T1")));
    SaleTab tab = await(db.tab(tabId)).value();
    Item teaItem = await(db.itemById(tea)).value();
    SaleTabLine line;
    line.itemId = tea;
    line.qty = 2;
    line.price = 2.5;
    line.taxPercent = 10;
    line.seat = 1;
    // Loads the tab's line into the cart; the cart's title becomes the tab's name.
    p->cart().loadTab(tab, {sales::cartLineFromTab(line, teaItem)}, std::nullopt);
    EXPECT_EQ(shell->findChild<QLabel *>("posCartTitle")->text(), "T1");
    // Any update to tabs aborts, so closing the tab fails after the sale's other writes have been
    // made.
    sqlExec(dbPath(),
            "CREATE TRIGGER keep BEFORE UPDATE ON tabs BEGIN SELECT RAISE(ABORT, 'tab locked'); END");
    charge();
    EXPECT_NE(checkout()->findChild<QPushButton *>("checkoutSplit"), nullptr) << "a loaded tab can be split";
    // Tea 2 × 2.50 = 5.00 plus 10 % tax 0.50: a card payment of 5.5 pays it exactly.
    pay("card", "5.5");
    ASSERT_TRUE(clickChild(checkout(), "checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return toast().startsWith(L10n::t("saleNotRecorded")); }));
    EXPECT_TRUE(toast().contains("tab locked"));
    EXPECT_EQ(invoiceCount(), 0);
    // No payment rows and the stock back at 10: the whole write was undone.
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM invoice_payments").first().value("n").toInt(), 0);
    EXPECT_DOUBLE_EQ(rows(QString("SELECT inventory FROM items WHERE id=%1").arg(tea))
                         .first()
                         .value("inventory")
                         .toDouble(),
                     teaStock);
    EXPECT_EQ(p->cart().lineCount(), 1) << "the cart stays, to be charged again";
    ASSERT_TRUE(p->cart().currentTab());
    EXPECT_EQ(p->cart().currentTab()->id, OptId(tabId));
    EXPECT_EQ(shell->findChild<QWidget *>("invoiceDetailScreen"), nullptr);
    EXPECT_TRUE(rows(QString("SELECT closed_at FROM tabs WHERE id=%1").arg(tabId))
                    .first()
                    .value("closed_at")
                    .isNull());

    // Once the tab takes the close, the same cart is charged once, and the tab is closed by it.
    sqlExec(dbPath(), "DROP TRIGGER keep");
    charge();
    pay("card", "5.5");
    ASSERT_TRUE(clickChild(checkout(), "checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return invoiceCount() == 1; }));
    const qint64 invoiceId = rows("SELECT id FROM invoices").first().value("id").toLongLong();
    // The tab now points at the new document.
    EXPECT_EQ(rows(QString("SELECT invoice_id FROM tabs WHERE id=%1").arg(tabId))
                  .first()
                  .value("invoice_id")
                  .toLongLong(),
              invoiceId);
}

// A scan answered after Charge (the database was busy) reaches a cart whose checkout is open:
// it is refused with a word, and the receipt stores what the checkout charged.
TEST_F(PosScreenTest, ALateScanNeverChangesTheSaleBeingCharged)
{
    PosScreen *p = open();
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    const double charged = p->cart().pricing().total;
    // Holds the worker 300 ms, so the tea's lookup is answered only after Charge.
    db.run([](SqlConn &) { QThread::msleep(300); });
    scan("111");
    // Charge takes the cart as it stands, with the cake alone.
    charge();
    ASSERT_TRUE(waitFor([&] { return toast().startsWith(L10n::t("itemNotAddedWhileCharging")); }));
    EXPECT_TRUE(toast().endsWith(": Tea")) << toast().toStdString();
    EXPECT_EQ(p->cart().lineCount(), 1);
    pay("cash", "20");
    ASSERT_TRUE(clickChild(checkout(), "checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return invoiceCount() == 1; }));
    const Invoice doc =
        await(db.invoice(rows("SELECT id FROM invoices").first().value("id").toLongLong())).value();
    ASSERT_EQ(doc.lines.size(), 1);
    EXPECT_EQ(doc.lines[0].itemId, OptId(cake));
    // The document matches the total the cart had before the late scan.
    EXPECT_DOUBLE_EQ(doc.total, charged);
    ASSERT_EQ(doc.payments.size(), 1);
    EXPECT_DOUBLE_EQ(doc.payments[0].amount, charged);
}

// A keyboard-style scanner types wherever the keyboard is: after a click in the search field,
// Enter on an exact barcode still sells; clearing the search and tapping a tile give the
// keyboard back to the barcode field.
TEST_F(PosScreenTest, ScansThroughTheSearchFieldAreNotLost)
{
    PosScreen *p = open();
    auto *search = shell->findChild<QLineEdit *>("posSearch");
    // A scanner typing into the search field: Return on an exact barcode sells that item.
    search->setFocus();
    QTest::keyClicks(search, "111");
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    EXPECT_EQ(p->cart().line(0).item.id, OptId(tea));
    EXPECT_TRUE(search->text().isEmpty());
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); }));
    ASSERT_TRUE(waitFor([&] { return p->catalog().isCurrent() && p->catalog().rowCount() > 1; }))
        << "the whole catalog again";

    // A search text that is no barcode stays a search; nothing is added.
    search->setFocus();
    QTest::keyClicks(search, "Tea");
    QTest::keyClick(search, Qt::Key_Return);
    // Drained, so a lookup of "Tea" would have answered by now.
    ASSERT_TRUE(workerAnswered(db));
    EXPECT_EQ(search->text(), "Tea");
    EXPECT_EQ(p->cart().lineCount(), 1);

    // Its clear button ends the search.
    auto *clear = search->findChild<QAction *>("_q_qlineeditclearaction");
    ASSERT_NE(clear, nullptr);
    // _q_qlineeditclearaction is the name QLineEdit gives the action of its clear button; the
    // button is the tool button whose default action it is.
    QToolButton *clearButton = nullptr;
    for (auto *b : search->findChildren<QToolButton *>())
        if (b->defaultAction() == clear)
            clearButton = b;
    ASSERT_NE(clearButton, nullptr);
    clearButton->click();
    // Clearing also hands the keyboard to the barcode field.
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(barcodeHasFocus());

    // A tile tapped after a click in the search field.
    ASSERT_TRUE(waitFor([&] { return p->catalog().isCurrent() && rowOf(cake) >= 0; }));
    moveFocusAway();
    clickTile(cake);
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 2; }));
    EXPECT_TRUE(barcodeHasFocus());
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().line(1).qty == 2; }));
}

// With a customer and a promotion shown, only a few lines fit: the line a scan adds or grows
// is scrolled into view.
TEST_F(PosScreenTest, TheLineAddedOrGrownIsScrolledIntoView)
{
    Promotion promo;
    promo.name = QStringLiteral("Breakfast");
    promo.kind = QStringLiteral("percent_off");
    promo.value = 10;
    // The promotion applied below adds a line under the cart and takes room from the cart's lines.
    await(dbsupport::insertPromotion(db, promo));
    QList<qint64> extra;
    // Items 0 to 7, priced 1 to 8, with barcodes 900 to 907.
    for (int i = 0; i < 8; ++i)
        extra << addItem(QString("Item %1").arg(i).toUtf8().constData(), 1 + i,
                         QString("90%1").arg(i).toUtf8().constData());
    PosScreen *p = open();
    // 640 pixels high, so only a few cart lines fit.
    shell->resize(1200, 640);
    scan("111");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    QTest::mouseClick(button("posPromotion"), Qt::LeftButton);
    QWidget *picker = waitForWindow("pickerSheet");
    ASSERT_NE(picker, nullptr);
    auto *promos = picker->findChild<QListWidget *>("pickerList");
    emit promos->itemClicked(promos->item(0));
    ASSERT_TRUE(waitFor([&] { return p->cart().promotion().has_value(); }));

    auto *lines = shell->findChild<CartLinesView *>("posCartLines");
    // A row counts as shown only when its whole rectangle lies inside the viewport.
    auto shown = [&](int index) {
        CartRow *row = lines->row(index);
        if (!row)
            return false;
        const QRect inView(row->mapTo(lines->viewport(), QPoint(0, 0)), row->size());
        return lines->viewport()->rect().contains(inView);
    };
    for (int i = 0; i < 8; ++i) {
        scan(QString("90%1").arg(i));
        ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == i + 2; }));
        EXPECT_TRUE(shown(i + 1)) << "line " << i + 1;
    }
    EXPECT_FALSE(shown(0)) << "the cart is longer than its view";
    // The tea, scrolled out of view, grows to 2 and must come back into view.
    scan("111");
    ASSERT_TRUE(waitFor([&] { return p->cart().line(0).qty == 2; }));
    EXPECT_TRUE(shown(0)) << "a line that grows comes into view";
}

TEST_F(PosScreenTest, RegisterLeftMidSaveStillGetsDocumentAndTabClose)
{
    PosScreen *p = open();
    const qint64 tabId = await(db.openTab(QStringLiteral("T2")));
    SaleTab tab = await(db.tab(tabId)).value();
    SaleTabLine line;
    line.itemId = cake;
    line.qty = 1;
    line.price = 4;
    // A tab with one cake at 4.
    p->cart().loadTab(tab, {sales::cartLineFromTab(line, await(db.itemById(cake)).value())}, std::nullopt);
    charge();
    pay("cash", "10");
    // The worker is busy, so the sale (its number included) is still waiting when the register
    // goes.
    db.run([](SqlConn &) { QThread::msleep(1000); });
    ASSERT_TRUE(clickChild(checkout(), "checkoutConfirm"));
    // Lets 100 ms pass with the sale still queued behind the sleep.
    waitFor([] { return false; }, 100);
    // Read straight from the file: rows() would wait behind the queued sale and so find it
    // written.
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT id FROM invoices").size(), 0);
    QPointer<PosScreen> gone(p);
    // Moving to Items destroys the register while its sale still waits.
    shell->selectSection(HomeShell::Items);
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    // The sale is written all the same, and the tab still gets its document.
    ASSERT_TRUE(waitFor([&] { return invoiceCount() == 1; }));
    const qint64 invoiceId = rows("SELECT id FROM invoices").first().value("id").toLongLong();
    ASSERT_TRUE(waitFor([&] {
        return rows(QString("SELECT invoice_id FROM tabs WHERE id=%1").arg(tabId))
                   .first()
                   .value("invoice_id")
                   .toLongLong() == invoiceId;
    }));
    // The counter reaches the settings through the answer path, after the write is on file.
    EXPECT_TRUE(waitFor([&] { return settings.nextNumber == 2; })) << settings.nextNumber;
}

TEST_F(PosScreenTest, TillRuleNeedsAnOpenCashSession)
{
    // Sales need an open cash session.
    settings.requireCashSessionForSales = true;
    PosScreen *p = open();
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    QTest::mouseClick(button("posCharge"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return toast() == L10n::t("cashSessionRequired"); }));
    // Time for a checkout to appear, had Charge opened one.
    QTest::qWait(50);
    EXPECT_EQ(checkout(), nullptr);
    EXPECT_FALSE(p->isSelling());
    // Once a session is open for Cara, Charge opens the checkout.
    await(db.openCashSession(cara.id, cara.name, 50));
    charge();
}

// With the demo data's shape: a new user scans an item, clicks two tiles, applies the
// promotion, redeems the customer's points, adds a 10 % tip and pays by card and cash.
TEST_F(PosScreenTest, FromScanToReceipt)
{
    // Ada has 500 points and 3 punches.
    const Customer ada = addCustomer("Ada", 500, 3);
    Promotion promo;
    promo.name = QStringLiteral("Breakfast");
    promo.kind = QStringLiteral("percent_off");
    promo.value = 10;
    await(dbsupport::insertPromotion(db, promo));
    PosScreen *p = open();
    scan("111");
    // Tiles for the cake and for bread, which has no barcode.
    clickTile(cake);
    clickTile(noCode);
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 3; }));
    QTest::mouseClick(button("posPromotion"), Qt::LeftButton);
    QWidget *picker = waitForWindow("pickerSheet");
    ASSERT_NE(picker, nullptr);
    auto *promos = picker->findChild<QListWidget *>("pickerList");
    emit promos->itemClicked(promos->item(0));
    ASSERT_TRUE(waitFor([&] { return p->cart().promotion().has_value(); }));
    QTest::mouseClick(button("posChangeCustomer"), Qt::LeftButton);
    QWidget *sheet = waitForWindow("posCustomerSheet");
    ASSERT_NE(sheet, nullptr);
    auto *customers = sheet->findChild<QListWidget *>("posCustomerList");
    // item(1) is Ada, under the walk-in row.
    emit customers->itemClicked(customers->item(1));
    ASSERT_TRUE(waitFor([&] { return p->cart().loyaltyAccount().has_value(); }));
    auto *points = shell->findChild<QCheckBox *>("posRedeemPoints");
    QTest::mouseClick(points, Qt::LeftButton, {}, QPoint(6, points->height() / 2));
    const sales::PricingResult r = p->cart().pricing();
    // 500 points take 5 off, at the same rate as 120 points taking 1.20 off.
    EXPECT_DOUBLE_EQ(r.loyaltyDiscount, 5);

    charge();
    ASSERT_TRUE(clickChild(checkout(), "checkoutTip"));
    ASSERT_TRUE(clickChild(waitForWindow("tipSheet"), "tipOption_1"));
    ASSERT_TRUE(closedAndAnswered("tipSheet"));
    // Card 2, then cash 20 to cover the rest.
    pay("card", "2");
    pay("cash", "20");
    ASSERT_TRUE(clickChild(checkout(), "checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return invoiceCount() == 1; }));

    const Invoice doc =
        await(db.invoice(rows("SELECT id FROM invoices").first().value("id").toLongLong())).value();
    EXPECT_EQ(doc.customerId, ada.id);
    EXPECT_EQ(doc.lines.size(), 3);
    EXPECT_NEAR(doc.total, r.total, 1e-9);
    EXPECT_NEAR(doc.tipAmount, r.total * 0.1, 1e-9);
    // All 500 points are recorded as redeemed.
    EXPECT_DOUBLE_EQ(doc.loyaltyPointsRedeemed, 500);
    EXPECT_GT(doc.promotionDiscount, 0);
    ASSERT_EQ(doc.payments.size(), 2);
    // The stored payments add up to the total plus the 10 % tip; cash beyond that is change and is
    // not stored.
    EXPECT_NEAR(doc.payments[0].amount + doc.payments[1].amount, r.total * 1.1, 1e-9);
    // After the sale the register starts over for the walk-in customer.
    ASSERT_TRUE(waitFor([&] { return p->cart().isEmpty() && p->cart().isWalkIn(); }));
    EXPECT_FALSE(shell->findChild<QCheckBox *>("posRedeemPoints")->isVisible());
    ASSERT_TRUE(clickChild(shell->findChild<QWidget *>("invoiceDetailScreen"), "detailBack"));
    ASSERT_TRUE(waitFor([&] { return barcodeHasFocus(); }));
    EXPECT_EQ(shell->findChild<QLabel *>("posCustomerName")->text(), L10n::t("walkingCustomer"));
}

TEST_F(PosScreenTest, TheBarcodeHintIsWholeInEveryLanguageAndWidth)
{
    // Every language the program offers, each with a fresh shell.
    for (const QString &language : L10n::languages()) {
        L10n::setLanguage(language);
        open();
        for (const QSize size : {QSize(900, 600), QSize(1024, 600), QSize(1366, 768), QSize(1920, 1080)}) {
            SCOPED_TRACE(
                (language + QStringLiteral(" %1 x %2").arg(size.width()).arg(size.height())).toStdString());
            shell->resize(size);
            // Lets the resize be laid out before anything is measured.
            QTest::qWait(0);
            QCoreApplication::processEvents();
            QLineEdit *field = barcode();
            // The hint is this language's own text.
            EXPECT_EQ(field->placeholderText(), L10n::lookup(language, "scanBarcode"));
            // With the keyboard elsewhere, so no cursor blinks in the picture.
            moveFocusAway();
            // The hint is shown in full at this width.
            EXPECT_TRUE(placeholderWhole(field));
            field->setFocus();
            // The search beside it keeps its own hint whole too.
            auto *search = shell->findChild<QLineEdit *>("posSearch");
            EXPECT_TRUE(placeholderWhole(search));
        }
        // Destroyed before the next language's open().
        shell.reset();
    }
}

namespace {

// The file's whole contents, or an empty array when it can't be opened.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A writable file in a folder that may not be written: SQLite opens it for writing and would fail
// at the first sale, when it can't make its journal. The open tries a write, so the strip shows
// and Charge is not offered; nothing is written.
TEST_F(PosScreenTest, AFileInAFolderThatMayNotBeWrittenShowsTheStripAndOffersNoCharge)
{
    const QString folder = tmp.path("locked");
    QDir().mkpath(folder);
    const QString file = folder + "/korvanta.db";
    // Waits for a query on the fixture's database, so its earlier work is done before its file is
    // copied.
    await(db.invoices({}));
    ASSERT_TRUE(QFile::copy(dbPath(), file));
    // Takes write permission from the folder for as long as blocked lives; a machine where that
    // can't be done skips the test.
    UnwritableFolder blocked(folder);
    if (!blocked.locked())
        GTEST_SKIP() << "this machine can't make a folder unwritable for the test's user";
    // The file's bytes before the register opens it, compared at the end.
    const QByteArray before = bytesOf(file);

    // A second database over the copy; the shell and register below are given it instead of the
    // fixture's db.
    AppDb locked(file);
    shell = std::make_unique<HomeShell>(locked, session, nullptr, [&](int index, HomeShell *s) -> QWidget * {
        return index == HomeShell::PointOfSale ? new PosScreen(locked, session, settings, s) : nullptr;
    });
    shell->resize(1200, 800);
    shell->show();
    auto *strip = shell->findChild<QLabel *>("readOnlyBanner");
    // The banner shows once opening the file for writing is refused.
    ASSERT_TRUE(waitFor([&] { return strip->isVisible(); }));
    EXPECT_EQ(strip->text(), L10n::t("dbWriteRefused"));

    PosScreen *p = pos();
    ASSERT_TRUE(waitFor([&] { return p->catalog().isCurrent() && p->cart().customer().has_value(); }));
    scan("222");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; })) << "reading goes on as before";
    QTest::qWait(20);
    EXPECT_FALSE(button("posCharge")->isEnabled()) << "a sale that can't be stored is not rung up";
    QTest::mouseClick(button("posCharge"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(checkout(), nullptr);
    EXPECT_FALSE(p->isSelling());
    // Cleared and filled again, the cart still offers no Charge.
    p->cart().removeLine(0);
    ASSERT_TRUE(p->cart().isEmpty());
    // Emptied through the cart directly and filled again by a scan, to see that Charge stays off.
    scan("111");
    ASSERT_TRUE(waitFor([&] { return p->cart().lineCount() == 1; }));
    EXPECT_FALSE(button("posCharge")->isEnabled());
    EXPECT_EQ(await(locked.invoices({})).size(), 0);
    EXPECT_EQ(settings.nextNumber, 1);
    // The shell holds a reference to locked, a local, so it is destroyed here, before locked goes
    // and before the file is read back.
    shell.reset();
    EXPECT_EQ(bytesOf(file), before) << "nothing was written";
    QDir dir(folder);
    // Only the database file remains: no journal left behind.
    EXPECT_EQ(dir.entryList(QDir::Files), QStringList{"korvanta.db"}) << "no journal left behind";
}
