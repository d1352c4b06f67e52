/*
 * Checks that 300-character staff names are elided rather than widening or pushing out the screens
 * that show them. Each case uses either a name with spaces or one unbroken word. The screens
 * covered are the shell banner, the login buttons and PIN step, the PIN dialog, the permission
 * prompt and the staff settings list. Each case compares widths or minimumSizeHint either with the
 * short-name case or with a fixed bound of 400. It also checks that the full name stays in the
 * label text or tooltip.
 */
#include "screens/settings/staff_list_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/staff_login_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/elided_label.h"
#include "widgets/permission_prompt.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace testsupport;

namespace {

// What a user typed into the name field: 300 characters, in words and in one piece.
const QString kLongName = QString("Maria Antonietta Giuseppina ").repeated(11).left(300);
// kLongName repeats a 28-character phrase 11 times (308 characters) and cuts it to 300. kLongWord
// has no spaces, so word wrapping cannot shorten it.
const QString kLongWord = QString(300, QChar('W'));

// Whether `child` lies inside `outer` (both shown).
bool inside(QWidget *child, QWidget *outer)
{
    // Maps the child's origin into outer's coordinates and builds a rectangle of the child's size;
    // this is true only if the whole rectangle lies within outer, so a partly clipped button
    // fails.
    const QRect r(child->mapTo(outer, QPoint(0, 0)), child->size());
    return outer->rect().contains(r);
}

} // namespace

TEST_F(StaffFixture, ALongNameLeavesTheShellAsWideAsAShortOne)
{
    const Staff shortName = addMember("Al", "1111", {"sell"});
    session.set(shortName);
    HomeShell shell(db, session);
    shell.resize(800, 600);
    shell.show();
    // The minimum width with a short name is the reference that the long names must leave
    // unchanged.
    const int minimum = shell.minimumSizeHint().width();
    auto *banner = shell.findChild<ElidedLabel *>("bannerName");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isElided());

    for (const QString &name : {kLongName, kLongWord}) {
        Staff longName = addMember(name, "2222", {"sell"});
        session.set(longName);
        // The zero wait lets the session change reach the banner.
        QTest::qWait(0);
        EXPECT_EQ(shell.minimumSizeHint().width(), minimum);
        EXPECT_EQ(shell.width(), 800);
        EXPECT_TRUE(banner->isElided());
        // The displayed text ends in U+2026 (horizontal ellipsis). text() and the tooltip keep the
        // whole banner string, which still ends with the full name.
        EXPECT_TRUE(banner->displayedText().endsWith(QChar(0x2026)));
        EXPECT_EQ(banner->toolTip(), banner->text());
        EXPECT_TRUE(banner->text().endsWith(name));
        // The lock and logout buttons stay fully inside the 800-pixel shell.
        for (const char *button : {"bannerLock", "bannerLogout"})
            EXPECT_TRUE(inside(shell.findChild<QToolButton *>(button), &shell)) << button;
    }
}

TEST_F(StaffFixture, LongNamesAreElidedOnTheLoginThePinDialogAndTheStaffList)
{
    // The short-name member holds every permission key; the long-name member holds only "sell", so
    // it is refused the dashboard below.
    const Staff shortName = addMember("Al", "1111", permissionKeys());
    const Staff longName = addMember(kLongWord, "2222", {"sell"});

    StaffLoginScreen login({db, session, AppSettings::instance()});
    login.resize(800, 600);
    login.show();
    ASSERT_TRUE(waitFor([&] { return !login.loading(); }));
    // Even with the long name listed, the login's minimum width stays under 400.
    EXPECT_LT(login.minimumSizeHint().width(), 400);
    auto *button = login.findChild<QPushButton *>(QString("loginMember_%1").arg(*longName.id));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(inside(button, &login));
    EXPECT_EQ(button->toolTip(), kLongWord);
    auto *label = button->findChild<ElidedLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isElided());
    EXPECT_EQ(label->text(), kLongWord);
    // The PIN step's title too.
    ASSERT_TRUE(clickChild(&login, button->objectName()));
    auto *title = login.findChild<ElidedLabel *>("loginMemberName");
    ASSERT_TRUE(waitFor([&] { return title->isVisible(); }));
    EXPECT_TRUE(title->isElided());
    EXPECT_EQ(title->toolTip(), kLongWord);
    EXPECT_EQ(login.width(), 800);

    // The PIN dialog says what it asks, elided, and stays as wide as for a short name.
    session.set(shortName);
    QWidget host;
    host.resize(800, 600);
    host.show();
    int shortWidth = 0;
    // The short name must come first, because its iteration records the width that the long name's
    // dialog must match.
    for (const Staff &m : {shortName, longName}) {
        auto *dialog = new StaffPinDialog(m, &host);
        dialog->show();
        QTest::qWait(0);
        auto *heading = dialog->findChild<ElidedLabel *>("pinDialogTitle");
        ASSERT_NE(heading, nullptr);
        EXPECT_TRUE(heading->text().endsWith(m.name));
        if (m.id == shortName.id) {
            shortWidth = dialog->width();
            EXPECT_FALSE(heading->isElided());
        } else {
            EXPECT_EQ(dialog->width(), shortWidth);
            EXPECT_TRUE(heading->isElided());
        }
        // Each dialog is deleted before the next is built, so the two never exist at once.
        delete dialog;
    }

    // The "Can't do that" prompt names the member without growing past the screen.
    session.set(longName);
    // The long-name member lacks "viewDashboard", so a prompt opens. Its message is elided, with
    // an ellipsis and fewer than 300 characters, and cancelling resolves the future to false.
    QFuture<bool> asked = requirePermission(&host, "viewDashboard", db, session);
    auto *box = qobject_cast<QMessageBox *>(waitForWindow("noPermissionDialog"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QChar(0x2026)));
    EXPECT_LT(box->text().size(), kLongWord.size());
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    EXPECT_FALSE(await(asked));
    // The all-permissions member is signed back in before the staff list is opened.
    session.set(shortName);

    // The staff list.
    AppSettings settings(tmp.path("settings.ini"));
    StaffSettingsScreen list(db, session, settings);
    list.resize(800, 600);
    list.show();
    // Rows appear asynchronously, each named "staffRow_" followed by the member's id.
    ASSERT_TRUE(waitFor([&] { return list.findChild<QWidget *>(QString("staffRow_%1").arg(*longName.id)); }));
    QWidget *row = list.findChild<QWidget *>(QString("staffRow_%1").arg(*longName.id));
    auto *rowName = row->findChild<ElidedLabel *>("staffRowName");
    QTest::qWait(0);
    EXPECT_TRUE(rowName->isElided());
    EXPECT_EQ(row->toolTip(), kLongWord);
    EXPECT_EQ(list.width(), 800);
    EXPECT_LT(list.minimumSizeHint().width(), 400);
}
