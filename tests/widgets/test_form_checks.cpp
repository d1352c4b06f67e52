/*
 * Tests typedNumber against parseNum, the error label that checkNumberField shows and hides, and
 * pickAndEncodeImage with the file chooser replaced through setImageFileChooser. typedNumber gives
 * nullopt exactly where parseNum falls back to 0, so both read any number the same way.
 */
#include "text/format.h"
#include "base/image_text.h"
#include "text/l10n.h"
#include "test_support.h"
#include "widgets/field_check.h"
#include "widgets/item_photo_picker.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(TypedNumber, ReadsWhatParseNumReadsAndTellsTheRestApart)
{
    struct Case
    {
        const char *text;
        std::optional<double> want;
    };
    // A comma is taken as the decimal mark; grouping, currency signs, inf, nan, hex, an
    // overflowing 1e999, empty or blank text, a non-ASCII digit and an inner space all give
    // nullopt.
    const Case cases[] = {
        {"2.5", 2.5},     {"2,5", 2.5},  {" 12.50 ", 12.5}, {"-3", -3},    {"+4", 4},   {"0", 0.0},
        {"0.00", 0.0},    {".5", 0.5},   {"7.", 7},         {"1e3", 1000}, {"abc", {}}, {"1.2.3", {}},
        {"1,000.50", {}}, {"12€", {}},   {"€12", {}},       {"inf", {}},   {"nan", {}}, {"0x10", {}},
        {"--1", {}},      {"1e999", {}}, {"", {}},          {"   ", {}},   {"٣", {}},   {"1 000", {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<double> got = typedNumber(text);
        EXPECT_EQ(got, c.want) << c.text;
        // Whatever it reads, parseNum stores the same; what it can't, parseNum took as 0.
        EXPECT_EQ(parseNum(text), got.value_or(0)) << c.text;
    }
}

// Empty or blank text passes, since no number is required; only a non-number fails, the typed text
// is kept, and hideErrorOnEdit hides the label on the next keystroke.
TEST(NumberFieldCheck, MarksOnlyTextThatIsNotANumberAndKeepsIt)
{
    QWidget form;
    QLineEdit field(&form);
    QLabel error(&form);
    error.hide();
    hideErrorOnEdit(&field, &error);
    form.show();
    for (const char *fine : {"", "  ", "3", "2,5", "-1"}) {
        field.setText(QString::fromUtf8(fine));
        EXPECT_TRUE(checkNumberField(&field, &error)) << fine;
        EXPECT_FALSE(error.isVisible()) << fine;
    }
    field.setText(QStringLiteral("abc"));
    EXPECT_FALSE(checkNumberField(&field, &error));
    EXPECT_TRUE(error.isVisible());
    EXPECT_EQ(error.text(), L10n::t(QStringLiteral("fieldNotANumber")));
    EXPECT_EQ(field.text(), QStringLiteral("abc")) << "what was typed stays";
    // Typing hides the message until the next check.
    QTest::keyClicks(&field, QStringLiteral("d"));
    EXPECT_FALSE(error.isVisible());
    EXPECT_FALSE(checkNumberField(&field, &error));
    EXPECT_TRUE(error.isVisible());
}

namespace {

class PictureFileTest : public ::testing::Test
{
public:
    TempDir tmp;

    // Puts the default chooser back so the replacement does not reach other tests.
    void TearDown() override { setImageFileChooser({}); }

    QString file(const QString &name, const QByteArray &bytes) const
    {
        QFile f(tmp.path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
        return bytes;
    }
    // The replaced chooser answers at once with the path, or with nullopt to act as a cancel, and
    // the encoding is then awaited.
    static ChosenImage choose(const std::optional<QString> &path)
    {
        setImageFileChooser([path](QWidget *, const QString &) {
            return QtFuture::makeReadyFuture(std::optional<QString>(path));
        });
        return await(pickAndEncodeImage(nullptr));
    }
};

} // namespace

// An unreadable file sets unreadable while a cancel leaves it false; neither gives text.
TEST_F(PictureFileTest, AFileThatIsNoReadablePictureIsToldApartFromACancel)
{
    const QDir folder(tmp.path(QStringLiteral("folder")));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    const struct
    {
        const char *what;
        QString path;
    } unreadable[] = {
        {"text", file(QStringLiteral("notes.txt"), "not a picture\n")},
        {"empty file", file(QStringLiteral("empty.png"), QByteArray())},
        {"cut-off PNG", file(QStringLiteral("cut.png"), png(50, 50).left(40))},
        {"missing file", tmp.path(QStringLiteral("gone.png"))},
        {"folder", folder.path()},
    };
    for (const auto &c : unreadable) {
        const ChosenImage got = choose(c.path);
        EXPECT_TRUE(got.unreadable) << c.what;
        EXPECT_FALSE(got.text.has_value()) << c.what;
    }

    const ChosenImage cancelled = choose(std::nullopt);
    EXPECT_FALSE(cancelled.unreadable);
    EXPECT_FALSE(cancelled.text.has_value());

    // The .dat name shows the content decides; 800 by 1200 comes back as 267 by 400, fitted to 400
    // high: 800 × 400 / 1200 ≈ 266.7, rounded to 267.
    const ChosenImage picture = choose(file(QStringLiteral("fine.dat"), png(800, 1200)));
    EXPECT_FALSE(picture.unreadable);
    ASSERT_TRUE(picture.text.has_value());
    EXPECT_EQ(imageOfText(*picture.text).size(), QSize(267, 400));
}
