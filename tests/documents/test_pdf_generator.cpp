/*
 * Renders invoices and Mushak documents to PDF with buildInvoicePdf and buildMushakPdf and checks
 * the files with the poppler command-line tools. `Pdf` writes the bytes to a temporary file and
 * asks pdftotext, pdfinfo and pdffonts for the text, page count and fonts. `inOrder` checks that
 * texts follow one another, and `words` with `column` checks where words fall on the page, in
 * points. The fixture fills in a business and a customer on settings kept in a temporary store,
 * and sets the language to English before and after each test. The expected figures start from
 * `document`, which sums qty × price into the subtotal and adds the invoice's taxAmount() to the
 * total.
 */
#include "text/l10n.h"
#include "data/models.h"
#include "documents/mushak_generator.h"
#include "documents/pdf_generator.h"
#include "data/settings.h"
#include "test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Runs a poppler tool on a PDF and returns its standard output.
QString poppler(const QString &tool, const QStringList &args)
{
    // The tool is started by name. One that cannot be started, or runs longer than 30 seconds,
    // gives an empty string, which fails any check made on it.
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Owns a temporary folder holding the PDF, so the file lives exactly as long as the object.
struct Pdf
{
    testsupport::TempDir tmp;
    QString path;

    // If the file cannot be opened, nothing is written.
    explicit Pdf(const QByteArray &bytes) : path(tmp.path(QStringLiteral("doc.pdf")))
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // The text in drawing order; ligatures such as "ﬀ" read as their letters.
    QString text() const
    {
        // -raw keeps content-stream order, and the trailing "-" sends the text to standard output;
        // NFKC is what folds the ligatures.
        return poppler(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")})
            .normalized(QString::NormalizationForm_KC);
    }
    QString info() const { return poppler(QStringLiteral("pdfinfo"), {path}); }
    int pages() const
    {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info());
        // Returns -1 when pdfinfo's output has no Pages line, so any page-count check then fails.
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The base font names (without subset tags) and whether each is embedded.
    QStringList fonts() const
    {
        QStringList out;
        // The first two lines of pdffonts output are the heading and its rule, hence mid(2).
        const QStringList lines = poppler(QStringLiteral("pdffonts"), {path}).split(QLatin1Char('\n'));
        for (const QString &line : lines.mid(2)) {
            const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Lines with fewer than five fields, such as the empty last line, are skipped.
            if (f.size() < 5)
                continue;
            QString name = f.first();
            // A subset tag is six capital letters and a plus sign in front of the name.
            name.remove(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")));
            // A row counts as embedded when it holds "yes yes" or "yes no" between spaces. Any
            // other row gets the not-embedded mark, which the font-name checks then reject.
            out << name + (line.contains(QStringLiteral(" yes yes ")) ||
                                   line.contains(QStringLiteral(" yes no "))
                               ? QString()
                               : QStringLiteral(" (not embedded)"));
        }
        return out;
    }
};

// True when the texts appear in this order in `text`.
::testing::AssertionResult inOrder(const QString &text, const QStringList &parts)
{
    // Each search starts where the previous match ended, so a text listed twice, such as Total,
    // must occur twice and in that order.
    qsizetype at = 0;
    for (const QString &p : parts) {
        const qsizetype found = text.indexOf(p, at);
        // The failure message carries the whole text, to show where the order broke.
        if (found < 0)
            return ::testing::AssertionFailure()
                   << "\"" << p.toStdString() << "\" missing after position " << at << " in:\n"
                   << text.toStdString();
        at = found + p.size();
    }
    return ::testing::AssertionSuccess();
}

// The unit defaults to pc and the variant label to none.
InvoiceLine line(const QString &name, double qty, double price, double rate,
                 const QString &unit = QStringLiteral("pc"), const QString &variant = {})
{
    InvoiceLine l;
    l.name = name;
    l.qty = qty;
    l.price = price;
    l.taxPercent = rate;
    l.unit = unit;
    l.variantLabel = variant;
    return l;
}

// Discounts are not applied here, so tests that set them compute the total themselves.
Invoice document(QList<InvoiceLine> lines, bool reverseCharge = false)
{
    Invoice inv;
    inv.number = QStringLiteral("INV-0042");
    inv.customerName = QStringLiteral("Bianchi Forniture");
    inv.date = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
    inv.reverseCharge = reverseCharge;
    inv.lines = lines;
    for (const InvoiceLine &l : lines)
        inv.subtotal += l.qty * l.price;
    inv.total = inv.subtotal + inv.taxAmount();
    return inv;
}

class PdfTest : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    // Never loaded; SetUp fills in the fields the documents print.
    AppSettings settings{tmp.path(QStringLiteral("settings.ini"))};
    Customer customer;

    void SetUp() override
    {
        // Set before any PDF is built, since the labels follow the interface language.
        L10n::setLanguage(QStringLiteral("en"));
        settings.bizName = QStringLiteral("Bottega Rossi");
        settings.bizAddress = QStringLiteral("Via Roma 1, 00184 Roma");
        settings.bizPhone = QStringLiteral("+39 06 1234567");
        settings.bizEmail = QStringLiteral("info@rossi.it");
        settings.taxId = QStringLiteral("12345678903");
        settings.currency = QStringLiteral("€");
        customer.name = QStringLiteral("Bianchi Forniture");
        customer.dialCode = QStringLiteral("+39");
        customer.phone = QStringLiteral("333 1234567");
        customer.email = QStringLiteral("acquisti@bianchi.it");
        customer.address = QStringLiteral("Corso Venezia 10, 20121 Milano");
    }
    void TearDown() override { L10n::setLanguage(QStringLiteral("en")); }

    QByteArray invoicePdf(const Invoice &inv, const std::optional<Customer> &c)
    {
        // Waits up to 30 seconds for the asynchronous build; an error thrown by the build comes
        // out of the await.
        return testsupport::await(buildInvoicePdf(inv, c, settings), 30000);
    }
    QByteArray mushakPdf(const Invoice &inv, const std::optional<Customer> &c)
    {
        return testsupport::await(buildMushakPdf(inv, c, settings), 30000);
    }
};

} // namespace

TEST_F(PdfTest, InvoiceIsOneA4PageWithItsContentInReadingOrder)
{
    // Caffè 3 × 1.20 = 3.60 at 22% and Farina 2.5 × 1.80 = 4.50 at 10% give a subtotal of 8.10 and
    // tax of 0.79 and 0.45, a total of 9.34. The tip of 2 makes 11.34 to collect.
    Invoice inv = document(
        {line(QStringLiteral("Caffè"), 3, 1.2, 22),
         line(QStringLiteral("Farina"), 2.5, 1.8, 10, QStringLiteral("kg"), QStringLiteral("Tipo 00"))});
    inv.tipAmount = 2;
    InvoicePayment cash;
    cash.method = QStringLiteral("cash");
    // Cash equals the total plus the tip, so the payment row also shows 11.34.
    cash.amount = inv.total + 2;
    inv.payments << cash;
    const Pdf pdf(invoicePdf(inv, customer));
    // 595 x 842 points is A4; if the line is missing, the full info is printed.
    EXPECT_TRUE(pdf.info().contains(QStringLiteral("Page size:       595 x 842 pts (A4)")))
        << pdf.info().toStdString();
    EXPECT_EQ(pdf.pages(), 1);
    // Each text must follow the one before it, from the header through the table to the closing
    // line, so this checks both content and reading order.
    EXPECT_TRUE(inOrder(pdf.text(), {QStringLiteral("Bottega Rossi"),
                                     QStringLiteral("Via Roma 1, 00184 Roma"),
                                     QStringLiteral("+39 06 1234567"),
                                     QStringLiteral("info@rossi.it"),
                                     QStringLiteral("Tax ID: 12345678903"),
                                     QStringLiteral("INVOICE"),
                                     QStringLiteral("INV-0042"),
                                     QStringLiteral("05/03/2026"),
                                     QStringLiteral("BILL TO"),
                                     QStringLiteral("Bianchi Forniture"),
                                     QStringLiteral("+39 333 1234567"),
                                     QStringLiteral("acquisti@bianchi.it"),
                                     QStringLiteral("Corso Venezia 10, 20121 Milano"),
                                     QStringLiteral("Item name"),
                                     QStringLiteral("Qty"),
                                     QStringLiteral("Price"),
                                     QStringLiteral("VAT rate"),
                                     QStringLiteral("Total"),
                                     QStringLiteral("Caffè"),
                                     QStringLiteral("3"),
                                     QStringLiteral("€1.20"),
                                     QStringLiteral("22%"),
                                     QStringLiteral("€3.60"),
                                     QStringLiteral("Farina"),
                                     QStringLiteral("Tipo 00"),
                                     QStringLiteral("2.5 kg"),
                                     QStringLiteral("€1.80"),
                                     QStringLiteral("10%"),
                                     QStringLiteral("€4.50"),
                                     QStringLiteral("Subtotal"),
                                     QStringLiteral("€8.10"),
                                     QStringLiteral("Tax 22%"),
                                     QStringLiteral("€0.79"),
                                     QStringLiteral("Tax 10%"),
                                     QStringLiteral("€0.45"),
                                     QStringLiteral("Total"),
                                     QStringLiteral("€9.34"),
                                     QStringLiteral("Tip"),
                                     QStringLiteral("€2.00"),
                                     QStringLiteral("Amount to collect"),
                                     QStringLiteral("€11.34"),
                                     QStringLiteral("Cash"),
                                     QStringLiteral("€11.34"),
                                     QStringLiteral("Thank you for your business!")}));
    // An ordinary invoice carries no reverse-charge note.
    EXPECT_FALSE(pdf.text().contains(QStringLiteral("reverse charge")));
    // Every font must match the pattern: NotoSans or NotoSansBengali in one of four styles,
    // embedded.
    for (const QString &font : pdf.fonts())
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^NotoSans(Bengali)?-(Regular|Bold|Italic|BoldItalic)$"))
                .match(font)
                .hasMatch())
            << font.toStdString();
}

TEST_F(PdfTest, ReverseChargeWithoutBusinessNameAndWithDiscounts)
{
    settings.bizName.clear();
    // Reverse charge with every rate at 0. The subtotal is 100 + 2 × 5 = 110, and discounts of 5 +
    // 3 + 1.5 = 9.5 leave 100.50.
    Invoice inv = document(
        {line(QStringLiteral("Macchina"), 1, 100, 0), line(QStringLiteral("Filtri"), 2, 5, 0)}, true);
    inv.discount = 5;
    inv.promotionDiscount = 3;
    inv.loyaltyDiscountAmount = 1.5;
    inv.total = inv.subtotal - 9.5;
    // Neither a customer record nor a business name is given.
    const QString text = Pdf(invoicePdf(inv, std::nullopt)).text();
    // The title stands on both sides; the rate cells show a dash; one reverse-charge row.
    EXPECT_EQ(text.count(QStringLiteral("INVOICE")), 2);
    // Two dashes are the rate cells of the two lines, and the third is in the reverse-charge note.
    EXPECT_EQ(text.count(QStringLiteral("—")), 3) << text.toStdString();
    EXPECT_TRUE(
        inOrder(text, {QStringLiteral("Subtotal"), QStringLiteral("€110.00"), QStringLiteral("Discount"),
                       QStringLiteral("- €5.00"), QStringLiteral("Promotion"), QStringLiteral("- €3.00"),
                       QStringLiteral("Loyalty discount"), QStringLiteral("- €1.50"),
                       QStringLiteral("Reverse charge"), QStringLiteral("€0.00"), QStringLiteral("Total"),
                       QStringLiteral("€100.50"), QStringLiteral("VAT reverse charge — Article 194/196"),
                       QStringLiteral("Customer to account for VAT.")}));
    // No per-rate tax rows appear; the reverse-charge row stands in their place.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("Tax \\d"))));
}

TEST_F(PdfTest, ReceiptTitleAndNoTaxRowWithoutTax)
{
    Invoice inv = document({line(QStringLiteral("Libro"), 1, 15, 0)});
    // A receipt with no customer name and no customer record falls back to the walk-in label.
    inv.docType = QStringLiteral("receipt");
    inv.customerName.clear();
    const QString text = Pdf(invoicePdf(inv, std::nullopt)).text();
    EXPECT_TRUE(inOrder(
        text, {QStringLiteral("RECEIPT"), QStringLiteral("BILL TO"), QStringLiteral("Walking customer")}));
    // With every line at 0%, no tax row is printed.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("Tax \\d"))));
}

TEST_F(PdfTest, ALongDocumentFlowsOntoFurtherA4Pages)
{
    QList<InvoiceLine> lines;
    // 90 lines at 22%, priced 1 to 90: too many for one page.
    for (int i = 1; i <= 90; ++i)
        lines << line(QStringLiteral("Articolo %1").arg(i), 1, i, 22);
    const Pdf pdf(invoicePdf(document(lines), customer));
    EXPECT_GE(pdf.pages(), 3);
    // With -f 1 -l 9, pdfinfo prints a size line for each page from 1 to 9, so the count equals
    // the page total when every page, up to nine, is A4.
    const QString info =
        poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QStringLiteral("9"), pdf.path});
    EXPECT_EQ(info.count(QStringLiteral("size:  595 x 842 pts (A4)")), pdf.pages()) << info.toStdString();
    QStringList order{QStringLiteral("Articolo 1 ")};
    for (int i = 2; i <= 90; ++i)
        order << QStringLiteral("Articolo %1").arg(i);
    order << QStringLiteral("Thank you for your business!");
    // The closing text must come after the last line, on the last page.
    EXPECT_TRUE(inOrder(pdf.text(), order));
}

TEST_F(PdfTest, BengaliNamesUseTheBengaliFontOfTheAssets)
{
    // A Bengali interface, so both the labels and the names need the Bengali face.
    L10n::setLanguage(QStringLiteral("bn"));
    Invoice inv = document({line(QStringLiteral("চা"), 2, 1.5, 5)});
    inv.customerName = QStringLiteral("রহমান স্টোর");
    customer.name = inv.customerName;
    const Pdf pdf(invoicePdf(inv, customer));
    // Setting TILLORA_KEEP_PDF copies the file to that path, to look at by hand.
    if (qEnvironmentVariableIsSet("TILLORA_KEEP_PDF"))
        QFile::copy(pdf.path, qEnvironmentVariable("TILLORA_KEEP_PDF"));
    const QStringList fonts = pdf.fonts();
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansBengali-Bold"))) << fonts.join(u' ').toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansBengali-Regular"))) << fonts.join(u' ').toStdString();
    // The Bengali faces and the Latin Regular face are all used in one document.
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSans-Regular"))) << fonts.join(u' ').toStdString();
    for (const QString &font : fonts)
        EXPECT_TRUE(font.startsWith(QStringLiteral("NotoSans"))) << font.toStdString();
    // The Bengali item name comes back out as text, so its glyphs map back to their characters.
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("চা"))) << pdf.text().toStdString();
}

TEST_F(PdfTest, AnUnreadableLogoFailsTheCall)
{
    // Text that is not base64 fails the build.
    settings.bizLogoBase64 = QStringLiteral("not base64 !!");
    EXPECT_THROW(invoicePdf(document({line(QStringLiteral("A"), 1, 1, 0)}), std::nullopt),
                 std::runtime_error);
    // Valid base64 of bytes that are not an image fails as well.
    settings.bizLogoBase64 = QString::fromLatin1(QByteArray("no image here").toBase64());
    EXPECT_THROW(invoicePdf(document({line(QStringLiteral("A"), 1, 1, 0)}), std::nullopt),
                 std::runtime_error);

    // A real 80 × 40 PNG, base64-encoded as the settings hold it, lets the build go through on one
    // page.
    QImage logo(80, 40, QImage::Format_RGB32);
    logo.fill(QColor(0, 105, 92));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "PNG");
    settings.bizLogoBase64 = QString::fromLatin1(png.toBase64());
    const Pdf pdf(invoicePdf(document({line(QStringLiteral("A"), 1, 1, 0)}), std::nullopt));
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Bottega Rossi")));
}

TEST_F(PdfTest, MushakShowsItsFixedLabelsAndTheDocumentsValues)
{
    // With no BIN, the BIN label stands alone, and the next heading follows right after it, as the
    // BIN: entry in the list checks.
    settings.businessBin.clear();
    // Rice 5 × 80 = 400 at 15% and Lentils 2 × 120 = 240 at 5% give a subtotal of 640. Tax is 60 +
    // 12 on the line values before the discount, so 640 - 20 + 72 = 692. The promotion and the tip
    // are left out of the total and off the page.
    Invoice inv =
        document({line(QStringLiteral("Rice"), 5, 80, 15, QStringLiteral("kg"), QStringLiteral("Miniket")),
                  line(QStringLiteral("Lentils"), 2, 120, 5)});
    inv.discount = 20;
    inv.promotionDiscount = 7;
    inv.tipAmount = 3;
    inv.total = inv.subtotal - 20 + inv.taxAmount();
    const Pdf pdf(mushakPdf(inv, customer));
    const QString text = pdf.text();
    EXPECT_TRUE(pdf.info().contains(QStringLiteral("595 x 842 pts (A4)")));
    EXPECT_TRUE(inOrder(text, {QStringLiteral("MUSHAK 6.3"),
                               QStringLiteral("Tax Invoice / VAT Challan"),
                               QStringLiteral("Seller / Name of Supplier"),
                               QStringLiteral("Bottega Rossi"),
                               QStringLiteral("Via Roma 1, 00184 Roma"),
                               QStringLiteral("BIN:\nInvoice No."),
                               QStringLiteral("INV-0042"),
                               QStringLiteral("Date of Issue"),
                               QStringLiteral("05/03/2026"),
                               QStringLiteral("Buyer / Name of Purchaser"),
                               QStringLiteral("Bianchi Forniture"),
                               QStringLiteral("Corso Venezia 10, 20121 Milano"),
                               QStringLiteral("+39 333 1234567"),
                               QStringLiteral("SL"),
                               QStringLiteral("Description"),
                               QStringLiteral("Qty"),
                               QStringLiteral("Unit Price"),
                               QStringLiteral("VAT %"),
                               QStringLiteral("Value"),
                               QStringLiteral("1"),
                               QStringLiteral("Rice"),
                               QStringLiteral("5"),
                               QStringLiteral("€80.00"),
                               QStringLiteral("15%"),
                               QStringLiteral("€400.00"),
                               QStringLiteral("2"),
                               QStringLiteral("Lentils"),
                               QStringLiteral("Total Value (excl. VAT)"),
                               QStringLiteral("€640.00"),
                               QStringLiteral("Discount"),
                               QStringLiteral("- €20.00"),
                               QStringLiteral("VAT 15%"),
                               QStringLiteral("€60.00"),
                               QStringLiteral("VAT 5%"),
                               QStringLiteral("€12.00"),
                               QStringLiteral("Total Payable"),
                               QStringLiteral("€692.00"),
                               QStringLiteral("Document only — not an NBR-certified EFD/SDC integration.")}));
    // The Mushak table shows neither the variant label nor the unit next to the quantity.
    EXPECT_FALSE(text.contains(QStringLiteral("Miniket")));
    EXPECT_FALSE(text.contains(QStringLiteral("5 kg")));
    EXPECT_FALSE(text.contains(QStringLiteral("Promotion")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tip")));
}

TEST_F(PdfTest, MushakWalkInBuyerInTheInterfaceLanguageAndNoVatRowWithoutTax)
{
    // Italian interface: the walk-in label and the money format follow it, while the form's own
    // labels stay in English.
    L10n::setLanguage(QStringLiteral("it"));
    settings.businessBin = QStringLiteral("000123456-0101");
    Invoice inv = document({line(QStringLiteral("Book"), 1, 10, 0)});
    inv.customerName.clear();
    const QString text = Pdf(mushakPdf(inv, std::nullopt)).text();
    EXPECT_TRUE(
        inOrder(text, {QStringLiteral("BIN: 000123456-0101"), QStringLiteral("Buyer / Name of Purchaser"),
                       QStringLiteral("Cliente occasionale")}));
    EXPECT_FALSE(text.contains(QStringLiteral("VAT 0")));
    // Italian money format: a decimal comma and the sign after the amount.
    EXPECT_TRUE(text.contains(QStringLiteral("10,00 €")));
}

namespace {

// A word as pdftotext -bbox reports it. words() always fills all four edges.
struct Word
{
    QString text;
    double xMin, xMax;
    double yMin = 0, yMax = 0;
};

// The words of a PDF with their horizontal extent in points, as pdftotext places them.
QList<Word> words(const Pdf &pdf)
{
    // Captures xMin, yMin, xMax, yMax and the text, in the order the tool writes them; the
    // constructor below puts them in the struct's order.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const QString html =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf.path, QStringLiteral("-")});
    QList<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Ligatures such as "ﬀ" read as their letters.
        out << Word{m.captured(5)
                        .replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                        .normalized(QString::NormalizationForm_KC),
                    m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(),
                    m.captured(4).toDouble()};
    }
    return out;
}

// The left and right edges, in points, of column `i` of a table with these relative widths
// across the content width of an A4 page.
std::pair<double, double> column(const QList<double> &widths, int i)
{
    // A4 is 595.28 points wide; 36-point margins leave 523.28 points of content.
    const double content = 595.28 - 2 * 36;
    double sum = 0, before = 0;
    for (int k = 0; k < widths.size(); ++k) {
        sum += widths[k];
        if (k < i)
            before += widths[k];
    }
    // Example: widths {4, 1.2, 2, 1.4, 2} sum to 10.6. Column 4 starts after 8.6 of them, at 36 +
    // 8.6 / 10.6 × 523.28 ≈ 460.55, and ends at 559.28.
    return {36 + before / sum * content, 36 + (before + widths[i]) / sum * content};
}

} // namespace

TEST_F(PdfTest, LongNamesWrapInTheirColumnAndLargeAmountsShrinkToFit)
{
    // A single word with no blank, so it has to be broken inside itself to fit its column.
    const QString name =
        QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitaenswitwenrentenauszahlungsstellen"
                       "verwaltungsgebaeudereinigungsmittel");
    // With Kaffee at 2 × 3.50, the total is 12,345,678,908.50. Both amounts are far wider than
    // common prices.
    const double price = 12345678901.5;
    // Reverse charge, so the tax is 0 and the buyer's VAT number is printed.
    Invoice inv = document({line(name, 1, price, 0), line(QStringLiteral("Kaffee"), 2, 3.5, 0)}, true);
    customer.vatId = QStringLiteral("DE 123 456 789");
    const Pdf invoicePdfFile(invoicePdf(inv, customer));
    const Pdf mushakFile(mushakPdf(inv, customer));
    if (qEnvironmentVariableIsSet("TILLORA_KEEP_PDF")) {
        QFile::copy(invoicePdfFile.path,
                    qEnvironmentVariable("TILLORA_KEEP_PDF") + QStringLiteral("-invoice.pdf"));
        QFile::copy(mushakFile.path,
                    qEnvironmentVariable("TILLORA_KEEP_PDF") + QStringLiteral("-mushak.pdf"));
    }
    const QString amount = QStringLiteral("€12,345,678,901.50");
    const QString total = QStringLiteral("€12,345,678,908.50");
    struct Doc
    {
        const char *what;
        const Pdf &pdf;
        QList<double> widths;
        int nameColumn, amountColumn;
    };
    // Each document's relative column widths, with the index of the name column and of the
    // line-amount column.
    const Doc docs[] = {
        {"invoice", invoicePdfFile, {4, 1.2, 2, 1.4, 2}, 0, 4},
        {"mushak", mushakFile, {0.7, 4, 1.2, 2, 1.2, 2}, 1, 5},
    };
    for (const Doc &d : docs) {
        SCOPED_TRACE(d.what);
        const QList<Word> all = words(d.pdf);
        ASSERT_FALSE(all.isEmpty());
        // Every character stays on the page, inside the margins.
        for (const Word &w : all) {
            // Half a point of slack on each side absorbs rounding in the reported boxes.
            EXPECT_GE(w.xMin, 36 - 0.5) << w.text.toStdString();
            EXPECT_LE(w.xMax, 595.28 - 36 + 0.5) << w.text.toStdString();
        }
        // The name is whole, spread over several lines of its own column.
        const auto [nameLeft, nameRight] = column(d.widths, d.nameColumn);
        QString joined;
        int pieces = 0;
        for (const Word &w : all) {
            // Words are joined only while they keep forming the start of the name, so words from
            // other cells are passed over.
            if (!name.startsWith(joined + w.text) || w.text.isEmpty())
                continue;
            joined += w.text;
            ++pieces;
            EXPECT_GE(w.xMin, nameLeft - 0.5) << w.text.toStdString();
            EXPECT_LE(w.xMax, nameRight + 0.5) << w.text.toStdString();
        }
        EXPECT_EQ(joined, name);
        // At least two pieces: the name was wrapped, not shrunk onto one line.
        EXPECT_GE(pieces, 2);
        // The line amount is whole, inside its cell; the total whole in the totals box.
        const auto [amountLeft, amountRight] = column(d.widths, d.amountColumn);
        int amounts = 0;
        for (const Word &w : all) {
            // Only words at or right of the amount column's left edge count, so the same text
            // elsewhere is not counted; exactly one must be found.
            if (w.text == amount && w.xMin >= amountLeft - 0.5) {
                ++amounts;
                EXPECT_LE(w.xMax, amountRight + 0.5);
            }
        }
        EXPECT_EQ(amounts, 1) << d.pdf.text().toStdString();
        // The total may stand anywhere, as long as it appears whole.
        EXPECT_TRUE(d.pdf.text().contains(total)) << d.pdf.text().toStdString();
    }
    // The reverse-charge invoice names the buyer's VAT number under the buyer's details.
    EXPECT_TRUE(inOrder(invoicePdfFile.text(),
                        {QStringLiteral("BILL TO"), QStringLiteral("Bianchi Forniture"),
                         QStringLiteral("Corso Venezia 10, 20121 Milano"),
                         QStringLiteral("VAT number: DE 123 456 789"), QStringLiteral("Item name")}));
    // Not on an ordinary invoice.
    inv.reverseCharge = false;
    EXPECT_FALSE(Pdf(invoicePdf(inv, customer)).text().contains(QStringLiteral("VAT number")));
}

TEST_F(PdfTest, ANameTallerThanAPageContinuesOnTheNextPages)
{
    // 5,000 characters: words of a spelling alphabet, and a run of 400 letters without a blank
    // that has to break inside itself.
    const QStringList vocabulary = QStringLiteral("alfa bravo charlie delta echo foxtrot golf hotel india "
                                                  "juliett kilo lima mike november oscar papa quebec romeo "
                                                  "sierra tango uniform victor whiskey xray yankee zulu")
                                       .split(u' ');
    // Words until at least 2000 characters, then 400 letters cycling a to z with no blank, then
    // words again until at least 5000, cut to exactly 5000.
    QString name;
    for (int i = 0; name.size() < 2000; ++i)
        name += vocabulary.at(i % vocabulary.size()) + u' ';
    for (int i = 0; i < 400; ++i)
        name += QChar(u'a' + i % 26);
    for (int i = 3; name.size() < 5000; ++i)
        name += u' ' + vocabulary.at(i % vocabulary.size());
    name.truncate(5000);
    // A trailing blank would not appear among the extracted words, so it is turned into a letter.
    if (name.endsWith(u' '))
        name.back() = u'z';
    ASSERT_EQ(name.size(), 5000);
    // pdftotext words carry no blanks, so the comparison uses only the name's letters.
    QString letters = name;
    letters.remove(u' ');

    Invoice inv = document({line(QStringLiteral("Primo"), 1, 2, 22), line(name, 1, 3, 22),
                            line(QStringLiteral("Ultimo"), 1, 4, 22)});
    const Pdf invoiceFile(invoicePdf(inv, customer));
    const Pdf mushakFile(mushakPdf(inv, customer));
    if (qEnvironmentVariableIsSet("TILLORA_KEEP_PDF")) {
        QFile::copy(invoiceFile.path, qEnvironmentVariable("TILLORA_KEEP_PDF") + QStringLiteral("-tall-invoice.pdf"));
        QFile::copy(mushakFile.path, qEnvironmentVariable("TILLORA_KEEP_PDF") + QStringLiteral("-tall-mushak.pdf"));
    }
    struct Doc
    {
        const char *what;
        const Pdf &pdf;
        QString closing;
    };
    const Doc docs[] = {{"invoice", invoiceFile, QStringLiteral("Thank you for your business!")},
                        {"mushak", mushakFile, QStringLiteral("Document only")}};
    for (const Doc &d : docs) {
        SCOPED_TRACE(d.what);
        // One line of this size has to spill over at least three pages in both documents.
        EXPECT_GE(d.pdf.pages(), 3);
        const QList<Word> all = words(d.pdf);
        ASSERT_FALSE(all.isEmpty());
        for (const Word &w : all) {
            EXPECT_GE(w.xMin, 36 - 0.5) << w.text.toStdString();
            EXPECT_LE(w.xMax, 595.28 - 36 + 0.5) << w.text.toStdString();
            // A4 is 841.89 points high, and every word must also stay inside the top and bottom
            // margins.
            EXPECT_GE(w.yMin, 36 - 0.5) << w.text.toStdString();
            EXPECT_LE(w.yMax, 841.89 - 36 + 0.5) << w.text.toStdString();
        }
        // Every character of the name, in order, across the pages.
        QString joined;
        for (const Word &w : all)
            if (!w.text.isEmpty() && letters.startsWith(joined + w.text))
                joined += w.text;
        // The length is checked first, so a failure shows how far the join got.
        EXPECT_EQ(joined.size(), letters.size());
        EXPECT_EQ(joined, letters);
        // The lines before and after it and the end of the document are there, in order.
        EXPECT_TRUE(inOrder(d.pdf.text(), {QStringLiteral("Primo"), QStringLiteral("alfa bravo"),
                                           QStringLiteral("Ultimo"), d.closing}));
    }
}

TEST_F(PdfTest, ThePunchCardRewardAndAReturnsTaxAddUp)
{
    // 40.00 - 0.80 - 12.50 - 1.00 + 7.12 = 32.82: the reward is the cheapest line's price.
    Invoice inv = document({line(QStringLiteral("Pizza"), 2, 12.5, 22), line(QStringLiteral("Acqua"), 1, 1, 22),
                            line(QStringLiteral("Torta"), 1, 14, 10)});
    inv.discount = 0.8;
    inv.promotionDiscount = 12.5;
    inv.punchCardRedeemed = true;
    // The reward of 1.00 is the Acqua line, the cheapest. The total is set here because document()
    // applies no discounts.
    inv.total = 40 - 0.8 - 12.5 - 1 + inv.taxAmount();
    EXPECT_TRUE(inOrder(Pdf(invoicePdf(inv, customer)).text(),
                        {QStringLiteral("Subtotal"), QStringLiteral("€40.00"), QStringLiteral("Discount"),
                         QStringLiteral("- €0.80"), QStringLiteral("Promotion"), QStringLiteral("- €12.50"),
                         QStringLiteral("Punch-card reward"), QStringLiteral("- €1.00"), QStringLiteral("Tax 22%"),
                         QStringLiteral("€5.72"), QStringLiteral("Tax 10%"), QStringLiteral("€1.40"),
                         QStringLiteral("Total"), QStringLiteral("€32.82")}));

    // A return: positive subtotal and total, negative lines; the tax rows read positive too.
    Invoice ret = document({line(QStringLiteral("Tazza"), -2, 8, 22)});
    ret.docType = QStringLiteral("return");
    // The quantity of -2 makes document() compute -16. The subtotal and total are set to the
    // positive amounts: 16 plus 22% is 19.52.
    ret.subtotal = 16;
    ret.total = 19.52;
    const QString invoiceText = Pdf(invoicePdf(ret, customer)).text();
    EXPECT_TRUE(inOrder(invoiceText, {QStringLiteral("€-16.00"), QStringLiteral("Subtotal"), QStringLiteral("€16.00"),
                                      QStringLiteral("Tax 22%"), QStringLiteral("€3.52"), QStringLiteral("Total"),
                                      QStringLiteral("€19.52")}))
        << invoiceText.toStdString();
    // Neither document prints a negative tax amount.
    EXPECT_FALSE(invoiceText.contains(QStringLiteral("-3.52")));
    const QString mushakText = Pdf(mushakPdf(ret, customer)).text();
    EXPECT_TRUE(inOrder(mushakText, {QStringLiteral("€16.00"), QStringLiteral("VAT 22%"), QStringLiteral("€3.52"),
                                     QStringLiteral("Total Payable"), QStringLiteral("€19.52")}));
    EXPECT_FALSE(mushakText.contains(QStringLiteral("-3.52")));
}
