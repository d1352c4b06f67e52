#pragma once

#include <QDialog>
#include <QFuture>
#include <QImage>
#include <QString>

// `payload` as a QR code: its UTF-8 bytes at error-correction level L in the smallest version
// that holds them, black square modules on a transparent `side` x `side` picture with
// `padding` pixels free around them. A null image when the payload is too long for any version.
// Throws ModuleUnavailable when the module that makes QR codes can't be loaded.
QImage qrCodeImage(const QString &payload, int side = 240, int padding = 10);

// The payment QR dialog: `code` (see qrCodeImage) in a 240 x 240 box and one button, Cancel, that
// closes it. Answers once it is closed.
QFuture<bool> showPaymentQrDialog(QWidget *screen, const QImage &code);

class PaymentQrDialog : public QDialog
{
    Q_OBJECT
public:
    PaymentQrDialog(const QImage &code, QWidget *parent);
};
