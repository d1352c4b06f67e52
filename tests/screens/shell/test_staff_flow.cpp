/*
 * Drives the staff lifecycle through the real widgets on a temporary database and settings file.
 * The gate first demands administrator set-up. The shell's settings then add a member who may only
 * sell, and that member's session is checked against the permission prompt, the lock screen and
 * logout. Every step clicks or types into widgets found by object name, so renaming an objectName
 * in the screens breaks this test. The gate's outcome is the state the test follows, and the steps
 * must run in the order shown because each relies on the session the previous one left.
 */
#include "app/app_root.h"
#include "text/l10n.h"
#include "screens/shell/home_shell.h"
#include "screens/settings/security_screen.h"
#include "screens/settings/staff_list_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/staff_gate.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>

using namespace testsupport;
using Outcome = AppGate::Outcome;

// A new user on an empty folder: set-up, a second member with only "sell", that member refused
// the dashboard and switching to the administrator, lock and unlock, log out.
TEST(StaffFlowTest, FromAnEmptyFolderToLoggingOut)
{
    // The folder starts empty, so there are no staff yet and the gate has to open on administrator
    // set-up.
    TempDir tmp;
    const QString path = tmp.path("databases/korvanta.db");
    AppDb db(path);
    AppSettings settings(tmp.path("settings.ini"));
    ActiveStaffSession session;
    // The session is owned here and passed by reference, which lets the test read it directly to
    // see who is logged in.
    InvoiceApp root(db, settings, session);
    // clickChild refuses invisible buttons, so the window must be shown and large enough for the
    // rail and banner buttons to be visible.
    root.resize(1100, 750);
    root.show();
    AppGate *gate = root.gate();
    // Re-queried at every use, because the gate can put a new screen in place: unlocking yields a
    // new shell.
    auto shell = [&] {
        return qobject_cast<HomeShell *>(gate->screen());
    };

    // The gate settles its outcome through the event loop, so it is polled rather than read once.
    ASSERT_TRUE(waitFor([&] { return gate->outcome() == Outcome::AdminSetup; }));
    QWidget *setup = gate->screen();
    typeInto(setup, "setupName", "Ada");
    typeInto(setup, "setupPin", "1111");
    // Enter on the confirmation field submits the form, and the PIN and confirmation match.
    typeInto(setup, "setupConfirm", "1111", true);
    ASSERT_TRUE(waitFor([&] { return gate->outcome() == Outcome::Shell; }));
    // A fresh login lands on the point of sale.
    EXPECT_EQ(shell()->selectedIndex(), HomeShell::PointOfSale);

    // The second member, with only "sell".
    ASSERT_TRUE(clickChild(shell(), "navRail_5"));
    ASSERT_TRUE(clickChild(shell(), "settingsSecurity"));
    auto *security = shell()->findChild<SecuritySettingsScreen *>();
    ASSERT_TRUE(clickChild(security, "securityManageStaff"));
    auto *list = shell()->findChild<StaffSettingsScreen *>();
    ASSERT_NE(list, nullptr);
    // The list loads asynchronously. Waiting for the administrator's row (id 1) before adding
    // makes the new member's row appear as staffRow_2.
    ASSERT_TRUE(waitFor([&] { return list->findChild<QWidget *>("staffRow_1") != nullptr; }));
    ASSERT_TRUE(clickChild(list, "staffAdd"));
    QWidget *dialog = waitForWindow("staffDialog");
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, "staffName", "Sam");
    typeInto(dialog, "staffPin", "2222");
    typeInto(dialog, "staffConfirm", "2222");
    auto *sell = dialog->findChild<QCheckBox *>("perm_sell");
    // Clicks 8 pixels from the left edge, over the box itself rather than the middle of the
    // widget.
    QTest::mouseClick(sell, Qt::LeftButton, {}, QPoint(8, sell->height() / 2));
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    ASSERT_TRUE(waitFor([&] { return list->findChild<QWidget *>("staffRow_2") != nullptr; }));
    ASSERT_TRUE(clickChild(list, "staffBack"));
    // Back leaves the staff list and returns to the security screen.
    ASSERT_TRUE(waitFor([&] { return security->isVisible(); }));
    ASSERT_TRUE(clickChild(security, "securityBack"));
    // The banner being visible again shows that the shell's main view is back, where the logout
    // button can be clicked.
    ASSERT_TRUE(waitFor([&] { return shell()->findChild<QWidget *>("bannerName")->isVisible(); }));

    // Log out, and in as Sam.
    ASSERT_TRUE(clickChild(shell(), "bannerLogout"));
    // Logging out goes through a confirmation dialog.
    ASSERT_TRUE(clickChild(waitForWindow("logoutDialog"), "logoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return gate->outcome() == Outcome::StaffLogin; }));
    QWidget *login = gate->screen();
    // The login screen lists members asynchronously; the second member's entry is loginMember_2.
    ASSERT_TRUE(waitFor([&] { return login->findChild<QWidget *>("loginMember_2") != nullptr; }));
    ASSERT_TRUE(clickChild(login, "loginMember_2"));
    typeInto(login, "loginPin", "2222", true);
    ASSERT_TRUE(waitFor([&] { return gate->outcome() == Outcome::Shell; }));
    EXPECT_EQ(session.current()->name, "Sam");
    // The permission list holds exactly "sell" and nothing granted by default.
    EXPECT_EQ(session.current()->permissions, QStringList{"sell"});

    // Refused the dashboard, then switched to Ada through the prompt.
    ASSERT_TRUE(clickChild(shell(), "navRail_4"));
    // Without dashboard permission, the rail opens a prompt instead of switching views.
    ASSERT_TRUE(clickChild(waitForWindow("noPermissionDialog"), "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    // windowGone has already flushed the dialog's answer; the short wait lets any selection change
    // take effect before checking that none happened.
    QTest::qWait(20);
    EXPECT_EQ(shell()->selectedIndex(), HomeShell::PointOfSale);
    ASSERT_TRUE(clickChild(shell(), "navRail_4"));
    // Switching goes through a member picker and then a PIN dialog for the chosen member.
    ASSERT_TRUE(clickChild(waitForWindow("noPermissionDialog"), "noPermissionSwitch"));
    ASSERT_TRUE(clickChild(waitForWindow("whosWorkingDialog"), "staffOption_1"));
    typeInto(waitForWindow("staffPinDialog"), "pinDialogField", "1111", true);
    // After the administrator's PIN, the shell carries on to the dashboard the refused click asked
    // for.
    ASSERT_TRUE(waitFor([&] { return shell()->selectedIndex() == HomeShell::Dashboard; }));
    // The banner shows the localized label, then ": " and the name.
    EXPECT_EQ(shell()->findChild<QLabel *>("bannerName")->text(), L10n::t("activeStaffLabel") + ": Ada");

    // Lock and unlock: a new shell at the point of sale.
    ASSERT_TRUE(clickChild(shell(), "bannerLock"));
    // Locking is checked at once, without waiting, so it happens synchronously on the click.
    ASSERT_EQ(gate->outcome(), Outcome::Locked);
    QWidget *lock = gate->screen();
    // The other member's valid PIN is refused, because the active member is now the administrator.
    typeInto(lock, "lockPin", "2222", true);
    EXPECT_EQ(gate->outcome(), Outcome::Locked) << "only the active member's PIN unlocks";
    typeInto(lock, "lockPin", "1111", true);
    ASSERT_EQ(gate->outcome(), Outcome::Shell);
    // Unlocking starts at the point of sale, not on the dashboard the administrator had open.
    EXPECT_EQ(shell()->selectedIndex(), HomeShell::PointOfSale);

    // Log out.
    ASSERT_TRUE(clickChild(shell(), "bannerLogout"));
    ASSERT_TRUE(clickChild(waitForWindow("logoutDialog"), "logoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return gate->outcome() == Outcome::StaffLogin; }));
    // The session is emptied on logout.
    EXPECT_FALSE(session.current());
}
