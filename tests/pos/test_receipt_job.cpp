/*
 * Runs the print job end to end against two local TCP listeners, one standing for the receipt
 * printer and one for the kitchen printer, with settings and a database in a temporary directory.
 * The fixture stores one paid document, reads it back and points both printers at the listeners.
 * print() starts a job and waits for its two futures, where no value means the printer took the
 * bytes and a string is the error text. Each test compares what the listeners received with what
 * the builders produce for the same document, and counts connections. The last tests check error
 * texts and a transport disconnected from within its own failed connect.
 */
#include "byte_sink.h"
#include "data/db.h"
#include "db_support.h"
#include "pos/pos_transport_base.h"
#include "pos/receipt_builder.h"
#include "pos/receipt_job.h"
#include "data/settings.h"
#include "test_support.h"

#include <QTest>
#include <gtest/gtest.h>

using testsupport::await;
using testsupport::waitFor;

namespace {

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port; closing the server at once leaves that port with no
    // listener, so a connection to it is refused.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

class ReceiptJob : public ::testing::Test
{
public:
    // Declared before settings and db, because members are built in declaration order and both
    // take their paths from tmp.
    testsupport::TempDir tmp;
    AppSettings settings{tmp.path("settings.ini")};
    AppDb db{tmp.path("korvanta.db")};
    // Each sink has its own port and records every byte and connection it receives.
    ByteSink receiptSink, kitchenSink;
    Invoice doc;

    void SetUp() override
    {
        settings.bizName = QStringLiteral("Trattoria");
        settings.posHost = QStringLiteral("127.0.0.1");
        // The receipt printer goes to one sink and the kitchen printer to the other.
        settings.posPort = receiptSink.serverPort();
        settings.kotHost = QStringLiteral("127.0.0.1");
        settings.kotPort = kitchenSink.serverPort();
        // The kitchen paper is 58 mm, which is why ticket() builds with Mm58.
        settings.kotPaperWidth = QStringLiteral("58");
        Invoice d;
        d.number = QStringLiteral("R-1");
        d.docType = QStringLiteral("receipt");
        d.date = QDateTime(QDate(2025, 3, 3), QTime(12, 30));
        InvoiceLine l;
        l.name = QStringLiteral("Pizza");
        l.qty = 2;
        l.price = 8;
        l.taxPercent = 10;
        l.notes = QStringLiteral("no olives");
        d.lines = {l};
        d.subtotal = 16;
        // 17.6 is 16 plus 10 % tax, paid by one cash payment of the full total.
        d.total = 17.6;
        d.payments = {InvoicePayment{QStringLiteral("cash"), 17.6, {}}};
        // The document is inserted and read back, so doc carries the id and the stored values the
        // job will print.
        const qint64 id = await(dbsupport::insertInvoice(db, d, settings));
        doc = *await(db.invoice(id));
    }

    void restaurant(bool withTab)
    {
        settings.businessType = QStringLiteral("restaurant");
        settings.kotEnabled = true;
        if (withTab) {
            // Opening a tab and closing it with this document makes it a document that closed a
            // tab, which the kitchen ticket needs.
            const qint64 tab = await(db.openTab(QStringLiteral("Table 4")));
            await(dbsupport::closeTab(db, tab, *doc.id));
        }
    }

    // The bytes the job is expected to send for the same document, built with the same papers and
    // settings.
    QByteArray receipt() const { return buildReceiptBytes(doc, std::nullopt, PaperWidth::Mm80, settings); }
    QByteArray ticket() const { return buildKotBytes(doc, PaperWidth::Mm58); }

    struct Outcome
    {
        std::optional<QString> receipt, kitchen;
    };
    // Starts one print run and waits up to 30 s for each of its futures.
    Outcome print()
    {
        ReceiptPrintRun run = printDocumentReceipt(db, settings, doc, std::nullopt);
        Outcome o;
        o.receipt = await(run.receipt, 30000);
        o.kitchen = await(run.kitchen, 30000);
        return o;
    }
};

} // namespace

TEST_F(ReceiptJob, TheReceiptThenThePulseAsASecondWriteOnOneConnection)
{
    settings.autoOpenDrawer = true;
    const Outcome o = print();
    // No error is reported for either printer.
    EXPECT_EQ(o.receipt, std::nullopt);
    EXPECT_EQ(o.kitchen, std::nullopt);
    const QByteArray expected = receipt() + buildDrawerKickBytes();
    // Waits until enough bytes have arrived; the next check then requires exactly the receipt
    // followed by the pulse.
    ASSERT_TRUE(waitFor([&] { return receiptSink.received.size() >= expected.size(); }));
    EXPECT_EQ(receiptSink.received, expected);
    // The pulse goes over the same connection as the receipt.
    EXPECT_EQ(receiptSink.connections, 1);
    EXPECT_EQ(kitchenSink.connections, 0) << "retail mode prints no kitchen ticket";

    // Without automatic opening there is no pulse.
    receiptSink.received.clear();
    settings.autoOpenDrawer = false;
    EXPECT_EQ(print().receipt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return receiptSink.received.size() >= receipt().size(); }));
    // A short wait lets any extra bytes, such as a pulse, arrive before the exact comparison.
    QTest::qWait(50);
    EXPECT_EQ(receiptSink.received, receipt());
}

TEST_F(ReceiptJob, APrinterThatIsOffSaysWhyTheKitchenIsStillTriedAndALaterPressPrints)
{
    restaurant(true);
    // The receipt printer is pointed at a port nobody listens on.
    settings.posPort = closedPort();
    const Outcome o = print();
    ASSERT_TRUE(o.receipt.has_value());
    EXPECT_FALSE(o.receipt->isEmpty());
    EXPECT_TRUE(o.receipt->contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << o.receipt->toStdString();
    EXPECT_EQ(o.kitchen, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return kitchenSink.received.size() >= ticket().size(); }));
    EXPECT_EQ(kitchenSink.received, ticket());

    // The printer is back: the same document prints on the next press.
    settings.posPort = receiptSink.serverPort();
    kitchenSink.received.clear();
    EXPECT_EQ(print().receipt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return receiptSink.received.size() >= receipt().size(); }));
    EXPECT_EQ(receiptSink.received, receipt());
    ASSERT_TRUE(waitFor([&] { return kitchenSink.received.size() >= ticket().size(); }));
    EXPECT_EQ(kitchenSink.received, ticket());
}

TEST_F(ReceiptJob, TheKitchenTicketOnlyForADocumentThatClosedATab)
{
    restaurant(false);
    Outcome o = print();
    EXPECT_EQ(o.receipt, std::nullopt);
    EXPECT_EQ(o.kitchen, std::nullopt);
    // A short wait, so that a late kitchen connection would still be counted.
    QTest::qWait(50);
    EXPECT_EQ(kitchenSink.connections, 0);

    // Kitchen printing off: no ticket even for a tab.
    const qint64 tab = await(db.openTab(QStringLiteral("Table 9")));
    await(dbsupport::closeTab(db, tab, *doc.id));
    // Even with a closed tab, turning kitchen printing off sends nothing.
    settings.kotEnabled = false;
    print();
    QTest::qWait(50);
    EXPECT_EQ(kitchenSink.connections, 0);
}

TEST_F(ReceiptJob, AFailingKitchenPrinterIsReportedApart)
{
    restaurant(true);
    // Only the kitchen printer fails; its error comes back in the kitchen future while the receipt
    // still prints.
    settings.kotPort = closedPort();
    const Outcome o = print();
    EXPECT_EQ(o.receipt, std::nullopt);
    ASSERT_TRUE(o.kitchen.has_value());
    EXPECT_FALSE(o.kitchen->isEmpty());
    ASSERT_TRUE(waitFor([&] { return receiptSink.received.size() >= receipt().size(); }));
}

TEST_F(ReceiptJob, TwoPressesPrintEverythingTwiceAndARunOutlivesItsCaller)
{
    restaurant(true);
    settings.autoOpenDrawer = true;
    {
        // Nobody listens to these runs any more: they still finish and disconnect.
        printDocumentReceipt(db, settings, doc, std::nullopt);
        printDocumentReceipt(db, settings, doc, std::nullopt);
    }
    const QByteArray once = receipt() + buildDrawerKickBytes();
    ASSERT_TRUE(waitFor([&] { return receiptSink.received.size() >= 2 * once.size(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return kitchenSink.received.size() >= 2 * ticket().size(); }, 10000));
    EXPECT_EQ(receiptSink.connections, 2);
    EXPECT_EQ(kitchenSink.connections, 2);
    // Exactly two receipts with their pulses, nothing more.
    EXPECT_EQ(receiptSink.received.size(), 2 * once.size());
    EXPECT_EQ(kitchenSink.received, ticket() + ticket());
}

TEST(PrinterErrorText, AStateErrorReadsBadState)
{
    // Only a state error gets the "Bad state: " prefix; the other errors read as their bare
    // message.
    EXPECT_EQ(printerErrorText(std::make_exception_ptr(PosStateError("Not connected"))),
              QStringLiteral("Bad state: Not connected"));
    EXPECT_EQ(printerErrorText(std::make_exception_ptr(PosTransportError("Could not open COM9"))),
              QStringLiteral("Could not open COM9"));
    EXPECT_EQ(printerErrorText(std::make_exception_ptr(DbError("disk I/O error"))),
              QStringLiteral("disk I/O error"));
}

namespace {
QStringList g_warnings;
// By QtMsgType's values this keeps every message type except debug, info included.
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type >= QtWarningMsg)
        g_warnings << msg;
}
} // namespace

TEST(NetworkTransportFailure, ADisconnectRightAfterAFailedConnectFindsNothingPending)
{
    NetworkPosTransport t(QStringLiteral("127.0.0.1"), closedPort());
    bool ended = false;
    g_warnings.clear();
    // Warnings are collected only while this handler is installed; the old one is restored before
    // the checks.
    QtMessageHandler old = qInstallMessageHandler(keepWarnings);
    // The continuation runs inside the socket's error signal and disconnects at once.
    auto f = t.connect().then(qApp, [&](QFuture<void> r) {
        try {
            // Rethrows the failed connect so it can be caught and ignored here.
            r.waitForFinished();
        } catch (const PosTransportError &) {
        }
        t.disconnect();
        ended = true;
    });
    waitFor([&] { return ended; });
    // A short extra wait catches warnings raised after the continuation has run.
    QTest::qWait(20);
    qInstallMessageHandler(old);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(t.isConnected());
    // The disconnect inside the error signal must log no warning.
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QStringLiteral(" | ")).toStdString();
}
