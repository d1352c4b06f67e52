#pragma once

#include <QString>

// The text of a SEPA credit-transfer QR code (EPC QR, version 002, UTF-8): eleven lines joined
// by line feeds, ready to be drawn as a QR code for a banking app.
QString buildSepaQrPayload(const QString &name, const QString &bic, const QString &iban,
                           const QString &remittance, double amount);
