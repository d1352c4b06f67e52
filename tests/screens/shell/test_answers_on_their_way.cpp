#include "app/app_root.h"
#include "data/db.h"
#include "data/numbered_documents.h"
#include "screens/shell/home_shell.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/staff_gate.h"

#include <QApplication>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

using namespace testsupport;
using Outcome = AppGate::Outcome;

namespace {

// The whole program below its root, on a worker that answers late: every step of a round comes
// while the answers to the steps before are still on their way.
class AnswersOnTheirWay : public StaffFixture
{
public:
    Staff ada, bruno;
    // The root's settings, of this test alone: the program's one settings object is stored where
    // other test programs running at the same time take numbers from it too.
    AppSettings settings{tmp.path("settings.ini")};
    std::unique_ptr<InvoiceApp> root;
    // Fixed, so a failing round can be found again; the timing differs from run to run anyway.
    QRandomGenerator random{20240611};

    void SetUp() override
    {
        ada = addMember("Ada", "1111", permissionKeys());
        bruno = addMember("Bruno", "2222", {"sell"});
        session.set(ada);
        root = std::make_unique<InvoiceApp>(db, settings, session);
        root->resize(1100, 750);
        root->show();
        ASSERT_TRUE(waitFor([&] { return shell() != nullptr; }));
    }
    void TearDown() override
    {
        root.reset();
        settleEverything();
    }

    AppGate *gate() const { return root->gate(); }
    HomeShell *shell() const { return qobject_cast<HomeShell *>(gate()->screen()); }

    // Holds the worker for a moment: what is asked next is answered only after it.
    void holdWorker()
    {
        const int ms = int(random.bounded(1, 5));
        (void)db.run([ms](SqlConn &) { QThread::msleep(ms); });
    }
    // Lets none, one or a few answers in before the next step.
    void letSomeAnswersIn()
    {
        for (int i = int(random.bounded(3)); i > 0; --i)
            QCoreApplication::processEvents();
    }
    // Waits until the worker has answered everything asked so far and those answers, and the
    // questions they asked in turn, have been handled; deletes what was let go meanwhile.
    void settleEverything()
    {
        for (int i = 0; i < 4; ++i) {
            await(db.run([](SqlConn &) {}));
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static int visibleWindows(const QString &name)
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->objectName() == name && w->isVisible() ? 1 : 0;
        return n;
    }
    static int openDialogs()
    {
        return visibleWindows("itemDialog") + visibleWindows("logoutDialog") +
               visibleWindows("noPermissionDialog");
    }
    // Back to Ada at a shell, whatever the round left.
    void backToAda()
    {
        if (!session.current())
            session.set(ada);
        if (session.locked())
            session.unlock();
        if (session.current()->id != ada.id)
            session.set(ada);
    }
};

} // namespace

// Locking, signing out, switching members, leaving a section, a settings save and closing a
// dialog, a few hundred times in a random order, each while answers are still on their way:
// nothing crashes, the gate always shows what the session says, one shell at a time, every item
// saved from a dialog is stored once and whole, and every number taken is used once.
TEST_F(AnswersOnTheirWay, LeavingAndLockingWhileAnswersComeLeavesEverythingWhole)
{
    enum Step
    {
        Lock,
        SignOut,
        SwitchMember,
        LeaveSection,
        SaveSettings,
        LockOverADialog,
        StepCount
    };
    QList<QFuture<NumberedDocument>> numbers;
    QStringList itemsSaved;

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const Step step = Step(random.bounded(int(StepCount)));
        switch (step) {
        case Lock:
            holdWorker();
            session.lock();
            EXPECT_EQ(gate()->outcome(), Outcome::Locked);
            letSomeAnswersIn();
            holdWorker();
            session.unlock();
            ASSERT_NE(shell(), nullptr);
            EXPECT_EQ(shell()->selectedIndex(), HomeShell::PointOfSale) << "a new shell opens at the till";
            break;
        case SignOut:
            holdWorker();
            session.logout();
            letSomeAnswersIn();
            // Signed in again before the staff table has answered, or once the login stands
            // and its own list is still on its way.
            if (random.bounded(2)) {
                ASSERT_TRUE(waitFor([&] { return gate()->outcome() == Outcome::StaffLogin; }));
                holdWorker();
                letSomeAnswersIn();
            }
            session.set(ada);
            EXPECT_EQ(gate()->outcome(), Outcome::Shell);
            break;
        case SwitchMember: {
            QPointer<QWidget> before = gate()->screen();
            holdWorker();
            session.set(bruno);
            letSomeAnswersIn();
            session.set(ada);
            EXPECT_EQ(gate()->screen(), before.data()) << "a change of member keeps the shell";
            break;
        }
        case LeaveSection:
            for (int i = int(random.bounded(1, 4)); i > 0; --i) {
                holdWorker();
                shell()->selectSection(int(random.bounded(int(HomeShell::SectionCount))));
                letSomeAnswersIn();
            }
            break;
        case SaveSettings: {
            QPointer<QWidget> before = gate()->screen();
            const int rebuilds = root->rebuildCount();
            int saves = 0;
            holdWorker();
            // A numbered document (as a sale writes it) saves the settings once it stands; a
            // lock may come before that answer.
            Invoice doc;
            doc.docType = QStringLiteral("receipt");
            numbers << insertNumbered(db, settings, doc);
            ++saves;
            const bool lockMeanwhile = random.bounded(3) == 0;
            if (lockMeanwhile) {
                letSomeAnswersIn();
                session.lock();
            } else {
                settings.save();
                ++saves;
            }
            await(numbers.last());
            EXPECT_EQ(root->rebuildCount(), rebuilds + saves);
            if (lockMeanwhile) {
                EXPECT_EQ(gate()->outcome(), Outcome::Locked);
                session.unlock();
            } else {
                EXPECT_EQ(gate()->screen(), before.data()) << "a settings save keeps the shell";
                EXPECT_EQ(gate()->outcome(), Outcome::Shell);
            }
            break;
        }
        case LockOverADialog: {
            switch (random.bounded(3)) {
            case 0: {
                // An item saved from its dialog, locked while the write is on its way. No
                // section chosen earlier may take the place of the items meanwhile.
                settleEverything();
                shell()->selectSection(HomeShell::Items);
                ASSERT_TRUE(waitFor([&] {
                    auto *add = shell()->findChild<QWidget *>("itemsAdd");
                    return add && add->isVisible();
                }));
                ASSERT_TRUE(clickChild(shell(), "itemsAdd"));
                QWidget *dialog = waitForWindow("itemDialog");
                ASSERT_NE(dialog, nullptr);
                const QString name = QStringLiteral("Round %1").arg(round);
                typeInto(dialog, "itemName", name);
                typeInto(dialog, "itemPrice", "1.5");
                holdWorker();
                ASSERT_TRUE(clickChild(dialog, "itemSave"));
                itemsSaved << name;
                letSomeAnswersIn();
                break;
            }
            case 1:
                ASSERT_TRUE(clickChild(shell(), "bannerLogout"));
                ASSERT_NE(waitForWindow("logoutDialog"), nullptr);
                holdWorker();
                break;
            default:
                // The permission prompt of a member without the dashboard.
                session.set(bruno);
                holdWorker();
                shell()->selectSection(HomeShell::Dashboard);
                ASSERT_NE(waitForWindow("noPermissionDialog"), nullptr);
                holdWorker();
                break;
            }
            session.lock();
            letSomeAnswersIn();
            holdWorker();
            session.unlock();
            break;
        }
        case StepCount:
            break;
        }
        backToAda();
        ASSERT_EQ(gate()->outcome(), Outcome::Shell);
        ASSERT_NE(shell(), nullptr);
    }

    // Whatever was still on its way has arrived, and went nowhere it shouldn't.
    settleEverything();
    EXPECT_EQ(gate()->outcome(), Outcome::Shell);
    EXPECT_EQ(gate()->findChildren<HomeShell *>().size(), 1) << "the discarded shells are gone";
    EXPECT_EQ(openDialogs(), 0) << "no dialog outlives the shell it stood over";
    EXPECT_TRUE(shell()->findChild<QWidget *>("bannerName")->isVisible());

    // Every item saved from a dialog is on file once, with what was typed.
    const QList<QVariantMap> items = sqlQuery(dbPath(), "SELECT name, price FROM items ORDER BY id");
    QStringList stored;
    for (const QVariantMap &row : items) {
        stored << row.value("name").toString();
        EXPECT_DOUBLE_EQ(row.value("price").toDouble(), 1.5) << row.value("name").toString().toStdString();
    }
    EXPECT_EQ(stored.join(", ").toStdString(), itemsSaved.join(", ").toStdString());

    // Every number was taken once, one after the other, and the counter stands behind the last.
    QStringList taken, expected;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        taken << numbers[i].result().number;
        expected << settings.formatNumber(i + 1);
    }
    EXPECT_EQ(settings.nextNumber, numbers.size() + 1);
    EXPECT_EQ(taken.join(' ').toStdString(), expected.join(' ').toStdString());

    // The gate still answers the session as it should: the lock screen, then the login, which
    // lists the members.
    session.lock();
    EXPECT_EQ(gate()->outcome(), Outcome::Locked);
    EXPECT_NE(gate()->findChild<QWidget *>("lockedScreen"), nullptr);
    session.logout();
    ASSERT_TRUE(waitFor([&] { return gate()->outcome() == Outcome::StaffLogin; }));
    EXPECT_TRUE(waitFor([&] {
        return gate()->screen()->findChild<QWidget *>(QStringLiteral("loginMember_%1").arg(*ada.id)) !=
                   nullptr &&
               gate()->screen()->findChild<QWidget *>(QStringLiteral("loginMember_%1").arg(*bruno.id)) !=
                   nullptr;
    }));
}
