// The module "network": a network printer's TCP socket and one HTTP GET, over Qt Network.

#include "base/network_module.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A printer link that keeps a socket still connecting in `_pending` and, once connected, moves it
// to `_socket`. Each operation returns a QFuture that the socket's signals finish through a shared
// QPromise.
class TcpLink : public TcpPrinterLink
{
public:
    // Only stores the address; no socket exists until connect() is called.
    TcpLink(const QString &host, quint16 port) : _host(host), _port(port) {}

    ~TcpLink() override
    {
        // Deleting the sockets drops their signal connections, so no pending promise is
        // touched afterwards; its future ends as cancelled.
        if (_socket)
            _socket->abort();
    }

    // True only after a successful connect has moved the socket into `_socket`, and until
    // disconnect() releases it.
    bool isConnected() const override { return _socket != nullptr; }

    // Whichever of connected or errorOccurred fires first ends the future. Each handler first
    // drops all of the socket's connections to itself, so the other handler can never finish the
    // same promise too.
    QFuture<void> connect() override
    {
        // Shared so that the handlers, which outlive this call, keep the promise alive until one
        // of them finishes it.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        _pending = std::make_unique<QTcpSocket>();
        QTcpSocket *s = _pending.get();
        // The socket is the context object, so these handlers are dropped when the socket is
        // deleted.
        QObject::connect(s, &QTcpSocket::connected, s, [this, s, promise] {
            QObject::disconnect(s, nullptr, s, nullptr);
            // Moving the socket here makes isConnected() true and lets write() and disconnect()
            // find it.
            _socket = std::move(_pending);
            promise->finish();
        });
        QObject::connect(s, &QTcpSocket::errorOccurred, s, [this, s, promise](QAbstractSocket::SocketError) {
            QObject::disconnect(s, nullptr, s, nullptr);
            // The message is copied out first, because the socket is handed to deleteLater just
            // below.
            const std::string reason = s->errorString().toStdString();
            // Let go of the socket before the future ends: a continuation may run at once and
            // call disconnect(), which must find nothing pending. Deleted later: this slot
            // runs inside the socket's own signal.
            _pending.release()->deleteLater();
            promise->setException(std::make_exception_ptr(PosTransportError(reason)));
            promise->finish();
        });
        // The results arrive through the two handlers above, which is why they are connected
        // before this call.
        s->connectToHost(_host, _port);
        return promise->future();
    }

    // Finishes once the socket's write buffer is empty, or with PosTransportError on a socket
    // error. When no socket is connected it fails at once with PosStateError.
    QFuture<void> write(const QByteArray &bytes) override
    {
        if (!_socket)
            return transportFailure<PosStateError>(QStringLiteral("Not connected"));
        QTcpSocket *s = _socket.get();
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // Removes only the two handlers added by this write, then finishes the promise; the socket
        // stays connected.
        auto finishWith = [s, promise](std::exception_ptr e) {
            QObject::disconnect(s, &QTcpSocket::bytesWritten, s, nullptr);
            QObject::disconnect(s, &QTcpSocket::errorOccurred, s, nullptr);
            if (e)
                promise->setException(e);
            promise->finish();
        };
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [s, finishWith](qint64) {
            // bytesWritten may fire several times for one write. If a large write is reported in
            // two parts, only the second, which leaves nothing buffered, finishes the future.
            if (s->bytesToWrite() == 0)
                finishWith(nullptr);
        });
        QObject::connect(s, &QTcpSocket::errorOccurred, s, [s, finishWith](QAbstractSocket::SocketError) {
            finishWith(std::make_exception_ptr(PosTransportError(s->errorString().toStdString())));
        });
        // A short count means the socket refused the data, so the future fails at once with the
        // socket's message.
        if (s->write(bytes) != bytes.size()) {
            finishWith(std::make_exception_ptr(PosTransportError(s->errorString().toStdString())));
        } else if (bytes.isEmpty()) {
            finishWith(nullptr);
        }
        return promise->future();
    }

    // Cancels a connect still under way, then closes the connected socket. The future ends when
    // the socket reports the close and never carries an error.
    QFuture<void> disconnect() override
    {
        if (_pending) {
            // A connect still under way: drop it, so its future ends as cancelled.
            _pending->abort();
            _pending.release()->deleteLater();
        }
        if (!_socket)
            return QtFuture::makeReadyFuture();
        // Released first, so isConnected() is false at once; from here the close handlers own the
        // socket until deleteLater.
        QTcpSocket *s = _socket.release();
        // Removes every handler left on the socket, including those of an unfinished write().
        QObject::disconnect(s, nullptr, s, nullptr);
        if (s->state() == QAbstractSocket::UnconnectedState) {
            s->deleteLater();
            return QtFuture::makeReadyFuture();
        }
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        // Guards closed(): the disconnected signal, the error handler and the check below can each
        // reach it, and the promise must finish only once.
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
        // The socket can already be unconnected when disconnectFromHost returns; closed() then
        // runs here.
        if (s->state() == QAbstractSocket::UnconnectedState)
            closed();
        return promise->future();
    }

private:
    QString _host;
    quint16 _port;
    // Set exactly while connected; a socket still connecting is kept in `_pending`.
    std::unique_ptr<QTcpSocket> _socket;
    std::unique_ptr<QTcpSocket> _pending;
};

} // namespace

class NetworkLinks : public QObject, public NetworkModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NetworkModule_iid)
    Q_INTERFACES(NetworkModule)

public:
    // Each call makes an independent link; no socket is opened until its connect().
    std::unique_ptr<TcpPrinterLink> newPrinterLink(const QString &host, quint16 port) override
    {
        return std::make_unique<TcpLink>(host, port);
    }

    // Sends one GET and always delivers an HttpAnswer, never an exception.
    QFuture<HttpAnswer> get(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                            int timeoutMs) override
    {
        QNetworkRequest request(url);
        // With the manual policy a 3xx answer comes back as it is instead of being followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);

        auto promise = std::make_shared<QPromise<HttpAnswer>>();
        promise->start();
        // One manager per request; the finished handler deletes both it and the reply later.
        auto *manager = new QNetworkAccessManager;
        QNetworkReply *reply = manager->get(request);
        // Parented to the reply, so the timer goes with it. On timeout, abort() ends the reply
        // with an error, which still emits finished and yields an answer with ok false.
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, &QNetworkReply::abort);
        timer->start(timeoutMs);
        QObject::connect(reply, &QNetworkReply::finished, manager, [promise, reply, manager] {
            HttpAnswer answer;
            answer.ok = reply->error() == QNetworkReply::NoError;
            // 0 when no HTTP answer arrived, since an invalid attribute converts to 0.
            answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            answer.body = reply->readAll();
            promise->addResult(answer);
            promise->finish();
            reply->deleteLater();
            manager->deleteLater();
        });
        return promise->future();
    }
};

#include "network_links.moc"
