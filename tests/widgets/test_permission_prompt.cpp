/*
 * Tests requirePermission, which answers through a QFuture<bool> whether the session's member may
 * use a permission key. When they may not, it offers a switch of staff member. The fixture seeds
 * four members, shows a host widget and signs in the cashier. Tests then drive the dialogs by
 * object name in the order noPermissionDialog, whosWorkingDialog, staffPinDialog, and check both
 * the answer and who the session holds afterwards. The last test checks the PIN field on its own.
 */
#include "text/l10n.h"
#include "staff_fixture.h"
#include "widgets/permission_prompt.h"

#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>

using namespace testsupport;

namespace {

class PermissionPromptTest : public StaffFixture
{
public:
    QWidget screen;
    Staff cashier, manager, other;

    // Cara and Olly hold only sell, and Max also holds viewDashboard. Gone is added with
    // permissionKeys() and false, and the switch list's count of three shows it is left out.
    void SetUp() override
    {
        cashier = addMember("Cara", "1111", {"sell"});
        manager = addMember("Max", "2222", {"sell", "viewDashboard"});
        other = addMember("Olly", "3333", {"sell"});
        addMember("Gone", "4444", permissionKeys(), false);
        screen.resize(400, 300);
        screen.show();
        session.set(cashier);
    }

    QFuture<bool> ask() { return requirePermission(&screen, "viewDashboard", db, session); }

    // "Switch staff", then the member, then the PIN.
    void switchTo(const Staff &m, const QString &pin)
    {
        // An ASSERT failing in this helper returns only from the helper, so the calling test's
        // later checks still run on a flow that stopped early.
        QWidget *box = waitForWindow("noPermissionDialog");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(clickChild(box, "noPermissionSwitch"));
        QWidget *list = waitForWindow("whosWorkingDialog");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(clickChild(list, QString("staffOption_%1").arg(*m.id)));
        QWidget *pinDialog = waitForWindow("staffPinDialog");
        ASSERT_NE(pinDialog, nullptr);
        // The title is the localised enterPin text, a dash and the chosen member's name.
        EXPECT_EQ(pinDialog->windowTitle(), L10n::t("enterPin") + " — " + m.name);
        ASSERT_TRUE(typeInto(pinDialog, "pinDialogField", pin, true));
    }
};

} // namespace

TEST_F(PermissionPromptTest, WithoutAnActiveMemberTheAnswerIsNoAtOnce)
{
    session.logout();
    // With nobody signed in, the future is already finished when requirePermission returns.
    QFuture<bool> f = ask();
    EXPECT_TRUE(f.isFinished());
    EXPECT_FALSE(f.result());
}

TEST_F(PermissionPromptTest, AMemberWhoHoldsTheKeyIsNotAsked)
{
    session.set(manager);
    QFuture<bool> f = ask();
    ASSERT_TRUE(f.isFinished());
    EXPECT_TRUE(f.result());
}

TEST_F(PermissionPromptTest, CancellingThePromptAnswersNoAndKeepsTheMember)
{
    QFuture<bool> f = ask();
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    // The body is noPermissionBody with {name} replaced by the current member's name, here Cara.
    EXPECT_EQ(static_cast<QMessageBox *>(box)->text(), L10n::t("noPermissionBody").replace("{name}", "Cara"));
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    EXPECT_FALSE(await(f));
    EXPECT_EQ(session.current()->id, cashier.id);
}

TEST_F(PermissionPromptTest, SwitchingToAMemberWhoHoldsTheKeyAnswersYes)
{
    QFuture<bool> f = ask();
    // Only active members are offered.
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_TRUE(clickChild(box, "noPermissionSwitch"));
    QWidget *list = waitForWindow("whosWorkingDialog");
    ASSERT_NE(list, nullptr);
    // Three options means Cara, Max and Olly; the inactive Gone is not among them.
    EXPECT_EQ(list->findChildren<QAbstractButton *>(QRegularExpression("^staffOption_")).size(), 3);
    ASSERT_TRUE(clickChild(list, QString("staffOption_%1").arg(*manager.id)));
    QWidget *pinDialog = waitForWindow("staffPinDialog");
    ASSERT_NE(pinDialog, nullptr);
    ASSERT_TRUE(typeInto(pinDialog, "pinDialogField", "2222", true));
    EXPECT_TRUE(await(f));
    EXPECT_EQ(session.current()->id, manager.id);
}

TEST_F(PermissionPromptTest, SwitchingToAMemberWithoutTheKeyAnswersNoButKeepsThemActive)
{
    QFuture<bool> f = ask();
    switchTo(other, "3333");
    // Olly lacks viewDashboard, so the answer is no, yet the switch to Olly stands.
    EXPECT_FALSE(await(f));
    ASSERT_TRUE(session.current());
    EXPECT_EQ(session.current()->id, other.id);
}

TEST_F(PermissionPromptTest, AWrongPinKeepsTheDialogAndCancellingKeepsThePreviousMember)
{
    QFuture<bool> f = ask();
    // 2223 is wrong for Max: the dialog stays open with its error label set and its field cleared,
    // and the future stays unresolved.
    switchTo(manager, "2223");
    QWidget *pinDialog = waitForWindow("staffPinDialog");
    ASSERT_NE(pinDialog, nullptr) << "a wrong PIN keeps the dialog open";
    EXPECT_EQ(pinDialog->findChild<QLabel *>("pinDialogError")->text(), L10n::t("wrongPin"));
    EXPECT_TRUE(pinDialog->findChild<QLineEdit *>("pinDialogField")->text().isEmpty());
    EXPECT_FALSE(f.isFinished());
    // A trailing blank is part of what was typed.
    ASSERT_TRUE(typeInto(pinDialog, "pinDialogField", "2222 ", true));
    // "2222 " is rejected although 2222 is Max's PIN, so the typed PIN is compared untrimmed.
    EXPECT_EQ(pinDialog->findChild<QLabel *>("pinDialogError")->text(), L10n::t("wrongPin"));
    // Cancelling after two failed tries answers no and leaves the cashier signed in.
    ASSERT_TRUE(clickChild(pinDialog, "pinDialogCancel"));
    EXPECT_FALSE(await(f));
    EXPECT_EQ(session.current()->id, cashier.id);
}

TEST_F(PermissionPromptTest, ClosingTheScreenUnderAnOpenPromptAnswersNo)
{
    auto *owner = new QWidget;
    owner->show();
    QFuture<bool> f = requirePermission(owner, "viewDashboard", db, session);
    ASSERT_NE(waitForWindow("noPermissionDialog"), nullptr);
    delete owner; // takes the dialog with it
    // The future is polled, since its answer may arrive some turns of the event loop after the
    // delete.
    EXPECT_TRUE(waitFor([&] { return f.isFinished(); }));
    EXPECT_FALSE(f.result());
}

TEST(PinFieldTest, PinFieldsMaskEightCharactersAndAskForDigits)
{
    QWidget w;
    StaffPinDialog dialog(Staff{}, &w);
    auto *f = dialog.findChild<QLineEdit *>("pinDialogField");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->echoMode(), QLineEdit::Password);
    // At most eight masked characters, and digits are only hinted to input methods with no
    // validator. So the ten characters typed keep the letter and lose the last two.
    EXPECT_EQ(f->maxLength(), 8);
    EXPECT_TRUE(f->inputMethodHints() & Qt::ImhDigitsOnly);
    EXPECT_EQ(f->validator(), nullptr);
    EXPECT_TRUE(f->styleSheet().contains("8226"));
    QTest::keyClicks(f, "12a4567890");
    EXPECT_EQ(f->text(), "12a45678") << "typing is not filtered, only cut at 8";
}
