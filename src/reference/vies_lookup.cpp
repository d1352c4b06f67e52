/*
 * Checks a VAT number against VIES. checkVatId cleans and validates the input, builds the request
 * URL from only the service's scheme, host and port, and sends a GET through the "network" module.
 * readAnswer turns the HTTP answer into a ViesResult, and ready wraps results known before any
 * request in an already finished future, so every path returns a future.
 */
#include "vies_lookup.h"

#include "base/network_module.h"
#include "base/program_modules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QRegularExpression>

QUrl viesDefaultService()
{
    return QUrl(QStringLiteral("https://ec.europa.eu"));
}

namespace {

// The promise is started, given its one result and finished before the future leaves, so callers
// see it done at once.
QFuture<ViesResult> ready(const ViesResult &r)
{
    QPromise<ViesResult> p;
    p.start();
    p.addResult(r);
    p.finish();
    return p.future();
}

ViesResult readAnswer(const HttpAnswer &reply)
{
    if (!reply.ok || reply.status != 200)
        return ViesResult::unreachable();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return ViesResult::unreachable();
    const QJsonObject answer = doc.object();
    // Only a JSON true counts; a string "true" or a missing field leaves the number invalid.
    const bool isValid = answer.value(QLatin1String("isValid")) == QJsonValue(true);
    const QJsonValue userError = answer.value(QLatin1String("userError"));
    // Example: isValid false with userError "INVALID" gives a plain invalid result with no status,
    // while any other error text with isValid false reads as an outage.
    if (!userError.isUndefined() && userError != QJsonValue(QLatin1String("VALID")) && !isValid) {
        // A well-formed number that is not registered: a real answer, not an outage.
        if (userError == QJsonValue(QLatin1String("INVALID")))
            return ViesResult{};
        return ViesResult::unreachable();
    }
    ViesResult r;
    r.valid = isValid;
    const QJsonValue name = answer.value(QLatin1String("name"));
    if (!name.isUndefined()) {
        // A name of another JSON type makes the whole answer unreachable rather than dropping only
        // the name.
        if (!name.isString())
            return ViesResult::unreachable();
        r.name = name.toString();
    }
    return r;
}

} // namespace

QFuture<ViesResult> checkVatId(const QString &countryCode, const QString &number, const QUrl &service,
                               int timeoutMs)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    static const QRegularExpression countryRule(QStringLiteral("^[A-Z]{2}$"));
    static const QRegularExpression numberRule(QStringLiteral("^[A-Za-z0-9+*]+$"));
    const QString code = countryCode.trimmed().toUpper();
    QString num = number.trimmed();
    // Example: " it " and "01 234 567" become "IT" and "01234567" before the rules check them.
    num.remove(whitespace);
    // Both parts go into the request path: only the characters of a VAT number may pass.
    if (!countryRule.match(code).hasMatch() || !numberRule.match(num).hasMatch())
        return ready(ViesResult::malformed());

    QUrl url;
    url.setScheme(service.scheme());
    url.setHost(service.host());
    // An unset port is -1, which leaves the scheme's default port in place.
    url.setPort(service.port());
    const QByteArray path = "/taxation_customs/vies/rest-api/ms/" + QUrl::toPercentEncoding(code) + "/vat/" +
                            QUrl::toPercentEncoding(num);
    url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return ready(ViesResult::unreachable());

    NetworkModule *network = nullptr;
    try {
        network = &programModule<NetworkModule>("network");
    } catch (const ModuleUnavailable &e) {
        qWarning("%s", e.what());
        return ready(ViesResult::unreachable());
    }
    // Read where the answer arrives; the reading touches nothing but the answer.
    return network->get(url, {{"Accept", "application/json"}}, timeoutMs).then([](const HttpAnswer &reply) {
        return readAnswer(reply);
    });
}
