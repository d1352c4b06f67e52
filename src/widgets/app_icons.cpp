#include "widgets/app_icons.h"

#include "widgets/prerendered_pictures.h"

#include <QGuiApplication>
#include <QPainter>

namespace {
QString iconFile(const QString &name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}
} // namespace

QIcon appIcon(const QString &name)
{
    return QIcon(iconFile(name));
}

QPixmap appIconPixmap(const QString &name, int size)
{
    const qreal ratio = qApp->devicePixelRatio();
    const int side = qRound(size * ratio);
    const QImage ahead = prerenderedPicture(name, side);
    QPixmap pixmap;
    if (!ahead.isNull()) {
        pixmap = QPixmap::fromImage(ahead);
    } else {
        // Through the toolkit's SVG icons, which load their renderer on first use; kept in
        // proportion in the middle of the square.
        pixmap = QPixmap(side, side);
        pixmap.fill(Qt::transparent);
        const QPixmap drawn = appIcon(name).pixmap(QSize(side, side), 1.0);
        QPainter painter(&pixmap);
        painter.drawPixmap((side - drawn.width()) / 2, (side - drawn.height()) / 2, drawn);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
