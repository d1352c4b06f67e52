/*
 * Checks writeFileWhole through await: it replaces a longer file that already exists with exactly
 * the given bytes, and with a missing parent folder it fails with a FileWriteError that carries a
 * reason and leaves no file behind.
 */
#include "file_write.h"
#include "test_support.h"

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
        old.write(QByteArray(5000, 'x'));
    }
    // Zero bytes and CR LF in the payload catch a write that stops at a NUL or changes line ends.
    QByteArray bytes("%PDF-1.4\n");
    bytes += QByteArray(100000, '\0');
    bytes += "\r\n%%EOF";
    await(writeFileWhole(path, bytes));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

TEST(FileWrite, AFolderThatIsNotThereFailsWithTheReason)
{
    testsupport::TempDir tmp;
    const QString path = tmp.path("missing/out.xml");
    try {
        await(writeFileWhole(path, "<x/>"));
        FAIL() << "no error";
    } catch (const FileWriteError &e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path));
}
