#include "base/file_write.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::await;

TEST(FileWrite, WritesTheBytesWholeAndReplacesAnOldFile)
{
    testsupport::TempDir tmp;
    const QString path = tmp.path("out.pdf");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new bytes, so a writer that forgot to cut the old file would leave
        // its tail behind.
        old.write(QByteArray(300000, 'x'));
    }
    QByteArray bytes("%PDF-1.4\n");
    bytes += QByteArray(100000, '\0');
    bytes += "\r\n%%EOF";
    await(writeFileWhole(path, bytes));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST(FileWrite, AFolderThatIsNotThereFailsWithTheReasonAndMakesNothing)
{
    testsupport::TempDir tmp;
    const QString path = tmp.path("missing/out.xml");
    try {
        await(writeFileWhole(path, "<x/>"));
        FAIL() << "no error";
    } catch (const FileWriteError &e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
    }
    // The writer makes no folder of its own to put the file in.
    EXPECT_FALSE(QDir(tmp.path("missing")).exists());
}

// A write that fails half-way leaves the file that was there as it was, and no temporary file
// beside it.
TEST(FileWrite, AFailedWriteLeavesTheOldFileWhole)
{
    testsupport::TempDir tmp;
    const QString folder = tmp.path("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/doc.pdf");
    const QByteArray old("%PDF-old");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    testsupport::UnwritableFolder locked(folder);
    if (!locked.locked())
        GTEST_SKIP() << "this machine can't make a folder unwritable";
    EXPECT_THROW(await(writeFileWhole(path, QByteArray(1000, 'n'))), FileWriteError);
    locked.unlock();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.pdf")});
}
