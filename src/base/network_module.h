#pragma once

#include "transport.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QtPlugin>
#include <memory>

// What the module "network" gives: the sockets and the HTTP client of Qt Network, which only
// the VAT-number check and the network printers use. Kept out of the program, the start maps
// neither Qt Network nor what it pulls in (Kerberos, the proxy resolver); checkVatId and
// NetworkPosTransport load the module on their first call and hand the network work to it.

// The answer to one HTTP request.
struct HttpAnswer
{
    // False when the exchange failed: no connection, a TLS failure, the time-out, or an
    // error status (400 and above).
    bool ok = false;
    // The HTTP status; 0 when no answer came.
    int status = 0;
    QByteArray body;
};

// A network printer's raw TCP socket, with the calls of a PosTransport (which see). It lives on
// the interface thread: the socket waits through the event loop, so nothing blocks.
class TcpPrinterLink : public PosTransport
{
public:
    // True exactly while connected.
    virtual bool isConnected() const = 0;
};

class NetworkModule
{
public:
    virtual ~NetworkModule() = default;
    // A link to the printer at `host` and `port`, not yet connected.
    virtual std::unique_ptr<TcpPrinterLink> newPrinterLink(const QString &host, quint16 port) = 0;
    // One GET of `url` with the given request headers. Redirects are not followed, and the
    // whole exchange, not only the silence between two packets, is bounded by `timeoutMs`.
    // The future never fails: every failure is an answer that is not `ok`. Call it on a
    // thread with an event loop (the interface thread).
    virtual QFuture<HttpAnswer> get(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                                    int timeoutMs) = 0;
};

#define NetworkModule_iid "org.tillora.NetworkModule/1"
Q_DECLARE_INTERFACE(NetworkModule, NetworkModule_iid)
