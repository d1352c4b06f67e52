#pragma once

#include <QFuture>
#include <QString>
#include <QUrl>
#include <optional>

// The answer of a VAT-number check against the EU VIES service. A check that went through has
// no status; the two failures are "malformed" (nothing was sent) and "unreachable".
struct ViesResult
{
    bool valid = false;
    std::optional<QString> name;
    std::optional<QString> status;

    static ViesResult malformed() { return {false, std::nullopt, QStringLiteral("malformed")}; }
    static ViesResult unreachable() { return {false, std::nullopt, QStringLiteral("unreachable")}; }
    bool operator==(const ViesResult &) const = default;
};

// The public EU service, over HTTPS.
QUrl viesDefaultService();

// Checks a VAT number with VIES at the scheme, host and port of `service`, and nowhere else:
// redirects are not followed. The country code must be two letters and the number only
// letters, digits, "+" and "*" (blanks are dropped first); anything else is answered
// "malformed" without a request. Every failure, the time-out included, becomes a result: the
// future never fails. The request goes through the module "network", loaded by the first
// check; without it the answer is "unreachable". Call it on a thread with an event loop (the
// interface thread).
QFuture<ViesResult> checkVatId(const QString &countryCode, const QString &number,
                               const QUrl &service = viesDefaultService(), int timeoutMs = 10000);
