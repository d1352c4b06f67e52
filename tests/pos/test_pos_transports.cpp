/*
 * Tests the receipt printer transports end to end. The TCP transport writes to a local ByteSink
 * listener. The transport and paper width are chosen from AppSettings. The serial transport is
 * checked for library errors, and the printer-queue transport runs against a private CUPS server
 * whose raw queue delivers to a ByteSink. Every transport is driven through connect, write and
 * disconnect futures, which `failure` turns into message strings. The PrinterQueue tests share one
 * server and listener, created once per suite and reset before each test.
 */
#include "byte_sink.h"
#include "text/l10n.h"
#include "pos/printer_transport_io.h"
#include "private_cups.h"
#include "data/settings.h"
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using testsupport::await;
using testsupport::waitFor;

namespace {

// The message of the failure of `f`, or "(no error)".
template <class E = PosTransportError> std::string failure(QFuture<void> f)
{
    // Waits up to 30 s and catches `E` before any other std::exception; a different kind comes
    // back prefixed "wrong kind: ", so a comparison with the expected message fails and shows what
    // was thrown.
    try {
        await(f, 30000);
    } catch (const E &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("wrong kind: ") + e.what();
    }
    return "(no error)";
}

// A receipt built from a small document, as the detail screen would send it.
QByteArray sampleReceipt()
{
    L10n::setLanguage(QStringLiteral("en"));
    Invoice inv;
    inv.number = QStringLiteral("TEST-0001");
    inv.date = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    InvoiceLine l;
    l.name = QStringLiteral("Caffè");
    l.qty = 2;
    l.price = 1.2;
    l.taxPercent = 22;
    inv.lines = {l};
    inv.subtotal = 2.4;
    // 2 × 1.2 = 2.4 net, and 2.4 × 1.22 = 2.928, rounded to 2.93; the cash payment of 3 is more
    // than the total.
    inv.total = 2.93;
    inv.payments = {InvoicePayment{QStringLiteral("cash"), 3, {}}};
    return buildReceiptBytes(inv, std::nullopt, PaperWidth::Mm80);
}

} // namespace

// ---------------------------------------------------------------- TCP

TEST(NetworkTransport, ReceiptAndPulseArriveByteForByte)
{
    ByteSink sink;
    ASSERT_TRUE(sink.isListening());
    testsupport::TempDir tmp;
    AppSettings settings(tmp.path(QStringLiteral("s.ini")));
    settings.posHost = QStringLiteral("127.0.0.1");
    settings.posPort = sink.serverPort();
    PosPrinter printer = receiptPrinterFrom(settings);
    // No connection type is set here, yet the printer built from these settings must use TCP.
    ASSERT_NE(nullptr, dynamic_cast<NetworkPosTransport *>(printer.transport.get()));

    const QByteArray receipt = sampleReceipt();
    await(printer.transport->connect());
    await(printer.transport->write(receipt));
    await(printer.transport->write(buildDrawerKickBytes()));
    await(printer.transport->disconnect());
    const QByteArray want = receipt + buildDrawerKickBytes();
    // The listener runs on this thread, so the event loop must turn until every byte is read; a
    // finished disconnect does not mean the sink has read everything.
    EXPECT_TRUE(waitFor([&] { return sink.received.size() >= want.size(); }));
    EXPECT_EQ(want.toHex(' '), sink.received.toHex(' '));
    // Both writes share the one connection, unlike the printer queue, where each write is its own
    // job.
    EXPECT_EQ(1, sink.connections);
    // Closed and forgotten: a further write is refused, a further disconnect does nothing.
    EXPECT_EQ("Not connected", failure<PosStateError>(printer.transport->write("x")));
    await(printer.transport->disconnect());
}

TEST(NetworkTransport, NoListenerGivesTheSocketsError)
{
    // The port comes from a listener that is destroyed at the end of the block, so nothing accepts
    // on it when connect runs.
    quint16 port = 0;
    {
        ByteSink closed;
        port = closed.serverPort();
    }
    NetworkPosTransport t(QStringLiteral("127.0.0.1"), port);
    EXPECT_EQ("Connection refused", failure(t.connect()));
    // Failed connect leaves it unconnected.
    EXPECT_FALSE(t.isConnected());
    EXPECT_EQ("Not connected", failure<PosStateError>(t.write("x")));
    await(t.disconnect());
}

TEST(NetworkTransport, PeerThatGoesAwayFailsTheWrite)
{
    auto sink = std::make_unique<ByteSink>();
    NetworkPosTransport t(QStringLiteral("127.0.0.1"), sink->serverPort());
    await(t.connect());
    ASSERT_TRUE(waitFor([&] { return sink->connections == 1; }));
    // Destroying the sink also closes the connection the transport holds, so the transport now has
    // no peer.
    sink.reset(); // closes the accepted socket
    // The first writes may still be taken by the system; a reset peer fails one soon after.
    std::string err = "(no error)";
    // Tries at most 50 writes of 64 KiB each (3.2 MiB in all) and stops at the first one that
    // fails.
    for (int i = 0; i < 50 && err == "(no error)"; ++i)
        err = failure(t.write(QByteArray(64 * 1024, 'x')));
    EXPECT_NE("(no error)", err);
    await(t.disconnect());
}

TEST(NetworkTransport, WithoutItsModuleTheConnectFailsAndSaysWhy)
{
    ByteSink sink;
    const testsupport::NoModules none;
    // The test proves something only when the network module is still unloaded; otherwise it is
    // skipped.
    if (!none.missing("network"))
        GTEST_SKIP() << "the network module was loaded before this test";
    NetworkPosTransport t(QStringLiteral("127.0.0.1"), sink.serverPort());
    const std::string err = failure(t.connect());
    EXPECT_NE(err.find("network could not be loaded"), std::string::npos) << err;
    EXPECT_FALSE(t.isConnected());
    EXPECT_EQ("Not connected", failure<PosStateError>(t.write("x")));
    await(t.disconnect());
    // The failed connect must not have reached the listener at all.
    EXPECT_EQ(0, sink.connections);
}

TEST(Transports, WriteBeforeConnectIsRefusedAndDisconnectDoesNothing)
{
    NetworkPosTransport network(QStringLiteral("127.0.0.1"), 9100);
    WindowsUsbPosTransport queue(QStringLiteral("receipts"));
    WindowsSerialPosTransport serial(QStringLiteral("/dev/ttyS0"));
    // All three transports, never connected, must refuse a write with PosStateError, and two
    // disconnects in a row must both finish quietly.
    for (PosTransport *t : std::initializer_list<PosTransport *>{&network, &queue, &serial}) {
        EXPECT_EQ("Not connected", failure<PosStateError>(t->write(buildDrawerKickBytes())));
        await(t->disconnect());
        await(t->disconnect());
    }
}

// ---------------------------------------------------------------- choosing the transport

TEST(TransportRule, ConnectionTypeAndPaperWidthFromSettings)
{
    testsupport::TempDir tmp;
    AppSettings s(tmp.path(QStringLiteral("s.ini")));
    s.posHost = QStringLiteral(" 10.0.0.5 ");
    s.posPort = 9101;
    s.posWindowsPrinterName = QStringLiteral("Receipts");
    s.posComPort = QStringLiteral("COM3");
    s.kotHost = QStringLiteral("10.0.0.6");
    s.kotPort = 9102;
    s.kotWindowsPrinterName = QStringLiteral("Kitchen");
    s.kotComPort = QStringLiteral("COM4");

    struct Case
    {
        const char *connType;
        const char *paper;
        const char *kind;
        PaperWidth want;
    };
    // Traced: "wifi" is not a known type and falls back to TCP, and "58mm" is not exactly "58", so
    // the width is 80 mm. An empty type gives TCP at 80 mm, "bluetooth" gives the serial
    // transport, and "USB" in upper case is not matched, so it gives TCP.
    const Case cases[] = {
        {"network", "80", "network", PaperWidth::Mm80},  {"usb", "58", "usb", PaperWidth::Mm58},
        {"bluetooth", "80", "serial", PaperWidth::Mm80}, {"wifi", "58mm", "network", PaperWidth::Mm80},
        {"", "", "network", PaperWidth::Mm80},           {"USB", "58", "network", PaperWidth::Mm58},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.connType) + " / " + c.paper);
        // Both printers get the same type and width, so each case checks the receipt rule and the
        // kitchen rule together.
        s.posConnType = s.kotConnType = QString::fromLatin1(c.connType);
        s.posPaperWidth = s.kotPaperWidth = QString::fromLatin1(c.paper);
        const PosPrinter receipt = receiptPrinterFrom(s);
        const PosPrinter kitchen = kitchenPrinterFrom(s);
        EXPECT_EQ(c.want, receipt.paperWidth);
        EXPECT_EQ(c.want, kitchen.paperWidth);
        const std::string kind = c.kind;
        if (kind == "network") {
            auto *r = dynamic_cast<NetworkPosTransport *>(receipt.transport.get());
            auto *k = dynamic_cast<NetworkPosTransport *>(kitchen.transport.get());
            ASSERT_TRUE(r && k);
            // Taken as stored: the settings screen trims when it saves.
            EXPECT_EQ(QStringLiteral(" 10.0.0.5 "), r->host());
            EXPECT_EQ(9101, r->port());
            EXPECT_EQ(QStringLiteral("10.0.0.6"), k->host());
            EXPECT_EQ(9102, k->port());
        } else if (kind == "usb") {
            auto *r = dynamic_cast<WindowsUsbPosTransport *>(receipt.transport.get());
            auto *k = dynamic_cast<WindowsUsbPosTransport *>(kitchen.transport.get());
            ASSERT_TRUE(r && k);
            EXPECT_EQ(QStringLiteral("Receipts"), r->printerName());
            EXPECT_EQ(QStringLiteral("Kitchen"), k->printerName());
        } else {
            auto *r = dynamic_cast<WindowsSerialPosTransport *>(receipt.transport.get());
            auto *k = dynamic_cast<WindowsSerialPosTransport *>(kitchen.transport.get());
            ASSERT_TRUE(r && k);
            EXPECT_EQ(QStringLiteral("COM3"), r->portName());
            EXPECT_EQ(QStringLiteral("COM4"), k->portName());
        }
    }
    EXPECT_EQ(PaperWidth::Mm58, paperWidthFrom(QStringLiteral("58")));
    // Only the exact text "58" selects 58 mm; a leading space is not trimmed and gives the 80 mm
    // default.
    EXPECT_EQ(PaperWidth::Mm80, paperWidthFrom(QStringLiteral(" 58")));
}

TEST(TransportRule, PortOutsideTheRangeFailsInConnect)
{
    // 70000 is above the largest TCP port, 65535. The constructor keeps it, and the failure, which
    // quotes the number, comes from connect.
    NetworkPosTransport t(QStringLiteral("127.0.0.1"), 70000);
    EXPECT_EQ("Invalid port: 70000", failure(t.connect()));
    await(t.disconnect());
}

// ---------------------------------------------------------------- serial port

TEST(SerialTransport, WithoutItsModuleThePortListIsEmptyAndAPortSaysWhy)
{
    const testsupport::NoModules none;
    if (!none.missing("serial"))
        GTEST_SKIP() << "the serial module was loaded before this test";
    // Without the serial module no ports are listed, and connecting names the module that could
    // not be loaded.
    EXPECT_TRUE(listSerialPorts().isEmpty());
    WindowsSerialPosTransport t(QStringLiteral("/dev/ttyS0"));
    EXPECT_NE(failure(t.connect()).find("The module serial could not be loaded"), std::string::npos);
    EXPECT_EQ("Not connected", failure<PosStateError>(t.write("x")));
    await(t.disconnect());
}

TEST(SerialTransport, PortListNamesDeviceNodes)
{
    // On a machine without serial ports the list is empty, and the loop checks nothing.
    const QStringList ports = listSerialPorts();
    for (const QString &p : ports) {
        EXPECT_TRUE(p.startsWith(QLatin1String("/dev/"))) << p.toStdString();
        EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
    }
}

TEST(SerialTransport, UnknownPortGivesTheLibrarysError)
{
    // The library turns down a name without a serial device behind it as an invalid argument.
    for (const char *name : {"/dev/ttyNoSuchPort", "COM7", ""}) {
        // The names include a Windows-style "COM7" and an empty name, and each must fail with the
        // same library message.
        WindowsSerialPosTransport t(QString::fromLatin1(name));
        EXPECT_EQ("Invalid arguments were passed to the function", failure(t.connect())) << name;
        EXPECT_EQ("Not connected", failure<PosStateError>(t.write("x")));
        await(t.disconnect());
    }
}

// ---------------------------------------------------------------- printer queue

// One private CUPS server for the suite, with a raw queue "receipts" that delivers to a
// listener on 127.0.0.1.
class PrinterQueue : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        cups = new PrivateCups;
        sink = new ByteSink;
        // Ready only when the server started and the raw queue was added; the queue's socket URI
        // points at the sink's port.
        ready = cups->start() &&
                cups->addRawQueue(QStringLiteral("receipts"),
                                  QStringLiteral("socket://127.0.0.1:%1").arg(sink->serverPort()));
        if (ready)
            qputenv("CUPS_SERVER", QFile::encodeName(cups->socketPath()));
    }
    static void TearDownTestSuite()
    {
        delete cups;
        delete sink;
        cups = nullptr;
        sink = nullptr;
        // Clears the variable so later suites do not reach a server that no longer exists.
        qunsetenv("CUPS_SERVER");
    }
    void SetUp() override
    {
        // Each test stops at once if the suite set-up failed, and reports the server's error.
        ASSERT_TRUE(ready) << cups->error().toStdString();
        // Clears the shared sink so that byte and connection counts belong to this test alone.
        sink->received.clear();
        sink->connections = 0;
    }
    // Runs the event loop until the listener holds `size` bytes and every job has closed.
    static bool receive(qsizetype size, int jobs)
    {
        // A job is counted by its connection, since each raw job opens its own connection to the
        // socket URI.
        return waitFor([&] { return sink->received.size() >= size && sink->connections >= jobs; }, 30000);
    }

    static inline PrivateCups *cups = nullptr;
    static inline ByteSink *sink = nullptr;
    static inline bool ready = false;
};

TEST_F(PrinterQueue, ListsTheQueues)
{
    // The private server holds only the one queue added in the suite set-up.
    const QStringList names = await(listWindowsPrinters());
    EXPECT_EQ(QStringList{QStringLiteral("receipts")}, names);
}

TEST_F(PrinterQueue, EachWriteIsOneRawJobArrivingByteForByte)
{
    testsupport::TempDir tmp;
    AppSettings settings(tmp.path(QStringLiteral("s.ini")));
    // "usb" selects the printer-queue transport, which sends to the named queue on the private
    // server.
    settings.posConnType = QStringLiteral("usb");
    settings.posWindowsPrinterName = QStringLiteral("receipts");
    PosPrinter printer = receiptPrinterFrom(settings);
    const QByteArray receipt = sampleReceipt();
    await(printer.transport->connect());
    await(printer.transport->write(receipt), 30000);
    // Waiting for the first job before the second write keeps the receipt ahead of the drawer kick
    // in the sink's bytes.
    ASSERT_TRUE(receive(receipt.size(), 1));
    await(printer.transport->write(buildDrawerKickBytes()), 30000);
    await(printer.transport->disconnect());
    // Takes the drawer kick as 5 bytes for the wait; the hex comparison after it checks the actual
    // bytes.
    ASSERT_TRUE(receive(receipt.size() + 5, 2));
    EXPECT_EQ((receipt + buildDrawerKickBytes()).toHex(' '), sink->received.toHex(' '));
    EXPECT_EQ(2, sink->connections);
    EXPECT_EQ("Not connected", failure<PosStateError>(printer.transport->write("x")));
}

TEST_F(PrinterQueue, UnknownQueueFailsInConnectWithItsName)
{
    for (const char *name : {"nope", ""}) {
        WindowsUsbPosTransport t(QString::fromLatin1(name));
        // The message quotes the name even when it is empty, as in Could not open printer "".
        EXPECT_EQ("Could not open printer \"" + std::string(name) + "\"", failure(t.connect()));
        EXPECT_EQ("Not connected", failure<PosStateError>(t.write("x")));
        await(t.disconnect());
    }
}

// The Windows spooler code, cross-built, run under Wine against the same CUPS server: Wine's
// spooler lists the CUPS queues and hands raw jobs to them.
TEST_F(PrinterQueue, WindowsSpoolerCodeUnderWine)
{
#ifndef TILLORA_SPOOLER_PROBE
    GTEST_SKIP() << "no mingw-w64 cross compiler: the spooler probe was not built";
#else
    const QString probe = QStringLiteral(TILLORA_SPOOLER_PROBE);
    // Tries the usual install path first, then falls back to a lookup on PATH.
    QString wine = QStringLiteral("/usr/lib/wine/wine64");
    if (!QFile::exists(wine))
        wine = QStandardPaths::findExecutable(QStringLiteral("wine64"));
    if (wine.isEmpty() || !QFile::exists(wine))
        GTEST_SKIP() << "wine64 is not installed";
    ASSERT_TRUE(QFile::exists(probe)) << probe.toStdString();

    testsupport::TempDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fresh prefix in the temporary directory keeps the run apart from any user prefix and is
    // removed with it.
    env.insert(QStringLiteral("WINEPREFIX"), tmp.path(QStringLiteral("wine")));
    env.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    // No Mono or Gecko set-up in the new prefix.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    // Wine's spooler reads this variable and so lists and prints to the private server's queues.
    env.insert(QStringLiteral("CUPS_SERVER"), cups->socketPath());
    // With no display, Wine runs without trying to open windows.
    env.remove(QStringLiteral("DISPLAY"));

    const QByteArray receipt = sampleReceipt();
    QProcess run;
    run.setProcessEnvironment(env);
    // The probe is given the queue name, the receipt as hex, and a queue name that does not exist.
    // It is expected to print "queue receipts", "wrote N" and the open error for "nope".
    run.start(wine, {probe, QStringLiteral("receipts"), QString::fromLatin1(receipt.toHex()),
                     QStringLiteral("nope")});
    ASSERT_TRUE(run.waitForStarted(10000));
    // The listener lives on this thread: keep the event loop running while Wine works.
    ASSERT_TRUE(waitFor([&] { return run.state() == QProcess::NotRunning; }, 180000));
    const QString out = QString::fromLocal8Bit(run.readAllStandardOutput());
    // Windows text output ends its lines with CR LF.
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Trimming removes the CR left over from each CR LF line end.
    for (QString &l : lines)
        l = l.trimmed();

    // The prefix's wine server, started by this run, goes with the prefix.
    QProcess stopServer;
    stopServer.setProcessEnvironment(env);
    QString server = QFileInfo(wine).dir().filePath(QStringLiteral("wineserver"));
    // Stops the server before the assertions below, so a failed ASSERT cannot leave it running on
    // a removed prefix.
    stopServer.start(server, {QStringLiteral("-k")});
    stopServer.waitForFinished(20000);

    // On a nonzero exit, the probe's output and error text are attached to the failure.
    EXPECT_EQ(0, run.exitCode()) << out.toStdString() << run.readAllStandardError().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("queue receipts"))) << out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("wrote %1").arg(receipt.size()))) << out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("missing Could not open printer \"nope\"")))
        << out.toStdString();
    // The probe's one write must arrive as a single job holding exactly the receipt bytes.
    ASSERT_TRUE(receive(receipt.size(), 1));
    EXPECT_EQ(receipt.toHex(' '), sink->received.toHex(' '));
#endif
}
