#include "widgets/item_picture.h"

#include "widgets/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The item's photo; null when it has none or it does not decode.
QImage photoOf(const Item &item)
{
    try {
        if (const std::optional<QByteArray> bytes = item.photoBytes())
            return QImage::fromData(*bytes);
    } catch (const RecordError &) {
        // Not Base64: shown as no photo.
    }
    return {};
}

QString letterOf(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

} // namespace

QString itemPictureLetter(const Item &item)
{
    return photoOf(item).isNull() ? letterOf(item.name) : QString();
}

QPixmap itemPicture(const Item &item, int size)
{
    const QImage photo = photoOf(item);
    QPixmap round(size, size);
    round.fill(Qt::transparent);
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, size, size);
    p.setClipPath(circle);
    if (!photo.isNull()) {
        // Filling the circle, centred: the middle of a photo that is not square.
        const QImage scaled =
            photo.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPoint(0, 0), scaled,
                    QRect((scaled.width() - size) / 2, (scaled.height() - size) / 2, size, size));
    } else {
        p.fillPath(circle, theme::placeholder);
        QFont f = p.font();
        f.setPixelSize(size / 2);
        f.setBold(true);
        p.setFont(f);
        p.setPen(theme::onPlaceholder);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letterOf(item.name));
    }
    return round;
}
