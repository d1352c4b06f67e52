#include "widgets/theme.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

// A style sheet names the theme's colours; each name becomes the colour, and text that names
// none stays as it is.
TEST(Theme, AStyleSheetTakesTheNamedColours)
{
    const struct
    {
        const char *css;
        const char *expected;
    } cases[] = {
        {"color: @muted;", "color: #6b7280;"},
        {"QPushButton { background: @primary; color: @onPrimary; } QPushButton:focus { border: 2px solid "
         "@focusRing; }",
         "QPushButton { background: #0f766e; color: #ffffff; } QPushButton:focus { border: 2px solid "
         "#0b3d39; }"},
        // The longer name is read whole, not as the shorter one it starts with.
        {"background: @primaryHover;", "background: #0d6961;"},
        {"color: @error", "color: #b3261e"},
        {"QFrame#%1 { border: 1px solid @divider; }", "QFrame#%1 { border: 1px solid #d0d5d4; }"},
        {"color: @nothing; @", "color: @nothing; @"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(theme::sheet(QString::fromUtf8(c.css)), QString::fromUtf8(c.expected)) << c.css;
    EXPECT_EQ(theme::textStyle(theme::error), QStringLiteral("color: #b3261e;"));
}

// The palette grows from the seed, whose hue the primary tone keeps.
TEST(Theme, ThePaletteIsTheSeedsScheme)
{
    const QPalette p = theme::palette();
    EXPECT_EQ(p.color(QPalette::Highlight).hue(), QColor::fromRgba(theme::kSeedColour).hue());
    EXPECT_EQ(p.color(QPalette::HighlightedText), theme::onPrimary);
    EXPECT_EQ(p.color(QPalette::Base), theme::base);
}

// The interface takes its colours from the theme alone: no colour is written out in a screen,
// a widget or the customer display. Clearing a picture (Qt::transparent) names no colour.
TEST(Theme, NoColourIsWrittenOutsideTheTheme)
{
    const QRegularExpression literal(QStringLiteral(
        R"re("[^"\n]*#[0-9a-fA-F]{3}(?:[0-9a-fA-F]{3})?(?:[0-9a-fA-F]{2})?\b)re"
        R"re(|QColor\s*(?:\w+\s*)?[({]\s*(?:0x|\d)|QColor::fromRgba?\s*\(\s*0x|\bqRgba?\s*\()re"
        R"re(|Qt::(?:white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|darkRed|darkGreen|darkBlue)\b)re"
        R"re(|\b(?:color|background|border)\s*:[^;"]*\b(?:white|black|gray|grey|red|green|blue|orange)\b)re"));
    QStringList found;
    const QString root = QStringLiteral(TILLORA_SOURCE_DIR "/src/");
    for (const QString &dir :
         {QStringLiteral("screens"), QStringLiteral("widgets"), QStringLiteral("customer_display")}) {
        QDirIterator it(root + dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = path.mid(root.size());
            if (name.startsWith(QStringLiteral("widgets/theme.")))
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            auto matches = literal.globalMatch(text);
            while (matches.hasNext()) {
                const auto m = matches.next();
                const int line = text.left(m.capturedStart()).count(QLatin1Char('\n')) + 1;
                found << name + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") +
                             m.captured();
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The widgets and the customer display stand below the application root: they take the theme
// and the start arguments from their own files, not from the root's.
TEST(Theme, TheWidgetsAndTheDisplayDoNotIncludeTheRoot)
{
    QStringList found;
    const QString root = QStringLiteral(TILLORA_SOURCE_DIR "/src/");
    for (const QString &dir : {QStringLiteral("widgets"), QStringLiteral("customer_display")}) {
        QDirIterator it(root + dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            if (f.readAll().contains("#include \"app/app_root.h\""))
                found << path.mid(root.size());
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
