/*
 * Listens on a loopback port the system picks. For each connection it buffers incoming bytes until
 * the blank line that ends the headers, records the request line, then writes `response` and
 * closes. The response is built by answer() or set directly, and url() gives the address to point
 * a client at.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace testsupport {

// An HTTP server on 127.0.0.1 that answers every request with one canned response (or never
// answers, when `silent`) and records the request lines it received.
class CannedHttpServer
{
public:
    CannedHttpServer()
    {
        // Port 0 lets the system choose a free port; url() reads it back through serverPort().
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                ++_connections;
                // One buffer per connection, shared so that the lambda's copy keeps it alive as
                // long as the connection's handler exists.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // A request may arrive in pieces, so nothing is done until the headers are
                    // complete; a body is not waited for.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // Only the first line is kept, for example "GET /path HTTP/1.1".
                    requestLines << buffer->left(buffer->indexOf("\r\n"));
                    buffer->clear();
                    if (silent)
                        return;
                    // When silent, the socket stays open without a reply, so the client has to
                    // give up on its own.
                    socket->write(response);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // A complete response with a JSON (or any) body.
    void answer(int status, const QByteArray &body, const QByteArray &contentType = "application/json")
    {
        // The length follows the body; for example, a body of "{}" gives Content-Length: 2. The
        // reason phrase stays "X" whatever the status, and Connection: close matches the
        // disconnect after writing.
        response = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
                   "\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body;
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort())); }
    int connections() const { return _connections; }

    QByteArray response;
    bool silent = false;
    QList<QByteArray> requestLines;

private:
    QTcpServer _server;
    int _connections = 0;
};

} // namespace testsupport
