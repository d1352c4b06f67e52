#pragma once

#include <QByteArray>
#include <QtPlugin>

// What the module "qr" gives: QR codes, over the QR code library, which only the payment QR
// dialog uses; qrCodeImage loads the module on its first call, so the library stays out of
// the start.
class QrCodeModule
{
public:
    virtual ~QrCodeModule() = default;
    // The symbol for `data` (8-bit mode, lowest error correction, the smallest version that
    // holds it): `*width` rows of `*width` modules, row after row, 1 for a dark module and 0
    // for a light one. Empty when no version holds the data.
    virtual QByteArray encode(const QByteArray &data, int *width) = 0;
};

#define QrCodeModule_iid "org.tillora.QrCodeModule/1"
Q_DECLARE_INTERFACE(QrCodeModule, QrCodeModule_iid)
