#pragma once

#include "base/transport.h"

#include <QString>
#include <memory>

class TcpPrinterLink;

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
