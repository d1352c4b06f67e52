/*
 * Decides whether a document's payment QR code is offered, and what text it carries.
 * offersPaymentQr looks only at the settings, and payableByQr looks only at the document.
 * paymentQrPayload first requires payableByQr, then takes the first way that is set, in a fixed
 * order: IBAN, link, then the two wallet numbers.
 */
#include "payment_qr_choice.h"

#include "einvoice/einvoice_support.h"
#include "text/format.h"
#include "data/models.h"
#include "payment_qr.h"
#include "data/settings.h"

#include <cmath>

bool offersPaymentQr(const AppSettings &s)
{
    return !s.businessIban.isEmpty() || !s.paymentLinkUrl.isEmpty() || !s.bkashNumber.isEmpty() ||
           !s.nagadNumber.isEmpty();
}

bool payableByQr(const Invoice &doc)
{
    if (doc.docType == QLatin1String("return"))
        return false;
    // Checked before the rounding, which only takes finite amounts of a sensible size.
    if (!std::isfinite(doc.total) || doc.total <= 0 || doc.total >= 1e12)
        return false;
    const qint64 cents = einvoice::toCents(doc.total);
    // The upper bound is 999,999,999.99 in cents.
    return cents >= 1 && cents <= 99'999'999'999;
}

std::optional<QString> paymentQrPayload(const AppSettings &s, const Invoice &doc)
{
    if (!payableByQr(doc))
        return std::nullopt;
    if (!s.businessIban.isEmpty()) {
        const QString payload =
            buildSepaQrPayload(s.bizName, s.businessBic, s.businessIban, doc.number, doc.total);
        // The size is counted in UTF-8 bytes. An oversized payload gives none, even when a payment
        // link or wallet number is also set.
        if (payload.toUtf8().size() > kSepaQrMaxBytes)
            return std::nullopt;
        return payload;
    }
    // The link is returned unchanged, with no amount added.
    if (!s.paymentLinkUrl.isEmpty())
        return s.paymentLinkUrl;
    // The wallet lines are fixed English texts.
    if (!s.bkashNumber.isEmpty())
        return QStringLiteral("bKash: ") + s.bkashNumber + QStringLiteral(" — ") +
               money(doc.total, s.currency);
    if (!s.nagadNumber.isEmpty())
        return QStringLiteral("Nagad: ") + s.nagadNumber + QStringLiteral(" — ") +
               money(doc.total, s.currency);
    return std::nullopt;
}
