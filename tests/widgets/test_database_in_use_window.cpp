// The window a start shows when another program holds the database: on this computer the message
// alone; for a lock of another computer, which computer, and a button that takes it over.

#include "app/app_root.h"
#include "data/database_lock.h"
#include "text/l10n.h"
#include "modal_helpers.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Overwrites the lock file; a failed open ends only this helper through ASSERT_TRUE, and the test
// carries on.
void writeLock(const QString &lockPath, const QByteArray &bytes)
{
    QFile f(lockPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Without a lock file naming another computer the window shows only the message and builds no
// take-over button; the static message() starts with the title text.
TEST(DatabaseInUseWindowTest, AnotherProgramOnThisComputerIsSaidWithNothingToTakeOver)
{
    TempDir tmp;
    const QString db = tmp.path("databases/korvanta.db");
    DatabaseInUseWindow window(db);
    window.show();
    const QString text = window.findChild<QLabel *>("databaseInUseText")->text();
    EXPECT_TRUE(text.startsWith(L10n::t("dbInUse")));
    EXPECT_TRUE(text.contains(L10n::t("dbFile")));
    EXPECT_EQ(window.findChild<QPushButton *>("databaseTakeOver"), nullptr);
    EXPECT_TRUE(DatabaseInUseWindow::message(db).startsWith(L10n::t("dbInUseTitle")));
}

TEST(DatabaseInUseWindowTest, ALockOfAnotherComputerNamesItAndIsTakenOverOnRequest)
{
    TempDir tmp;
    const QString db = tmp.path("databases/korvanta.db");
    const QString lockPath = DatabaseLock::lockPathFor(db);
    QDir().mkpath(tmp.path("databases"));
    // The lock file names another computer, other-till, and is written before DatabaseLock is
    // constructed so that its state reads OtherComputer.
    writeLock(lockPath, "4242\ntillora\nother-till\n");
    DatabaseLock lock(db);
    ASSERT_EQ(lock.state(), DatabaseLock::State::OtherComputer);

    // The window runs this callback on take-over; a true result makes it emit takenOver once and
    // leaves the lock Held.
    DatabaseInUseWindow window(db, lock.otherComputer(), [&lock] { return lock.takeOver(); });
    window.show();
    QSignalSpy taken(&window, &DatabaseInUseWindow::takenOver);
    const QString text = window.findChild<QLabel *>("databaseInUseText")->text();
    EXPECT_TRUE(text.startsWith(L10n::t("dbInUseElsewhere")));
    EXPECT_TRUE(text.contains(L10n::t("dbLockComputer") + ": other-till")) << text.toStdString();
    EXPECT_TRUE(DatabaseInUseWindow::message(db, "other-till").startsWith(L10n::t("dbInUseElsewhereTitle")));
    auto *take = window.findChild<QPushButton *>("databaseTakeOver");
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(take->text(), L10n::t("dbTakeOver"));
    // The take-over button gets the keyboard focus once the window is shown.
    EXPECT_TRUE(waitFor([&] { return window.focusWidget() == take; })) << "the way out has the keyboard";
    EXPECT_EQ(taken.count(), 0);

    ASSERT_TRUE(clickChild(&window, "databaseTakeOver"));
    EXPECT_EQ(taken.count(), 1);
    EXPECT_EQ(lock.state(), DatabaseLock::State::Held);
    EXPECT_FALSE(window.findChild<QLabel *>("databaseTakeOverFailed")->isVisible());
}

// A callback returning false emits no takenOver and shows the failure label with its text.
TEST(DatabaseInUseWindowTest, ATakeOverThatFailsSaysSoAndKeepsTheWindow)
{
    TempDir tmp;
    DatabaseInUseWindow window(tmp.path("korvanta.db"), "other-till", [] { return false; });
    window.show();
    QSignalSpy taken(&window, &DatabaseInUseWindow::takenOver);
    ASSERT_TRUE(clickChild(&window, "databaseTakeOver"));
    EXPECT_EQ(taken.count(), 0);
    auto *failed = window.findChild<QLabel *>("databaseTakeOverFailed");
    EXPECT_TRUE(failed->isVisible());
    EXPECT_EQ(failed->text(), L10n::t("dbTakeOverFailed"));
}
