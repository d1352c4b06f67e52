#include "image_text.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cmath>

QSize imageTextSize(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    // Multiplied before dividing, so an exact half (201 × 400 / 800) stays exact and rounds up.
    auto follow = [](int side, int target, int longer) {
        const long long v = std::llround(static_cast<double>(side) * target / longer);
        // A picture so narrow that its short side would vanish keeps one pixel of it.
        return static_cast<int>(std::max(1LL, v));
    };
    if (w < h) {
        const int th = std::min(h, kImageTextMaxSide);
        return {follow(w, th, h), th};
    }
    const int tw = std::min(w, kImageTextMaxSide);
    return {tw, follow(h, tw, w)};
}

std::optional<QString> imageTextFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Upright before it is measured: a camera photo turned on its side is stored the right way.
    reader.setAutoTransform(true);
    // The first frame; Qt's allocation limit is left as it is, so a huge picture fails here.
    const QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    const QSize target = imageTextSize(picture.size());
    const QImage stored = target == picture.size()
                              ? picture
                              : picture.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!stored.save(&out, "PNG"))
        return std::nullopt;
    return QString::fromLatin1(png.toBase64());
}

QImage imageOfText(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A character outside Latin-1 becomes '?', which the decoder rejects like any other stray one.
    const auto bytes =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return {};
    return QImage::fromData(bytes.decoded);
}
