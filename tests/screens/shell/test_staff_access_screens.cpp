/*
 * Tests the screens used to sign in. These are first-time administrator setup (validation, a guard
 * against a repeated Enter, field settings, keyboard flow), the member login (listing, PIN check,
 * keyboard flow) and the lock screen (unlocking and logout confirmation). The setup tests share a
 * fixture that owns a shown AdminSetupScreen. The others build their screen inside the test on
 * StaffFixture's database and session. Results are checked both on the widgets and session and,
 * for setup, by querying the staff table directly through sqlQuery.
 */
#include "text/l10n.h"
#include "screens/shell/admin_setup_screen.h"
#include "screens/shell/lock_screen.h"
#include "screens/shell/staff_login_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/elided_label.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

using namespace testsupport;

namespace {

// Types into whatever has the keyboard focus, as a user at the keyboard would.
void typeHere(const QString &text, bool enter = false)
{
    // Typing goes to the application's focus widget rather than a named field, so a test fails
    // when the focus is not where a user would be typing; the ASSERT returns from this helper on
    // failure.
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr) << "nothing has the focus";
    if (!text.isEmpty())
        QTest::keyClicks(w, text);
    if (enter)
        QTest::keyClick(w, Qt::Key_Return);
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// The screen member is initialised after the StaffFixture base, so the base's db and session
// already exist when it is constructed.
class AdminSetupTest : public StaffFixture
{
public:
    AdminSetupScreen screen{ScreenContext{db, session, AppSettings::instance()}};
    void SetUp() override
    {
        await(db.staffList()); // opens the file, so the checks can read it
        screen.show();
    }

    // All three fields are cleared first, so text from the previous case does not run together
    // with the new text.
    void fill(const QString &name, const QString &pin, const QString &confirm)
    {
        for (const char *f : {"setupName", "setupPin", "setupConfirm"})
            screen.findChild<QLineEdit *>(f)->clear();
        typeInto(&screen, "setupName", name);
        typeInto(&screen, "setupPin", pin);
        typeInto(&screen, "setupConfirm", confirm);
    }
    QString error() const { return screen.findChild<QLabel *>("setupError")->text(); }
    // Counts rows straight from the database file, independent of what the screen shows.
    int staffRows() const { return sqlQuery(dbPath(), "SELECT id FROM staff").size(); }
};

} // namespace

TEST_F(AdminSetupTest, WrongEntriesAreRefusedAndARightOneCreatesTheAdministrator)
{
    // The wrong cases are a 3-digit PIN, an empty or blanks-only name, and a mismatched
    // confirmation. Per the table, the two bad names report "pinTooShort" too. Each case must
    // leave no row and no signed-in member.
    const struct
    {
        const char *name, *pin, *confirm, *errorKey;
    } wrong[] = {
        {"Ada", "123", "123", "pinTooShort"},
        {"", "1234", "1234", "pinTooShort"},
        {"   ", "1234", "1234", "pinTooShort"},
        {"Ada", "1234", "1235", "pinMismatch"},
    };
    for (const auto &c : wrong) {
        SCOPED_TRACE(c.errorKey);
        fill(c.name, c.pin, c.confirm);
        QTest::mouseClick(screen.findChild<QPushButton *>("setupSave"), Qt::LeftButton);
        EXPECT_EQ(error(), L10n::t(c.errorKey));
        EXPECT_EQ(staffRows(), 0);
        EXPECT_FALSE(session.current());
    }

    // Blanks around the PIN are removed when it is set; Enter in the confirmation saves.
    fill("  Ada Lovelace ", " 4321 ", "4321");
    QTest::keyClick(screen.findChild<QLineEdit *>("setupConfirm"), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return session.current().has_value(); }));
    const auto rows = sqlQuery(dbPath(), "SELECT * FROM staff");
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap r = rows[0];
    EXPECT_EQ(r["name"].toString(), "Ada Lovelace");
    // New administrators get every one of the 15 permission keys, joined with commas, and no
    // creator id or name.
    EXPECT_EQ(r["permissions"].toString(), permissionKeys().join(','));
    EXPECT_EQ(permissionKeys().size(), 15);
    EXPECT_EQ(r["active"].toLongLong(), 1);
    EXPECT_TRUE(r["created_by_staff_id"].isNull());
    EXPECT_EQ(r["created_by_staff_name"].toString(), "");
    const QString salt = r["pin_salt"].toString();
    EXPECT_EQ(salt.size(), 24);
    // The hash is recomputed from the stored 24-character salt; it matches the trimmed PIN and not
    // the padded one.
    EXPECT_EQ(r["pin_hash"].toString(), hashPin("4321", salt));
    EXPECT_NE(r["pin_hash"].toString(), hashPin(" 4321 ", salt));
    EXPECT_EQ(session.current()->id, r["id"].toLongLong());
    EXPECT_FALSE(session.locked());
}

TEST_F(AdminSetupTest, EnterAgainWhileSavingInsertsNoSecondAdministrator)
{
    fill("Ada", "1234", "1234");
    auto *confirm = screen.findChild<QLineEdit *>("setupConfirm");
    // The three presses reach the screen before the worker has answered the first.
    QTest::keyClick(confirm, Qt::Key_Return);
    // Right after the first Enter the screen reports saving and disables Save. The later presses
    // must not add a row, and the 100 ms wait gives any stray insert time to land before the
    // count.
    EXPECT_TRUE(screen.saving());
    EXPECT_FALSE(screen.findChild<QPushButton *>("setupSave")->isEnabled());
    QTest::keyClick(confirm, Qt::Key_Return);
    QTest::keyClick(confirm, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return session.current().has_value(); }));
    QTest::qWait(100);
    EXPECT_EQ(staffRows(), 1);
}

TEST_F(AdminSetupTest, TheFieldsAreThoseOfTheForm)
{
    // The focus starts on the name. Both PIN fields are masked and limited to 8 characters, and
    // Save is at least 48 pixels high.
    EXPECT_TRUE(waitFor([&] { return screen.findChild<QLineEdit *>("setupName")->hasFocus(); }));
    for (const char *f : {"setupPin", "setupConfirm"}) {
        auto *e = screen.findChild<QLineEdit *>(f);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << f;
        EXPECT_EQ(e->maxLength(), 8) << f;
    }
    EXPECT_EQ(screen.findChild<QPushButton *>("setupSave")->minimumHeight(), 48);
}

TEST_F(StaffFixture, LoginListsActiveMembersAndSignsInWithTheRightPin)
{
    const Staff bea = addMember("bea", "1111", {"sell"});
    const Staff al = addMember("Al", " 12 ", {"sell"}); // a PIN with blanks only if set that way
    // The final false adds the member as deactivated.
    addMember("Gone", "3333", {"sell"}, false);
    StaffLoginScreen screen({db, session, AppSettings::instance()});
    screen.show();
    ASSERT_TRUE(waitFor([&] { return !screen.loading(); }));
    auto buttons = screen.findChildren<QPushButton *>(QRegularExpression("^loginMember_"));
    ASSERT_EQ(buttons.size(), 2) << "deactivated members are not listed";
    // The buttons are listed with "Al" before "bea".
    EXPECT_EQ(buttons[0]->findChild<ElidedLabel *>()->text(), "Al");
    EXPECT_EQ(buttons[1]->findChild<ElidedLabel *>()->text(), "bea");
    const QLabel *nobody = screen.findChild<QLabel *>("loginNoStaff");
    // The "no staff" label may be either absent or hidden.
    EXPECT_TRUE(!nobody || nobody->isHidden());

    ASSERT_TRUE(clickChild(&screen, QString("loginMember_%1").arg(*bea.id)));
    EXPECT_EQ(screen.findChild<QLabel *>("loginMemberName")->text(), "bea");
    // A wrong PIN shows the error, empties the field and signs no one in, while the chosen member
    // is kept for another try.
    ASSERT_TRUE(typeInto(&screen, "loginPin", "1112", true));
    EXPECT_EQ(screen.findChild<QLabel *>("loginError")->text(), L10n::t("wrongPin"));
    EXPECT_TRUE(screen.findChild<QLineEdit *>("loginPin")->text().isEmpty());
    EXPECT_FALSE(session.current());
    ASSERT_TRUE(screen.chosen());
    EXPECT_EQ(screen.chosen()->id, bea.id);

    // Back to the names clears the step; another member signs in with the button.
    ASSERT_TRUE(clickChild(&screen, "loginSwitchStaff"));
    EXPECT_FALSE(screen.chosen());
    EXPECT_TRUE(screen.findChild<QLabel *>("loginError")->text().isEmpty());
    ASSERT_TRUE(clickChild(&screen, QString("loginMember_%1").arg(*al.id)));
    // " 12 " matches because the member was created with exactly that PIN; the Unlock button signs
    // in without Enter.
    ASSERT_TRUE(typeInto(&screen, "loginPin", " 12 "));
    ASSERT_TRUE(clickChild(&screen, "loginUnlock"));
    ASSERT_TRUE(session.current());
    EXPECT_EQ(session.current()->id, al.id);
}

TEST_F(AdminSetupTest, TheSetUpWorksFromTheKeyboardAlone)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    auto *name = screen.findChild<QLineEdit *>("setupName");
    ASSERT_TRUE(waitFor([&] { return focused() == name; }));
    // Enter walks from the name to the PIN and on to the confirmation, which saves.
    typeHere("Ada", true);
    EXPECT_EQ(focused(), screen.findChild<QLineEdit *>("setupPin"));
    EXPECT_EQ(staffRows(), 0);
    typeHere("1234", true);
    EXPECT_EQ(focused(), screen.findChild<QLineEdit *>("setupConfirm"));
    typeHere("1234", true);
    ASSERT_TRUE(waitFor([&] { return session.current().has_value(); }));
    EXPECT_EQ(session.current()->name, "Ada");
}

TEST_F(StaffFixture, TheLoginWorksFromTheKeyboardAlone)
{
    const Staff al = addMember("Al", "1111", {"sell"});
    addMember("bea", "2222", {"sell"});
    StaffLoginScreen screen({db, session, AppSettings::instance()});
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    ASSERT_TRUE(waitFor([&] { return !screen.loading(); }));
    // The first name has the focus, and Enter chooses it.
    auto *first = screen.findChild<QPushButton *>(QString("loginMember_%1").arg(*al.id));
    ASSERT_TRUE(waitFor([&] { return focused() == first; }));
    // Enter with no text presses the focused member button.
    typeHere({}, true);
    ASSERT_TRUE(screen.chosen());
    EXPECT_EQ(screen.chosen()->id, al.id);
    auto *pin = screen.findChild<QLineEdit *>("loginPin");
    ASSERT_TRUE(waitFor([&] { return focused() == pin; }));

    // A wrong PIN by the button leaves the field ready for the next try.
    pin->setText("9999");
    ASSERT_TRUE(clickChild(&screen, "loginUnlock"));
    EXPECT_EQ(screen.findChild<QLabel *>("loginError")->text(), L10n::t("wrongPin"));
    ASSERT_TRUE(waitFor([&] { return focused() == pin; }));
    // Back to the names, and the first name has the focus again.
    ASSERT_TRUE(clickChild(&screen, "loginSwitchStaff"));
    ASSERT_TRUE(waitFor([&] { return focused() == first; }));
    typeHere({}, true);
    ASSERT_TRUE(waitFor([&] { return focused() == pin; }));
    typeHere("1111", true);
    ASSERT_TRUE(session.current());
    EXPECT_EQ(session.current()->id, al.id);
}

TEST_F(StaffFixture, LoginWithOnlyDeactivatedMembersShowsNobody)
{
    addMember("Gone", "3333", {"sell"}, false);
    StaffLoginScreen screen({db, session, AppSettings::instance()});
    screen.show();
    ASSERT_TRUE(waitFor([&] { return !screen.loading(); }));
    // With only a deactivated member, the "no staff" label shows and no member buttons exist.
    EXPECT_FALSE(screen.findChild<QLabel *>("loginNoStaff")->isHidden());
    EXPECT_TRUE(screen.findChildren<QPushButton *>(QRegularExpression("^loginMember_")).isEmpty());
}

TEST_F(StaffFixture, LockScreenUnlocksOnlyWithTheActiveMembersPin)
{
    const Staff bea = addMember("Bea", "1111", {"sell"});
    addMember("Max", "2222", permissionKeys());
    session.set(bea);
    session.lock();
    LockedScreen screen({db, session, AppSettings::instance()});
    screen.show();
    EXPECT_EQ(screen.findChild<QLabel *>("lockMemberName")->text(), "Bea");
    // The other member's PIN, the right PIN with a trailing blank, and an empty entry are each
    // refused, and the screen stays locked; here a trailing blank is not accepted.
    for (const char *wrong : {"2222", "1111 ", ""}) {
        SCOPED_TRACE(wrong);
        ASSERT_TRUE(typeInto(&screen, "lockPin", wrong, true));
        EXPECT_EQ(screen.findChild<QLabel *>("lockError")->text(), L10n::t("wrongPin"));
        EXPECT_TRUE(screen.findChild<QLineEdit *>("lockPin")->text().isEmpty());
        EXPECT_TRUE(session.locked());
    }
    // The PIN is typed without Enter and accepted through the Unlock button.
    ASSERT_TRUE(typeInto(&screen, "lockPin", "1111"));
    ASSERT_TRUE(clickChild(&screen, "lockUnlock"));
    EXPECT_FALSE(session.locked());
    EXPECT_EQ(session.current()->id, bea.id);
}

TEST_F(StaffFixture, LogOutInsteadAsksFirst)
{
    const Staff bea = addMember("Bea", "1111", {"sell"});
    session.set(bea);
    session.lock();
    LockedScreen screen({db, session, AppSettings::instance()});
    screen.show();

    ASSERT_TRUE(clickChild(&screen, "lockLogout"));
    QWidget *box = waitForWindow("logoutDialog");
    ASSERT_NE(box, nullptr);
    // The confirmation's window title is the translated "logoutQ".
    EXPECT_EQ(box->windowTitle(), L10n::t("logoutQ"));
    ASSERT_TRUE(clickChild(box, "logoutCancel"));
    ASSERT_TRUE(windowGone("logoutDialog"));
    QTest::qWait(20);
    EXPECT_TRUE(session.current());
    EXPECT_TRUE(session.locked()) << "cancelling keeps the screen locked";

    // The PIN is typed straight away after cancelling, and unlocks. (The window manager gives
    // the window back its activation; the focus inside it is the screen's to set.)
    auto *pin = screen.findChild<QLineEdit *>("lockPin");
    // After cancelling, the screen's own focus returns to the PIN field; activating the window
    // then makes it the application's focus too.
    ASSERT_TRUE(waitFor([&] { return screen.focusWidget() == pin; }));
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    ASSERT_EQ(focused(), pin);
    typeHere("1111", true);
    EXPECT_FALSE(session.locked());
    // The screen is locked again so the confirm path starts from the same state.
    session.lock();

    ASSERT_TRUE(clickChild(&screen, "lockLogout"));
    box = waitForWindow("logoutDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "logoutConfirm"));
    // Confirming signs the member out and also clears the lock.
    EXPECT_TRUE(waitFor([&] { return !session.current(); }));
    EXPECT_FALSE(session.locked());
}
