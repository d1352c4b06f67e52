#include "widgets/app_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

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
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(iconFile(name));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}
