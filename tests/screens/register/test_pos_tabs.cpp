/*
 * Exercises the register's restaurant tabs through the real widgets and an on-disk database:
 * saving the cart as a tab, resuming tabs from the floor plan and its open-tabs list, the
 * notes-and-seat dialog, charging a tab and printing its kitchen ticket, and how loads and saves
 * behave when the database fails or is slow. The fixture switches the shared settings object to
 * restaurant mode, signs in one staff member and stores two items; TearDown writes the touched
 * settings back. Each test first calls open(), which builds the shell, and every other helper
 * reaches widgets by object name through that shell. Because database work finishes
 * asynchronously, the helpers click and then poll with waitFor, or spy on the register's signals,
 * before checking any state.
 */
#include "answers_delivered.h"
#include "byte_sink.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "modal_helpers.h"
#include "on_screen.h"
#include "access/pin_hash.h"
#include "pos/receipt_builder.h"
#include "sales/catalog_model.h"
#include "screens/register/pos_notes_dialog.h"
#include "screens/register/pos_screen.h"
#include "screens/restaurant/floor_plan_screen.h"
#include "screens/restaurant/tabs_list_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/sections.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "widgets/elided_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The register in restaurant mode on a database file of its own. It runs on the program's one
// settings object, as the document detail screen that follows a sale reads that one.
class PosTabsTest : public ::testing::Test
{
public:
    // Declared first because saved and db are built from paths inside it, and members are
    // initialised in declaration order; it is also destroyed after them.
    TempDir tmp;
    QString dbPath() const { return tmp.path("korvanta.db"); }
    // The program-wide settings. Tests change its fields in place, so SetUp copies the printer and
    // business fields and TearDown restores them.
    AppSettings &settings = AppSettings::instance();
    // Only a holder for the values copied in SetUp. It sits on a throwaway ini in the temporary
    // directory.
    AppSettings saved{tmp.path("unused.ini")};
    // A new database file per test, so ids and row counts start afresh in every test.
    AppDb db{dbPath()};
    // Carries the signed-in staff member; SetUp fills it before any screen is built.
    ActiveStaffSession session;
    // Created only by open(). TearDown resets it before restoring the settings, so no screen is
    // still alive when the values change back.
    std::unique_ptr<HomeShell> shell;
    // The staff row as inserted, carrying the id the database gave it.
    Staff max;
    // Item ids filled in by SetUp: Tea costs 2.50 and Cake 4.00, both at 10% tax.
    qint64 tea = 0, cake = 0;

    // Copies the fields that TearDown restores before changing any of them, then switches to
    // restaurant mode and stores a staff member who holds every key that permissionKeys() returns.
    void SetUp() override
    {
        saved.businessType = settings.businessType;
        saved.kotEnabled = settings.kotEnabled;
        saved.kotHost = settings.kotHost;
        saved.kotPort = settings.kotPort;
        saved.posHost = settings.posHost;
        saved.posPort = settings.posPort;
        // Restaurant mode is what makes the register show the tab controls;
        // RetailShowsNoTabControls sets "retail" and checks that they are missing.
        settings.businessType = QStringLiteral("restaurant");
        settings.businessCountryCode = QStringLiteral("IT");
        Staff s;
        s.name = QStringLiteral("Max");
        // A fresh salt for each run. The PIN is stored only as the hash of "2222" with that salt.
        s.pinSalt = generateSalt();
        s.pinHash = hashPin(QStringLiteral("2222"), s.pinSalt);
        s.permissions = permissionKeys();
        // await blocks until the asynchronous insert completes and returns the new id. Setting
        // s.id here means max and the session refer to the stored row.
        s.id = await(db.insertStaff(s));
        max = s;
        session.set(max);
        tea = addItem("Tea", 2.5, 10);
        cake = addItem("Cake", 4, 10);
    }
    void TearDown() override
    {
        shell.reset();
        settings.businessType = saved.businessType;
        settings.kotEnabled = saved.kotEnabled;
        settings.kotHost = saved.kotHost;
        settings.kotPort = saved.kotPort;
        settings.posHost = saved.posHost;
        settings.posPort = saved.posPort;
    }

    // Stores an item with the given price and tax rate and returns its id. Tests also use it for
    // extra items they later delete.
    qint64 addItem(const char *name, double price, double rate)
    {
        Item i;
        i.name = QString::fromUtf8(name);
        i.price = price;
        i.taxPercent = rate;
        return await(db.insertItem(i));
    }

    // Builds the shell with the shared settings. The 1200×800 size matters to the elision test,
    // which measures the header. Returns only after the catalogue is current and the cart has a
    // customer, which is when the register's first loads have finished.
    PosScreen *open()
    {
        shell = std::make_unique<HomeShell>(db, session, nullptr, makeSection, &settings);
        shell->resize(1200, 800);
        shell->show();
        PosScreen *p = pos();
        EXPECT_NE(p, nullptr);
        // If the wait fails, the expectation records it, but the register is still returned, so
        // the test continues and reports its own failures.
        EXPECT_TRUE(waitFor([&] { return p->catalog().isCurrent() && p->cart().customer().has_value(); }));
        return p;
    }
    // Null whenever the shell shows another section, for example after
    // selectSection(HomeShell::Items).
    PosScreen *pos() const { return qobject_cast<PosScreen *>(shell->currentSection()); }
    // The text of the current toast, or an empty string when no toast label exists.
    QString toast() const
    {
        auto *t = shell->findChild<QLabel *>("toast");
        return t ? t->text() : QString();
    }
    // Reads the tooltip because it holds the whole title even when the label draws it elided.
    QString title() const { return shell->findChild<QLabel *>("posCartTitle")->toolTip(); }
    // The open-tab count; tests check both its visibility and its text.
    QLabel *badge() const { return shell->findChild<QLabel *>("posOpenTabBadge"); }
    // Runs raw SQL on the database worker and waits for it. Each row is a map from column name to
    // value, and NULL columns come back as invalid QVariants.
    QList<QVariantMap> rows(const QString &sql)
    {
        return await(db.run([sql](SqlConn &c) { return c.query(sql); }));
    }
    // For single-value queries such as COUNT(*): the first column of the first row.
    int count(const QString &sql) { return rows(sql).first().first().toInt(); }

    // Adds an item through the register and waits for the cart to change. It sums quantities
    // rather than counting lines, because adding an item that is already in the cart raises that
    // line's quantity: Tea, Tea, Cake gives totals of 1, 2 and 3 but only 2 lines.
    void add(qint64 itemId)
    {
        PosScreen *p = pos();
        auto pieces = [p] {
            double n = 0;
            for (const sales::CartLine &l : p->cart().lines())
                n += l.qty;
            return n;
        };
        const double before = pieces();
        // The item is read back from the database, so the register gets the stored price and tax.
        p->addItem(await(db.itemById(itemId)).value());
        ASSERT_TRUE(waitFor([&] { return pieces() > before; }));
    }
    // Save tab; for a new tab the name dialog is answered with `name`.
    void saveTab(const std::optional<QString> &name = std::nullopt)
    {
        // The spy is attached before the click so that an early tabSaveEnded is not missed. The
        // signal arrives whether the save succeeded or failed.
        QSignalSpy ended(pos(), &PosScreen::tabSaveEnded);
        QTest::mouseClick(shell->findChild<QPushButton *>("posSaveTab"), Qt::LeftButton);
        // A tab that is already loaded is saved under its own name without a dialog, so callers
        // pass a name only for a new tab.
        if (name) {
            QWidget *dialog = waitForWindow("tabNameDialog");
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(typeInto(dialog, "tabNameField", *name, true));
        }
        ASSERT_TRUE(waitFor([&] { return ended.count() > 0; }));
    }
    // The floor-plan button, with the cart empty; gives the plan once it has read its tables.
    FloorPlanScreen *floorPlan()
    {
        // A plan that has answered goes at the next turn of the event loop: not that one.
        if (!waitFor([&] { return !shell->findChild<FloorPlanScreen *>(); }))
            return nullptr;
        // With an empty cart the button opens the plan directly. A cart with lines asks for
        // confirmation first, which this helper does not answer.
        QTest::mouseClick(shell->findChild<QToolButton *>("posFloorPlan"), Qt::LeftButton);
        FloorPlanScreen *plan = nullptr;
        // The wait result is not checked. On a timeout the plan may be null or not yet loaded, so
        // callers assert on what is returned.
        waitFor([&] {
            plan = shell->findChild<FloorPlanScreen *>();
            return plan && plan->isLoaded();
        });
        return plan;
    }
    // Same pattern as floorPlan(): wait for any earlier list to be gone, open the list from the
    // plan, then wait until it has read its rows.
    TabsListScreen *tabsList(FloorPlanScreen *plan)
    {
        if (!waitFor([&] { return !shell->findChild<TabsListScreen *>(); }))
            return nullptr;
        clickChild(plan, "floorPlanOpenTabs");
        TabsListScreen *list = nullptr;
        waitFor([&] {
            list = shell->findChild<TabsListScreen *>();
            return list && list->isLoaded();
        });
        return list;
    }
    // Resumes tab `id` from the open-tabs list of the floor plan.
    void resume(qint64 id)
    {
        // Spied before the plan opens so the load signal is caught however fast it comes. The
        // final wait ensures both screens have gone before the next floorPlan() or tabsList() call
        // looks for new ones.
        QSignalSpy loaded(pos(), &PosScreen::tabLoadEnded);
        FloorPlanScreen *plan = floorPlan();
        ASSERT_NE(plan, nullptr);
        TabsListScreen *list = tabsList(plan);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(clickChild(list, QString("tabRow_%1").arg(id)));
        ASSERT_TRUE(waitFor([&] { return loaded.count() > 0; }));
        ASSERT_TRUE(waitFor(
            [&] { return !shell->findChild<TabsListScreen *>() && !shell->findChild<FloorPlanScreen *>(); }));
    }
    // The bin of a row of the open-tabs list, once the row is laid out: a click lands where the
    // button is drawn, and before the layout has run that is on the row, which resumes the tab.
    static bool clickCancel(TabsListScreen *list, qint64 id)
    {
        // Returns false when the row or its bin is missing, or when the bin never reaches the
        // right half of the row.
        QWidget *row = list ? list->findChild<QWidget *>(QString("tabRow_%1").arg(id)) : nullptr;
        auto *bin = row ? row->findChild<QToolButton *>("tabRowCancel") : nullptr;
        if (!bin || !waitFor([&] { return bin->isVisible() && bin->x() > row->width() / 2; }))
            return false;
        QTest::mouseClick(bin, Qt::LeftButton);
        return true;
    }
    // The tab with the highest id, which is the one inserted most recently.
    qint64 lastTab()
    {
        return rows("SELECT id FROM tabs ORDER BY id DESC LIMIT 1").first().value("id").toLongLong();
    }
};

} // namespace

// A tab already stored in the database must not count or show anything in retail mode.
TEST_F(PosTabsTest, RetailShowsNoTabControls)
{
    settings.businessType = QStringLiteral("retail");
    await(db.openTab(QStringLiteral("left over")));
    PosScreen *p = open();
    // Gives any pending open-tab count time to arrive before checking that it is still 0.
    QTest::qWait(50);
    EXPECT_FALSE(p->restaurantMode());
    EXPECT_EQ(shell->findChild<QToolButton *>("posFloorPlan"), nullptr);
    EXPECT_EQ(shell->findChild<QPushButton *>("posSaveTab"), nullptr);
    EXPECT_EQ(p->openTabCount(), 0);
}

// The name is only spaces, so the tab is stored with an empty name and shown as "Tab #id". The
// three adds produce two lines: Tea with quantity 2, and Cake.
TEST_F(PosTabsTest, ATabSavedWithoutANameComesBackAsTabId)
{
    PosScreen *p = open();
    ASSERT_NE(badge(), nullptr);
    EXPECT_FALSE(badge()->isVisible());
    add(tea);
    add(tea);
    add(cake);
    saveTab(QStringLiteral("   "));
    const qint64 id = lastTab();
    // For a tab with id 1 this is the saveTab text, ": ", the tab text and " #1".
    EXPECT_EQ(toast(), L10n::t("saveTab") + ": " + L10n::t("tab") + QString(" #%1").arg(id));
    // After saving, the cart is emptied and is no longer tied to the tab. The badge then counts
    // the new open tab.
    EXPECT_TRUE(p->cart().isEmpty());
    EXPECT_FALSE(p->cart().currentTab());
    EXPECT_EQ(title(), L10n::t("cart"));
    ASSERT_TRUE(waitFor([&] { return badge()->isVisible() && badge()->text() == "1"; }));
    EXPECT_EQ(rows(QString("SELECT name, customer_id, table_id FROM tabs WHERE id=%1").arg(id)).first(),
              (QVariantMap{{"name", ""}, {"customer_id", QVariant()}, {"table_id", QVariant()}}));
    const auto lines = rows(QString("SELECT * FROM tab_lines WHERE tab_id=%1 ORDER BY id").arg(id));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0]["item_id"].toLongLong(), tea);
    EXPECT_DOUBLE_EQ(lines[0]["qty"].toDouble(), 2);
    // The line's price and tax are copied from the item at the time of saving.
    EXPECT_DOUBLE_EQ(lines[0]["price"].toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(lines[0]["tax_percent"].toDouble(), 10);

    resume(id);
    // A resumed tab with an empty name takes the "Tab #id" title.
    EXPECT_EQ(title(), L10n::t("tab") + QString(" #%1").arg(id));
    ASSERT_EQ(p->cart().lineCount(), 2);
    EXPECT_EQ(p->cart().line(0).qty, 2);
    // The notes buttons are there while a tab is loaded.
    auto *notes = shell->findChild<QWidget *>("posLine_0")->findChild<QToolButton *>("posLineNotes");
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());

    // An empty cart saved as a new tab opens one without lines.
    p->resetSale();
    // resetSale detaches the tab asynchronously, so the test waits for that before saving the
    // empty cart as a new tab.
    ASSERT_TRUE(waitFor([&] { return !p->cart().currentTab(); }));
    EXPECT_FALSE(shell->findChild<QWidget *>("posLine_0"));
    saveTab(QStringLiteral("Bar"));
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tab_lines WHERE tab_id=%1").arg(lastTab())), 0);
    ASSERT_TRUE(waitFor([&] { return badge()->text() == "2"; }));
}

TEST_F(PosTabsTest, ALongTabNameIsElidedBeforeTheHeaderButtons)
{
    // About 170 characters that end in a space; the label shows the trimmed name. The second name
    // is a single 150-character word with no place to break.
    const QString longName = QString("Famiglia Bianchi con gli amici del circolo ").repeated(4);
    const QString longWord(150, QChar('W'));
    PosScreen *p = open();
    for (const QString &name : {longName, longWord}) {
        SCOPED_TRACE(name.left(12).toStdString());
        const qint64 id = await(db.openTab(name));
        // Each name is stored as a tab and resumed, so the long title arrives through the normal
        // load path.
        resume(id);
        // A line in the cart, so the clear button stands beside the floor-plan button.
        add(tea);
        auto *label = shell->findChild<ElidedLabel *>("posCartTitle");
        ASSERT_NE(label, nullptr);
        // A zero wait runs the pending events, including the layout, before the label is measured.
        QTest::qWait(0);
        EXPECT_EQ(label->text(), name.trimmed());
        EXPECT_EQ(label->toolTip(), name.trimmed());
        EXPECT_TRUE(label->isElided());
        // U+2026 is the horizontal ellipsis, which marks the cut.
        EXPECT_TRUE(label->displayedText().endsWith(QChar(0x2026)));
        // The drawn text must fit inside the label's contents, measured with the label's own font.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->displayedText()),
                  label->contentsRect().width());
        for (const char *button : {"posFloorPlan", "posClearCart"}) {
            auto *b = shell->findChild<QToolButton *>(button);
            ASSERT_TRUE(b && b->isVisible()) << button;
            // Overlap is compared in global coordinates because the label and the buttons have
            // different parents.
            EXPECT_FALSE(globalRect(label).intersects(globalRect(b))) << button;
        }
        // Detaches the tab before the next name, and before the final short name, which must not
        // be elided.
        p->resetSale();
        ASSERT_TRUE(waitFor([&] { return !p->cart().currentTab(); }));
    }
    // A short name shows whole.
    resume(await(db.openTab(QStringLiteral("Bar"))));
    EXPECT_FALSE(shell->findChild<ElidedLabel *>("posCartTitle")->isElided());
}

// A tab with a customer and one line is resumed, then saved again after being emptied and moved to
// the walk-in customer. It must keep its row and name, and the stored lines and customer must be
// overwritten rather than merged.
TEST_F(PosTabsTest, SavingALoadedTabRewritesItsLinesAndCustomer)
{
    Customer ada;
    ada.name = QStringLiteral("Ada");
    ada.id = await(db.insertCustomer(ada));
    const qint64 id = await(db.openTab(QStringLiteral("Anna"), ada.id));
    SaleTabLine l;
    l.itemId = tea;
    l.name = QStringLiteral("Tea");
    l.qty = 1;
    l.price = 2.5;
    await(db.saveTabLines(id, {l}));
    PosScreen *p = open();
    resume(id);
    EXPECT_EQ(title(), "Anna");
    ASSERT_TRUE(p->cart().customer().has_value());
    EXPECT_EQ(p->cart().customer()->id, ada.id);

    // To the walk-in customer, with the cart emptied: no lines and no customer are stored.
    QTest::mouseClick(shell->findChild<QPushButton *>("posChangeCustomer"), Qt::LeftButton);
    QWidget *sheet = waitForWindow("posCustomerSheet");
    ASSERT_NE(sheet, nullptr);
    auto *list = sheet->findChild<QListWidget *>("posCustomerList");
    // Signals the first entry of the customer list directly; the wait below confirms that this
    // made the cart a walk-in sale.
    emit list->itemClicked(list->item(0));
    ASSERT_TRUE(waitFor([&] { return p->cart().isWalkIn(); }));
    p->cart().removeLine(0);
    // No name is given, because the loaded tab is saved under its own name without a dialog.
    saveTab();
    EXPECT_EQ(toast(), L10n::t("saveTab") + ": Anna");
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tab_lines WHERE tab_id=%1").arg(id)), 0);
    const QVariantMap tab = rows(QString("SELECT name, customer_id FROM tabs WHERE id=%1").arg(id)).first();
    EXPECT_EQ(tab["name"].toString(), "Anna");
    EXPECT_TRUE(tab["customer_id"].isNull());
    // Still one tab in total: saving a loaded tab rewrites it rather than opening another.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);
}

// Covers loading a tab whose item, customer and prices have changed since it was saved, coming
// from a cart that holds a line, a manual discount and point redemption.
TEST_F(PosTabsTest, LoadingUsesTheTabsPricesDropsGoneItemsAndResetsTheExtras)
{
    const qint64 gone = addItem("Soup", 6, 10);
    Customer left;
    left.name = QStringLiteral("Left");
    left.id = await(db.insertCustomer(left));
    const qint64 id = await(db.openTab(QStringLiteral("T9"), left.id));
    QList<SaleTabLine> lines;
    // Four lines, all at 22% tax: Tea at 3.10 instead of its 2.50, Soup at 6, a line with no item
    // at 1, and Cake at 4.
    for (auto [item, price] : {std::pair<OptId, double>{tea, 3.1}, {gone, 6}, {std::nullopt, 1}, {cake, 4}}) {
        SaleTabLine l;
        l.itemId = item;
        l.name = QStringLiteral("x");
        l.qty = 1;
        l.price = price;
        l.taxPercent = 22;
        lines << l;
    }
    lines[3].notes = QStringLiteral("no cream");
    lines[3].seat = 2;
    await(db.saveTabLines(id, lines));
    // The deletes go straight to the file, behind the program's back, so the tab still refers to
    // an item and a customer that no longer exist.
    sqlExec(dbPath(), QString("DELETE FROM items WHERE id=%1").arg(gone));
    sqlExec(dbPath(), QString("DELETE FROM customers WHERE id=%1").arg(*left.id));

    PosScreen *p = open();
    add(tea);
    p->cart().setManualDiscount(1);
    p->cart().setRedeemPoints(true);

    // A cart with lines asks first; Cancel keeps it and opens nothing.
    QTest::mouseClick(shell->findChild<QToolButton *>("posFloorPlan"), Qt::LeftButton);
    QWidget *confirm = waitForWindow("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), L10n::t("clearCartQ"));
    EXPECT_EQ(confirm->findChild<QPushButton *>("confirmYes")->text(), L10n::t("open"));
    ASSERT_TRUE(clickChild(confirm, "confirmNo"));
    ASSERT_TRUE(closedAndAnswered("confirmDialog"));
    // Waits long enough for a plan that should not open to appear, before checking that it has
    // not.
    QTest::qWait(50);
    EXPECT_EQ(shell->findChild<FloorPlanScreen *>(), nullptr);
    EXPECT_EQ(p->cart().lineCount(), 1);

    // Open, then back from the plan: the cart stays as it was.
    QTest::mouseClick(shell->findChild<QToolButton *>("posFloorPlan"), Qt::LeftButton);
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    ASSERT_TRUE(waitFor([&] { return shell->findChild<FloorPlanScreen *>() != nullptr; }));
    ASSERT_TRUE(clickChild(shell->findChild<FloorPlanScreen *>(), "floorPlanBack"));
    ASSERT_TRUE(waitFor([&] { return shell->findChild<FloorPlanScreen *>() == nullptr; }));
    QTest::qWait(50);
    EXPECT_EQ(p->cart().lineCount(), 1);
    EXPECT_DOUBLE_EQ(p->cart().manualDiscount(), 1);

    // The third visit opens the tab. The spy is attached before the click so the load signal is
    // not missed.
    QSignalSpy loaded(p, &PosScreen::tabLoadEnded);
    QTest::mouseClick(shell->findChild<QToolButton *>("posFloorPlan"), Qt::LeftButton);
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    FloorPlanScreen *plan = nullptr;
    ASSERT_TRUE(waitFor([&] {
        plan = shell->findChild<FloorPlanScreen *>();
        return plan && plan->isLoaded();
    }));
    TabsListScreen *list = tabsList(plan);
    ASSERT_TRUE(clickChild(list, QString("tabRow_%1").arg(id)));
    ASSERT_TRUE(waitFor([&] { return loaded.count() > 0; }));

    ASSERT_EQ(p->cart().lineCount(), 2) << "the deleted item's line and the line without an item are gone";
    EXPECT_EQ(p->cart().line(0).item.id, OptId(tea));
    EXPECT_DOUBLE_EQ(p->cart().line(0).price, 3.1) << "the tab's price, not the item's 2.50";
    EXPECT_DOUBLE_EQ(p->cart().line(0).taxPercent, 22);
    EXPECT_EQ(p->cart().line(0).item.name, "Tea");
    EXPECT_EQ(p->cart().line(1).notes, "no cream");
    EXPECT_EQ(p->cart().line(1).seat, 2);
    EXPECT_TRUE(p->cart().isWalkIn()) << "a customer deleted since is the walk-in customer";
    // The discount, point redemption and promotion from the previous cart are not carried over
    // into the tab.
    EXPECT_DOUBLE_EQ(p->cart().manualDiscount(), 0);
    EXPECT_FALSE(p->cart().redeemPoints());
    EXPECT_FALSE(p->cart().promotion());
    // Only the line with a note has its notes button marked filled.
    auto *filled = shell->findChild<QWidget *>("posLine_1")->findChild<QToolButton *>("posLineNotes");
    EXPECT_TRUE(filled->property("filled").toBool());
    EXPECT_FALSE(shell->findChild<QWidget *>("posLine_0")
                     ->findChild<QToolButton *>("posLineNotes")
                     ->property("filled")
                     .toBool());
}

// Drives the notes-and-seat stepper: "-" means no seat and disables minus. Going plus, plus, minus
// gives 1, another minus gives "-", and three pluses give 3. Notes are trimmed on save, Cancel
// discards the stepper changes, and saving the tab stores both values.
TEST_F(PosTabsTest, NotesAndSeatDialog)
{
    const qint64 id = await(db.openTab(QStringLiteral("T1")));
    SaleTabLine l;
    l.itemId = tea;
    l.name = QStringLiteral("Tea");
    l.qty = 1;
    l.price = 2.5;
    await(db.saveTabLines(id, {l}));
    PosScreen *p = open();
    resume(id);
    // The dialog's title is the line's item name.
    auto openDialog = [&] {
        QTest::mouseClick(shell->findChild<QWidget *>("posLine_0")->findChild<QToolButton *>("posLineNotes"),
                          Qt::LeftButton);
        return qobject_cast<NotesSeatDialog *>(waitForWindow("notesSeatDialog"));
    };
    NotesSeatDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Tea");
    auto *minus = d->findChild<QToolButton *>("notesSeatMinus");
    auto *seat = d->findChild<QLabel *>("notesSeatValue");
    EXPECT_FALSE(minus->isEnabled());
    EXPECT_EQ(seat->text(), "-");
    ASSERT_TRUE(clickChild(d, "notesSeatPlus"));
    ASSERT_TRUE(clickChild(d, "notesSeatPlus"));
    ASSERT_TRUE(clickChild(d, "notesSeatMinus"));
    EXPECT_EQ(seat->text(), "1");
    ASSERT_TRUE(clickChild(d, "notesSeatMinus"));
    EXPECT_EQ(seat->text(), "-");
    EXPECT_FALSE(minus->isEnabled());
    ASSERT_TRUE(clickChild(d, "notesSeatPlus"));
    ASSERT_TRUE(clickChild(d, "notesSeatPlus"));
    ASSERT_TRUE(clickChild(d, "notesSeatPlus"));
    // The notes field takes focus while the seat is stepped, so typing goes straight into it.
    EXPECT_TRUE(waitFor([&] { return d->focusWidget() == d->findChild<QWidget *>("notesSeatNotes"); }));
    d->findChild<QLineEdit *>("notesSeatNotes")->setText("  no sugar  ");
    ASSERT_TRUE(clickChild(d, "notesSeatSave"));
    ASSERT_TRUE(closedAndAnswered("notesSeatDialog"));
    EXPECT_EQ(p->cart().line(0).notes, "no sugar");
    EXPECT_EQ(p->cart().line(0).seat, 3);

    // The stepper works on a copy: Cancel keeps seat 3.
    d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLineEdit *>("notesSeatNotes")->text(), "no sugar");
    ASSERT_TRUE(clickChild(d, "notesSeatMinus"));
    ASSERT_TRUE(clickChild(d, "notesSeatCancel"));
    ASSERT_TRUE(closedAndAnswered("notesSeatDialog"));
    EXPECT_EQ(p->cart().line(0).seat, 3);

    // A loaded tab is saved under its own name, so no dialog is answered.
    saveTab();
    const QVariantMap stored =
        rows(QString("SELECT notes, seat FROM tab_lines WHERE tab_id=%1").arg(id)).first();
    EXPECT_EQ(stored["notes"].toString(), "no sugar");
    EXPECT_EQ(stored["seat"].toInt(), 3);
}

// A tab is cancelled in the open-tabs list while it is loaded in the register. The register must
// detach from it, keep its lines and write any later save as a new tab. The third part cancels a
// tab in the list and then clicks the same tab on the table tile of a plan that was not read
// again.
TEST_F(PosTabsTest, ALoadedTabCancelledMeanwhileIsForgotten)
{
    const qint64 table = await(db.insertTable(RestaurantTable{std::nullopt, "Window", 4, 0, 0, true}));
    const qint64 id = await(db.openTab(QStringLiteral("Window"), std::nullopt, table));
    SaleTabLine l;
    l.itemId = tea;
    l.name = QStringLiteral("Tea");
    l.qty = 2;
    l.price = 2.5;
    await(db.saveTabLines(id, {l}));
    PosScreen *p = open();
    resume(id);
    // currentTab() returns an optional whose id is the loaded tab.
    ASSERT_EQ(p->cart().currentTab()->id, id);

    // Cancelled in the open-tabs list, then back to the register without choosing anything.
    auto cancelInList = [&](TabsListScreen *list) {
        ASSERT_TRUE(clickCancel(list, id));
        ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
        ASSERT_TRUE(waitFor([&] { return !list->findChild<QWidget *>(QString("tabRow_%1").arg(id)); }));
    };
    QTest::mouseClick(shell->findChild<QToolButton *>("posFloorPlan"), Qt::LeftButton);
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    FloorPlanScreen *plan = nullptr;
    ASSERT_TRUE(waitFor([&] {
        plan = shell->findChild<FloorPlanScreen *>();
        return plan && plan->isLoaded();
    }));
    TabsListScreen *list = tabsList(plan);
    cancelInList(list);
    // The spy is set before the back clicks, so the recount after returning to the register is
    // caught.
    QSignalSpy counted(p, &PosScreen::openTabsCounted);
    ASSERT_TRUE(clickChild(list, "tabsListBack"));
    ASSERT_TRUE(waitFor([&] { return !shell->findChild<TabsListScreen *>(); }));
    ASSERT_TRUE(clickChild(plan, "floorPlanBack"));
    ASSERT_TRUE(waitFor([&] { return counted.count() > 0; }));
    EXPECT_FALSE(p->cart().currentTab());
    EXPECT_EQ(title(), L10n::t("cart"));
    // Detaching from the cancelled tab keeps the one Tea line, with quantity 2, in the cart.
    EXPECT_EQ(p->cart().lineCount(), 1) << "the lines stay";
    EXPECT_FALSE(badge()->isVisible());

    // Save tab now opens a new tab instead of writing under the cancelled one.
    saveTab(QStringLiteral("Again"));
    // Only one row: the cancelled tab has no row left in tabs, and the row counted is the new one
    // written by Save tab.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);
    const qint64 again = lastTab();
    EXPECT_NE(again, id);
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tab_lines WHERE tab_id=%1").arg(id)), 0);
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tab_lines WHERE tab_id=%1").arg(again)), 1);

    // A tab cancelled in the list and then clicked on its table, which the plan doesn't read
    // again, is forgotten as well.
    const qint64 third = await(db.openTab(QStringLiteral("Window"), std::nullopt, table));
    plan = floorPlan();
    ASSERT_NE(plan, nullptr);
    list = tabsList(plan);
    ASSERT_TRUE(clickCancel(list, third));
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    ASSERT_TRUE(waitFor([&] { return !list->findChild<QWidget *>(QString("tabRow_%1").arg(third)); }));
    ASSERT_TRUE(clickChild(list, "tabsListBack"));
    ASSERT_TRUE(waitFor([&] { return !shell->findChild<TabsListScreen *>(); }));
    QSignalSpy loaded(p, &PosScreen::tabLoadEnded);
    QSignalSpy counted2(p, &PosScreen::openTabsCounted);
    // The plan still shows the cancelled tab on this tile, because it has not been read again.
    QTest::mouseClick(plan->findChild<TableTile *>(QString("tableTile_%1").arg(table)), Qt::LeftButton);
    // Waits for both the load signal and the recount, so the checks below see where the register
    // has settled.
    ASSERT_TRUE(waitFor([&] { return loaded.count() > 0 && counted2.count() > 0; }));
    EXPECT_FALSE(p->cart().currentTab());
    EXPECT_EQ(title(), L10n::t("cart"));
}

// A trigger makes every insert into tab_lines abort. The failed save must leave no tab row, keep
// the cart and report the database's message; once the trigger is dropped, the same save succeeds
// exactly once.
TEST_F(PosTabsTest, AFailedNewTabSaveRetriedLeavesOneTab)
{
    PosScreen *p = open();
    add(cake);
    sqlExec(
        dbPath(),
        "CREATE TRIGGER no_lines BEFORE INSERT ON tab_lines BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    saveTab(QStringLiteral("Patio"));
    // The toast is the tabNotSaved text followed by ": " and the error reported by the database.
    EXPECT_TRUE(toast().startsWith(L10n::t("tabNotSaved") + ": ")) << toast().toStdString();
    EXPECT_TRUE(toast().contains("disk full")) << toast().toStdString();
    EXPECT_EQ(p->cart().lineCount(), 1) << "the cart stays";
    // No tab row is left behind, so the tab row and its lines succeed or fail together.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 0) << "no tab without its lines";
    EXPECT_FALSE(p->cart().currentTab());
    EXPECT_EQ(title(), L10n::t("cart"));
    sqlExec(dbPath(), "DROP TRIGGER no_lines;");

    // The retry opens the tab with its line.
    saveTab(QStringLiteral("Patio"));
    EXPECT_EQ(toast(), L10n::t("saveTab") + ": Patio");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tab_lines"), 1);
    EXPECT_TRUE(p->cart().isEmpty());
}

// Leaving the register while a new tab is being written: the tab is stored with its lines, or
// not at all, never as an empty open tab.
TEST_F(PosTabsTest, LeavingDuringANewTabSaveLeavesNoEmptyTab)
{
    PosScreen *p = open();
    add(tea);
    add(cake);
    // Becomes null when the register is deleted, which is how the test knows the section has been
    // torn down.
    QPointer<PosScreen> gone(p);
    QTest::mouseClick(shell->findChild<QPushButton *>("posSaveTab"), Qt::LeftButton);
    QWidget *dialog = waitForWindow("tabNameDialog");
    ASSERT_NE(dialog, nullptr);
    // The worker is busy, so the tab is still being written when the register goes.
    db.run([](SqlConn &) { QThread::msleep(300); });
    ASSERT_TRUE(typeInto(dialog, "tabNameField", "Patio", true));
    ASSERT_TRUE(closedAndAnswered("tabNameDialog"));
    QTest::qWait(20); // the name's answer reaches the register, which asks for the write
    // Switching sections destroys the register while the save is still queued behind the sleeping
    // job.
    shell->selectSection(HomeShell::Items);
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    // The save completes after the register has gone and stores the tab with both lines.
    ASSERT_TRUE(waitFor([&] { return count("SELECT COUNT(*) FROM tabs") == 1; }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tab_lines"), 2);
    // Counts tabs that have no line at all; there must be none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs WHERE id NOT IN (SELECT tab_id FROM tab_lines)"), 0);
}

// A tab chosen on the floor plan while the database is slow: Charge and Save tab wait until its
// lines are in the cart, and the sale stored is the tab charged, closing that tab.
TEST_F(PosTabsTest, ChargeWaitsWhileATabLoads)
{
    // Cake with quantity 3 at 4 and 10% tax, on a tab that is not tied to a table.
    const qint64 id = await(db.openTab(QStringLiteral("Window")));
    SaleTabLine l;
    l.itemId = cake;
    l.name = QStringLiteral("Cake");
    l.qty = 3;
    l.price = 4;
    l.taxPercent = 10;
    await(db.saveTabLines(id, {l}));
    PosScreen *p = open();
    // Tea is in the cart so that Charge is enabled; confirming the plan later replaces the cart
    // with the tab.
    add(tea);
    auto *charge = shell->findChild<QPushButton *>("posCharge");
    auto *saveButton = shell->findChild<QPushButton *>("posSaveTab");
    ASSERT_TRUE(charge->isEnabled());

    QSignalSpy loaded(p, &PosScreen::tabLoadEnded);
    QTest::mouseClick(shell->findChild<QToolButton *>("posFloorPlan"), Qt::LeftButton);
    ASSERT_TRUE(clickChild(waitForWindow("confirmDialog"), "confirmYes"));
    FloorPlanScreen *plan = nullptr;
    ASSERT_TRUE(waitFor([&] {
        plan = shell->findChild<FloorPlanScreen *>();
        return plan && plan->isLoaded();
    }));
    TabsListScreen *list = tabsList(plan);
    ASSERT_NE(list, nullptr);
    // The sleep job goes ahead of the tab load, which holds the load up for about 400 ms.
    db.run([](SqlConn &) { QThread::msleep(400); });
    ASSERT_TRUE(clickChild(list, QString("tabRow_%1").arg(id)));
    ASSERT_TRUE(waitFor([&] { return !charge->isEnabled(); })) << "Charge waits for the tab";
    ASSERT_EQ(loaded.count(), 0) << "the tab is still loading";
    EXPECT_FALSE(saveButton->isEnabled());
    // Called directly to bypass the disabled buttons. Neither call may open its screen while the
    // load is pending.
    p->openCheckout();
    p->saveAsTab();
    QTest::qWait(50);
    EXPECT_EQ(shell->findChild<QWidget *>("checkoutScreen"), nullptr) << "Charge waits";
    EXPECT_EQ(shell->findChild<QWidget *>("tabNameDialog"), nullptr) << "Save tab waits";

    ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }));
    // Only the tab's Cake line remains; the earlier Tea line was replaced.
    ASSERT_EQ(p->cart().lineCount(), 1);
    EXPECT_EQ(p->cart().line(0).item.id, OptId(cake));
    ASSERT_TRUE(charge->isEnabled());
    ASSERT_TRUE(saveButton->isEnabled());
    // The total is taken from the cart, then compared with the checkout label and with the stored
    // invoice.
    const double charged = p->cart().pricing().total;
    QTest::mouseClick(charge, Qt::LeftButton);
    QWidget *checkout = nullptr;
    ASSERT_TRUE(waitFor([&] {
        checkout = shell->findChild<QWidget *>("checkoutScreen");
        return checkout && checkout->isVisible();
    }));
    EXPECT_EQ(checkout->findChild<QLabel *>("checkoutGrandTotal")->text(), money(charged));
    ASSERT_TRUE(clickChild(checkout, "checkoutMethod_card"));
    // Saves the keypad with the amount it opened with, paying the whole total by card.
    ASSERT_TRUE(clickChild(waitForWindow("numpadDialog"), "numpadSave"));
    ASSERT_TRUE(closedAndAnswered("numpadDialog"));
    ASSERT_TRUE(clickChild(checkout, "checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return count("SELECT COUNT(*) FROM invoices") == 1; }));
    const qint64 invoiceId = rows("SELECT id FROM invoices").first()["id"].toLongLong();
    const Invoice doc = await(db.invoice(invoiceId)).value();
    ASSERT_EQ(doc.lines.size(), 1);
    EXPECT_EQ(doc.lines[0].itemId, OptId(cake));
    EXPECT_DOUBLE_EQ(doc.lines[0].qty, 3);
    EXPECT_DOUBLE_EQ(doc.total, charged);
    // Charging the tab links the tab to the invoice it produced.
    EXPECT_EQ(
        rows(QString("SELECT invoice_id FROM tabs WHERE id=%1").arg(id)).first()["invoice_id"].toLongLong(),
        invoiceId);
}

// The whole evening: a table clicked on the plan, items with a note and seats, the tab saved
// and resumed from its table, the bill split by seat and charged; the table is free again and
// Print receipt sends the kitchen ticket to the kitchen printer.
TEST_F(PosTabsTest, FromTableToKitchenTicket)
{
    // Both sinks listen on local ports; the settings send receipts to one and kitchen tickets to
    // the other.
    ByteSink receipt, kitchen;
    settings.posHost = QStringLiteral("127.0.0.1");
    settings.posPort = receipt.serverPort();
    settings.kotEnabled = true;
    settings.kotHost = QStringLiteral("127.0.0.1");
    settings.kotPort = kitchen.serverPort();
    const qint64 table = await(db.insertTable(RestaurantTable{std::nullopt, "Terrace", 2, 0.5, 0.5, true}));
    PosScreen *p = open();

    QSignalSpy loaded(p, &PosScreen::tabLoadEnded);
    FloorPlanScreen *plan = floorPlan();
    ASSERT_NE(plan, nullptr);
    // Clicking a table loads it into the register under the table's name, and the later saveTab
    // needs no name dialog.
    QTest::mouseClick(plan->findChild<TableTile *>(QString("tableTile_%1").arg(table)), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return loaded.count() == 1; }));
    EXPECT_EQ(title(), "Terrace");
    add(tea);
    add(cake);
    ASSERT_EQ(p->cart().lineCount(), 2);
    ASSERT_TRUE(waitFor([&] { return shell->findChild<QWidget *>("posLine_1") != nullptr; }));
    // Opens the notes dialog of one line, sets its note and presses plus the given number of
    // times, starting from no seat.
    auto notesOf = [&](int line, const QString &text, int plusses) {
        QTest::mouseClick(shell->findChild<QWidget *>(QString("posLine_%1").arg(line))
                              ->findChild<QToolButton *>("posLineNotes"),
                          Qt::LeftButton);
        QWidget *d = waitForWindow("notesSeatDialog");
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit *>("notesSeatNotes")->setText(text);
        for (int i = 0; i < plusses; ++i)
            ASSERT_TRUE(clickChild(d, "notesSeatPlus"));
        ASSERT_TRUE(clickChild(d, "notesSeatSave"));
        ASSERT_TRUE(closedAndAnswered("notesSeatDialog"));
    };
    // Tea gets "no sugar" and seat 1; Cake gets no note and seat 2.
    notesOf(0, "no sugar", 1);
    notesOf(1, "", 2);
    saveTab();
    const qint64 tabId = lastTab();
    ASSERT_TRUE(waitFor([&] { return badge()->text() == "1"; }));

    plan = floorPlan();
    ASSERT_NE(plan, nullptr);
    auto *tile = plan->findChild<TableTile *>(QString("tableTile_%1").arg(table));
    // The tile shows the tab's amount: Tea 2.50 plus Cake 4.00 makes 6.50.
    EXPECT_EQ(tile->amountText(), money(6.5));
    QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return loaded.count() == 2; }));
    ASSERT_EQ(p->cart().currentTab()->id, tabId);
    ASSERT_EQ(p->cart().lineCount(), 2);

    QTest::mouseClick(shell->findChild<QPushButton *>("posCharge"), Qt::LeftButton);
    QWidget *checkout = nullptr;
    ASSERT_TRUE(waitFor([&] {
        checkout = shell->findChild<QWidget *>("checkoutScreen");
        return checkout && checkout->isVisible();
    }));
    // Splitting by seat produces pending rows, and row 1 must exist before confirming.
    ASSERT_TRUE(clickChild(checkout, "checkoutSplit"));
    ASSERT_TRUE(clickChild(waitForWindow("splitDialog"), "splitBySeat"));
    ASSERT_TRUE(waitFor([&] { return checkout->findChild<QWidget *>("checkoutPendingRow_1") != nullptr; }));
    ASSERT_TRUE(clickChild(checkout, "checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return count("SELECT COUNT(*) FROM invoices") == 1; }));
    const qint64 invoiceId = rows("SELECT id FROM invoices").first()["id"].toLongLong();
    // Polled, because the tab is linked to the invoice asynchronously after the invoice row
    // appears.
    ASSERT_TRUE(waitFor([&] {
        return rows(QString("SELECT invoice_id FROM tabs WHERE id=%1").arg(tabId))
                   .first()["invoice_id"]
                   .toLongLong() == invoiceId;
    }));
    EXPECT_FALSE(
        rows(QString("SELECT closed_at FROM tabs WHERE id=%1").arg(tabId)).first()["closed_at"].isNull());
    // Charging closes the tab, so the open-tab count drops to 0.
    ASSERT_TRUE(waitFor([&] { return !badge()->isVisible(); })) << "the badge drops";

    // Print receipt on the detail screen that followed the sale: one kitchen ticket per press,
    // with the sale's lines and notes.
    QWidget *detail = nullptr;
    ASSERT_TRUE(waitFor([&] {
        detail = shell->findChild<QWidget *>("invoiceDetailScreen");
        auto *print = detail ? detail->findChild<QPushButton *>("printReceiptButton") : nullptr;
        // The actions come in once the stored document has been read.
        return detail && detail->isVisible() && print && print->isVisible();
    }));
    const Invoice doc = await(db.invoice(invoiceId)).value();
    // The expected bytes are built from the stored invoice at 80 mm. They hold the note and no
    // price.
    const QByteArray ticket = buildKotBytes(doc, PaperWidth::Mm80);
    EXPECT_TRUE(ticket.contains("no sugar"));
    EXPECT_FALSE(ticket.contains(money(2.5).toUtf8())) << "no prices on the kitchen ticket";
    ASSERT_TRUE(clickChild(detail, "printReceiptButton"));
    // Each press opens its own connection and sends exactly one ticket, so after two presses there
    // are two tickets and two connections.
    ASSERT_TRUE(waitFor([&] { return kitchen.received.size() >= ticket.size(); }));
    EXPECT_EQ(kitchen.received, ticket);
    ASSERT_TRUE(clickChild(detail, "printReceiptButton"));
    ASSERT_TRUE(waitFor([&] { return kitchen.received.size() >= 2 * ticket.size(); }));
    QTest::qWait(50);
    EXPECT_EQ(kitchen.received, ticket + ticket);
    EXPECT_EQ(kitchen.connections, 2);

    // No listener: the reason; the sale and the closed tab stay.
    QTcpServer off;
    // Port 0 gets a free port from the system. Closing the server then leaves that port with
    // nothing listening, so the next connection is refused.
    off.listen(QHostAddress::LocalHost, 0);
    settings.kotPort = off.serverPort();
    off.close();
    ASSERT_TRUE(clickChild(detail, "printReceiptButton"));
    ASSERT_TRUE(waitFor([&] { return toast().contains(L10n::t("kotPrintFailed") + ": Connection refused"); }))
        << toast().toStdString();
    // A failed print changes no stored data: the invoice count and the tab's closed_at stay as
    // they were.
    EXPECT_EQ(count("SELECT COUNT(*) FROM invoices"), 1);
    EXPECT_FALSE(
        rows(QString("SELECT closed_at FROM tabs WHERE id=%1").arg(tabId)).first()["closed_at"].isNull());

    // Back at the register, the table is free again.
    ASSERT_TRUE(clickChild(detail, "detailBack"));
    ASSERT_TRUE(waitFor([&] { return !shell->findChild<QWidget *>("invoiceDetailScreen"); }));
    // The cart is empty after the sale, so the plan opens directly and the table shows as free.
    plan = floorPlan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->findChild<TableTile *>(QString("tableTile_%1").arg(table))->amountText(),
              L10n::t("tableFree"));
}

// A sale that did not come from a tab prints its receipt but sends nothing to the kitchen printer.
TEST_F(PosTabsTest, ASaleWithoutATabSendsNoKitchenTicket)
{
    ByteSink receipt, kitchen;
    settings.posHost = QStringLiteral("127.0.0.1");
    settings.posPort = receipt.serverPort();
    settings.kotEnabled = true;
    settings.kotHost = QStringLiteral("127.0.0.1");
    settings.kotPort = kitchen.serverPort();
    open();
    add(tea);
    QTest::mouseClick(shell->findChild<QPushButton *>("posCharge"), Qt::LeftButton);
    QWidget *checkout = nullptr;
    ASSERT_TRUE(waitFor([&] {
        checkout = shell->findChild<QWidget *>("checkoutScreen");
        return checkout && checkout->isVisible();
    }));
    // Paid by card, the keypad's amount as it opens.
    ASSERT_TRUE(clickChild(checkout, "checkoutMethod_card"));
    ASSERT_TRUE(clickChild(waitForWindow("numpadDialog"), "numpadSave"));
    ASSERT_TRUE(closedAndAnswered("numpadDialog"));
    ASSERT_TRUE(clickChild(checkout, "checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return count("SELECT COUNT(*) FROM invoices") == 1; }))
        << toast().toStdString();
    QWidget *detail = nullptr;
    ASSERT_TRUE(waitFor([&] {
        detail = shell->findChild<QWidget *>("invoiceDetailScreen");
        auto *print = detail ? detail->findChild<QPushButton *>("printReceiptButton") : nullptr;
        return detail && detail->isVisible() && print && print->isVisible();
    })) << toast().toStdString();
    ASSERT_TRUE(clickChild(detail, "printReceiptButton"));
    ASSERT_TRUE(waitFor([&] { return !receipt.received.isEmpty(); }));
    // Allows time for a kitchen connection that must not happen.
    QTest::qWait(200);
    EXPECT_EQ(kitchen.connections, 0);
}

// A line whose quantity or price can't be read (another program's text, an infinity) reads as
// 0: the tab is not loaded for charging at 0.00, the cart stays as it was and the user is told.
TEST_F(PosTabsTest, ATabWhoseFiguresCannotBeReadIsNotOfferedForCharging)
{
    // Each case overwrites the Cake line of a fresh two-line tab with a value that the program
    // cannot read as a number.
    const struct
    {
        const char *why;
        const char *column;
        const char *value;
    } cases[] = {
        {"a quantity as text", "qty", "'two'"},
        {"an infinite quantity", "qty", "9e999"},
        {"a price as text", "price", "'free'"},
        {"an infinite price", "price", "-9e999"},
    };
    // The cart stays empty throughout, so each resume opens the plan without asking for
    // confirmation.
    PosScreen *p = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const qint64 id = await(db.openTab(QString::fromUtf8(c.why)));
        QList<SaleTabLine> lines;
        for (qint64 item : {tea, cake}) {
            SaleTabLine l;
            l.itemId = item;
            l.name = QStringLiteral("x");
            l.qty = 2;
            l.price = 3;
            lines << l;
        }
        await(db.saveTabLines(id, lines));
        // The first arg fills %1 and %2 together, then id and cake fill %3 and %4. For tab 1 this
        // gives "UPDATE tab_lines SET qty = 'two' WHERE tab_id = 1 AND item_id = " followed by
        // Cake's id.
        sqlExec(dbPath(), QStringLiteral("UPDATE tab_lines SET %1 = %2 WHERE tab_id = %3 AND item_id = %4")
                              .arg(QString::fromLatin1(c.column), QString::fromLatin1(c.value))
                              .arg(id)
                              .arg(cake));
        resume(id);
        EXPECT_TRUE(waitFor([&] { return toast() == L10n::t("tabFiguresUnreadable"); }))
            << toast().toStdString();
        // The cart stays empty and unattached, and Charge stays disabled.
        EXPECT_EQ(p->cart().lineCount(), 0);
        EXPECT_FALSE(p->cart().currentTab());
        EXPECT_FALSE(shell->findChild<QPushButton *>("posCharge")->isEnabled());
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM tabs WHERE id = %1 AND closed_at IS NULL").arg(id)), 1)
            << "the tab stays open as it was";
    }
}
