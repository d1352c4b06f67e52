/*
 * Draws a payment QR code from the module data that the "qr" program module makes, and shows it in
 * a modal dialog. qrCodeImage scales the module's n × n cells into squares on the picture.
 * showPaymentQrDialog wraps the dialog in a future that resolves once it closes.
 */
#include "widgets/payment_qr_dialog.h"

#include "base/program_modules.h"
#include "text/l10n.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/mnemonic_text.h"
#include "widgets/qr_code_module.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

QImage qrCodeImage(const QString &payload, int side, int padding)
{
    int n = 0;
    // The module returns n × n bytes row by row and sets n; a non-zero byte is drawn as a square.
    // Empty bytes give a null image.
    const QByteArray modules = programModule<QrCodeModule>("qr").encode(payload.toUtf8(), &n);
    if (modules.isEmpty())
        return {};
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::qrModule);
    // Modules fill the side less the padding on both sides.
    const double area = side - 2 * padding;
    // Module edges on whole pixels, so neighbouring modules meet without seams.
    auto edge = [&](int i) {
        // Each edge is rounded from its exact position. With side 240, padding 10 and n = 21, a
        // module spans about 10.48 pixels. Edges fall at 10, 20 and 31, so the first two modules
        // are 10 and 11 pixels wide.
        return padding + qRound(i * area / n);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (modules[y * n + x])
                p.drawRect(QRect(QPoint(edge(x), edge(y)), QPoint(edge(x + 1) - 1, edge(y + 1) - 1)));
    p.end();
    return img;
}

PaymentQrDialog::PaymentQrDialog(const QImage &code, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("paymentQrDialog"));
    setWindowTitle(L10n::t(QStringLiteral("showPaymentQr")));
    QVBoxLayout *layout = fittedDialogBody(this);
    auto *title = new QLabel(L10n::t(QStringLiteral("showPaymentQr")), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("paymentQrCode"));
    picture->setFixedSize(240, 240);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap::fromImage(code));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto *close =
        (new DialogButtons(this))
            ->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("paymentQrClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    setDefaultFocus(this, close);
}

QFuture<bool> showPaymentQrDialog(QWidget *screen, const QImage &code)
{
    auto *dialog = new PaymentQrDialog(code, screen);
    dialog->setWindowModality(Qt::WindowModal);
    return openForResult<bool>(
        dialog, [](QDialog *, int) { return true; }, true);
}
