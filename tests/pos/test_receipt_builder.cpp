/*
 * Checks the bytes the receipt builder writes for receipts, returns and kitchen tickets, either
 * against golden streams kept as annotated hex files or by searching the built bytes for single
 * features. readHex turns a golden file into bytes, and diff points at the first mismatch. Small
 * factory functions build fixed invoices and a customer, and papersAndLanguages expands one stem
 * into the four paper and language files. The fixture gives each test settings in its own
 * temporary file and sets the global language to English; tests that switch language set it back
 * at their end. Text folding, column building, the drawer pulse and the test-print sample are
 * checked on their own.
 */
#include "text/format.h"
#include "text/l10n.h"
#include "pos/receipt_builder.h"
#include "sales/pricing.h"
#include "data/settings.h"
#include "test_support.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Reads an expected byte stream: hex bytes, "text" (optionally "text"*N for N copies), and
// comments from # to the end of the line.
QByteArray readHex(const QString &name)
{
    // The directory is the TILLORA_SOURCE_DIR macro joined with the golden subfolder; a file that
    // can't be opened throws, which fails the calling test.
    QFile f(QStringLiteral(TILLORA_SOURCE_DIR "/tests/pos/golden/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing golden file " + name.toStdString());
    QByteArray out;
    // Each line is scanned on its own, so a # comment ends at its newline, and a trailing carriage
    // return from a CRLF file is skipped like a space.
    for (QByteArray line : f.readAll().split('\n')) {
        qsizetype i = 0;
        while (i < line.size()) {
            const char c = line[i];
            if (c == '#')
                break;
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '"') {
                const qsizetype close = line.indexOf('"', i + 1);
                // The bytes between the quotes are taken as they are, with no escapes, so a quote
                // character can't appear inside a text token.
                QByteArray text = line.mid(i + 1, close - i - 1);
                i = close + 1;
                int times = 1;
                // A '*' right after the closing quote takes the digits that follow as a count:
                // "ab"*3 gives ababab; a '*' with no digits converts an empty string to 0 and adds
                // nothing.
                if (i < line.size() && line[i] == '*') {
                    qsizetype j = i + 1;
                    while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])))
                        ++j;
                    times = line.mid(i + 1, j - i - 1).toInt();
                    i = j;
                }
                out += text.repeated(times);
            } else {
                bool ok = false;
                // Anything else is read as two hex digits, so "1b40" and "1b 40" give the same two
                // bytes; a pair that isn't hex leaves ok false and throws with the file name.
                out.append(char(line.mid(i, 2).toInt(&ok, 16)));
                if (!ok)
                    throw std::runtime_error("bad token in " + name.toStdString());
                i += 2;
            }
        }
    }
    return out;
}

// Hex dump with the first difference marked, so a failing case shows where it went wrong.
std::string diff(const QByteArray &want, const QByteArray &got)
{
    qsizetype at = 0;
    // at stops at the first index where the bytes differ, or at the shorter length when one stream
    // is a prefix of the other.
    while (at < want.size() && at < got.size() && want[at] == got[at])
        ++at;
    // Both dumps start up to 16 bytes before that index and show 48 bytes, so a difference at byte
    // 100 shows bytes 84 to 131 of each stream.
    return "first difference at byte " + std::to_string(at) +
           "\nwant: " + want.mid(std::max<qsizetype>(0, at - 16), 48).toHex(' ').toStdString() +
           "\ngot:  " + got.mid(std::max<qsizetype>(0, at - 16), 48).toHex(' ').toStdString();
}

// One file of a family of golden streams: "<stem>_58_en.hex" and the like.
struct GoldenCase
{
    // The golden file name, plus the paper and language its stream was built with.
    QString file;
    PaperWidth paper;
    QString language;
};

// Both papers in English, then both in Italian.
QList<GoldenCase> papersAndLanguages(const char *stem)
{
    QList<GoldenCase> out;
    // Languages loop outside and papers inside, giving "stem_58_en.hex", "stem_80_en.hex",
    // "stem_58_it.hex", "stem_80_it.hex" in that order.
    for (const char *language : {"en", "it"})
        for (const auto &[paper, mm] : {std::pair{PaperWidth::Mm58, "58"}, std::pair{PaperWidth::Mm80, "80"}})
            out << GoldenCase{QStringLiteral("%1_%2_%3.hex").arg(QLatin1String(stem), QLatin1String(mm),
                                                                QLatin1String(language)),
                              paper, QString::fromLatin1(language)};
    return out;
}

// Builds one invoice line field by field; variant and notes are empty strings when omitted.
InvoiceLine line(const QString &name, double qty, double price, double tax, const QString &unit,
                 const QString &variant = {}, const QString &notes = {})
{
    InvoiceLine l;
    l.name = name;
    l.qty = qty;
    l.price = price;
    l.taxPercent = tax;
    l.unit = unit;
    l.variantLabel = variant;
    l.notes = notes;
    return l;
}

// One fixed moment for these documents, so the printed date and time are the same on every run.
const QDateTime kDate(QDate(2024, 3, 5), QTime(14, 7));

Invoice sale()
{
    Invoice inv;
    inv.number = QStringLiteral("R-0001");
    inv.docType = QStringLiteral("receipt");
    inv.customerName = QStringLiteral("Anna");
    inv.date = kDate;
    // The subtotal 7.5 is 0.5 × 9 + 0.25 × 12 = 4.5 + 3; the total 8.41 adds 5.5 % of 4.5 (0.2475)
    // and 22 % of 3 (0.66), giving 8.4075, rounded.
    inv.lines = {
        line(QStringLiteral("Olive"), 0.5, 9, 5.5, QStringLiteral("kg")),
        line(QStringLiteral("Vino rosso"), 0.25, 12, 22, QStringLiteral("l"), QStringLiteral("Calice"))};
    inv.subtotal = 7.5;
    inv.total = 8.41;
    // A cash payment of 10 against a total of 8.41, so more is tendered than owed.
    inv.payments = {InvoicePayment{QStringLiteral("cash"), 10, {}}};
    return inv;
}

Customer anna()
{
    Customer c;
    c.name = QStringLiteral("Anna");
    c.dialCode = QStringLiteral("+39");
    // The phone keeps its surrounding spaces; the golden receipt streams, built with this
    // customer, fix how the number prints.
    c.phone = QStringLiteral(" 333 1234567 ");
    return c;
}

Invoice returned()
{
    Invoice inv;
    inv.number = QStringLiteral("RET-0002");
    inv.docType = QStringLiteral("return");
    inv.date = kDate;
    // A negative quantity makes the line amount 2 × 5 with a minus sign, while the stored subtotal
    // of 10 stays positive.
    inv.lines = {line(QStringLiteral("Tazza"), -2, 5, 22, QString())};
    inv.reverseCharge = true;
    inv.discount = 1;
    inv.promotionDiscount = 0.5;
    inv.loyaltyDiscountAmount = 0.25;
    inv.tipAmount = 2;
    inv.subtotal = 10;
    // 8.25 is 10 less the discount 1, the promotion 0.5 and the loyalty amount 0.25; no tax is
    // added and the tip of 2 is not part of it.
    inv.total = 8.25;
    return inv;
}

Invoice kitchenOrder()
{
    Invoice inv;
    inv.number = QStringLiteral("T-0042");
    inv.customerName = QStringLiteral("Tavolo 4");
    // A morning time, so the ticket prints 09:05 with a leading zero, which the small-paper test
    // looks for.
    inv.date = QDateTime(QDate(2024, 3, 5), QTime(9, 5));
    // Both lines carry notes and the second a variant; 2 × 1.2 + 14 gives the total 16.4. No
    // document type is set.
    inv.lines = {
        line(QStringLiteral("Caffè"), 2, 1.2, 22, QStringLiteral("pc"), {}, QStringLiteral("macchiato")),
        line(QStringLiteral("Risotto"), 1, 14, 10, QString(), QStringLiteral("Grande"),
             QStringLiteral("senza formaggio"))};
    inv.total = 16.4;
    return inv;
}

class ReceiptBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings backed by a file in the test's own temporary directory, so a change one test
        // makes never reaches another.
        settings = std::make_unique<AppSettings>(tmp.path(QStringLiteral("settings.ini")));
        // The golden streams hold the English texts with the default euro sign.
        L10n::setLanguage(QStringLiteral("en"));
    }
    // Fills the business header; only tests that call this print a name, address and phone at the
    // top.
    void withBusiness()
    {
        settings->bizName = QStringLiteral("Bar Mario");
        settings->bizAddress = QStringLiteral("Via Roma 1");
        settings->bizPhone = QStringLiteral("+39 06 1234");
    }
    testsupport::TempDir tmp;
    std::unique_ptr<AppSettings> settings;
};

} // namespace

TEST_F(ReceiptBuilderTest, GoldenStreams)
{
    withBusiness();
    // A second settings object from another file, left at its defaults, so the return stream is
    // built without the business header.
    AppSettings bare(tmp.path(QStringLiteral("bare.ini")));
    struct Case
    {
        const char *file;
        // Each case builds in a lambda, so the same build can run twice and be compared with
        // itself.
        std::function<QByteArray()> build;
    };
    const Case cases[] = {
        {"receipt_80.hex",
         [&] {
             return buildReceiptBytes(sale(), anna(), PaperWidth::Mm80, *settings);
         }},
        {"receipt_58.hex",
         [&] {
             return buildReceiptBytes(sale(), anna(), PaperWidth::Mm58, *settings);
         }},
        {"return_80.hex",
         [&] {
             // The return is printed with no customer record.
             return buildReceiptBytes(returned(), std::nullopt, PaperWidth::Mm80, bare);
         }},
        {"kot_80.hex",
         [&] {
             return buildKotBytes(kitchenOrder(), PaperWidth::Mm80);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // readHex throws if the golden file is missing, which fails this case under its trace
        // name.
        const QByteArray want = readHex(QString::fromLatin1(c.file));
        const QByteArray got = c.build();
        // On a mismatch the message carries the offset and the hex of both streams around the
        // first difference.
        EXPECT_EQ(want, got) << diff(want, got);
        // Each build starts from the reset and the default style, so a second one is the same.
        EXPECT_EQ(got, c.build());
    }
}

TEST_F(ReceiptBuilderTest, TheTotalPrintsWholeOnOneLineOnBothPapersAndInItalian)
{
    // Totals of 1 to 6 digits before the point, then 11 and 14 digits, which only fit the
    // line at double size on its own or at the normal size.
    const double totals[] = {7.5, 19.76, 123.45, 1234.5, 12345.67, 123456.78, 12345678901, 12345678901234};
    // For each paper and language the slices for all totals are joined in array order and compared
    // with one golden file, such as "total_58_it.hex".
    for (const GoldenCase &c : papersAndLanguages("total")) {
        SCOPED_TRACE(c.file.toStdString());
        // The language is global state, so it is set per case and reset to English at the end of
        // the test.
        L10n::setLanguage(c.language);
        QByteArray got;
        for (double total : totals) {
            // No rate and no payment: the total rows stand between the subtotal row and the feed.
            // The receipt prints the stored amounts, so a subtotal of 1 marks where they start.
            Invoice inv;
            inv.number = QStringLiteral("R-1");
            inv.date = kDate;
            // A single line of 1 × 1 at no rate.
            inv.lines = {line(QStringLiteral("A"), 1, 1, 0, QString())};
            inv.subtotal = 1;
            inv.total = total;
            const QByteArray bytes = buildReceiptBytes(inv, std::nullopt, c.paper, *settings);
            // The subtotal amount is formatted with the settings' currency and folded the way the
            // builder folds, so the euro sign matches as "EUR".
            const QByteArray subtotal = receipt::_esc(money(1, settings->currency)) + '\n';
            // The search starts at the subtotal label, because the line row above it also prints
            // an amount of 1.
            const qsizetype from =
                bytes.indexOf(subtotal, bytes.indexOf(receipt::_esc(L10n::t(QStringLiteral("subtotal")))));
            // The slice ends at the feed bytes; if a lookup fails, indexOf gives -1 and the
            // assertions below stop the test.
            const qsizetype to = bytes.indexOf("\x1b\x64\x01", from);
            ASSERT_GE(from, 0);
            ASSERT_GT(to, from);
            // The subtotal amount and its newline are cut off, so only the total rows go into the
            // joined stream.
            got += bytes.mid(from + subtotal.size(), to - from - subtotal.size());
        }
        const QByteArray want = readHex(c.file);
        EXPECT_EQ(want, got) << diff(want, got);
    }
    // Puts the global language back for the tests that follow.
    L10n::setLanguage(QStringLiteral("en"));
}

TEST_F(ReceiptBuilderTest, OpensWithResetCodeTableAndCentredBoldName)
{
    settings->bizName = QStringLiteral("Bar");
    settings->bizAddress = QStringLiteral("Via");
    const QByteArray bytes = buildReceiptBytes(sale(), std::nullopt, PaperWidth::Mm80, *settings);
    // Compared as spaced hex strings, so a failure prints both byte runs in readable form.
    const QByteArray head = QByteArray::fromHex("1b40 1b7410 1b240000 1b6131 1b4501 1d2111 1c2e 426172 0a"
                                                "1b240000 1b4500 1d2100 1c2e");
    EXPECT_EQ(head.toHex(' '), bytes.left(head.size()).toHex(' '));
    // Without a customer record no phone line follows the name.
    EXPECT_FALSE(bytes.contains("+39"));
}

TEST_F(ReceiptBuilderTest, KitchenTicketWithoutCustomerNameAndOnSmallPaper)
{
    Invoice inv = kitchenOrder();
    inv.customerName.clear();
    // Small paper, with the customer name cleared.
    const QByteArray bytes = buildKotBytes(inv, PaperWidth::Mm58);
    EXPECT_FALSE(bytes.contains("Walking"));
    // After the time comes a rule of exactly 32 dashes on this paper; the check for 33 dashes
    // rules out a longer one.
    EXPECT_TRUE(
        bytes.contains("09:05\n" + QByteArray::fromHex("1b240000 1b6130 1c2e") + QByteArray(32, '-') + "\n"));
    EXPECT_FALSE(bytes.contains(QByteArray(33, '-')));
    // The ticket prints no amounts, so no currency text appears.
    EXPECT_FALSE(bytes.contains("EUR"));
}

TEST_F(ReceiptBuilderTest, InvoiceTitleAndSingleRateFromDocument)
{
    Invoice inv = sale();
    inv.docType = QStringLiteral("invoice");
    // No line carries a rate: the document's own rate applies to subtotal less discount.
    inv.lines = {line(QStringLiteral("Pane"), 3, 10, 0, QStringLiteral("pc"))};
    inv.subtotal = 30;
    inv.discount = 10;
    // The tax row is 22 % of 30 less the discount of 10, that is 22 % of 20 = 4.40.
    inv.taxPercent = 22;
    inv.payments.clear();
    const QByteArray bytes = buildReceiptBytes(inv, std::nullopt, PaperWidth::Mm80, *settings);
    EXPECT_TRUE(bytes.contains("INVOICE\n"));
    EXPECT_TRUE(bytes.contains("\x1c\x2e"
                               "3 x EUR10.00\x1b\x24"));
    EXPECT_TRUE(bytes.contains("Tax 22%"));
    EXPECT_TRUE(bytes.contains("EUR4.40\n"));
    // The discount prints as a deduction with a leading "- ".
    EXPECT_TRUE(bytes.contains("- EUR10.00\n"));
    // With no promotion, tip or payment set, none of those rows appear.
    EXPECT_FALSE(bytes.contains("Promotion"));
    EXPECT_FALSE(bytes.contains("Tip"));
    EXPECT_FALSE(bytes.contains("Cash"));
}

TEST_F(ReceiptBuilderTest, NoAmountIsSplitOverTwoRowsOnEitherPaperOrLanguage)
{
    // Amounts of 4 to 11 digits before the point, each with a tenth of it as discount,
    // promotion, tip and second payment, and a line at 10 %.
    const std::pair<double, double> amounts[] = {
        {1234.5, 123.45},          {12345.67, 1234.56},           {123456.78, 12345.67},
        {1234567.89, 123456.78},   {12345678.9, 1234567.89},      {123456789.01, 12345678.9},
        {1234567890.12, 123456789.01}, {12345678901.23, 1234567890.12}};
    // As in the totals test, one joined stream per paper and language, read from files such as
    // "amounts_80_en.hex".
    for (const GoldenCase &c : papersAndLanguages("amounts")) {
        SCOPED_TRACE(c.file.toStdString());
        L10n::setLanguage(c.language);
        QByteArray got;
        for (const auto &[a, d] : amounts) {
            Invoice inv;
            inv.number = QStringLiteral("R-1");
            inv.date = kDate;
            inv.lines = {line(QStringLiteral("Pane"), 1, a, 10, QString())};
            inv.subtotal = a;
            inv.discount = d;
            inv.promotionDiscount = d;
            // Tax is 10 % of the full amount: for a = 1234.5 and d = 123.45 the total is 1234.5 −
            // 246.9 + 123.45 = 1111.05.
            inv.total = a - 2 * d + a * 10 / 100;
            inv.tipAmount = d;
            // The cash payment equals the total, and the card pays d on top.
            inv.payments = {InvoicePayment{QStringLiteral("cash"), inv.total, {}},
                            InvoicePayment{QStringLiteral("card"), d, {}}};
            const QByteArray bytes = buildReceiptBytes(inv, std::nullopt, c.paper, *settings);
            // From the line row, which follows the name, to the feed.
            const qsizetype from = bytes.indexOf("Pane\n") + 5;
            const qsizetype to = bytes.indexOf("\x1b\x64\x01", from);
            // A missing name makes indexOf give -1 and from 4, so requiring at least 5 catches it.
            ASSERT_GE(from, 5);
            ASSERT_GT(to, from);
            got += bytes.mid(from, to - from);
        }
        const QByteArray want = readHex(c.file);
        EXPECT_EQ(want, got) << diff(want, got);
    }
    L10n::setLanguage(QStringLiteral("en"));
}

TEST_F(ReceiptBuilderTest, ALineWhoseLabelDoesNotFitKeepsItsUnitPriceWhole)
{
    // "3 bottiglie x EUR12.50" is 22 bytes, two more than the left part holds on 58 mm.
    Invoice inv = sale();
    inv.lines = {line(QStringLiteral("Vino"), 3, 12.5, 0, QStringLiteral("bottiglie"))};
    // On 58 mm the label row ends with its newline, and the amount follows on its own row after
    // the positioning bytes.
    const QByteArray bytes = buildReceiptBytes(inv, std::nullopt, PaperWidth::Mm58, *settings);
    EXPECT_TRUE(bytes.contains("3 bottiglie x EUR12.50\n" + QByteArray::fromHex("1b241a01 1b6132 1c2e") +
                               "EUR37.50\n"))
        << bytes.toHex(' ').toStdString();
    // On 80 mm it fits beside its amount.
    EXPECT_TRUE(buildReceiptBytes(inv, std::nullopt, PaperWidth::Mm80, *settings)
                    .contains("3 bottiglie x EUR12.50" + QByteArray::fromHex("1b24da01 1b6132 1c2e") + "EUR37.50\n"));
}

TEST_F(ReceiptBuilderTest, APunchCardSaleAddsUpAndAReturnReadsWithOneSign)
{
    // The sale is priced by the register's rules; the free item is one unit of the cheapest line.
    sales::PricingInput in;
    in.lines = {{1, {}, 2, 12.5, 22}, {2, {}, 1, 1, 22}, {3, {}, 1, 14, 10}};
    in.manualDiscount = 0.8;
    in.stored = sales::StoredRewards{12.5, 0, true};
    const sales::PricingResult priced = sales::computePricing(in);
    // The reward of 1 is the unit price of Acqua, the cheapest of the three lines.
    ASSERT_DOUBLE_EQ(priced.punchCardDiscount, 1);
    Invoice inv = sale();
    inv.lines = {line(QStringLiteral("Pizza"), 2, 12.5, 22, QString()),
                 line(QStringLiteral("Acqua"), 1, 1, 22, QString()),
                 line(QStringLiteral("Torta"), 1, 14, 10, QString())};
    // The invoice takes the computed subtotal, promotion and total, so the printed rows come from
    // the same pricing as the register's.
    inv.subtotal = priced.subtotal;
    inv.discount = 0.8;
    inv.promotionDiscount = priced.promotionDiscount;
    inv.punchCardRedeemed = true;
    inv.total = priced.total;
    inv.payments.clear();
    const QByteArray bytes = buildReceiptBytes(inv, std::nullopt, PaperWidth::Mm80, *settings);
    const QByteArray right = QByteArray::fromHex("1b24ce01 1b6132 1c2e"); // 570 - 9 * 12 = 462
    EXPECT_TRUE(bytes.contains("Promotion" + QByteArray::fromHex("1b24c201 1b6132 1c2e") + "- EUR12.50\n" +
                               QByteArray::fromHex("1b240000 1b6130 1c2e") + "Punch-card reward" + right +
                               "- EUR1.00\n" + QByteArray::fromHex("1b240000 1b6130 1c2e") + "Tax 22%"))
        << bytes.toHex(' ').toStdString();
    // The printed rows from the subtotal to the total add up to the printed total.
    const QString printed = QString::fromLatin1(bytes);
    const QString rows = printed.mid(printed.indexOf(QStringLiteral("Subtotal")));
    // The optional "- " gives the sign, and thousands commas are stripped before the number is
    // read.
    static const QRegularExpression amount(QStringLiteral("(- )?EUR(-?[0-9,]+\\.[0-9]{2})"));
    double sum = 0;
    QList<double> seen;
    for (auto it = amount.globalMatch(rows); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A "- " prefix makes the amount negative, so deductions subtract when the rows are
        // summed.
        seen << (m.captured(1).isEmpty() ? 1 : -1) * m.captured(2).remove(u',').toDouble();
    }
    ASSERT_EQ(seen.size(), 7); // the subtotal, three deductions, two tax rows and the total
    // The first six amounts must add up to the printed total within half a cent, so per-row
    // rounding can't shift the sum by a cent.
    for (int i = 0; i < 6; ++i)
        sum += seen[i];
    EXPECT_NEAR(sum, seen[6], 0.005) << printed.toStdString();
    // money keeps the euro sign; the "EUR" spelling comes only from the folding in _esc.
    EXPECT_EQ(money(priced.total, settings->currency), QStringLiteral("€32.82"));

    // A return: positive subtotal and total, negative lines; its tax rows read positive too.
    Invoice ret;
    ret.number = QStringLiteral("RET-1");
    ret.docType = QStringLiteral("return");
    ret.date = kDate;
    // −2 × 8 prints as −16.00 on the line, while the subtotal 16 and the total 19.52 = 16 + 22 %
    // of 16 are stored positive.
    ret.lines = {line(QStringLiteral("Tazza"), -2, 8, 22, QString())};
    ret.subtotal = 16;
    ret.total = 19.52;
    const QByteArray r = buildReceiptBytes(ret, std::nullopt, PaperWidth::Mm80, *settings);
    EXPECT_TRUE(r.contains("Tax 22%" + QByteArray::fromHex("1b24e601 1b6132 1c2e") + "EUR3.52\n"))
        << r.toHex(' ').toStdString();
    // The tax row prints 3.52 without a minus sign.
    EXPECT_FALSE(r.contains("EUR-3.52"));
    EXPECT_TRUE(r.contains("EUR-16.00\n")) << "the line keeps its own sign";
}

TEST_F(ReceiptBuilderTest, AmountsTakeTheCurrencyOfTheSettings)
{
    // £ folds to "GBP" in every amount, and no euro text remains.
    settings->currency = QStringLiteral("£");
    const QByteArray bytes = buildReceiptBytes(sale(), std::nullopt, PaperWidth::Mm80, *settings);
    EXPECT_TRUE(bytes.contains("0.5 kg x GBP9.00"));
    EXPECT_TRUE(bytes.contains("GBP7.50\n"));
    EXPECT_FALSE(bytes.contains("EUR"));
}

TEST_F(ReceiptBuilderTest, DrawerPulseIsFiveBytesAlone)
{
    // The pulse is built on its own, so it can be sent as a separate write after the receipt.
    EXPECT_EQ(QByteArray::fromHex("1b70303330"), buildDrawerKickBytes());
}

TEST(ReceiptFolding, FoldsOneStringByTheTable)
{
    const QString in = QStringLiteral("€ £ ₹ ৳ ’‘ “” –— … ´ » è ß ÿ \u00a0 日 😀 |") + QChar(0x01) +
                       QChar(0x1b) + QChar(0x0a) + QChar(0x7f) + QChar(0x85) + QChar(0x9f) +
                       QStringLiteral("|~ A");
    const QByteArray want = "EUR GBP Rs Tk '' \"\" -- ... ' \" \xe8 \xdf \xff \xa0 ? ?? |??????|~ A";
    EXPECT_EQ(want.toHex(' '), receipt::_esc(in).toHex(' '));
}

TEST(ReceiptFolding, ColumnCarriesFoldedBytesWidthAndStyle)
{
    // The column's bytes are folded, while the width and style are kept as given.
    const escpos::Column c = receipt::_col(QStringLiteral("€5"), 4, {escpos::Align::Right, true, 2, 2});
    EXPECT_EQ(QByteArray("EUR5"), c.bytes);
    EXPECT_EQ(4, c.width);
    EXPECT_TRUE(c.style.bold);
    // Without a style argument the column gets a default-constructed style.
    EXPECT_EQ(escpos::Style{}, receipt::_col(QStringLiteral("x"), 8).style);
}

TEST(TestPrintInvoice, IsTheFixedSampleAtTheGivenMoment)
{
    const QDateTime at(QDate(2024, 3, 4), QTime(9, 30), Qt::LocalTime);
    // The sample takes its date from the argument; everything else is fixed.
    const Invoice doc = testPrintInvoice(at);
    EXPECT_EQ(doc.number, QStringLiteral("TEST-0001"));
    EXPECT_EQ(doc.date, at);
    EXPECT_EQ(doc.docType, QStringLiteral("invoice"));
    EXPECT_DOUBLE_EQ(doc.subtotal, 10);
    EXPECT_DOUBLE_EQ(doc.total, 10);
    EXPECT_FALSE(doc.customerId.has_value());
    EXPECT_TRUE(doc.payments.isEmpty());
    ASSERT_EQ(doc.lines.size(), 1);
    EXPECT_EQ(doc.lines.first().name, QStringLiteral("Test item"));
    EXPECT_DOUBLE_EQ(doc.lines.first().qty, 1);
    EXPECT_DOUBLE_EQ(doc.lines.first().price, 10);
    EXPECT_DOUBLE_EQ(doc.lines.first().taxPercent, 0);
    EXPECT_FALSE(doc.lines.first().itemId.has_value());
    // The kitchen ticket names the line with its quantity.
    EXPECT_TRUE(buildKotBytes(doc, PaperWidth::Mm80).contains("Test item"));
}
