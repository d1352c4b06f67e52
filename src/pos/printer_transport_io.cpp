/*
 * Carries printer bytes over a printer queue or a serial port, and picks a printer's transport
 * from its settings. Each blocking transport owns a one-thread pool. connect, write and disconnect
 * each queue a task there and return its future, so calls run in the order they were made and only
 * that thread touches the queue or port pointer. Queue and serial errors are rethrown as
 * PosTransportError, and a write before connect as PosStateError. Both reach the caller through
 * the future. The destructors wait for the worker before closing whatever is still open.
 */
#include "pos/printer_transport_io.h"

#include "base/program_modules.h"
#include "pos/printer_queue.h"
#include "pos/serial_port_module.h"
#include "data/settings.h"

#include <QPromise>
#include <QtConcurrent>

namespace {

// Runs `fn` on `pool`; an exception it throws reaches the future with its own type.
template <class Fn> QFuture<void> runOn(QThreadPool *pool, Fn fn)
{
    // The task takes the QPromise, so an exception thrown by fn is stored on the future with
    // setException and does not escape the pool thread.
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
    // -1 keeps the thread alive between calls instead of letting it expire when idle.
    pool.setExpiryTimeout(-1);
}

// The serial ports' module, loaded on the first call; throws PosTransportError when it can't
// be loaded.
SerialPortModule &serialPorts()
{
    try {
        // A module that can't be loaded becomes PosTransportError, so it fails a connect or write
        // like any other transport error.
        return programModule<SerialPortModule>("serial");
    } catch (const ModuleUnavailable &e) {
        throw PosTransportError(e.what());
    }
}

} // namespace

// ---------------------------------------------------------------- printer queue

WindowsUsbPosTransport::WindowsUsbPosTransport(const QString &printerName) : _printerName(printerName)
{
    oneWorker(_worker);
}

WindowsUsbPosTransport::~WindowsUsbPosTransport()
{
    // Waiting first means no queued task still uses _queue when it is closed here; closeQueue
    // ignores null.
    _worker.waitForDone();
    printer_queue::closeQueue(_queue);
}

QFuture<void> WindowsUsbPosTransport::connect()
{
    const std::string name = _printerName.toStdString();
    return runOn(&_worker, [this, name] {
        // A second connect keeps the open queue and returns at once.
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
        // The check runs on the worker, after any connect queued before it. So connect followed at
        // once by write works without waiting for the first future.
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
        // Safe on a queue never opened, since closeQueue ignores null.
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
    // Waits first so that no task is still using _port when it is closed.
    _worker.waitForDone();
    // A port was opened, so its module is loaded.
    if (_port)
        serialPorts().closePort(_port);
}

QFuture<void> WindowsSerialPosTransport::connect()
{
    const std::string name = _portName.toStdString();
    return runOn(&_worker, [this, name] {
        // A second connect keeps the open port.
        if (_port)
            return;
        try {
            _port = serialPorts().openPort(name);
        } catch (const serial_port::SerialError &e) {
            throw PosTransportError(e.what());
        }
    });
}

QFuture<void> WindowsSerialPosTransport::write(const QByteArray &bytes)
{
    return runOn(&_worker, [this, bytes] {
        if (!_port)
            throw PosStateError("Not connected");
        try {
            // kWriteTimeoutMs bounds how long the worker blocks. A failed or short write becomes
            // PosTransportError.
            serialPorts().writePort(_port, bytes.constData(), std::size_t(bytes.size()), kWriteTimeoutMs);
        } catch (const serial_port::SerialError &e) {
            throw PosTransportError(e.what());
        }
    });
}

QFuture<void> WindowsSerialPosTransport::disconnect()
{
    return runOn(&_worker, [this] {
        if (!_port)
            return;
        // Reached only with an open port, so the module is already loaded.
        serialPorts().closePort(_port);
        _port = nullptr;
    });
}

// Runs on the caller's thread, unlike listWindowsPrinters. A module that can't load gives an empty
// list.
QStringList listSerialPorts()
{
    // The list says what the system has; without its module it can say nothing.
    QStringList names;
    try {
        for (const std::string &n : serialPorts().listPorts())
            names << QString::fromStdString(n);
    } catch (const PosTransportError &) {
    }
    return names;
}

// ---------------------------------------------------------------- choosing the transport

QString transportConnType(const QString &connType)
{
    // Any other value, such as "tcp" or an empty string, falls back to "network".
    if (connType == QLatin1String("usb") || connType == QLatin1String("bluetooth"))
        return connType;
    return QStringLiteral("network");
}

std::unique_ptr<PosTransport> makePosTransport(const QString &connType, const QString &host, qint64 port,
                                               const QString &windowsPrinterName, const QString &comPort)
{
    // Normalising first keeps this choice the same as transportConnType's.
    const QString used = transportConnType(connType);
    if (used == QLatin1String("usb"))
        return std::make_unique<WindowsUsbPosTransport>(windowsPrinterName);
    if (used == QLatin1String("bluetooth"))
        return std::make_unique<WindowsSerialPosTransport>(comPort);
    // The port is checked only at connect, so a port out of range still gives a transport here.
    return std::make_unique<NetworkPosTransport>(host, port);
}

PosPrinter receiptPrinterFrom(const AppSettings &s)
{
    // The paper width is 80 mm for any stored value except "58".
    return {makePosTransport(s.posConnType, s.posHost, s.posPort, s.posWindowsPrinterName, s.posComPort),
            paperWidthFrom(s.posPaperWidth)};
}

PosPrinter kitchenPrinterFrom(const AppSettings &s)
{
    // The same as the receipt printer, built from the kot* fields.
    return {makePosTransport(s.kotConnType, s.kotHost, s.kotPort, s.kotWindowsPrinterName, s.kotComPort),
            paperWidthFrom(s.kotPaperWidth)};
}
