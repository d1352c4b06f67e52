#include "bottom_sheet.h"

#include "widgets/dialog_frame.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

BottomSheet::BottomSheet(QWidget *parent, double heightShare) : QDialog(parent), _heightShare(heightShare)
{
    setWindowModality(Qt::WindowModal);
    _body = fittedDialogBody(this, false);
    auto *outer = static_cast<QVBoxLayout *>(layout());
    outer->setContentsMargins(16, 8, 16, 16);
    auto *handle = new QFrame(this);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: palette(mid); border-radius: 2px;"));
    outer->insertWidget(0, handle, 0, Qt::AlignHCenter);
    _body->setContentsMargins(0, 8, 0, 0);
}

void BottomSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    placeOverParent();
}

void BottomSheet::placeOverParent()
{
    QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    // A sheet opened from a sheet or another dialog (the promotion dialog's item list) covers
    // the window below them all, not the small dialog it was opened from.
    while (host && qobject_cast<QDialog *>(host) && host->parentWidget())
        host = host->parentWidget()->window();
    // The window it lies over fits its screen already.
    const QRect area = host ? host->geometry() : dialogArea(nullptr, this);
    int height =
        _heightShare > 0 ? int(area.height() * _heightShare) : qMin(sizeHint().height(), area.height());
    height = qMin(qMax(height, minimumSizeHint().height()), area.height());
    setGeometry(area.x(), area.y() + area.height() - height, area.width(), height);
}
