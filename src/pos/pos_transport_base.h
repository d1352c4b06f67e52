#pragma once

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <memory>
#include <stdexcept>

class TcpPrinterLink;

// A failure while reaching or feeding a printer; the message is shown to the user as it is.
class PosTransportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A transport used out of order (a write before connect or after disconnect). Screens show it
// as "Bad state: " and the message.
class PosStateError : public PosTransportError
{
public:
    using PosTransportError::PosTransportError;
};

// A transport call that fails at once, with `E` (a PosTransportError or PosStateError) saying why.
template <class E> QFuture<void> transportFailure(const QString &message)
{
    QPromise<void> p;
    p.start();
    p.setException(std::make_exception_ptr(E(message.toStdString())));
    p.finish();
    return p.future();
}

// Carries ESC/POS byte streams to one receipt or kitchen printer. Made for one print job:
// connect, one or more writes, then disconnect in every case, also after a failure. Every
// operation answers with a future that fails with a PosTransportError.
class PosTransport
{
public:
    virtual ~PosTransport() = default;

    // Opens the socket, queue or port.
    virtual QFuture<void> connect() = 0;
    // Sends one byte stream; fails with PosStateError("Not connected") when nothing is open.
    virtual QFuture<void> write(const QByteArray &bytes) = 0;
    // Closes what is open and forgets it; never fails and may be called more than once.
    virtual QFuture<void> disconnect() = 0;
};

// A network printer (raw TCP, usually port 9100). Lives on the interface thread: the socket
// waits through the event loop, so nothing blocks. The socket comes from the module "network",
// loaded by the first connect; a module that can't be loaded fails that connect.
class NetworkPosTransport : public PosTransport
{
public:
    NetworkPosTransport(const QString &host, qint64 port);
    ~NetworkPosTransport() override;

    QFuture<void> connect() override;
    // Completes once the socket has handed every byte to the system.
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> disconnect() override;

    const QString &host() const { return _host; }
    qint64 port() const { return _port; }
    bool isConnected() const;

private:
    QString _host;
    qint64 _port;
    // Made by the first connect that passes the port check, then kept.
    std::unique_ptr<TcpPrinterLink> _link;
};
