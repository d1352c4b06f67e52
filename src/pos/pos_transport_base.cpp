#include "pos_transport_base.h"

#include "network_module.h"
#include "program_modules.h"

#include <QPromise>

namespace {

template <class E> QFuture<void> failed(const QString &message)
{
    QPromise<void> p;
    p.start();
    p.setException(std::make_exception_ptr(E(message.toStdString())));
    p.finish();
    return p.future();
}

QFuture<void> done()
{
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

} // namespace

NetworkPosTransport::NetworkPosTransport(const QString &host, qint64 port) : _host(host), _port(port) {}

NetworkPosTransport::~NetworkPosTransport() = default;

QFuture<void> NetworkPosTransport::connect()
{
    if (_port < 0 || _port > 65535)
        return failed<PosTransportError>(QStringLiteral("Invalid port: %1").arg(_port));
    if (!_link) {
        try {
            _link = programModule<NetworkModule>("network").newPrinterLink(_host, quint16(_port));
        } catch (const ModuleUnavailable &e) {
            return failed<PosTransportError>(QString::fromUtf8(e.what()));
        }
    }
    return _link->connect();
}

QFuture<void> NetworkPosTransport::write(const QByteArray &bytes)
{
    if (!_link)
        return failed<PosStateError>(QStringLiteral("Not connected"));
    return _link->write(bytes);
}

QFuture<void> NetworkPosTransport::disconnect()
{
    if (!_link)
        return done();
    return _link->disconnect();
}

bool NetworkPosTransport::isConnected() const
{
    return _link && _link->isConnected();
}
