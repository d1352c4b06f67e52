/*
 * Checks that registerAppFonts registers the two bundled families and returns the same list when
 * called again, and that those families together cover Latin letters, the euro sign and the
 * Bengali script.
 */
#include "fonts.h"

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
    // Asking for the Bengali writing system makes Qt choose a face for that script; the family
    // check proves that the bundled face is the one chosen.
    const QRawFont bengali = QRawFont::fromFont(bn, QFontDatabase::Bengali);
    EXPECT_EQ(bengali.familyName(), QStringLiteral("Noto Sans Bengali"));
    EXPECT_TRUE(bengali.supportsCharacter(QChar(0x0995))); // ক
}

} // namespace
