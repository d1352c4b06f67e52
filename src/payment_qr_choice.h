#pragma once

#include <QString>
#include <optional>

class AppSettings;
struct Invoice;

// Whether the settings hold any way to be paid by QR code: an IBAN, a payment link, a bKash
// or a Nagad number.
bool offersPaymentQr(const AppSettings &settings);

// What the payment QR code of a document holds, from the first of these that is set: the SEPA
// credit transfer to the IBAN for the document's total (tip not included), the payment link
// as it is, the bKash number with the total, the Nagad number with the total. None when no
// way is set.
std::optional<QString> paymentQrPayload(const AppSettings &settings, const Invoice &doc);
