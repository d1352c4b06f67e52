/*
 * Tests the security screen and the staff list and dialog reached from it in the shell. They cover
 * who sees staff management, changing one's own PIN, how the list shows and orders members,
 * adding, editing and deactivating, updates to the session, the permission prompt, keyboard use,
 * the guard against removing the last manager, and the dialog's scroll bar. The fixture creates
 * two members, an admin with every permission key and a cashier who may only sell. Its helpers
 * walk Settings, then Security, then Manage Staff, waiting for rows that load after the list
 * opens. Results are checked both on screen and in the staff table.
 */
#include "text/l10n.h"
#include "on_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/sections.h"
#include "screens/settings/security_screen.h"
#include "screens/settings/staff_list_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/elided_label.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

using namespace testsupport;

namespace {

// Fixture with two members and a shell built from the app's real section factory.
class StaffSettingsTest : public StaffFixture
{
public:
    // Used only where a StaffSettingsScreen is built on its own, outside the shell.
    AppSettings settings{tmp.path("settings.ini")};
    Staff admin, cashier;
    std::unique_ptr<HomeShell> shell;

    void SetUp() override
    {
        // The admin gets every key from permissionKeys(). The list test expects 15 for this
        // member.
        admin = addMember("Ada", "1111", permissionKeys());
        cashier = addMember("Cara", "2222", {"sell"});
    }

    void openShell(const Staff &who)
    {
        session.set(who);
        // makeSection builds the real sections, so Settings and Security are the app's own
        // screens.
        shell = std::make_unique<HomeShell>(db, session, nullptr, makeSection);
        shell->resize(1000, 700);
        shell->show();
    }
    // Settings, then the security entry.
    SecuritySettingsScreen *openSecurity()
    {
        // Returns nullptr when either click fails or when the security screen is missing or
        // hidden.
        if (!clickChild(shell.get(), "navRail_5") || !clickChild(shell.get(), "settingsSecurity"))
            return nullptr;
        auto *s = shell->findChild<SecuritySettingsScreen *>();
        return s && s->isVisible() ? s : nullptr;
    }
    StaffSettingsScreen *openStaffList()
    {
        SecuritySettingsScreen *security = openSecurity();
        // The rows appear only after the list loads its members, so this waits for at least one
        // before returning the list.
        if (!security || !clickChild(security, "securityManageStaff"))
            return nullptr;
        auto *list = shell->findChild<StaffSettingsScreen *>();
        if (!list || !waitFor([&] {
                return !list->findChildren<QWidget *>(QRegularExpression("^staffRow_")).isEmpty();
            }))
            return nullptr;
        return list;
    }
    // button is either staffAdd or a row's object name. A click on either opens the top-level
    // window named staffDialog, which is awaited.
    QWidget *openDialog(StaffSettingsScreen *list, const QString &button)
    {
        if (!clickChild(list, button))
            return nullptr;
        return waitForWindow("staffDialog");
    }
    QWidget *rowWidget(StaffSettingsScreen *list, qint64 id)
    {
        // Rows are named staffRow_<id>, which keeps the lookup by id valid after the list reloads.
        return list->findChild<QWidget *>(QString("staffRow_%1").arg(id));
    }
    // A click on the box itself, where a user ticks it.
    static void tick(QWidget *dialog, const QString &key)
    {
        // Each click flips the box, so on a box that is already checked it removes the permission.
        // The tests rely on this to take manageStaff away.
        auto *box = dialog->findChild<QCheckBox *>("perm_" + key);
        ASSERT_NE(box, nullptr) << key.toStdString();
        // Eight pixels from the left at mid height lands on the indicator rather than on the label
        // text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    static QString error(QWidget *dialog) { return dialog->findChild<QLabel *>("staffError")->text(); }
};

} // namespace

TEST_F(StaffSettingsTest, SecurityShowsTheStaffListOnlyToWhoManagesStaff)
{
    openShell(cashier);
    SecuritySettingsScreen *security = openSecurity();
    ASSERT_NE(security, nullptr);
    // The cashier lacks manageStaff, so the entry is missing, while Change PIN is offered to
    // everyone.
    EXPECT_EQ(security->findChild<QPushButton *>("securityManageStaff"), nullptr);
    auto *changePin = security->findChild<QPushButton *>("securityChangePin");
    ASSERT_NE(changePin, nullptr);
    // The arrow of the entry sits at its right edge.
    auto *arrow = changePin->findChild<QLabel *>("navEntryArrow");
    ASSERT_NE(arrow, nullptr);
    // The arrow's right edge must lie within 32 pixels of the entry's right edge.
    EXPECT_GE(arrow->geometry().right(), changePin->width() - 32);
    EXPECT_FALSE(shell->findChild<QWidget *>("bannerName")->isVisible()) << "the screen covers the shell";

    // The QPointer becomes null only when the screen is destroyed, which shows that Back deletes
    // it rather than hiding it.
    QPointer<SecuritySettingsScreen> guard(security);
    ASSERT_TRUE(clickChild(security, "securityBack"));
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_TRUE(waitFor([&] { return shell->findChild<QWidget *>("bannerName")->isVisible(); }));

    // The session changes without rebuilding the shell, and the next opening of Security shows the
    // entry.
    session.set(admin);
    security = openSecurity();
    ASSERT_NE(security, nullptr);
    EXPECT_NE(security->findChild<QPushButton *>("securityManageStaff"), nullptr);
}

TEST_F(StaffSettingsTest, ChangingMyPinChecksTheCurrentOneAndWritesOnlyThePin)
{
    openShell(cashier);
    // Deactivated meanwhile: the session's copy still says active.
    await(db.deactivateStaff(*cashier.id));
    SecuritySettingsScreen *security = openSecurity();
    ASSERT_NE(security, nullptr);

    // Three failing inputs, each with the message it must produce: a wrong current PIN, a new PIN
    // of three digits, and a confirmation that differs.
    const struct
    {
        const char *current, *newPin, *confirm, *errorKey;
    } wrong[] = {
        {"2223", "5678", "5678", "wrongPin"},
        {"2222", "567", "567", "pinTooShort"},
        {"2222", "5678", "5679", "pinMismatch"},
    };
    for (const auto &c : wrong) {
        SCOPED_TRACE(c.errorKey);
        ASSERT_TRUE(clickChild(security, "securityChangePin"));
        QWidget *dialog = waitForWindow("changePinDialog");
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog, "currentPin", c.current);
        typeInto(dialog, "changeNewPin", c.newPin);
        typeInto(dialog, "changeConfirmPin", c.confirm);
        ASSERT_TRUE(clickChild(dialog, "changePinSave"));
        EXPECT_EQ(dialog->findChild<QLabel *>("changePinError")->text(), L10n::t(c.errorKey));
        EXPECT_TRUE(dialog->isVisible()) << "a failed check keeps the dialog";
        ASSERT_TRUE(clickChild(dialog, "changePinCancel"));
        ASSERT_TRUE(windowGone("changePinDialog"));
        // Gives the closed dialog a moment to go before the next round opens a new one.
        QTest::qWait(10);
    }
    // Taken after the failed rounds, so the comparison shows that only the successful save changed
    // the salt.
    const QVariantMap before = row(*cashier.id);

    // Blanks around the current and the new PIN are removed.
    ASSERT_TRUE(clickChild(security, "securityChangePin"));
    QWidget *dialog = waitForWindow("changePinDialog");
    typeInto(dialog, "currentPin", " 2222");
    typeInto(dialog, "changeNewPin", "5678 ");
    typeInto(dialog, "changeConfirmPin", "5678");
    ASSERT_TRUE(clickChild(dialog, "changePinSave"));
    // The session's hash changes only after the write, so the checks below read the stored row.
    ASSERT_TRUE(waitFor([&] { return session.current()->pinHash != cashier.pinHash; }));
    const QVariantMap after = row(*cashier.id);
    // The new hash matches 5678 with the new salt, so the blanks were removed. active stays 0 from
    // the earlier deactivation, and the updater is the member themself.
    EXPECT_EQ(after["pin_hash"].toString(), hashPin("5678", after["pin_salt"].toString()));
    EXPECT_NE(after["pin_salt"].toString(), before["pin_salt"].toString());
    EXPECT_EQ(after["active"].toLongLong(), 0) << "changing the PIN must not reactivate the member";
    EXPECT_EQ(after["updated_by_staff_id"].toLongLong(), *cashier.id);
    EXPECT_EQ(after["updated_by_staff_name"].toString(), "Cara");
    EXPECT_EQ(session.current()->pinHash, after["pin_hash"].toString());
    EXPECT_TRUE(verifyPinAgainst("5678", session.current()->pinHash, session.current()->pinSalt));
    auto *toast = shell->findChild<QLabel *>("toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), L10n::t("saved"));
    EXPECT_EQ(shell->selectedIndex(), HomeShell::Settings) << "the shell and its section stay";
}

TEST_F(StaffSettingsTest, TheListShowsEveryMemberWithTheirPermissions)
{
    // An inactive member with two permissions and a lower-case name, to check the count, the
    // inactive label and the ordering.
    const Staff gone = addMember("bob", "3333", {"sell", "cancelTab"}, false);
    openShell(admin);
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    const auto rows = list->findChildren<QWidget *>(QRegularExpression("^staffRow_"));
    ASSERT_EQ(rows.size(), 3);
    // The subtitle is the count followed by the lower-cased word, for example "2 permissions".
    const QString perms = L10n::t("permissions").toLower();
    EXPECT_EQ(rowWidget(list, *admin.id)->findChild<QLabel *>("staffRowSubtitle")->text(), "15 " + perms);
    EXPECT_EQ(rowWidget(list, *gone.id)->findChild<QLabel *>("staffRowSubtitle")->text(), "2 " + perms);
    EXPECT_EQ(rowWidget(list, *gone.id)->findChild<QLabel *>("staffRowInactive")->text(),
              L10n::t("inactive"));
    EXPECT_EQ(rowWidget(list, *admin.id)->findChild<QLabel *>("staffRowInactive"), nullptr);
    // By name without regard to case: Ada, bob, Cara.
    QStringList names;
    // Labels in the order the list created them. The expected order ignores case, so bob sits
    // between Ada and Cara.
    for (QLabel *l : list->findChildren<QLabel *>("staffRowName"))
        names << l->text();
    EXPECT_EQ(names, (QStringList{"Ada", "bob", "Cara"}));
}

TEST_F(StaffSettingsTest, AddingAMemberChecksThePinAndRecordsTheCreator)
{
    openShell(admin);
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    QWidget *dialog = openDialog(list, "staffAdd");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("addStaff"));
    // A new member has neither Deactivate nor an active switch. The dialog is 360 wide and Save is
    // its default button.
    EXPECT_EQ(dialog->findChild<QWidget *>("staffDeactivate"), nullptr);
    EXPECT_EQ(dialog->findChild<QWidget *>("staffActive"), nullptr);
    EXPECT_EQ(dialog->width(), 360);
    // "&" in a text is shown as written, not taken as a shortcut mark.
    EXPECT_EQ(dialog->findChild<QCheckBox *>("perm_manageStaff")->text(), "Manage staff && permissions");
    EXPECT_TRUE(dialog->findChild<QPushButton *>("staffSave")->isDefault());

    // An empty name: nothing happens and nothing is said.
    typeInto(dialog, "staffPin", "4444");
    typeInto(dialog, "staffConfirm", "4444");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(error(dialog).isEmpty());

    typeInto(dialog, "staffName", " Sam ");
    // setText replaces the field at once, without selecting and retyping.
    dialog->findChild<QLineEdit *>("staffPin")->setText("444");
    dialog->findChild<QLineEdit *>("staffConfirm")->setText("444");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    EXPECT_EQ(error(dialog), L10n::t("pinTooShort"));
    dialog->findChild<QLineEdit *>("staffPin")->setText("4444");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    // The PIN is now 4444 and the confirmation still 444, so the lengths pass and the mismatch is
    // reported.
    EXPECT_EQ(error(dialog), L10n::t("pinMismatch"));
    // Blanks around the confirmation are removed before the comparison, so this matches 4444.
    dialog->findChild<QLineEdit *>("staffConfirm")->setText(" 4444 ");
    for (const char *key : {"sell", "viewDashboard"})
        tick(dialog, key);
    ASSERT_TRUE(clickChild(dialog, "staffSave"));

    ASSERT_TRUE(
        waitFor([&] { return list->findChildren<QWidget *>(QRegularExpression("^staffRow_")).size() == 3; }));
    const auto rows = sqlQuery(dbPath(), "SELECT * FROM staff WHERE name='Sam'");
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap r = rows[0];
    // Permissions are stored comma-separated in the order they were ticked.
    EXPECT_EQ(r["permissions"].toString(), "sell,viewDashboard") << "in the order they were ticked";
    EXPECT_EQ(r["active"].toLongLong(), 1);
    EXPECT_EQ(r["pin_hash"].toString(), hashPin("4444", r["pin_salt"].toString()));
    EXPECT_EQ(r["created_by_staff_id"].toLongLong(), *admin.id);
    EXPECT_EQ(r["created_by_staff_name"].toString(), "Ada");
    EXPECT_EQ(r["updated_by_staff_name"].toString(), "Ada");
    // Adding a member leaves the admin as the session's member.
    EXPECT_EQ(session.current()->id, admin.id);
}

TEST_F(StaffSettingsTest, EditingWithAnEmptyPinKeepsItAndDeactivatingLeavesTheSessionAlone)
{
    openShell(admin);
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    const QVariantMap before = row(*cashier.id);

    QWidget *dialog = openDialog(list, QString("staffRow_%1").arg(*cashier.id));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("editStaff"));
    EXPECT_EQ(dialog->findChild<QLineEdit *>("staffName")->text(), "Cara");
    EXPECT_TRUE(dialog->findChild<QCheckBox *>("perm_sell")->isChecked());
    // A new PIN of three characters is refused; an empty one keeps the PIN.
    typeInto(dialog, "staffPin", "123");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    EXPECT_EQ(error(dialog), L10n::t("pinTooShort"));
    dialog->findChild<QLineEdit *>("staffPin")->clear();
    dialog->findChild<QLineEdit *>("staffName")->setText("Cara B");
    tick(dialog, "cancelTab");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    // The list reloads once the row is written.
    ASSERT_TRUE(waitFor([&] {
        QWidget *r = rowWidget(list, *cashier.id);
        return r && r->findChild<QLabel *>("staffRowName")->text() == "Cara B";
    }));
    QVariantMap after = row(*cashier.id);
    EXPECT_EQ(after["pin_hash"], before["pin_hash"]);
    EXPECT_EQ(after["pin_salt"], before["pin_salt"]);
    EXPECT_EQ(after["permissions"].toString(), "sell,cancelTab");
    EXPECT_EQ(after["updated_by_staff_id"].toLongLong(), *admin.id);
    EXPECT_EQ(after["created_by_staff_id"].toLongLong(), *admin.id)
        << "a member without a stored creator gets the active member's id";
    EXPECT_EQ(session.current()->name, "Ada");

    // Deactivating the active member, with another manager on file: they stay signed in.
    addMember("Max", "3333", {"manageStaff"});
    // The screen doesn't know of Max until it reloads.
    list->load();
    ASSERT_TRUE(waitFor([&] { return rowWidget(list, *admin.id) != nullptr; }));
    dialog = openDialog(list, QString("staffRow_%1").arg(*admin.id));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(clickChild(dialog, "staffDeactivate"));
    ASSERT_TRUE(waitFor([&] {
        QWidget *r = rowWidget(list, *admin.id);
        return r && r->findChild<QLabel *>("staffRowInactive");
    }));
    EXPECT_EQ(row(*admin.id)["active"].toLongLong(), 0);
    // The row turns inactive, but the session's copy stays active and signed in.
    EXPECT_TRUE(session.current()->active);
    EXPECT_EQ(session.current()->id, admin.id);
}

TEST_F(StaffSettingsTest, EditingMyselfUpdatesTheSession)
{
    openShell(admin);
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    QWidget *dialog = openDialog(list, QString("staffRow_%1").arg(*admin.id));
    ASSERT_NE(dialog, nullptr);
    // The admin has deleteItem, so this click removes it, leaving 14 permissions. The session, its
    // PIN and the banner must all follow the edit of oneself.
    tick(dialog, "deleteItem");
    typeInto(dialog, "staffPin", "9999");
    typeInto(dialog, "staffConfirm", "9999");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    ASSERT_TRUE(waitFor([&] { return !session.current()->hasPermission("deleteItem"); }));
    EXPECT_EQ(session.current()->permissions.size(), 14);
    EXPECT_TRUE(verifyPinAgainst("9999", session.current()->pinHash, session.current()->pinSalt));
    EXPECT_EQ(shell->findChild<QLabel *>("bannerName")->text(), L10n::t("activeStaffLabel") + ": Ada");
}

TEST_F(StaffSettingsTest, WhoMayNotManageStaffIsAskedBeforeTheDialog)
{
    // A screen built on its own for the cashier, who lacks manageStaff. Add asks first, and a
    // cancel opens no staff dialog and writes no member.
    session.set(cashier);
    StaffSettingsScreen list(db, session, settings);
    list.show();
    ASSERT_TRUE(waitFor([&] { return rowWidget(&list, *admin.id) != nullptr; }));
    ASSERT_TRUE(clickChild(&list, "staffAdd"));
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(50);
    // After 100 ms with no staff dialog, none is taken to have opened. The table still holds only
    // the two fixture members.
    EXPECT_EQ(waitForWindow("staffDialog", 100), nullptr);
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT id FROM staff").size(), 2);
}

TEST_F(StaffSettingsTest, EscapeAndAltLeftCloseTheScreensLikeTheirBackButton)
{
    openShell(admin);
    // Keyboard focus needs the shell to be the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    QPointer<StaffSettingsScreen> listGuard(list);
    // The keyboard starts on the first member; Enter there opens the member.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == rowWidget(list, *admin.id); }));
    // Escape closes the list. Focus then returns to the entry that opened it, where Alt+Left
    // closes Security and shows the shell's banner again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return listGuard.isNull(); }));

    auto *security = shell->findChild<SecuritySettingsScreen *>();
    ASSERT_NE(security, nullptr);
    QPointer<SecuritySettingsScreen> securityGuard(security);
    ASSERT_TRUE(waitFor([&] {
        return QApplication::focusWidget() == security->findChild<QWidget *>("securityManageStaff");
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return securityGuard.isNull(); }));
    EXPECT_TRUE(waitFor([&] { return shell->findChild<QWidget *>("bannerName")->isVisible(); }));
}

TEST_F(StaffSettingsTest, TheStaffDialogWorksFromTheKeyboard)
{
    openShell(admin);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    QWidget *row = rowWidget(list, *cashier.id);
    row->setFocus();
    // Return on a focused row opens that member, like a click.
    QTest::keyClick(row, Qt::Key_Return);
    QWidget *dialog = waitForWindow("staffDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(clickChild(dialog, "staffCancel"));
    ASSERT_TRUE(windowGone("staffDialog"));

    ASSERT_TRUE(clickChild(list, "staffAdd"));
    dialog = waitForWindow("staffDialog");
    ASSERT_NE(dialog, nullptr);
    auto *name = dialog->findChild<QLineEdit *>("staffName");
    // The add dialog puts focus on the name field by itself, so the name is typed without a click.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == name; }));
    QTest::keyClicks(name, "Sam");
    typeInto(dialog, "staffPin", "4444");
    // Enter in a field presses Save.
    typeInto(dialog, "staffConfirm", "4444", true);
    ASSERT_TRUE(
        waitFor([&] { return list->findChildren<QWidget *>(QRegularExpression("^staffRow_")).size() == 3; }));
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT id FROM staff WHERE name='Sam'").size(), 1);
}

// The shop can never lock itself out of staff management: the only active manager can neither
// take the permission from themself nor deactivate themself; with a second manager they may.
TEST_F(StaffSettingsTest, TheOnlyManagerCannotLockTheShopOut)
{
    openShell(admin);
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    // A snapshot of the whole staff table. A refusal must leave every column of every row
    // unchanged.
    const auto before = sqlQuery(dbPath(), "SELECT * FROM staff ORDER BY id");
    // Reads only a visible message and returns an empty string otherwise.
    auto toastText = [&] {
        auto *toast = shell->findChild<QLabel *>("toast");
        return toast && toast->isVisible() ? toast->text() : QString();
    };

    QWidget *dialog = openDialog(list, QString("staffRow_%1").arg(*admin.id));
    ASSERT_NE(dialog, nullptr);
    // Ada holds manageStaff, so this tick removes it. As the only manager, she is refused with
    // staffLockout.
    tick(dialog, "manageStaff");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    ASSERT_TRUE(waitFor([&] { return toastText() == L10n::t("staffLockout"); }));
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT * FROM staff ORDER BY id"), before);
    EXPECT_TRUE(session.current()->hasPermission("manageStaff"));

    dialog = openDialog(list, QString("staffRow_%1").arg(*admin.id));
    ASSERT_NE(dialog, nullptr);
    // The refusal's own message, not the one left from the save above.
    for (QLabel *old : shell->window()->findChildren<QLabel *>("toast"))
        delete old;
    ASSERT_TRUE(clickChild(dialog, "staffDeactivate"));
    ASSERT_TRUE(waitFor([&] { return toastText() == L10n::t("staffLockout"); }));
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT * FROM staff ORDER BY id"), before);

    // Cara becomes a manager too; then Ada may give it up, and be deactivated.
    dialog = openDialog(list, QString("staffRow_%1").arg(*cashier.id));
    ASSERT_NE(dialog, nullptr);
    // This tick gives Cara manageStaff, so her count becomes 2 and Ada may then give the
    // permission up.
    tick(dialog, "manageStaff");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    // The list reloads once the row is written.
    ASSERT_TRUE(waitFor([&] {
        QWidget *r = rowWidget(list, *cashier.id);
        return r && r->findChild<QLabel *>("staffRowSubtitle")->text().startsWith("2 ");
    }));
    EXPECT_EQ(row(*cashier.id)["permissions"].toString(), "sell,manageStaff");
    dialog = openDialog(list, QString("staffRow_%1").arg(*admin.id));
    ASSERT_NE(dialog, nullptr);
    tick(dialog, "manageStaff");
    ASSERT_TRUE(clickChild(dialog, "staffSave"));
    // The session follows the edit and the row's count drops from 15 to 14.
    ASSERT_TRUE(waitFor([&] { return !session.current()->hasPermission("manageStaff"); }));
    ASSERT_TRUE(waitFor([&] {
        QWidget *r = rowWidget(list, *admin.id);
        return r && r->findChild<QLabel *>("staffRowSubtitle")->text().startsWith("14 ");
    }));
    EXPECT_FALSE(row(*admin.id)["permissions"].toString().contains("manageStaff"));
}

TEST_F(StaffSettingsTest, ThePermissionCountIsSecondaryText)
{
    openShell(admin);
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    QWidget *r = rowWidget(list, *admin.id);
    auto *name = r->findChild<QLabel *>("staffRowName");
    auto *count = r->findChild<QLabel *>("staffRowSubtitle");
    // The count is drawn smaller and in a different text colour than the name.
    EXPECT_LT(count->font().pointSizeF(), name->font().pointSizeF());
    EXPECT_NE(count->palette().color(QPalette::WindowText), name->palette().color(QPalette::WindowText));
}

// The staff dialog scrolls on a window of common height; the part of its scroll bar that reads
// as the thumb stands where the form does: at the top while the name shows, at the bottom once
// the last permission shows.
TEST_F(StaffSettingsTest, TheStaffDialogsScrollBarShowsWhereTheFormStands)
{
    openShell(admin);
    StaffSettingsScreen *list = openStaffList();
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(rowWidget(list, *cashier.id), Qt::LeftButton);
    QWidget *dialog = waitForWindow("staffDialog");
    ASSERT_NE(dialog, nullptr);
    // A height of 420 makes the form taller than the dialog, so its scroll bar shows.
    dialog->resize(dialog->width(), 420);
    QScrollArea *scroll = dialog->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->isVisible() && bar->maximum() > 0; }));
    EXPECT_EQ(bar->value(), 0);
    // At the top the shown thumb's centre must lie below 0.4, and after scrolling to the end above
    // 0.6.
    const double top = shownThumbCentre(bar);
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 0.4);
    scrollToEnd(scroll);
    EXPECT_GT(shownThumbCentre(bar), 0.6);
    ASSERT_TRUE(clickChild(dialog, "staffCancel"));
}
