#pragma once

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <stdexcept>

// The byte transport of a printer, below the printers themselves: the module "network" makes
// its sockets to this shape without knowing the printers' code.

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
