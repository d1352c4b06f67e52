/*
 * Connects a network printer through a link from the module "network". connect checks the port,
 * makes the link once and keeps it. write and disconnect only hand over to that link. Failures
 * come back as failed futures of the transport's error types.
 */
#include "pos_transport_base.h"

#include "base/answer.h"
#include "base/network_module.h"
#include "base/program_modules.h"

#include <QPromise>

NetworkPosTransport::NetworkPosTransport(const QString &host, qint64 port) : _host(host), _port(port) {}

NetworkPosTransport::~NetworkPosTransport() = default;

QFuture<void> NetworkPosTransport::connect()
{
    // The port is checked before it is narrowed to quint16, so 70000 fails here instead of
    // wrapping to 4464.
    if (_port < 0 || _port > 65535)
        return transportFailure<PosTransportError>(QStringLiteral("Invalid port: %1").arg(_port));
    if (!_link) {
        try {
            _link = programModule<NetworkModule>("network").newPrinterLink(_host, quint16(_port));
        } catch (const ModuleUnavailable &e) {
            return transportFailure<PosTransportError>(errorText(e));
        }
    }
    return _link->connect();
}

QFuture<void> NetworkPosTransport::write(const QByteArray &bytes)
{
    if (!_link)
        return transportFailure<PosStateError>(QStringLiteral("Not connected"));
    return _link->write(bytes);
}

QFuture<void> NetworkPosTransport::disconnect()
{
    // Disconnecting before any link exists succeeds at once.
    if (!_link)
        return QtFuture::makeReadyFuture();
    return _link->disconnect();
}

bool NetworkPosTransport::isConnected() const
{
    return _link && _link->isConnected();
}
