#include "app/app_root.h"
#include "data/db.h"
#include "text/l10n.h"
#include "data/numbered_documents.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "test_support.h"
#include "widgets/staff_gate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using testsupport::await;
using testsupport::sqlExec;
using testsupport::waitFor;
using Outcome = AppGate::Outcome;

namespace {

class GateTest : public ::testing::Test
{
public:
    testsupport::TempDir tmp;
    QString dbPath() const { return tmp.path("korvanta.db"); }
    ActiveStaffSession session; // a session of the test's own

    void addStaff(const char *name, bool active)
    {
        AppDb db(dbPath());
        await(db.run([&](SqlConn &c) {
            return c.insert("staff", {{"name", QString::fromUtf8(name)},
                                      {"pin_hash", QString()},
                                      {"pin_salt", QString()},
                                      {"active", active ? 1 : 0}});
        }));
    }
    static Staff member(const char *name)
    {
        Staff s;
        s.id = 1;
        s.name = QString::fromUtf8(name);
        return s;
    }
};

} // namespace

TEST_F(GateTest, ChoosesTheScreenFromTheSessionAndTheStaffTable)
{
    struct Case
    {
        const char *what;
        std::function<void(GateTest &)> prepare;
        Outcome want;
    };
    const Case cases[] = {
        {"empty staff table", [](GateTest &) {}, Outcome::AdminSetup},
        {"only inactive staff", [](GateTest &t) { t.addStaff("Old", false); }, Outcome::StaffLogin},
        {"an active member on file", [](GateTest &t) { t.addStaff("Ada", true); }, Outcome::StaffLogin},
        {"a member signed in", [](GateTest &t) { t.session.set(member("Ada")); }, Outcome::Shell},
        {"a locked session",
         [](GateTest &t) {
             t.session.set(member("Ada"));
             t.session.lock();
         },
         Outcome::Locked},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dbPath());
        session.logout();
        c.prepare(*this);
        AppDb db(dbPath());
        AppGate gate(db, session, programScreens(db, session, AppSettings::instance()));
        EXPECT_TRUE(waitFor([&] { return gate.outcome() == c.want; })) << int(gate.outcome());
        EXPECT_NE(gate.screen(), nullptr);
    }
}

// The login is built from the staff table the gate has just read: its first frame already
// holds the active members, in the table's order, and no indicator.
TEST_F(GateTest, TheLoginShowsTheMembersTheGateReadInItsFirstFrame)
{
    addStaff("bruno", true);
    addStaff("Old", false);
    addStaff("Ada", true);
    AppDb db(dbPath());
    AppGate gate(db, session, programScreens(db, session, AppSettings::instance()));
    QStringList shown;
    bool busy = true;
    QObject::connect(&gate, &AppGate::outcomeChanged, &gate, [&](Outcome outcome) {
        if (outcome != Outcome::StaffLogin)
            return;
        for (QPushButton *b : gate.screen()->findChildren<QPushButton *>())
            if (b->objectName().startsWith("loginMember_"))
                shown << b->objectName();
        busy = gate.screen()->findChild<QProgressBar *>("loginBusy") != nullptr;
    });
    ASSERT_TRUE(waitFor([&] { return gate.outcome() == Outcome::StaffLogin; }));
    EXPECT_EQ(shown, (QStringList{"loginMember_3", "loginMember_1"}));
    EXPECT_FALSE(busy);
}

// In a window that stands already, the login is laid out before it is first drawn: until its
// names are on the screen, no widget of it is painted twice, each is painted at the place and
// size it keeps, and its column shows no scroll bar, not even for a frame.
TEST_F(GateTest, TheLoginIsDrawnOnceAsItStands)
{
    addStaff("Ada", true);
    // The gate started with the staff table still to come, and with it answered already, as
    // the start mostly finds it.
    for (const bool answered : {false, true}) {
        AppDb db(dbPath());
        AppSettings settings(tmp.path("settings.ini"));
        InvoiceApp root(db, settings, session, InvoiceApp::Gate::Later);
        root.resize(1200, 800);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        // Each widget's paints and its geometry (in the window) at the first, until the name's
        // button has been painted; and every scroll bar shown.
        struct Watch : QObject
        {
            QHash<QWidget *, QRect> firstPaint;
            QHash<QWidget *, int> paints;
            bool namesDrawn = false;
            int barsShown = 0;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (!o->isWidgetType())
                    return false;
                auto *w = static_cast<QWidget *>(o);
                if (e->type() == QEvent::Paint && !namesDrawn) {
                    if (!firstPaint.contains(w))
                        firstPaint.insert(w, QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()));
                    ++paints[w];
                    namesDrawn = w->objectName() == QLatin1String("loginMember_1");
                }
                if (e->type() == QEvent::Show && qobject_cast<QScrollBar *>(w))
                    ++barsShown;
                return false;
            }
        } watch;
        const QFuture<QList<Staff>> staff = db.staffList();
        if (answered)
            await(staff);
        qApp->installEventFilter(&watch);
        root.startGate(staff);
        ASSERT_TRUE(waitFor([&] { return watch.namesDrawn; })) << answered;
        // A layout or a scroll bar still to come is waiting in the event queue.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&watch);
        QWidget *screen = root.gate()->screen();
        int checked = 0;
        for (QWidget *w : screen->findChildren<QWidget *>()) {
            if (!watch.firstPaint.contains(w) || !w->isVisible())
                continue;
            ++checked;
            const std::string what = std::string(w->metaObject()->className()) + " " +
                                     w->objectName().toStdString() + (answered ? ", answered" : "");
            EXPECT_EQ(watch.paints.value(w), 1) << what;
            EXPECT_EQ(watch.firstPaint.value(w), QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()))
                << what;
        }
        EXPECT_GT(checked, 3) << answered;
        EXPECT_EQ(watch.barsShown, 0) << answered;
    }
}

// The start shows the window before the fonts are ready and starts the gate in it afterwards.
TEST_F(GateTest, AWindowShownWithoutItsGateShowsTheGateOnceStarted)
{
    addStaff("Ada", true);
    AppDb db(dbPath());
    AppSettings settings(tmp.path("settings.ini"));
    InvoiceApp root(db, settings, session, InvoiceApp::Gate::Later);
    EXPECT_EQ(root.gate(), nullptr);
    root.show();
    // Its staff table asked before the gate stands, as the start does.
    root.startGate(db.staffList());
    AppGate *gate = root.gate();
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->isVisible());
    root.startGate();
    EXPECT_EQ(root.gate(), gate) << "the gate is started once";
    ASSERT_TRUE(waitFor([&] { return gate->outcome() == Outcome::StaffLogin; }));
    EXPECT_TRUE(gate->screen()->isVisible());
}

TEST_F(GateTest, ShowsABusyIndicatorUntilTheStaffTableAnswers)
{
    AppDb db(dbPath());
    // Keep the worker busy so the staff table can't answer before the gate is built.
    auto busy = db.run([](SqlConn &) { QThread::msleep(300); });
    AppGate gate(db, session, programScreens(db, session, AppSettings::instance()));
    EXPECT_EQ(gate.outcome(), Outcome::Checking);
    EXPECT_EQ(gate.screen(), nullptr);
    EXPECT_FALSE(gate.findChild<QProgressBar *>("gateBusy")->isHidden());
    EXPECT_TRUE(waitFor([&] { return gate.outcome() == Outcome::AdminSetup; }));
}

// The start hands the gate a staff table that has mostly answered by then: the login is made
// with the gate, so the window's next frame shows it, and no indicator is made for a wait that
// never comes. An answered failure still shows its error.
TEST_F(GateTest, AStaffTableThatHasAnsweredShowsTheLoginAsTheGateIsMade)
{
    addStaff("Ada", true);
    AppDb db(dbPath());
    const QFuture<QList<Staff>> staff = db.staffList();
    await(staff);
    AppGate gate(db, session, programScreens(db, session, AppSettings::instance()), nullptr, staff);
    EXPECT_EQ(gate.outcome(), Outcome::StaffLogin);
    ASSERT_NE(gate.screen(), nullptr);
    EXPECT_NE(gate.screen()->findChild<QPushButton *>("loginMember_1"), nullptr);
    EXPECT_EQ(gate.findChild<QProgressBar *>("gateBusy"), nullptr);

    QPromise<QList<Staff>> failing;
    failing.start();
    failing.setException(std::make_exception_ptr(std::runtime_error("no file")));
    failing.finish();
    AppGate failed(db, session, programScreens(db, session, AppSettings::instance()), nullptr,
                   failing.future());
    EXPECT_EQ(failed.screen(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !failed.errorText().isEmpty(); }));
    EXPECT_TRUE(failed.findChild<QLabel *>("gateErrorDetails")->text().contains("no file"));
}

TEST_F(GateTest, AFailingStaffQueryShowsItsErrorInsteadOfTheIndicator)
{
    sqlExec(dbPath(), "CREATE TABLE staff (id INTEGER PRIMARY KEY); PRAGMA user_version = 20");
    AppDb db(dbPath());
    AppGate gate(db, session, programScreens(db, session, AppSettings::instance()));
    ASSERT_TRUE(waitFor([&] { return !gate.errorText().isEmpty(); }));
    EXPECT_TRUE(gate.errorText().startsWith(L10n::t("dbProblemNewer"))) << gate.errorText().toStdString();
    EXPECT_TRUE(gate.findChild<QLabel *>("gateErrorDetails")->text().contains("version 20"));
    EXPECT_FALSE(gate.findChild<QProgressBar *>("gateBusy")->isVisibleTo(&gate));
    EXPECT_EQ(gate.outcome(), Outcome::Checking);
}

TEST_F(GateTest, LockingReplacesTheShellAndSwitchingMembersKeepsIt)
{
    AppDb db(dbPath());
    session.set(member("Ada"));
    AppGate gate(db, session, programScreens(db, session, AppSettings::instance()));
    ASSERT_EQ(gate.outcome(), Outcome::Shell);
    QPointer<QWidget> shell = gate.screen();

    session.set(member("Bruno")); // the switch-staff prompt
    EXPECT_EQ(gate.outcome(), Outcome::Shell);
    EXPECT_EQ(gate.screen(), shell.data()) << "a change of member keeps the shell and its section";

    session.lock();
    EXPECT_EQ(gate.outcome(), Outcome::Locked);
    EXPECT_TRUE(waitFor([&] { return shell.isNull(); })) << "the locked shell is discarded";

    session.unlock();
    EXPECT_EQ(gate.outcome(), Outcome::Shell);

    session.logout();
    EXPECT_TRUE(waitFor([&] { return gate.outcome() == Outcome::AdminSetup; }))
        << "after a log-out the staff table is asked again";
}

TEST_F(GateTest, ASettingsSaveRebuildsTheRootButKeepsTheGateAndItsScreen)
{
    AppDb db(dbPath());
    AppSettings settings(tmp.path("settings.ini"));
    session.set(member("Ada"));
    InvoiceApp root(db, settings, session);
    EXPECT_EQ(root.windowTitle(), QString::fromUtf8("Tillora – Invoice & POS"));
    QWidget *shell = root.gate()->screen();
    ASSERT_NE(shell, nullptr);
    Invoice sold;
    sold.docType = "receipt";
    await(insertNumbered(db, settings, sold));
    EXPECT_EQ(root.rebuildCount(), 1);
    EXPECT_EQ(root.gate()->screen(), shell);
    EXPECT_EQ(root.gate()->outcome(), Outcome::Shell);
    EXPECT_EQ(root.palette().color(QPalette::Highlight).hue(),
              QColor::fromRgba(InvoiceApp::kSeedColour).hue());
}

// On a file written by a version without the speed indexes, the login comes first and the
// indexes after it has been drawn, without a word to the user.
TEST_F(GateTest, TheSpeedIndexesAreBuiltOnceTheLoginIsDrawn)
{
    addStaff("Ada", true);
    const auto speedIndexes = [this] {
        try {
            const auto rows =
                testsupport::sqlQuery(dbPath(), "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = "
                                                "'index' AND name IN ('idx_invoices_date', "
                                                "'idx_invoice_lines_figures')");
            return rows.isEmpty() ? -1 : rows.first().value("n").toInt();
        } catch (const std::exception &) {
        }
        return -1; // the build holds the file for a moment
    };
    // The gate asking the staff table itself, and the start's way: the gate started later with
    // a table that has answered already, so it decides while it is made.
    for (const bool answered : {false, true}) {
        sqlExec(dbPath(), "DROP INDEX IF EXISTS idx_invoices_date; "
                          "DROP INDEX IF EXISTS idx_invoice_lines_figures");
        AppDb db(dbPath());
        AppSettings settings(tmp.path("settings.ini"));
        std::unique_ptr<InvoiceApp> root;
        if (answered) {
            root = std::make_unique<InvoiceApp>(db, settings, session, InvoiceApp::Gate::Later);
            const QFuture<QList<Staff>> staff = db.staffList();
            await(staff);
            root->startGate(staff);
            EXPECT_EQ(root->gate()->outcome(), Outcome::StaffLogin);
        } else {
            root = std::make_unique<InvoiceApp>(db, settings, session);
        }
        ASSERT_TRUE(waitFor([&] { return root->gate()->outcome() == Outcome::StaffLogin; })) << answered;
        EXPECT_EQ(speedIndexes(), 0) << "nothing is built before the login shows; " << answered;
        QTest::qWait(300);
        EXPECT_EQ(speedIndexes(), 0) << "nor while it is not drawn; " << answered;
        root->show();
        EXPECT_TRUE(waitFor([&] { return speedIndexes() == 2; }, 10000)) << answered;
        EXPECT_EQ(root->gate()->outcome(), Outcome::StaffLogin);
    }
}

// The first start fits the screen it opens on; later starts come back where the window was,
// maximised or not.
TEST_F(GateTest, TheWindowFitsTheScreenAndComesBackWhereItWas)
{
    AppDb db(dbPath());
    AppSettings settings(tmp.path("settings.ini"));
    session.set(member("Ada"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect had;
    {
        InvoiceApp root(db, settings, session);
        root.showWhereItWas();
        ASSERT_TRUE(waitFor([&] { return root.isVisible(); }));
        // Too small a screen for the default size: maximised, which the window system fits to it.
        const bool fits = InvoiceApp::kDefaultSize.width() <= area.width() &&
                          InvoiceApp::kDefaultSize.height() <= area.height();
        EXPECT_EQ(root.isMaximized(), !fits);
        if (fits) {
            EXPECT_TRUE(area.contains(root.geometry())) << "no part of the window off the screen";
        }
        root.showNormal();
        root.setGeometry(QRect(area.topLeft() + QPoint(30, 20), QSize(640, 480)));
        ASSERT_TRUE(waitFor([&] { return root.geometry().topLeft() == area.topLeft() + QPoint(30, 20); }));
        had = root.geometry();
        root.close();
    }
    {
        InvoiceApp root(db, settings, session);
        root.showWhereItWas();
        ASSERT_TRUE(waitFor([&] { return root.isVisible(); }));
        EXPECT_EQ(root.geometry(), had);
        EXPECT_FALSE(root.isMaximized());
        root.showMaximized();
        ASSERT_TRUE(waitFor([&] { return root.isMaximized(); }));
        root.close();
    }
    InvoiceApp root(db, settings, session);
    root.showWhereItWas();
    ASSERT_TRUE(waitFor([&] { return root.isVisible(); }));
    EXPECT_TRUE(root.isMaximized());
    root.showNormal();
    ASSERT_TRUE(waitFor([&] { return !root.isMaximized(); }));
    EXPECT_EQ(root.geometry(), had) << "the size it had before it was maximised";
}

TEST(StartArgumentsTest, TheFirstArgumentChoosesTheWindow)
{
    const struct
    {
        QStringList args;
        qint64 id;
        const char *currency;
    } cases[] = {
        {{}, 0, "$"},         {{"0"}, 0, "$"}, {{"abc"}, 0, "$"},      {{"1.5"}, 0, "$"},
        {{"1", "€"}, 1, "€"}, {{"2"}, 2, "$"}, {{"-1", "৳"}, -1, "৳"},
    };
    for (const auto &c : cases) {
        const StartArguments a = StartArguments::parse(c.args);
        EXPECT_EQ(a.windowId, c.id) << c.args.join(' ').toStdString();
        EXPECT_EQ(a.displayCurrency, QString::fromUtf8(c.currency));
        EXPECT_EQ(a.isMainWindow(), c.id == 0);
    }
}
