#pragma once

#include <QString>

// The most bytes a SEPA payment QR payload may hold.
constexpr qsizetype kSepaQrMaxBytes = 331;

// The text of a SEPA credit-transfer QR code (EPC QR, version 002, UTF-8): eleven lines joined
// by line feeds, ready to be drawn as a QR code for a banking app. The name is cut to 70 UTF-16
// units and the remittance to 140, between characters; when the payload would still exceed
// kSepaQrMaxBytes in UTF-8, the remittance and then the name are shortened further.
QString buildSepaQrPayload(const QString &name, const QString &bic, const QString &iban,
                           const QString &remittance, double amount);
