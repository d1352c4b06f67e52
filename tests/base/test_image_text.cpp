#include "base/image_text.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// A JPEG with an Exif orientation mark, as a camera writes it: the pixels stay as they are and
// the mark says how to turn them (6: 90 degrees clockwise).
QByteArray jpegWithOrientation(const QImage &image, char orientation)
{
    QByteArray jpeg = encoded(image, "JPEG");
    const char exif[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,
                         // TIFF header, big-endian, first directory at offset 8
                         'M', 'M', 0, 42, 0, 0, 0, 8,
                         // one entry: tag 0x0112 (orientation), SHORT, count 1, the value
                         0, 1, 1, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0,
                         // no further directory
                         0, 0, 0, 0};
    jpeg.insert(2, exif, sizeof exif);
    return jpeg;
}

QImage filled(int w, int h, QColor colour = Qt::darkCyan)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Reads an image text back: it must be one line of padded standard Base64 of a PNG.
QImage decoded(const std::optional<QString> &text)
{
    EXPECT_TRUE(text.has_value());
    if (!text)
        return {};
    EXPECT_FALSE(text->contains(QLatin1Char('\n')));
    EXPECT_FALSE(text->contains(QLatin1Char('\r')));
    EXPECT_EQ(text->size() % 4, 0) << "padded";
    const auto bytes =
        QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(bool(bytes));
    if (!bytes)
        return {};
    EXPECT_TRUE(bytes.decoded.startsWith("\x89PNG\r\n\x1a\n"));
    return QImage::fromData(*bytes, "PNG");
}

// An animated GIF of two 4 × 3 frames, the first red, the second blue. Each pixel is coded as
// a clear code and a literal, so the codes stay three bits wide.
QByteArray twoFrameGif()
{
    QByteArray gif("GIF89a");
    auto le16 = [&](int v) {
        gif.append(char(v & 0xff));
        gif.append(char((v >> 8) & 0xff));
    };
    le16(4);
    le16(3);
    gif.append(char(0xF1)); // global colour table of 4 entries
    gif.append(char(0));
    gif.append(char(0));
    const unsigned char palette[] = {0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255};
    gif.append(reinterpret_cast<const char *>(palette), sizeof palette);
    for (int colour : {1, 2}) {
        const unsigned char control[] = {0x21, 0xF9, 4, 0, 10, 0, 0, 0};
        gif.append(reinterpret_cast<const char *>(control), sizeof control);
        gif.append(char(0x2C));
        le16(0);
        le16(0);
        le16(4);
        le16(3);
        gif.append(char(0));
        gif.append(char(2)); // minimum code size
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(acc & 0xff));
                acc >>= 8;
                bits -= 8;
            }
        };
        for (int i = 0; i < 12; ++i) {
            put(4);
            put(colour);
        }
        put(5);
        if (bits > 0)
            data.append(char(acc & 0xff));
        gif.append(char(data.size()));
        gif.append(data);
        gif.append(char(0));
    }
    gif.append(char(0x3B));
    return gif;
}

} // namespace

TEST(ImageText, StoredSizes)
{
    struct Case
    {
        QSize in, out;
    };
    const Case cases[] = {
        {{1200, 800}, {400, 267}},
        {{800, 1200}, {267, 400}},
        {{500, 500}, {400, 400}},
        {{300, 200}, {300, 200}},
        {{400, 400}, {400, 400}},
        {{1, 1}, {1, 1}},
        {{800, 201}, {400, 101}}, // 100.5 rounds away from zero
        {{800, 199}, {400, 100}},
        {{401, 100}, {400, 100}},
        {{2000, 1}, {400, 1}},
        {{1, 2000}, {1, 400}},
        {{0, 0}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(imageTextSize(c.in), c.out) << c.in.width() << "x" << c.in.height();
}

TEST(ImageText, PicturesComeOutAsPngAtTheirStoredSize)
{
    struct Case
    {
        QSize in, out;
        const char *format;
    };
    const Case cases[] = {
        {{1200, 800}, {400, 267}, "PNG"}, {{800, 1200}, {267, 400}, "PNG"},  {{500, 500}, {400, 400}, "PNG"},
        {{300, 200}, {300, 200}, "JPEG"}, {{1200, 800}, {400, 267}, "JPEG"}, {{2000, 1}, {400, 1}, "PNG"},
        {{64, 48}, {64, 48}, "ICO"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.in.width()) + "x" +
                     std::to_string(c.in.height()));
        const QImage back =
            decoded(imageTextFromBytes(encoded(filled(c.in.width(), c.in.height()), c.format)));
        EXPECT_EQ(back.size(), c.out);
    }
}

TEST(ImageText, OrientationMarkIsAppliedBeforeMeasuring)
{
    // Landscape, red on the left and blue on the right, marked "turn 90° clockwise" as a camera
    // held upright marks it.
    QImage landscape = filled(1200, 800, Qt::blue);
    {
        QPainter p(&landscape);
        p.fillRect(0, 0, 600, 800, Qt::red);
    }
    const QByteArray jpeg = jpegWithOrientation(landscape, 6);
    {
        QBuffer b;
        b.setData(jpeg);
        QImageReader plain(&b);
        plain.setAutoTransform(false);
        ASSERT_EQ(plain.read().size(), QSize(1200, 800)) << "the mark, not the pixels, turns it";
    }
    const QImage back = decoded(imageTextFromBytes(jpeg));
    ASSERT_EQ(back.size(), QSize(267, 400));
    const QColor top = back.pixelColor(133, 50);
    const QColor bottom = back.pixelColor(133, 350);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.red(), 60);
}

TEST(ImageText, NearestPixelSampling)
{
    // One-pixel stripes: sampling picks whole pixels, so no grey appears between them.
    QImage stripes(800, 800, QImage::Format_RGB32);
    for (int x = 0; x < 800; ++x)
        for (int y = 0; y < 800; ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage back = decoded(imageTextFromBytes(encoded(stripes, "PNG")));
    ASSERT_EQ(back.size(), QSize(400, 400));
    for (int x = 0; x < 400; x += 7) {
        const QRgb px = back.pixel(x, 200);
        EXPECT_TRUE(px == qRgb(0, 0, 0) || px == qRgb(255, 255, 255)) << x << " " << std::hex << px;
    }
}

TEST(ImageText, FirstFrameOfSeveral)
{
    const QByteArray gif = twoFrameGif();
    {
        QBuffer b;
        b.setData(gif);
        QImageReader r(&b);
        ASSERT_EQ(r.imageCount(), 2) << "the fixture has two frames";
    }
    const QImage back = decoded(imageTextFromBytes(gif));
    ASSERT_EQ(back.size(), QSize(4, 3));
    EXPECT_EQ(back.pixelColor(1, 1), QColor(Qt::red));
}

TEST(ImageText, NothingReadableGivesNone)
{
    EXPECT_FALSE(imageTextFromBytes({}).has_value());
    EXPECT_FALSE(imageTextFromBytes("just some text\n").has_value());
    // A PNG cut short after its header.
    EXPECT_FALSE(imageTextFromBytes(encoded(filled(50, 50), "PNG").left(40)).has_value());
}

TEST(ImageText, PicturesAboveTheAllocationLimitAreUnreadable)
{
    const int saved = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1); // megabytes
    const QByteArray big = encoded(filled(1000, 1000), "PNG");
    const QByteArray small = encoded(filled(100, 100), "PNG");
    EXPECT_FALSE(imageTextFromBytes(big).has_value());
    EXPECT_TRUE(imageTextFromBytes(small).has_value());
    QImageReader::setAllocationLimit(saved);
    EXPECT_TRUE(imageTextFromBytes(big).has_value());
}
