// The real program started twice on one folder: the second says so and opens nothing; a lock
// left by a killed program is taken over; the customer display is not concerned.

#include "data/database_lock.h"
#include "text/l10n.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class OneProgramTest : public ::testing::Test
{
protected:
    TempDir tmp;
    QString work = tmp.path("shop");
    QString lockPath = DatabaseLock::lockPathFor(work + "/databases/korvanta.db");
    std::vector<std::unique_ptr<QProcess>> programs;

    void SetUp() override
    {
        QDir().mkpath(work);
        // The user reads Italian: the settings store of the program's own user folder says so.
        QDir().mkpath(tmp.path("config/Tillora"));
        QFile conf(tmp.path("config/Tillora/Tillora.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nlocale=it\n");
    }
    void TearDown() override
    {
        for (auto &p : programs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcess *start(const QStringList &args = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", tmp.path("config"));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(work);
        p->start(QStringLiteral(TILLORA_BINARY_DIR "/tillora"), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        programs.push_back(std::move(p));
        return programs.back().get();
    }
    // The process id that the lock file names, or 0 without one.
    qint64 lockOwner() const
    {
        QFile f(lockPath);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return f.readLine().trimmed().toLongLong();
    }
    bool holdsTheLock(QProcess *p) const
    {
        return waitFor([&] { return lockOwner() == p->processId(); }, 15000);
    }
};

} // namespace

TEST_F(OneProgramTest, ASecondStartOnTheSameFolderSaysSoInTheUsersLanguageAndOpensNothing)
{
    QProcess *first = start();
    ASSERT_TRUE(holdsTheLock(first));

    QProcess *second = start();
    const QString said = L10n::lookup("it", "dbInUse");
    QByteArray err;
    const bool told = waitFor(
        [&] {
            err += second->readAllStandardError();
            return QString::fromUtf8(err).contains(said);
        },
        15000);
    EXPECT_TRUE(told) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(err).contains(L10n::lookup("it", "dbInUseTitle")));
    EXPECT_TRUE(QString::fromUtf8(err).contains(QDir(work).filePath("databases/korvanta.db")));
    // It shows the message and nothing else; the first keeps the database.
    EXPECT_EQ(second->state(), QProcess::Running);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(lockOwner(), first->processId());

    // The customer display opens no database and is not concerned.
    QProcess *display = start({"1", "€"});
    waitFor([] { return false; }, 500);
    EXPECT_EQ(display->state(), QProcess::Running);
    display->closeWriteChannel();
    ASSERT_TRUE(display->waitForFinished(10000));
    EXPECT_EQ(display->exitCode(), 0);
    EXPECT_EQ(lockOwner(), first->processId());

    // Stopped, it leaves the first program's lock alone.
    second->terminate();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(lockOwner(), first->processId());
}

TEST_F(OneProgramTest, ALockLeftByAKilledProgramIsTakenOver)
{
    QProcess *first = start();
    ASSERT_TRUE(holdsTheLock(first));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(lockPath)) << "a killed program leaves its lock behind";

    QProcess *next = start();
    EXPECT_TRUE(holdsTheLock(next));
    waitFor([] { return false; }, 500);
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_FALSE(QString::fromUtf8(next->readAllStandardError()).contains(L10n::lookup("it", "dbInUse")));
}

// A lock file that no running program holds: the program starts and holds the lock itself.
TEST_F(OneProgramTest, AnEmptyGarbledOrDeadLockNeverStopsAStart)
{
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted(5000));
    const qint64 dead = ended.processId();
    ended.waitForFinished(5000);
    const struct
    {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbled", QByteArray("\xde\xad\x00\x01 not a lock", 16)},
        {"a dead process",
         QByteArray::number(dead) + "\ntillora\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
    };
    QDir().mkpath(work + "/databases");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        {
            QFile f(lockPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        QProcess *p = start();
        EXPECT_TRUE(holdsTheLock(p));
        EXPECT_EQ(p->state(), QProcess::Running);
        EXPECT_FALSE(QString::fromUtf8(p->readAllStandardError()).contains(L10n::lookup("it", "dbInUse")));
        p->kill();
        ASSERT_TRUE(p->waitForFinished(10000));
    }
}

// A lock that names another computer: the window says which and waits for the user; the lock
// is left as it is.
TEST_F(OneProgramTest, ALockOfAnotherComputerIsNamedAndNotTakenUnasked)
{
    QDir().mkpath(work + "/databases");
    const QByteArray theirs = "4242\ntillora\nother-till\n";
    {
        QFile f(lockPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(theirs);
    }
    QProcess *p = start();
    QByteArray err;
    const bool told = waitFor(
        [&] {
            err += p->readAllStandardError();
            return QString::fromUtf8(err).contains(L10n::lookup("it", "dbInUseElsewhere"));
        },
        15000);
    EXPECT_TRUE(told) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(err).contains(L10n::lookup("it", "dbInUseElsewhereTitle")));
    EXPECT_TRUE(QString::fromUtf8(err).contains("other-till"));
    EXPECT_EQ(p->state(), QProcess::Running);
    QFile f(lockPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), theirs);
}
