/*
 * Drives BarcodeScannerScreen through showBarcodeScanner, which puts the screen over a host widget
 * and returns a future holding the scanned text or nothing. Scanner sets this up for each test and
 * finds the screen as a child of the host. Tests then feed images to handleFrame, decoded code
 * lists to handleDetection, or keys and clicks to the screen, and wait on the future. Tests of
 * typed entry skip themselves when a camera is active, since that path is then not the one shown.
 */
#include "text/l10n.h"
#include "on_screen.h"
#include "test_support.h"
#include "widgets/barcode_scanner_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

// A printed code as a camera would see it: black bars on white with a quiet zone around.
QImage codeImage(ZXing::BarcodeFormat format, const QString &text, int width, int height)
{
    ZXing::MultiFormatWriter writer(format);
    // A margin of 20 gives the quiet zone. UTF-8 encoding lets the QR case carry the "è".
    writer.setMargin(20);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    const ZXing::BitMatrix bits = writer.encode(text.toStdString(), width, height);
    const auto matrix = ZXing::ToMatrix<uint8_t>(bits);
    // Copies the matrix one byte per pixel into an 8-bit grey image, then converts it to RGB32 for
    // handleFrame.
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.scanLine(y)[x] = matrix.get(x, y);
    return image.convertToFormat(QImage::Format_RGB32);
}

struct Scanner
{
    QWidget host;
    QFuture<std::optional<QString>> answer;
    BarcodeScannerScreen *screen = nullptr;

    Scanner()
    {
        // The host is sized and shown first, so the screen has a visible window to cover.
        host.resize(800, 600);
        host.show();
        answer = showBarcodeScanner(&host);
        screen = host.findChild<BarcodeScannerScreen *>();
    }
    // Hands the future to testsupport::await and returns what that yields.
    std::optional<QString> result() { return testsupport::await(answer); }
};

} // namespace

TEST(BarcodeScanner, ReadsGeneratedCodes)
{
    struct Case
    {
        ZXing::BarcodeFormat format;
        QString text;
        int width, height;
    };
    const QList<Case> cases = {
        {ZXing::BarcodeFormat::EAN13, QStringLiteral("4006381333931"), 400, 150},
        {ZXing::BarcodeFormat::Code128, QStringLiteral("TILL-0042/b"), 500, 150},
        {ZXing::BarcodeFormat::QRCode, QStringLiteral("Caffè macchiato 42"), 300, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Scanner s;
        ASSERT_NE(s.screen, nullptr);
        // One generated image per format; the future must then hold exactly the encoded text.
        s.screen->handleFrame(codeImage(c.format, c.text, c.width, c.height));
        EXPECT_EQ(s.result(), std::optional<QString>(c.text));
    }
}

TEST(BarcodeScanner, FramesWithoutCodeKeepScanning)
{
    Scanner s;
    QImage blank(320, 240, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // A blank frame and a null image both decode to nothing, so the screen stays up and the future
    // stays unfinished.
    s.screen->handleFrame(blank);
    s.screen->handleFrame(QImage());
    EXPECT_TRUE(s.screen->isVisible());
    EXPECT_FALSE(s.answer.isFinished());
    s.screen->handleFrame(codeImage(ZXing::BarcodeFormat::EAN13, QStringLiteral("5901234123457"), 400, 150));
    EXPECT_EQ(s.result(), std::optional<QString>(QStringLiteral("5901234123457")));
}

TEST(BarcodeScanner, OnlyTheFirstCodeOfADetectionCounts)
{
    Scanner s;
    s.screen->handleDetection({});
    // An empty list and a list whose first entry is empty both give no answer, and "123" in second
    // place is ignored.
    s.screen->handleDetection({QString(), QStringLiteral("123")});
    // Lets queued events run before checking that no answer arrived.
    QCoreApplication::processEvents();
    EXPECT_FALSE(s.answer.isFinished());
    s.screen->handleDetection({QStringLiteral(" 789 "), QStringLiteral("456")});
    // The first code is returned as read, with its surrounding spaces, and the second is dropped.
    EXPECT_EQ(s.result(), std::optional<QString>(QStringLiteral(" 789 ")));
    // The page answers once: a later detection changes nothing.
    EXPECT_EQ(s.answer.resultCount(), 1);
}

TEST(BarcodeScanner, KeyboardEntryWithoutCamera)
{
    Scanner s;
    if (s.screen->cameraActive())
        GTEST_SKIP() << "a camera is attached";
    auto *note = s.screen->findChild<QLabel *>(QStringLiteral("scannerNoCamera"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    auto *field = s.screen->findChild<QLineEdit *>(QStringLiteral("scannerCodeField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    QTest::keyClick(field, Qt::Key_Return); // nothing typed: stays open
    QCoreApplication::processEvents();
    EXPECT_FALSE(s.answer.isFinished());
    QTest::keyClicks(field, QStringLiteral("8001234567890"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(s.result(), std::optional<QString>(QStringLiteral("8001234567890")));
}

TEST(BarcodeScanner, GoingBackAnswersNothing)
{
    {
        Scanner s;
        // The back button and Escape both finish the future with nullopt.
        QTest::mouseClick(s.screen->findChild<QPushButton *>(QStringLiteral("scannerBack")), Qt::LeftButton);
        EXPECT_EQ(s.result(), std::nullopt);
    }
    {
        Scanner s;
        QTest::keyClick(s.screen, Qt::Key_Escape);
        EXPECT_EQ(s.result(), std::nullopt);
    }
}

TEST(BarcodeScanner, CoversTheCallersWindow)
{
    Scanner s;
    // Waits briefly so the screen's geometry has settled before comparing it with the host's.
    QTest::qWait(10);
    EXPECT_EQ(s.screen->geometry(), s.host.geometry());
}

TEST(BarcodeScanner, TheCodeFieldsHintIsWholeInEveryLanguage)
{
    // This test has no fixture, so the guard restores English even when the loop ends in a failure
    // or a skip.
    const auto english = qScopeGuard([] { L10n::setLanguage("en"); });
    for (const QString &language : L10n::languages()) {
        SCOPED_TRACE(language.toStdString());
        L10n::setLanguage(language);
        Scanner s;
        if (s.screen->cameraActive())
            GTEST_SKIP() << "a camera is attached";
        auto *field = s.screen->findChild<QLineEdit *>(QStringLiteral("scannerCodeField"));
        ASSERT_NE(field, nullptr);
        QTest::qWait(0);
        // The hint is the "barcode" text of the language just set.
        EXPECT_EQ(field->placeholderText(), L10n::lookup(language, "barcode"));
        // With no cursor blinking in the picture.
        field->clearFocus();
        // The hint must be shown whole, as judged by testsupport::placeholderWhole.
        EXPECT_TRUE(testsupport::placeholderWhole(field));
    }
}
