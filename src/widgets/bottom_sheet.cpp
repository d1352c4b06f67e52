#include "bottom_sheet.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

BottomSheet::BottomSheet(QWidget *parent, double heightShare) : QDialog(parent), _heightShare(heightShare)
{
    setWindowModality(Qt::WindowModal);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 16);
    auto *handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
    outer->addWidget(handle, 0, Qt::AlignHCenter);
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 8, 0, 0);
    outer->addLayout(_body, 1);
}

void BottomSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    placeOverParent();
}

void BottomSheet::placeOverParent()
{
    QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    // A sheet opened from a sheet covers the same window as the sheet below it.
    while (host && qobject_cast<BottomSheet *>(host) && host->parentWidget())
        host = host->parentWidget()->window();
    QRect area = host ? host->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
    int height =
        _heightShare > 0 ? int(area.height() * _heightShare) : qMin(sizeHint().height(), area.height());
    height = qMax(height, minimumSizeHint().height());
    setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
}
