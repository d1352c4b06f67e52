/*
 * Tests printPdf and renderPdfPages against PDFs built in memory. pdfOf draws numbered A4 pages
 * into a byte array. Printing goes through a QPrinter set to write a PDF file, and pdfInfo reads
 * that file back through the pdfinfo tool so its page count, page size and title can be matched.
 * Results come as futures, which await waits on for up to 30 seconds.
 */
#include "test_support.h"
#include "widgets/pdf_print.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using testsupport::await;

namespace {

// A PDF of `pages` A4 pages, each with its number in large type.
QByteArray pdfOf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        QFont f = p.font();
        f.setPointSize(48);
        p.setFont(f);
        // The number goes in the top half of the page, which is the half the rendering test scans
        // for dark pixels.
        p.drawText(QRect(0, 0, writer.width(), writer.height() / 2), Qt::AlignCenter, QString::number(i + 1));
    }
    p.end();
    return bytes;
}

// Returns pdfinfo's standard output after at most 20 seconds. If the tool cannot start or gives no
// output, the text is empty and every match in the caller fails.
QString pdfInfo(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(PdfPrint, EveryPageGoesOntoAnA4SheetOfThePrinter)
{
    testsupport::TempDir tmp;
    const QString out = tmp.path("printed.pdf");
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Document"));
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(out);
    // Whatever paper the dialog offered, the document keeps its A4.
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setPageOrientation(QPageLayout::Landscape);
    // Letter in landscape was set, yet the output must measure 595 x 841 or 842 points, A4
    // upright, so the document's own page size wins over the printer's.
    await(printPdf(pdfOf(3), printer), 30000);
    const QString info = pdfInfo(out);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    EXPECT_TRUE(
        info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Document\\n"))) << info.toStdString();
}

TEST(PdfPrint, RenderedPagesAreWhiteA4PicturesWithTheirContent)
{
    const QList<QImage> pages = await(renderPdfPages(pdfOf(2), 100), 30000);
    ASSERT_EQ(pages.size(), 2);
    // At 100 dots per inch, an A4 page of 8.27 x 11.69 inches becomes 827 x 1169 pixels.
    EXPECT_EQ(pages[0].size(), QSize(827, 1169));
    EXPECT_EQ(pages[0].pixelColor(5, 5), QColor(Qt::white));
    int dark = 0;
    // Every second pixel of the upper half of page 2 is sampled. A grey level below 100 counts as
    // dark, and more than 50 dark samples show the "2" was drawn.
    for (int y = 0; y < pages[1].height() / 2; y += 2)
        for (int x = 0; x < pages[1].width(); x += 2)
            dark += qGray(pages[1].pixel(x, y)) < 100;
    EXPECT_GT(dark, 50) << "the page number is drawn";
}

TEST(PdfPrint, BytesThatAreNoPdfFailWithAReason)
{
    auto printer = std::make_shared<QPrinter>();
    try {
        // The future must fail with PdfPrintError carrying exactly this message; a normal finish
        // reaches FAIL.
        await(printPdf("not a pdf", printer), 30000);
        FAIL() << "no error";
    } catch (const PdfPrintError &e) {
        EXPECT_STREQ(e.what(), "The PDF could not be read");
    }
}
