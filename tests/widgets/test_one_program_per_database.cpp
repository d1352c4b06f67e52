// The real program started twice on one folder: the second says so and opens nothing; a lock
// left by a killed program is taken over; the customer display is not concerned.

#include "database_lock.h"
#include "l10n.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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
