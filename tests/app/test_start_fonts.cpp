// The start draws with the compiled-in fonts alone and puts the system's in place afterwards: a
// name they lack letters for is known before the login shows it, and once the system's fonts
// are in place the widgets measure their text anew.

#include "app/start_fonts.h"
#include "base/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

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

// Each case runs in a process of its own: the font configuration in place is the process's.
TEST(StartFonts, TheSystemsFontsComeAfterTheStartAndEveryWidgetMeasuresItsTextAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArmenian-Regular.ttf")));
    // The folder goes before the process ends, which runs no destructor.
    const auto check = [](QTemporaryDir &dir, bool ok) {
        dir.remove();
        std::exit(ok ? 0 : 1);
    };

    // The login's names: Latin, digits and Bengali are drawn at once (Bengali registered for
    // it); Armenian is not, and an inactive member, whom the login doesn't list, doesn't count.
    EXPECT_EXIT(
        {
            QTemporaryDir dir;
            useArmenianSystem(dir);
            InterfaceFontsStart start;
            start.prepareInterface(false);
            start.prepared().waitForFinished();
            const bool drawn =
                loginNamesDrawn({member(QStringLiteral("Anna Rossi")), member(QStringLiteral("Ünal 2")),
                                 member(QStringLiteral("রহিম")), member(kArmenian, false)});
            const bool bengali = registeredAppFonts().contains(QStringLiteral("NotoSansBengali-Regular.ttf"));
            check(dir, drawn && bengali && !loginNamesDrawn({member(QStringLiteral("Anna")), member(kArmenian)}));
        },
        testing::ExitedWithCode(0), "");

    // Put in place, read beforehand or read there, the system's fonts draw Armenian; a label
    // laid out before measures its text anew; the compiled-in fonts, which this system lacks,
    // are still found. It happens once.
    for (const bool readFirst : {true, false}) {
        EXPECT_EXIT(
            {
                QTemporaryDir dir;
                useArmenianSystem(dir);
                InterfaceFontsStart start;
                QFont font;
                font.setFamilies(start.prepareInterface(false));
                QApplication::setFont(font);
                start.prepared().waitForFinished();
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
                check(dir, missingBefore && start.systemInUse() && start.systemRead().isFinished() &&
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
