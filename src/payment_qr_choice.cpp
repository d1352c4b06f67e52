/*
 * Chooses what a document's payment QR code holds from the settings. offersPaymentQr tests the
 * same four fields that paymentQrPayload tries in turn, so it is true exactly when a payload comes
 * back.
 */
#include "payment_qr_choice.h"

#include "format.h"
#include "models.h"
#include "payment_qr.h"
#include "settings.h"

bool offersPaymentQr(const AppSettings &s)
{
    return !s.businessIban.isEmpty() || !s.paymentLinkUrl.isEmpty() || !s.bkashNumber.isEmpty() ||
           !s.nagadNumber.isEmpty();
}

std::optional<QString> paymentQrPayload(const AppSettings &s, const Invoice &doc)
{
    // The IBAN comes before every other way. The document number becomes the remittance text, and
    // the amount is the total without any tip.
    if (!s.businessIban.isEmpty())
        return buildSepaQrPayload(s.bizName, s.businessBic, s.businessIban, doc.number, doc.total);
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
