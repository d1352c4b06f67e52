#pragma once

#include <QString>

// PINs are never stored: a row keeps the salted SHA-256 digest and the salt. Stored rows
// depend on this exact format, so it must not change.

// The SHA-256 digest of the UTF-8 bytes of salt + ":" + pin, as 64 lower-case hex digits.
QString hashPin(const QString &pin, const QString &salt);

// Whether `pin` with `salt` gives `hash`. An empty stored digest matches no PIN.
bool verifyPinAgainst(const QString &pin, const QString &hash, const QString &salt);

// 16 bytes from the operating system's cryptographic source, as URL-safe Base64 with padding
// (24 characters). Drawn anew every time a PIN is set.
QString generateSalt();
