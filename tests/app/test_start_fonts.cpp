// The start draws with the compiled-in fonts alone and puts the system's in place afterwards: a
// name they lack letters for is known before the login shows it, and once the system's fonts
// are in place the widgets measure their text anew.

#include "app/start_fonts.h"
#include "base/fonts.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPromise>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kArmenian = QStringLiteral("Արամ");

Staff member(const QString &name, bool active = true)
{
    Staff s;
    s.name = name;
    s.active = active;
    return s;
}

// A system whose font configuration knows one font, for Armenian, which the compiled-in fonts
// lack: so what the start finds, and what it finds afterwards, do not hang on the machine.
void useArmenianSystem(const QTemporaryDir &dir)
{
    QDir().mkpath(dir.filePath("fonts"));
    QFile::copy(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArmenian-Regular.ttf"),
                dir.filePath("fonts/NotoSansArmenian-Regular.ttf"));
    QFile conf(dir.filePath("fonts.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        std::exit(2);
    conf.write(
        QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n"
                       "</fontconfig>\n")
            .arg(dir.filePath("fonts"), dir.filePath("cache"))
            .toUtf8());
    conf.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(dir.filePath("fonts.conf")));
}

// A start on that system, its interface fonts registered and in use; each case runs in a process
// of its own, as the font configuration in place is the process's.
struct ArmenianStart
{
    QTemporaryDir dir;
    std::optional<InterfaceFontsStart> start;

    ArmenianStart()
    {
        useArmenianSystem(dir);
        start.emplace();
        QFont font;
        font.setFamilies(start->prepareInterface(false));
        QApplication::setFont(font);
        start->prepared().waitForFinished();
    }
    // The start's threads and the folder go before the process ends, which runs no destructor.
    [[noreturn]] void end(bool ok)
    {
        start.reset();
        dir.remove();
        std::exit(ok ? 0 : 1);
    }
};

TEST(StartFonts, TheSystemsFontsComeAfterTheStartAndEveryWidgetMeasuresItsTextAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArmenian-Regular.ttf")));

    // The login's names: Latin, digits and Bengali are drawn at once (Bengali registered for
    // it); Armenian is not, and an inactive member, whom the login doesn't list, doesn't count.
    EXPECT_EXIT(
        {
            ArmenianStart t;
            const bool drawn =
                loginNamesDrawn({member(QStringLiteral("Anna Rossi")), member(QStringLiteral("Ünal 2")),
                                 member(QStringLiteral("রহিম")), member(kArmenian, false)});
            const bool bengali = registeredAppFonts().contains(QStringLiteral("NotoSansBengali-Regular.ttf"));
            t.end(drawn && bengali && !loginNamesDrawn({member(QStringLiteral("Anna")), member(kArmenian)}));
        },
        testing::ExitedWithCode(0), "");

    // The gate's answer: Latin names are passed on as they come; a name the compiled-in fonts
    // lack holds them back until the system's fonts are in place; an error is passed on as it is.
    EXPECT_EXIT(
        {
            ArmenianStart t;
            InterfaceFontsStart &start = *t.start;
            QObject receiver;
            const auto answer = [](QList<Staff> members) {
                QPromise<QList<Staff>> p;
                p.start();
                p.addResult(members);
                p.finish();
                return p.future();
            };
            QFuture<QList<Staff>> latin =
                staffWithTheirFonts(answer({member(QStringLiteral("Anna"))}), start, &receiver);
            const bool latinPassed = testsupport::await(latin).value(0).name == QStringLiteral("Anna") &&
                                     !start.systemInUse() && !start.systemRead().isFinished();

            QFuture<QList<Staff>> armenian =
                staffWithTheirFonts(answer({member(kArmenian)}), start, &receiver);
            QCoreApplication::processEvents();
            const bool heldBack = !armenian.isFinished();
            const bool armenianPassed = testsupport::await(armenian).value(0).name == kArmenian &&
                                        start.systemInUse() && fontsDraw(kArmenian);

            QPromise<QList<Staff>> failing;
            failing.start();
            failing.setException(std::make_exception_ptr(std::runtime_error("no file")));
            failing.finish();
            bool failed = false;
            try {
                testsupport::await(staffWithTheirFonts(failing.future(), start, &receiver));
            } catch (const std::runtime_error &e) {
                failed = QString::fromUtf8(e.what()) == QStringLiteral("no file");
            }
            t.end(latinPassed && heldBack && armenianPassed && failed);
        },
        testing::ExitedWithCode(0), "");

    // Put in place, read beforehand or read there, the system's fonts draw Armenian; a label
    // laid out before measures its text anew; the compiled-in fonts, which this system lacks,
    // are still found. It happens once.
    for (const bool readFirst : {true, false}) {
        EXPECT_EXIT(
            {
                ArmenianStart t;
                InterfaceFontsStart &start = *t.start;
                QLabel label(kArmenian);
                label.show();
                const int before = label.sizeHint().width();
                const bool missingBefore = !fontsDraw(kArmenian) && !start.systemInUse();

                if (readFirst) {
                    start.readSystemFonts();
                    start.systemRead().waitForFinished();
                }
                useSystemFonts(start);
                const int after = label.sizeHint().width();
                useSystemFonts(start);
                t.end(missingBefore && start.systemInUse() && start.systemRead().isFinished() &&
                      fontsDraw(kArmenian) && after != before && label.sizeHint().width() == after &&
                      QFontDatabase::families().contains(QStringLiteral("Noto Sans Armenian")) &&
                      QFontInfo(QFont(QStringLiteral("Noto Sans"))).family() == QStringLiteral("Noto Sans") &&
                      QFontDatabase::styles(QStringLiteral("Noto Sans")).contains(QStringLiteral("Bold")));
            },
            testing::ExitedWithCode(0), "")
            << (readFirst ? "read first" : "read where put in place");
    }
}

} // namespace
