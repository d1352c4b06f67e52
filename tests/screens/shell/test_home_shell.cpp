/*
 * Tests the main shell: how its navigation switches layout with width, how sections are created
 * and discarded, how the dashboard is guarded by a permission prompt, how the banner locks and
 * logs out, and how a read-only database file is handled. The fixture adds two members, signs in
 * the cashier, and shows a 1000×700 shell before each test. Each test then drives the widgets by
 * object name through the test-support helpers (clickChild, waitForWindow, typeInto, waitFor). It
 * checks the outcome on the shell, on the dialogs it opens, and on the shared session object.
 */
#include "text/l10n.h"
#include "screens/back_office/customers_screen.h"
#include "screens/back_office/items_screen.h"
#include "screens/back_office/row_list.h"
#include "screens/documents/invoices_screen.h"
#include "screens/shell/home_shell.h"
#include "data/settings.h"
#include "staff_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace testsupport;

namespace {

// The cashier holds only "sell" and the manager only "viewDashboard", so whether the dashboard
// opens depends on who is signed in.
class HomeShellTest : public StaffFixture
{
public:
    // These are filled in SetUp; tests use their ids to pick them in dialogs and pass them to
    // session.set to change who is signed in mid-test.
    Staff cashier, manager;
    // Held by pointer so a test can destroy the shell early with reset(), before it reopens the
    // same database file read-only.
    std::unique_ptr<HomeShell> shell;

    // The order matters: the members must exist before session.set, and the session must be set
    // before the shell is built, so the banner starts out naming Cara.
    void SetUp() override
    {
        cashier = addMember("Cara", "1111", {"sell"});
        manager = addMember("Max", "2222", {"viewDashboard"});
        session.set(cashier);
        shell = std::make_unique<HomeShell>(db, session);
        // 1000 pixels is above the 720-pixel threshold, so every test starts with the side rail
        // rather than the bottom bar.
        shell->resize(1000, 700);
        shell->show();
    }
    // Assumes a QLabel named "bannerName" exists; the text is compared whole, label prefix
    // included.
    QString banner() const { return shell->findChild<QLabel *>("bannerName")->text(); }
    // Counts live descendants whose object name starts with "section_". A result of 1 shows that
    // only the selected section widget exists.
    int sectionsAlive() const
    {
        return shell->findChildren<QWidget *>(QRegularExpression("^section_")).size();
    }
};

} // namespace

TEST_F(HomeShellTest, RailFromSevenHundredTwentyPixelsAndBarBelow)
{
    // These widths probe both sides of the threshold: 720 is the narrowest width that gets the
    // rail and 719 the widest that gets the bar, while 1280 and 400 lie well beyond it.
    const struct
    {
        int width;
        bool rail;
    } cases[] = {{720, true}, {719, false}, {1280, true}, {400, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        shell->resize(c.width, 600);
        // A zero wait lets the queued resize and layout events run before visibility is read.
        QTest::qWait(0);
        EXPECT_EQ(shell->usesRail(), c.rail);
        // The rail and its divider appear and hide together, and the bar is visible exactly when
        // they are not.
        EXPECT_EQ(shell->findChild<QWidget *>("navRail")->isVisible(), c.rail);
        EXPECT_EQ(shell->findChild<QWidget *>("navDivider")->isVisible(), c.rail);
        EXPECT_EQ(shell->findChild<QWidget *>("navBar")->isVisible(), !c.rail);
    }
    // Checked after the loop, at the last width of 400: the rail keeps a minimum width of at least
    // 84 and the divider is 1 pixel wide.
    EXPECT_GE(shell->findChild<QWidget *>("navRail")->minimumWidth(), 84);
    EXPECT_EQ(shell->findChild<QWidget *>("navDivider")->width(), 1);
    // The six sections, in order, in both.
    for (int i = 0; i < HomeShell::SectionCount; ++i) {
        // Both navigations label button i with L10n::t of the same sectionLabelKey(i), for i from
        // 0 to SectionCount − 1.
        EXPECT_EQ(shell->findChild<QToolButton *>(QString("navRail_%1").arg(i))->text(),
                  L10n::t(HomeShell::sectionLabelKey(i)));
        EXPECT_EQ(shell->findChild<QToolButton *>(QString("navBar_%1").arg(i))->text(),
                  L10n::t(HomeShell::sectionLabelKey(i)));
    }
    // Fixing three of the keys pins the order: index 0 is the point of sale, 4 the dashboard and 5
    // the settings.
    EXPECT_EQ(HomeShell::sectionLabelKey(0), "pointOfSale");
    EXPECT_EQ(HomeShell::sectionLabelKey(4), "dashboard");
    EXPECT_EQ(HomeShell::sectionLabelKey(5), "navSettings");
}

TEST_F(HomeShellTest, OnlyTheSelectedSectionExists)
{
    EXPECT_EQ(shell->selectedIndex(), HomeShell::PointOfSale);
    EXPECT_EQ(sectionsAlive(), 1);
    // A QPointer becomes null once its widget is deleted, so it can show that leaving a section
    // destroys it; waitFor allows for a deferred deletion.
    QPointer<QWidget> pos = shell->currentSection();
    ASSERT_TRUE(clickChild(shell.get(), "navRail_2"));
    EXPECT_EQ(shell->selectedIndex(), HomeShell::Items);
    EXPECT_TRUE(waitFor([&] { return pos.isNull(); })) << "the section left is discarded";
    EXPECT_EQ(sectionsAlive(), 1);
    // The checked state follows the selection, and only one rail button is checked.
    EXPECT_TRUE(shell->findChild<QToolButton *>("navRail_2")->isChecked());
    EXPECT_FALSE(shell->findChild<QToolButton *>("navRail_0")->isChecked());

    // At 600 pixels the bar replaces the rail, and its buttons select sections the same way (index
    // 3 is Customers).
    shell->resize(600, 600);
    ASSERT_TRUE(clickChild(shell.get(), "navBar_3"));
    EXPECT_EQ(shell->selectedIndex(), HomeShell::Customers);
}

TEST_F(HomeShellTest, TheDashboardAsksEveryTime)
{
    QPointer<QWidget> pos = shell->currentSection();
    // The banner reads the translated "activeStaffLabel", a colon and a space, then the member's
    // name.
    EXPECT_EQ(banner(), L10n::t("activeStaffLabel") + ": Cara");

    // Refused: nothing changes.
    ASSERT_TRUE(clickChild(shell.get(), "navRail_4"));
    // The cashier lacks "viewDashboard", so the click opens the prompt, and the rail button is not
    // left checked while it asks.
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(shell->findChild<QToolButton *>("navRail_4")->isChecked());
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    // A short wait lets anything the cancelled dialog triggered run before the test asserts that
    // nothing changed.
    QTest::qWait(20);
    EXPECT_EQ(shell->selectedIndex(), HomeShell::PointOfSale);
    // The pointer is identical, so the point-of-sale widget was kept rather than rebuilt.
    EXPECT_EQ(shell->currentSection(), pos.data()) << "the point of sale keeps its state";
    EXPECT_TRUE(shell->findChild<QToolButton *>("navRail_0")->isChecked());

    // Switched to a member who may: the dashboard opens and the banner names them.
    ASSERT_TRUE(clickChild(shell.get(), "navRail_4"));
    box = waitForWindow("noPermissionDialog");
    // The switch path: "Switch" opens the who's-working picker, the manager's option opens the PIN
    // dialog, and his PIN with Enter signs him in and opens the dashboard.
    ASSERT_TRUE(clickChild(box, "noPermissionSwitch"));
    QWidget *list = waitForWindow("whosWorkingDialog");
    ASSERT_TRUE(clickChild(list, QString("staffOption_%1").arg(*manager.id)));
    QWidget *pin = waitForWindow("staffPinDialog");
    ASSERT_TRUE(typeInto(pin, "pinDialogField", "2222", true));
    ASSERT_TRUE(waitFor([&] { return shell->selectedIndex() == HomeShell::Dashboard; }));
    EXPECT_EQ(banner(), L10n::t("activeStaffLabel") + ": Max");

    // A member who holds it is not asked; one who lost it in the meantime is asked again.
    ASSERT_TRUE(clickChild(shell.get(), "navRail_1"));
    ASSERT_TRUE(clickChild(shell.get(), "navRail_4"));
    EXPECT_TRUE(waitFor([&] { return shell->selectedIndex() == HomeShell::Dashboard; }));
    // The session drops back to the cashier while the dashboard is still selected, so clicking it
    // again must check the permission once more.
    session.set(cashier);
    ASSERT_TRUE(clickChild(shell.get(), "navRail_4"));
    box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr) << "asked also when the dashboard is already selected";
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
}

TEST_F(HomeShellTest, LockAndLogOutFromTheBanner)
{
    // Both banner buttons are identified only by tooltips taken from the translated keys.
    EXPECT_EQ(shell->findChild<QToolButton *>("bannerLock")->toolTip(), L10n::t("lockScreen"));
    EXPECT_EQ(shell->findChild<QToolButton *>("bannerLogout")->toolTip(), L10n::t("logout"));

    // Logging out asks first; cancelling leaves the cashier signed in and unlocked.
    ASSERT_TRUE(clickChild(shell.get(), "bannerLogout"));
    QWidget *box = waitForWindow("logoutDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "logoutCancel"));
    ASSERT_TRUE(windowGone("logoutDialog"));
    QTest::qWait(20);
    EXPECT_EQ(session.current()->id, cashier.id);
    EXPECT_FALSE(session.locked());

    // Locking takes effect at once, with no dialog; unlock() restores the session for the rest of
    // the test.
    ASSERT_TRUE(clickChild(shell.get(), "bannerLock"));
    EXPECT_TRUE(session.locked());
    session.unlock();

    ASSERT_TRUE(clickChild(shell.get(), "bannerLogout"));
    box = waitForWindow("logoutDialog");
    ASSERT_TRUE(clickChild(box, "logoutConfirm"));
    // Confirming clears the current member, possibly later, hence the wait.
    EXPECT_TRUE(waitFor([&] { return !session.current(); }));
}

// Many window managers show no dialog title: the picker and the PIN dialog say inside what
// they ask, and each has its own Cancel.
TEST_F(HomeShellTest, ThePromptsSayWhatTheyAskAndCanBeCancelled)
{
    ASSERT_TRUE(clickChild(shell.get(), "navRail_4"));
    ASSERT_TRUE(clickChild(waitForWindow("noPermissionDialog"), "noPermissionSwitch"));
    QWidget *list = waitForWindow("whosWorkingDialog");
    ASSERT_NE(list, nullptr);
    // Collects the text of every label in the picker, since the question must appear inside the
    // dialog and not only in its title bar.
    QStringList labels;
    for (QLabel *l : list->findChildren<QLabel *>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(L10n::t("whosWorking")));
    // Cancelling the picker leaves both the selection and the signed-in member unchanged.
    ASSERT_TRUE(clickChild(list, "whosWorkingCancel"));
    ASSERT_TRUE(windowGone("whosWorkingDialog"));
    QTest::qWait(20);
    EXPECT_EQ(shell->selectedIndex(), HomeShell::PointOfSale);
    EXPECT_EQ(session.current()->id, cashier.id);

    ASSERT_TRUE(clickChild(shell.get(), "navRail_4"));
    ASSERT_TRUE(clickChild(waitForWindow("noPermissionDialog"), "noPermissionSwitch"));
    ASSERT_TRUE(clickChild(waitForWindow("whosWorkingDialog"), QString("staffOption_%1").arg(*manager.id)));
    QWidget *pin = waitForWindow("staffPinDialog");
    ASSERT_NE(pin, nullptr);
    // The PIN dialog's own title reads the translated "enterPin", a spaced em dash, and the
    // member's name.
    EXPECT_EQ(pin->findChild<QLabel *>("pinDialogTitle")->text(), L10n::t("enterPin") + " — Max");
    // The PIN field must take the focus, so the PIN can be typed without a click.
    ASSERT_TRUE(waitFor([&] { return pin->focusWidget() == pin->findChild<QWidget *>("pinDialogField"); }));
    ASSERT_TRUE(clickChild(pin, "pinDialogCancel"));
    ASSERT_TRUE(windowGone("staffPinDialog"));
    QTest::qWait(20);
    EXPECT_EQ(shell->selectedIndex(), HomeShell::PointOfSale);
    EXPECT_EQ(session.current()->id, cashier.id);
}

TEST_F(HomeShellTest, AReadOnlyDatabaseFileIsSaidByABannerThatStays)
{
    // A file that may be written: no banner.
    await(db.staffList());
    // After the awaited query, pending events are processed so the shell has seen the file's
    // writable state before the banner is checked.
    QCoreApplication::processEvents();
    // The banner exists even for a writable file; it is only hidden.
    auto *writable = shell->findChild<QLabel *>("readOnlyBanner");
    ASSERT_NE(writable, nullptr);
    EXPECT_FALSE(writable->isVisible());
    // The fixture's shell, which uses db, goes away before the file is made read-only.
    shell.reset();

    // The test is skipped when setFileReadOnly reports failure.
    if (!setFileReadOnly(dbPath(), true))
        GTEST_SKIP() << "this machine can't make a file read-only for the test's user";
    // The destructor makes the file writable again on every exit from the test, including an early
    // return from a failed ASSERT.
    struct Writable
    {
        QString file;
        ~Writable() { setFileReadOnly(file, false); }
    } restore{dbPath()};
    {
        // A separate AppDb is opened on the now read-only file. The inner block ensures it and the
        // shell are destroyed before `restore`, which was declared earlier, runs its destructor.
        AppDb readOnly(dbPath());
        HomeShell ro(readOnly, session);
        ro.resize(1000, 700);
        ro.show();
        auto *banner = ro.findChild<QLabel *>("readOnlyBanner");
        // The banner becomes visible only after the shell finds out the file is read-only, hence
        // the wait.
        ASSERT_TRUE(waitFor([&] { return banner->isVisible(); }));
        EXPECT_EQ(banner->text(), L10n::t("dbReadOnly"));
        // It stays whichever section is shown, until the shell goes.
        ASSERT_TRUE(clickChild(&ro, "navRail_2"));
        ASSERT_TRUE(clickChild(&ro, "navRail_1"));
        EXPECT_TRUE(banner->isVisible());
        // The banner lies below the staff banner: its top is at or beneath the staff banner's
        // bottom edge.
        EXPECT_GE(banner->geometry().top(), ro.findChild<QWidget *>("staffBanner")->geometry().bottom());
    }
}

// While the file takes no write, the writing actions of the sections are not offered, whatever
// their screens' own checks would enable; the reading goes on.
TEST_F(HomeShellTest, WhileTheFileTakesNoWriteTheWritingActionsAreNotOffered)
{
    Customer pia;
    pia.name = QStringLiteral("Pia");
    // Pia is written while the file still accepts writes; the customers screen later expects two
    // rows.
    await(db.insertCustomer(pia));
    shell.reset();
    if (!setFileReadOnly(dbPath(), true))
        GTEST_SKIP() << "this machine can't make a file read-only for the test's user";
    struct Writable
    {
        QString file;
        ~Writable() { setFileReadOnly(file, false); }
    } restore{dbPath()};
    AppDb readOnly(dbPath());
    AppSettings settings(tmp.path("settings.ini"));
    // Each entry pairs the object name of a writing button with a factory that builds its screen
    // on the read-only database.
    const struct
    {
        const char *action;
        std::function<QWidget *()> open;
    } sections[] = {
        {"newInvoiceButton",
         [&] {
             return new InvoicesScreen(readOnly, session, settings);
         }},
        {"customersAdd",
         [&] {
             return new CustomersScreen(readOnly, session, settings);
         }},
        {"itemsAdd",
         [&] {
             return new ItemsScreen(readOnly, session, settings);
         }},
    };
    for (const auto &s : sections) {
        SCOPED_TRACE(s.action);
        // The parentless screen is owned here and deleted at the end of each pass.
        std::unique_ptr<QWidget> screen(s.open());
        screen->resize(1000, 700);
        screen->show();
        auto *action = screen->findChild<QAbstractButton *>(QString::fromLatin1(s.action));
        ASSERT_NE(action, nullptr);
        // The button turns off once the screen learns that the file takes no writes.
        ASSERT_TRUE(waitFor([&] { return !action->isEnabled(); }));
        // Forcing the button on must not stick: the screen keeps it disabled right after
        // setEnabled(true).
        action->setEnabled(true);
        EXPECT_FALSE(action->isEnabled()) << "stays off whatever the screen enables";
        // Clicking the disabled button must open no modal dialog; the 50 ms wait gives one time to
        // appear if it would.
        QTest::mouseClick(action, Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The customers are listed, but none offers its bin.
    auto customers = std::make_unique<CustomersScreen>(readOnly, session, settings);
    customers->show();
    // Reading still works: the list loads and shows two customers.
    ASSERT_TRUE(waitFor([&] { return customers->isLoaded() && customers->shownCustomers().size() == 2; }));
    auto *list = customers->findChild<RowList *>("customersList");
    // Row 1 is listed but offers no bin, and its bin rectangle is empty.
    ASSERT_TRUE(waitFor([&] { return !list->hasBin(1); }));
    EXPECT_TRUE(list->binRect(1).isEmpty());
}
