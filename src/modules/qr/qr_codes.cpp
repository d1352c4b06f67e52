// The module "qr": QR codes over libqrencode.

#include "widgets/qr_code_module.h"

#include <QObject>
#include <qrencode.h>

class QrCodes : public QObject, public QrCodeModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QrCodeModule_iid)
    Q_INTERFACES(QrCodeModule)

public:
    // Returns one byte per module, row by row, 1 for dark and 0 for light, and sets *width to the
    // side length. When encoding fails it returns empty with *width 0.
    QByteArray encode(const QByteArray &data, int *width) override
    {
        *width = 0;
        // Version 0 lets the library pick the smallest symbol that fits, at the lowest
        // error-correction level.
        QRcode *code = QRcode_encodeData(
            int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_L);
        if (!code)
            return {};
        const int n = code->width;
        QByteArray modules(qsizetype(n) * n, '\0');
        // Only the lowest bit of each library byte marks a dark module.
        for (qsizetype i = 0; i < modules.size(); ++i)
            modules[i] = char(code->data[i] & 1);
        QRcode_free(code);
        *width = n;
        return modules;
    }
};

#include "qr_codes.moc"
