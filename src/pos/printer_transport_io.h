#pragma once

#include "pos/pos_transport_base.h"
#include "pos/receipt_builder.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <memory>

class AppSettings;
namespace printer_queue {
struct Queue;
}
namespace serial_port {
struct Port;
}

// A raw job per write in a printer queue: the Windows spooler, or CUPS on Linux. Used for the
// connection type "usb", whatever the printer's real connection. The queue calls block, so
// they run in order on the transport's own worker thread.
class WindowsUsbPosTransport : public PosTransport
{
public:
    explicit WindowsUsbPosTransport(const QString &printerName);
    // Waits for a call still running, then closes the queue when it is still open.
    ~WindowsUsbPosTransport() override;

    QFuture<void> connect() override;
    // One document named "Receipt" of data type "RAW" per call.
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> disconnect() override;

    const QString &printerName() const { return _printerName; }

private:
    QString _printerName;
    QThreadPool _worker;
    // Touched only on the worker.
    printer_queue::Queue *_queue = nullptr;
};

// A printer behind a serial (COM) port, such as a paired Bluetooth printer or a USB-serial
// adapter. The port keeps the line settings the system holds for it. Calls run in order on the
// transport's own worker thread.
class WindowsSerialPosTransport : public PosTransport
{
public:
    explicit WindowsSerialPosTransport(const QString &portName);
    ~WindowsSerialPosTransport() override;

    QFuture<void> connect() override;
    // Blocks the worker until every byte is taken or the time-out passes, then drains.
    QFuture<void> write(const QByteArray &bytes) override;
    QFuture<void> disconnect() override;

    const QString &portName() const { return _portName; }

    // How long one write may wait for the port to take the bytes.
    static constexpr unsigned kWriteTimeoutMs = 10000;

private:
    QString _portName;
    QThreadPool _worker;
    // Touched only on the worker.
    serial_port::Port *_port = nullptr;
};

// The names of the printer queues (Windows printers, or the CUPS queues on Linux), off the
// interface thread; an empty list when there are none.
QFuture<QStringList> listWindowsPrinters();

// The names of the serial ports the system reports, at once.
QStringList listSerialPorts();

// The connection type a stored value stands for: "usb" and "bluetooth" as they are, any other
// value "network", as the transport below follows it.
QString transportConnType(const QString &connType);

// The transport of one printer by its connection type: "usb" gives the printer queue,
// "bluetooth" the serial port, anything else the network printer at host and port.
std::unique_ptr<PosTransport> makePosTransport(const QString &connType, const QString &host, qint64 port,
                                               const QString &windowsPrinterName, const QString &comPort);

// A printer as the saved settings describe it: its transport and its paper.
struct PosPrinter
{
    std::unique_ptr<PosTransport> transport;
    PaperWidth paperWidth = PaperWidth::Mm80;
};

// The receipt printer from the pos* settings, and the kitchen printer from the kot* settings,
// taken as stored.
PosPrinter receiptPrinterFrom(const AppSettings &settings);
PosPrinter kitchenPrinterFrom(const AppSettings &settings);
