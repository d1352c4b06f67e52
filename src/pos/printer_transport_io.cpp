#include "pos/printer_transport_io.h"

#include "pos/printer_queue.h"
#include "data/settings.h"

#include <QPromise>
#include <QtConcurrent>
#include <libserialport.h>

namespace {

// Runs `fn` on `pool`; an exception it throws reaches the future with its own type.
template <class Fn> QFuture<void> runOn(QThreadPool *pool, Fn fn)
{
    return QtConcurrent::run(pool, [fn = std::move(fn)](QPromise<void> &promise) mutable {
        try {
            fn();
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

void oneWorker(QThreadPool &pool)
{
    // One thread, kept for the transport's life: its calls run one after another, in order.
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
}

// The serial library's error for `code`: the system's message for a failed system call, else the
// library's description of the code (the system's last error says nothing then).
[[noreturn]] void throwSerial(sp_return code)
{
    QString text;
    if (code == SP_ERR_FAIL) {
        char *msg = sp_last_error_message();
        if (msg) {
            text = QString::fromLocal8Bit(msg).trimmed();
            sp_free_error_message(msg);
        }
    }
    if (text.isEmpty()) {
        switch (code) {
        case SP_ERR_ARG:
            text = QStringLiteral("Invalid arguments were passed to the function");
            break;
        case SP_ERR_MEM:
            text = QStringLiteral("A memory allocation failed");
            break;
        case SP_ERR_SUPP:
            text = QStringLiteral("The requested operation is not supported by this system or device");
            break;
        default:
            text = QStringLiteral("A system error occurred");
        }
    }
    throw PosTransportError(text.toStdString());
}

} // namespace

// ---------------------------------------------------------------- printer queue

WindowsUsbPosTransport::WindowsUsbPosTransport(const QString &printerName) : _printerName(printerName)
{
    oneWorker(_worker);
}

WindowsUsbPosTransport::~WindowsUsbPosTransport()
{
    _worker.waitForDone();
    printer_queue::closeQueue(_queue);
}

QFuture<void> WindowsUsbPosTransport::connect()
{
    const std::string name = _printerName.toStdString();
    return runOn(&_worker, [this, name] {
        if (_queue)
            return;
        try {
            _queue = printer_queue::openQueue(name);
        } catch (const printer_queue::QueueError &e) {
            throw PosTransportError(e.what());
        }
    });
}

QFuture<void> WindowsUsbPosTransport::write(const QByteArray &bytes)
{
    return runOn(&_worker, [this, bytes] {
        if (!_queue)
            throw PosStateError("Not connected");
        try {
            printer_queue::writeJob(_queue, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                    std::size_t(bytes.size()));
        } catch (const printer_queue::QueueError &e) {
            throw PosTransportError(e.what());
        }
    });
}

QFuture<void> WindowsUsbPosTransport::disconnect()
{
    return runOn(&_worker, [this] {
        printer_queue::closeQueue(_queue);
        _queue = nullptr;
    });
}

QFuture<QStringList> listWindowsPrinters()
{
    return QtConcurrent::run([] {
        QStringList names;
        for (const std::string &n : printer_queue::listQueues())
            names << QString::fromStdString(n);
        return names;
    });
}

// ---------------------------------------------------------------- serial port

WindowsSerialPosTransport::WindowsSerialPosTransport(const QString &portName) : _portName(portName)
{
    oneWorker(_worker);
}

WindowsSerialPosTransport::~WindowsSerialPosTransport()
{
    _worker.waitForDone();
    if (_port) {
        sp_close(_port);
        sp_free_port(_port);
    }
}

QFuture<void> WindowsSerialPosTransport::connect()
{
    const QString name = _portName;
    return runOn(&_worker, [this, name] {
        if (_port)
            return;
        sp_port *port = nullptr;
        const sp_return found = sp_get_port_by_name(name.toLocal8Bit().constData(), &port);
        if (found != SP_OK)
            throwSerial(found);
        // No line settings are made: the port keeps what the system holds for it.
        if (sp_open(port, SP_MODE_WRITE) != SP_OK) {
            sp_free_port(port);
            throw PosTransportError(QString(QStringLiteral("Could not open ") + name).toStdString());
        }
        _port = port;
    });
}

QFuture<void> WindowsSerialPosTransport::write(const QByteArray &bytes)
{
    return runOn(&_worker, [this, bytes] {
        if (!_port)
            throw PosStateError("Not connected");
        const sp_return sent =
            sp_blocking_write(_port, bytes.constData(), std::size_t(bytes.size()), kWriteTimeoutMs);
        if (sent < 0)
            throwSerial(sent);
        if (sent < bytes.size())
            throw PosTransportError("Serial write incomplete");
        // The bytes are in the system's buffer; wait until they have left the port.
        const sp_return drained = sp_drain(_port);
        if (drained != SP_OK)
            throwSerial(drained);
    });
}

QFuture<void> WindowsSerialPosTransport::disconnect()
{
    return runOn(&_worker, [this] {
        if (!_port)
            return;
        sp_close(_port);
        sp_free_port(_port);
        _port = nullptr;
    });
}

QStringList listSerialPorts()
{
    QStringList names;
    sp_port **ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK)
        return names;
    for (int i = 0; ports[i]; ++i)
        names << QString::fromLocal8Bit(sp_get_port_name(ports[i]));
    sp_free_port_list(ports);
    return names;
}

// ---------------------------------------------------------------- choosing the transport

QString transportConnType(const QString &connType)
{
    if (connType == QLatin1String("usb") || connType == QLatin1String("bluetooth"))
        return connType;
    return QStringLiteral("network");
}

std::unique_ptr<PosTransport> makePosTransport(const QString &connType, const QString &host, qint64 port,
                                               const QString &windowsPrinterName, const QString &comPort)
{
    const QString used = transportConnType(connType);
    if (used == QLatin1String("usb"))
        return std::make_unique<WindowsUsbPosTransport>(windowsPrinterName);
    if (used == QLatin1String("bluetooth"))
        return std::make_unique<WindowsSerialPosTransport>(comPort);
    return std::make_unique<NetworkPosTransport>(host, port);
}

PosPrinter receiptPrinterFrom(const AppSettings &s)
{
    return {makePosTransport(s.posConnType, s.posHost, s.posPort, s.posWindowsPrinterName, s.posComPort),
            paperWidthFrom(s.posPaperWidth)};
}

PosPrinter kitchenPrinterFrom(const AppSettings &s)
{
    return {makePosTransport(s.kotConnType, s.kotHost, s.kotPort, s.kotWindowsPrinterName, s.kotComPort),
            paperWidthFrom(s.kotPaperWidth)};
}
