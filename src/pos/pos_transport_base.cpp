#include "pos_transport_base.h"

#include <QPromise>
#include <QTcpSocket>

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

NetworkPosTransport::~NetworkPosTransport()
{
    // Deleting the sockets drops their signal connections, so no pending promise is touched
    // afterwards; its future ends as cancelled.
    if (_socket)
        _socket->abort();
}

QFuture<void> NetworkPosTransport::connect()
{
    if (_port < 0 || _port > 65535)
        return failed<PosTransportError>(QStringLiteral("Invalid port: %1").arg(_port));
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    _pending = std::make_unique<QTcpSocket>();
    QTcpSocket *s = _pending.get();
    QObject::connect(s, &QTcpSocket::connected, s, [this, s, promise] {
        QObject::disconnect(s, nullptr, s, nullptr);
        _socket = std::move(_pending);
        promise->finish();
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [this, s, promise](QAbstractSocket::SocketError) {
        QObject::disconnect(s, nullptr, s, nullptr);
        const std::string reason = s->errorString().toStdString();
        // Let go of the socket before the future ends: a continuation may run at once and call
        // disconnect(), which must find nothing pending. Deleted later: this slot runs inside
        // the socket's own signal.
        _pending.release()->deleteLater();
        promise->setException(std::make_exception_ptr(PosTransportError(reason)));
        promise->finish();
    });
    s->connectToHost(_host, quint16(_port));
    return promise->future();
}

QFuture<void> NetworkPosTransport::write(const QByteArray &bytes)
{
    if (!_socket)
        return failed<PosStateError>(QStringLiteral("Not connected"));
    QTcpSocket *s = _socket.get();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto finishWith = [s, promise](std::exception_ptr e) {
        QObject::disconnect(s, &QTcpSocket::bytesWritten, s, nullptr);
        QObject::disconnect(s, &QTcpSocket::errorOccurred, s, nullptr);
        if (e)
            promise->setException(e);
        promise->finish();
    };
    QObject::connect(s, &QTcpSocket::bytesWritten, s, [s, finishWith](qint64) {
        if (s->bytesToWrite() == 0)
            finishWith(nullptr);
    });
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [s, finishWith](QAbstractSocket::SocketError) {
        finishWith(std::make_exception_ptr(PosTransportError(s->errorString().toStdString())));
    });
    if (s->write(bytes) != bytes.size()) {
        finishWith(std::make_exception_ptr(PosTransportError(s->errorString().toStdString())));
    } else if (bytes.isEmpty()) {
        finishWith(nullptr);
    }
    return promise->future();
}

QFuture<void> NetworkPosTransport::disconnect()
{
    if (_pending) {
        // A connect still under way: drop it, so its future ends as cancelled.
        _pending->abort();
        _pending.release()->deleteLater();
    }
    if (!_socket)
        return done();
    QTcpSocket *s = _socket.release();
    QObject::disconnect(s, nullptr, s, nullptr);
    if (s->state() == QAbstractSocket::UnconnectedState) {
        s->deleteLater();
        return done();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto ended = std::make_shared<bool>(false);
    auto closed = [s, promise, ended] {
        if (*ended)
            return;
        *ended = true;
        QObject::disconnect(s, nullptr, s, nullptr);
        promise->finish();
        s->deleteLater();
    };
    QObject::connect(s, &QTcpSocket::disconnected, s, closed);
    // A peer that fails while closing still ends the close: disconnect never fails.
    QObject::connect(s, &QTcpSocket::errorOccurred, s, [s, closed](QAbstractSocket::SocketError) {
        s->abort();
        closed();
    });
    s->disconnectFromHost();
    if (s->state() == QAbstractSocket::UnconnectedState)
        closed();
    return promise->future();
}
