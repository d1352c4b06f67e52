#pragma once

#include <QString>
#include <optional>

class AppSettings;
struct Invoice;

// Whether the settings hold any way to be paid by QR code: an IBAN, a payment link, a bKash
// or a Nagad number.
bool offersPaymentQr(const AppSettings &settings);

// Whether a document may be paid by QR code: not a return (its customer is owed the money),
// and a total (tip not included) of 0.01 to 999,999,999.99 once rounded to cents, the range a
// SEPA transfer code can carry.
bool payableByQr(const Invoice &doc);

// What the payment QR code of a document holds, from the first of these that is set: the SEPA
// credit transfer to the IBAN for the document's total (tip not included), the payment link
// as it is, the bKash number with the total, the Nagad number with the total. None when no
// way is set, when the document is not payableByQr, or when the SEPA payload can't be kept
// within its size (only an IBAN or BIC far longer than a real one does that).
std::optional<QString> paymentQrPayload(const AppSettings &settings, const Invoice &doc);
