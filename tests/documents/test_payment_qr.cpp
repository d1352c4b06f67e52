/*
 * Tests buildSepaQrPayload, which lays out a transfer request as eleven fields joined by line
 * feeds, and shows that the payload survives being drawn as a QR code and read back. `fields`
 * splits a payload so a test can pick a field by index: 4 the BIC, 5 the name, 6 the IBAN, 7 the
 * amount and 10 the remittance. The tests pin down how the amount is written and that CR and LF
 * are dropped from values. They also show that the name and remittance are cut to 70 and 140
 * UTF-16 units without splitting a character as a reader sees it, and that the UTF-8 payload stays
 * within 331 bytes. `roundTrip` encodes with libqrencode and decodes with ZXing, so its check is
 * on bytes rather than text.
 */
#include "documents/payment_qr.h"

#include <QImage>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <qrencode.h>

namespace {

// Empty fields are kept, so a payload with 10 line feeds always gives 11 entries.
QStringList fields(const QString &payload)
{
    return payload.split(QLatin1Char('\n'));
}

// Draws the payload as a QR code the way a screen shows it (level L, 10 pixels per module
// and a quiet zone) and reads it back.
QByteArray roundTrip(const QByteArray &bytes)
{
    // Version 0 lets libqrencode choose the smallest symbol that fits; the data goes in as raw
    // 8-bit bytes at error-correction level L.
    QRcode *code = QRcode_encodeData(
        int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_L);
    // A payload too large to encode gives an empty array, which cannot equal any non-empty input.
    if (!code)
        return {};
    const int scale = 6, margin = 4;
    // Each module becomes a 6 × 6 block, with 4 blank modules on every side. A 21-module code, for
    // example, gives (21 + 8) × 6 = 174 pixels a side.
    const int side = (code->width + 2 * margin) * scale;
    QImage img(side, side, QImage::Format_Grayscale8);
    // The background is white, and only dark modules are painted below.
    img.fill(255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each module byte marks a dark module; light modules are skipped.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    img.setPixel((x + margin) * scale + dx, (y + margin) * scale + dy, qRgb(0, 0, 0));
        }
    }
    // The code is freed once drawing is done; from here on only the image is used.
    QRcode_free(code);
    ZXing::DecodeHints hints;
    // Decoding is limited to QR codes, so no other barcode format can be read from the image.
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result r =
        ZXing::ReadBarcode(ZXing::ImageView(img.constBits(), img.width(), img.height(),
                                            ZXing::ImageFormat::Lum, int(img.bytesPerLine())),
                           hints);
    // An image with no readable code also gives an empty array.
    if (!r.isValid())
        return {};
    const ZXing::ByteArray &raw = r.bytes();
    // The decoded bytes are returned as they are, without conversion to text, so the comparison is
    // byte for byte.
    return QByteArray(reinterpret_cast<const char *>(raw.data()), qsizetype(raw.size()));
}

} // namespace

TEST(SepaQrPayload, ElevenLinesInTheOrderOfTheFormat)
{
    // The IBAN goes in lower case with spaces and comes out upper case without them. The amount is
    // written as EUR with two decimals, and fields 8 and 9 stay empty.
    const QString p = buildSepaQrPayload(QStringLiteral("Bottega Rossi"), QStringLiteral("BPMOIT22XXX"),
                                         QStringLiteral("it60 x054 2811 1010 0000 0123 456"),
                                         QStringLiteral("INV-0001"), 12.5);
    EXPECT_EQ(p, QStringLiteral("BCD\n002\n1\nSCT\nBPMOIT22XXX\nBottega "
                                "Rossi\nIT60X0542811101000000123456\nEUR12.50\n\n\nINV-0001"));
    // Ten line feeds make eleven fields; the last field has no feed after it.
    EXPECT_EQ(p.count(QLatin1Char('\n')), 10);
}

TEST(SepaQrPayload, AmountsCutsAndEmptyFields)
{
    // Even zero gives an amount field, EUR0.00.
    EXPECT_EQ(fields(buildSepaQrPayload({}, {}, {}, {}, 0)).at(7), QStringLiteral("EUR0.00"));
    // 0.125 is exact in binary, so this case pins that a half rounds up, to EUR0.13.
    EXPECT_EQ(fields(buildSepaQrPayload({}, {}, {}, {}, 0.125)).at(7), QStringLiteral("EUR0.13"));
    // Large amounts get no grouping separators.
    EXPECT_EQ(fields(buildSepaQrPayload({}, {}, {}, {}, 1234567.891)).at(7), QStringLiteral("EUR1234567.89"));
    const QString name(80, QLatin1Char('N'));
    const QString remittance(150, QLatin1Char('R'));
    const QString p = buildSepaQrPayload(name, {}, QStringLiteral("DE89 3704"), remittance, 5);
    // An 80-character name is cut to its first 70 units, and a 150-character remittance to its
    // first 140.
    EXPECT_EQ(fields(p).at(5), name.left(70));
    EXPECT_EQ(fields(p).at(10), remittance.left(140));
    // An empty BIC leaves an empty field right after SCT; the field itself is not dropped.
    EXPECT_TRUE(p.contains(QStringLiteral("SCT\n\n")));
    EXPECT_EQ(p.count(QLatin1Char('\n')), 10);
}

TEST(SepaQrPayload, LineBreaksInAnyFieldCannotShiftTheFields)
{
    // Every value carries CR or LF, and the remittance even holds text that looks like an amount
    // field.
    const QString p =
        buildSepaQrPayload(QStringLiteral("Rossi\r\nEvil"), QStringLiteral("BPMO\r\nIT22"),
                           QStringLiteral("IT60 X054\n2811\r1010"), QStringLiteral("INV-1\nEUR9999.00"), 10);
    const QStringList f = fields(p);
    // There are still 11 fields: the breaks are removed outright, not kept or turned into spaces,
    // so Rossi, CR, LF, Evil becomes RossiEvil.
    ASSERT_EQ(f.size(), 11);
    EXPECT_EQ(f.at(4), QStringLiteral("BPMOIT22"));
    EXPECT_EQ(f.at(5), QStringLiteral("RossiEvil"));
    EXPECT_EQ(f.at(6), QStringLiteral("IT60X05428111010"));
    // The amount field comes from the amount argument alone. The look-alike text stays inside
    // field 10.
    EXPECT_EQ(f.at(7), QStringLiteral("EUR10.00"));
    EXPECT_EQ(f.at(10), QStringLiteral("INV-1EUR9999.00"));
    EXPECT_EQ(p.count(QLatin1Char('\n')), 10);
    EXPECT_FALSE(p.contains(QLatin1Char('\r')));
}

TEST(SepaQrPayload, TheCutsNeverSplitACharacterOfTwoUnits)
{
    const QString emoji = QStringLiteral("\U0001F600");
    // U+1F600 is one character but two UTF-16 units, a surrogate pair.
    ASSERT_EQ(emoji.size(), 2);
    struct Row
    {
        QString text;
        qsizetype limit;
        QString want;
    };
    // 69 units plus the pair make 71, one over the limit of 70, while 138 plus the pair make
    // exactly 140.
    const QString n69(69, QLatin1Char('N'));
    const QString r139(139, QLatin1Char('R'));
    const Row rows[] = {
        // The pair would stand at units 70 and 71: it is left out whole.
        {n69 + emoji, 70, n69},
        // The pair ends exactly at the limit: it stays.
        {QString(68, QLatin1Char('N')) + emoji + QStringLiteral("xyz"), 70,
         QString(68, QLatin1Char('N')) + emoji},
        {r139 + emoji + QStringLiteral("tail"), 140, r139},
        {QString(138, QLatin1Char('R')) + emoji, 140, QString(138, QLatin1Char('R')) + emoji},
    };
    for (const Row &r : rows) {
        // Rows with a limit of 70 go through the name (field 5), the others through the remittance
        // (field 10).
        const QString p = r.limit == 70 ? buildSepaQrPayload(r.text, {}, {}, {}, 1)
                                        : buildSepaQrPayload({}, {}, {}, r.text, 1);
        const QString got = fields(p).at(r.limit == 70 ? 5 : 10);
        EXPECT_EQ(got, r.want) << got.size();
        // A lone high surrogate at the end would mean a pair was cut in two.
        EXPECT_FALSE(got.isEmpty() ? false : got.back().isHighSurrogate());
        // The UTF-8 form holds no replacement character.
        EXPECT_FALSE(QString::fromUtf8(p.toUtf8()).contains(QChar(0xFFFD)));
    }
}

TEST(SepaQrPayload, AQrCodeOfThePayloadReadsBackToTheSameBytes)
{
    // Accented letters and a euro sign make the payload multi-byte UTF-8, which the code must
    // carry as exact bytes.
    const QByteArray bytes =
        buildSepaQrPayload(QStringLiteral("Caffè Müller & Söhne"), QStringLiteral("BPMOIT22XXX"),
                           QStringLiteral("IT60 X054 2811 1010 0000 0123 456"), QStringLiteral("INV-0042 €"),
                           99.99)
            .toUtf8();
    EXPECT_EQ(roundTrip(bytes), bytes);
}

TEST(SepaQrPayload, CutsFallBetweenCharactersAsAReaderSeesThem)
{
    const QString flag = QStringLiteral("\U0001F1EE\U0001F1F9"); // one flag, four UTF-16 units
    const QString ki = QStringLiteral("\u0995\u09BF");            // a Bengali letter and its vowel sign
    struct Row
    {
        const char *what;
        QString name, want;
    };
    // A flag is four units: 68 + 4 = 72 is over 70, so it goes whole, while 66 + 4 = 70 stays. The
    // letter with its vowel sign is two units and is dropped together at 69; at 68 the first pair
    // fits and the second goes. An e at 69 would fit alone, yet it is dropped together with its
    // combining accent.
    const Row rows[] = {
        {"a flag across the cut is left out whole", QString(68, u'N') + flag, QString(68, u'N')},
        {"a flag ending at the cut stays", QString(66, u'N') + flag + QStringLiteral("x"),
         QString(66, u'N') + flag},
        {"a vowel sign is never cut from its letter", QString(69, u'N') + ki, QString(69, u'N')},
        {"a letter and its sign ending at the cut stay", QString(68, u'N') + ki + ki, QString(68, u'N') + ki},
        {"a combining accent stays with its letter", QString(69, u'N') + QStringLiteral("e\u0301"),
         QString(69, u'N')},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(fields(buildSepaQrPayload(r.name, {}, {}, {}, 1)).at(5), r.want);
        // The same in the remittance, at 140.
        const QString pad(70, u'R');
        EXPECT_EQ(fields(buildSepaQrPayload({}, {}, {}, pad + r.name, 1)).at(10), pad + r.want);
    }
}

TEST(SepaQrPayload, ThePayloadNeverExceeds331Bytes)
{
    const QString euro = QStringLiteral("€"); // three bytes in UTF-8
    const QString iban = QStringLiteral("IT60X0542811101000000123456");
    const QString bic = QStringLiteral("BPMOIT22XXX");

    // 140 euro signs in the name: the name's own limit of 70 already keeps it within the size.
    const QString name140 = euro.repeated(140);
    const QByteArray p1 = buildSepaQrPayload(name140, bic, iban, QStringLiteral("INV-0042"), 12.5).toUtf8();
    EXPECT_LE(p1.size(), 331);
    // The name alone takes 210 bytes, and the remittance stays whole.
    EXPECT_EQ(fields(QString::fromUtf8(p1)).at(5), euro.repeated(70));
    EXPECT_EQ(fields(QString::fromUtf8(p1)).at(10), QStringLiteral("INV-0042"));

    // A long name and a long remittance: the remittance gives way first, whole signs at a time.
    // 3+3+1+3+11+27+8 bytes of the other fields, 10 line feeds and 210 of the name leave 55.
    const QByteArray p2 = buildSepaQrPayload(euro.repeated(70), bic, iban, euro.repeated(140), 12.5).toUtf8();
    EXPECT_LE(p2.size(), 331);
    EXPECT_EQ(fields(QString::fromUtf8(p2)).at(5), euro.repeated(70));
    // The 55 bytes left hold 18 euro signs, 54 bytes, so the payload comes to 330 bytes.
    EXPECT_EQ(fields(QString::fromUtf8(p2)).at(10), euro.repeated(18));
    EXPECT_EQ(p2.size(), 330);

    // Then the name: with a BIC far longer than a real one the remittance is gone entirely.
    const QString longBic(100, u'B');
    // The fixed fields take 3+3+1+3+100+27+8 bytes plus 10 line feeds, 155 in all, leaving 176.
    // The remittance goes entirely, and the name is cut to 58 signs, 174 bytes.
    const QByteArray p3 =
        buildSepaQrPayload(euro.repeated(70), longBic, iban, QStringLiteral("INV-1"), 12.5).toUtf8();
    EXPECT_LE(p3.size(), 331);
    EXPECT_EQ(fields(QString::fromUtf8(p3)).at(10), QString());
    EXPECT_EQ(fields(QString::fromUtf8(p3)).at(5), euro.repeated(58));
    EXPECT_EQ(p3.count('\n'), 10);

    // Flags in the remittance are shortened whole as well, and the code still reads back.
    const QString flags = QStringLiteral("\U0001F1EE\U0001F1F9").repeated(35); // 140 units, 280 bytes
    const QByteArray p4 = buildSepaQrPayload(QStringLiteral("Bottega"), bic, iban, flags, 12.5).toUtf8();
    EXPECT_LE(p4.size(), 331);
    // A flag is four units and eight bytes of UTF-8. The other fields, including the 7-byte name,
    // take 73 bytes, so at most 258 bytes, or 32 whole flags, remain.
    const QString rem = fields(QString::fromUtf8(p4)).at(10);
    EXPECT_EQ(rem.size() % 4, 0) << "whole flags only";
    EXPECT_TRUE(flags.startsWith(rem));
    // The shortened payload still encodes and decodes to the same bytes.
    EXPECT_EQ(roundTrip(p4), p4);
}
