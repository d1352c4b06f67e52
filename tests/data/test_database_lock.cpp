// The lock beside the database file that keeps a second main program off it.

#include "data/database_lock.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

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

namespace {

// The process id that a lock file names, or 0.
qint64 ownerOf(const QString &lockPath)
{
    QFile f(lockPath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine().trimmed().toLongLong();
}

void writeLock(const QString &lockPath, const QByteArray &bytes)
{
    QFile f(lockPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The id of a process of this computer that has ended.
qint64 deadProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"));
    if (!p.waitForStarted(5000))
        return 0;
    const qint64 pid = p.processId();
    p.waitForFinished(5000);
    return pid;
}

} // namespace

// A crash right after the lock was made leaves it empty; damage leaves it garbled; a program
// that ended leaves its name in it. No running program holds any of them, so none keeps the till
// out, and the lock is this program's afterwards.
TEST(DatabaseLockTest, ALockThatNoRunningProgramHoldsNeverKeepsTheTillOut)
{
    TempDir tmp;
    const QString db = tmp.path("korvanta.db");
    const QString lockPath = DatabaseLock::lockPathFor(db);
    const qint64 dead = deadProcess();
    ASSERT_GT(dead, 0);
    const struct
    {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a blank line", QByteArray("\n")},
        {"garbled", QByteArray("\x00\xff\x13garbage\x7f", 12)},
        {"no process id", QByteArray("tillora\n") + QSysInfo::machineHostName().toUtf8() + "\n"},
        {"a process that ended",
         QByteArray::number(dead) + "\ntillora\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        writeLock(lockPath, c.bytes);
        DatabaseLock lock(db);
        EXPECT_EQ(lock.state(), DatabaseLock::State::Held);
        EXPECT_EQ(ownerOf(lockPath), QCoreApplication::applicationPid());
        DatabaseLock second(db);
        EXPECT_EQ(second.state(), DatabaseLock::State::InUse) << "held, it keeps a second start out";
    }
}

// An empty lock whose maker holds it at this moment (it is about to write its name) is no stale
// lock: it stays, and the start waits its turn.
TEST(DatabaseLockTest, AnEmptyLockThatItsMakerStillHoldsStays)
{
    TempDir tmp;
    const QString db = tmp.path("korvanta.db");
    const QString lockPath = DatabaseLock::lockPathFor(db);
    writeLock(lockPath, QByteArray());
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        DatabaseLock lock(db);
        EXPECT_EQ(lock.state(), DatabaseLock::State::InUse);
        EXPECT_TRUE(QFile::exists(lockPath));
    }
    ::close(fd);
    DatabaseLock after(db);
    EXPECT_EQ(after.state(), DatabaseLock::State::Held);
}

// A lock that names another computer can't be checked from here: it is named, and taken over
// only when the user asks.
TEST(DatabaseLockTest, ALockOfAnotherComputerIsNamedAndTakenOverOnlyWhenAsked)
{
    TempDir tmp;
    const QString db = tmp.path("korvanta.db");
    const QString lockPath = DatabaseLock::lockPathFor(db);
    const QByteArray theirs = "4242\ntillora\nother-till\n";
    writeLock(lockPath, theirs);
    DatabaseLock lock(db);
    EXPECT_EQ(lock.state(), DatabaseLock::State::OtherComputer);
    EXPECT_EQ(lock.otherComputer(), QStringLiteral("other-till"));
    {
        DatabaseLock again(db);
        EXPECT_EQ(again.state(), DatabaseLock::State::OtherComputer);
    }
    QFile f(lockPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), theirs) << "nothing is taken without the user";
    f.close();

    EXPECT_TRUE(lock.takeOver());
    EXPECT_EQ(lock.state(), DatabaseLock::State::Held);
    EXPECT_EQ(ownerOf(lockPath), QCoreApplication::applicationPid());
    DatabaseLock second(db);
    EXPECT_EQ(second.state(), DatabaseLock::State::InUse);
}

// A lock left in a folder that has since been made read-only can't be taken over, nor can the
// database be written there: whoever it names, the start goes on without a lock (the file then
// shows that it takes no write), and the lock stays as it was.
TEST(DatabaseLockTest, ALockInAFolderThatMayNotBeWrittenNeverKeepsTheTillOut)
{
    TempDir tmp;
    const QString folder = tmp.path("databases");
    QDir().mkpath(folder);
    const QString db = folder + "/korvanta.db";
    const QString lockPath = DatabaseLock::lockPathFor(db);
    const qint64 dead = deadProcess();
    ASSERT_GT(dead, 0);
    const struct
    {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"a process that ended",
         QByteArray::number(dead) + "\ntillora\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
        {"another computer", QByteArray("4242\ntillora\nother-till\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        writeLock(lockPath, c.bytes);
        {
            UnwritableFolder blocked(folder);
            if (!blocked.locked())
                GTEST_SKIP() << "this machine can't make a folder unwritable for the test's user";
            DatabaseLock lock(db);
            EXPECT_EQ(lock.state(), DatabaseLock::State::Unavailable);
        }
        QFile f(lockPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"korvanta.db.lock"})
            << "no probe left behind";
    }
    // Once the folder may be written again, the lock is taken over as anywhere.
    writeLock(lockPath,
              QByteArray::number(dead) + "\ntillora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    DatabaseLock lock(db);
    EXPECT_EQ(lock.state(), DatabaseLock::State::Held);
}
