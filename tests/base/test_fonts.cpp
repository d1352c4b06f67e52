#include "base/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

TEST(Fonts, CompiledInFamiliesAreRegistered)
{
    const QStringList families = registerAppFonts();
    ASSERT_EQ(families, (QStringList{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Bengali")}));
    // A second call registers nothing twice.
    EXPECT_EQ(registerAppFonts(), families);

    const QList<QFontDatabase::WritingSystem> bengali =
        QFontDatabase::writingSystems(QStringLiteral("Noto Sans Bengali"));
    EXPECT_TRUE(bengali.contains(QFontDatabase::Bengali));
    EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("Noto Sans")).contains(QStringLiteral("Bold Italic")));
}

TEST(Fonts, FamilyListCoversLatinEuroAndBengali)
{
    QFont font;
    font.setFamilies(registerAppFonts());
    const QRawFont latin = QRawFont::fromFont(font);
    EXPECT_TRUE(latin.supportsCharacter(QChar(u'€')));
    EXPECT_TRUE(latin.supportsCharacter(QChar(u'A')));

    QFont bn(QStringLiteral("Noto Sans Bengali"));
    const QRawFont bengali = QRawFont::fromFont(bn, QFontDatabase::Bengali);
    EXPECT_EQ(bengali.familyName(), QStringLiteral("Noto Sans Bengali"));
    EXPECT_TRUE(bengali.supportsCharacter(QChar(0x0995))); // ক
}

// Each case runs in a process of its own, where no font has been registered yet.
TEST(Fonts, TheInterfaceStartsWithoutBengali)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto check = [](bool ok) {
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(
        {
            const QStringList families = registerInterfaceFonts();
            check(families == QStringList{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Bengali")} &&
                  registeredAppFonts() == QStringList{QStringLiteral("NotoSans-Regular.ttf"),
                                                      QStringLiteral("NotoSans-Bold.ttf")});
        },
        testing::ExitedWithCode(0), "");
    // Latin text, digits and "€" need nothing more; one Bengali letter brings both styles.
    EXPECT_EXIT(
        {
            registerInterfaceFonts();
            registerFontsFor(QStringLiteral("Caffè 42,50 € – Ünal"));
            registerFontsFor(QString());
            const bool before = registeredAppFonts().size() == 2;
            registerFontsFor(QStringLiteral("Anna ") + QChar(0x0995));
            const QStringList after = registeredAppFonts();
            check(before && after.contains(QStringLiteral("NotoSansBengali-Regular.ttf")) &&
                  after.contains(QStringLiteral("NotoSansBengali-Bold.ttf")) &&
                  !after.contains(QStringLiteral("NotoSans-Italic.ttf")));
        },
        testing::ExitedWithCode(0), "");
    // Made ready beside the start, Bengali only when asked; the start's own configuration knows
    // the compiled-in fonts alone, and reads the system's only when asked to.
    const QStringList latin{QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("NotoSans-Bold.ttf")};
    const QStringList withBengali = latin + QStringList{QStringLiteral("NotoSansBengali-Regular.ttf"),
                                                        QStringLiteral("NotoSansBengali-Bold.ttf")};
    struct Case
    {
        const char *what;
        bool bengali;
        bool begunEarly; // the Latin ones begun before the language was known
        QStringList registered;
        QStringList families;
    };
    const QStringList both{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Bengali")};
    for (const Case &c : {Case{"Latin", false, false, latin, {QStringLiteral("Noto Sans")}},
                          Case{"with Bengali", true, false, withBengali, both},
                          Case{"Latin, begun early", false, true, latin, {QStringLiteral("Noto Sans")}},
                          Case{"with Bengali, begun early", true, true, withBengali, both}}) {
        EXPECT_EXIT(
            {
                bool ok = false;
                {
                    // Gone, and its thread with it, before the process ends.
                    InterfaceFontsStart start;
                    if (c.begunEarly)
                        start.beginInterface();
                    const QStringList families = start.prepareInterface(c.bengali);
                    start.prepared().waitForFinished();
                    // Beside the generic names the toolkit always lists.
                    QStringList found = QFontDatabase::families();
                    for (const char *generic : {"Monospace", "Sans Serif", "Serif"})
                        found.removeAll(QString::fromLatin1(generic));
                    ok = (families ==
                              QStringList{QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Bengali")} &&
                          registeredAppFonts() == c.registered && found == c.families &&
                          QFontDatabase::styles(QStringLiteral("Noto Sans"))
                              .contains(QStringLiteral("Bold")) &&
                          !start.systemInUse() && !start.systemRead().isFinished());
                }
                check(ok);
            },
            testing::ExitedWithCode(0), "")
            << c.what;
    }
    // Begun and never told the language (a start that stops early): it ends, with the Latin
    // ones alone.
    EXPECT_EXIT(
        {
            bool ok = false;
            {
                InterfaceFontsStart start;
                start.beginInterface();
                ok = !start.prepared().isCanceled();
            }
            check(ok && registeredAppFonts() == latin);
        },
        testing::ExitedWithCode(0), "");
    // Documents get every font, Bengali and the italics included.
    EXPECT_EXIT(
        {
            registerAppFonts();
            check(registeredAppFonts().size() == 6);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
