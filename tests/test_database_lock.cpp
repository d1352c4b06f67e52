// The lock beside the database file that keeps a second main program off it.

#include "database_lock.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(DatabaseLockTest, OneHolderAtATimeAndAStaleLockIsTakenOver)
{
    TempDir tmp;
    const QString db = tmp.path("databases/korvanta.db");
    EXPECT_EQ(DatabaseLock::lockPathFor(db), db + ".lock");
    {
        DatabaseLock first(db);
        EXPECT_EQ(first.state(), DatabaseLock::State::Held) << "the missing folder is made";
        EXPECT_TRUE(QFile::exists(db + ".lock"));
        DatabaseLock second(db);
        EXPECT_EQ(second.state(), DatabaseLock::State::InUse);
    }
    EXPECT_FALSE(QFile::exists(db + ".lock")) << "let go when the holder ends";

    // A lock file left by a program that is gone (no such process on this machine), however
    // fresh, is taken over.
    {
        QFile left(db + ".lock");
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("2147480000\ntillora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    DatabaseLock after(db);
    EXPECT_EQ(after.state(), DatabaseLock::State::Held);
}

TEST(DatabaseLockTest, AFolderThatMayNotBeWrittenGivesNoLockAndNoRefusal)
{
    TempDir tmp;
    const QString folder = tmp.path("databases");
    UnwritableFolder blocked(folder);
    if (!blocked.locked())
        GTEST_SKIP() << "this machine can't make a folder unwritable for the test's user";
    DatabaseLock lock(folder + "/korvanta.db");
    EXPECT_EQ(lock.state(), DatabaseLock::State::Unavailable);
}
