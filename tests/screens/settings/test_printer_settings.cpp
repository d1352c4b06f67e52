#include "byte_sink.h"
#include "data/db.h"
#include "text/l10n.h"
#include "modal_helpers.h"
#include "pos/receipt_builder.h"
#include "private_cups.h"
#include "screens/settings/printer_settings_screen.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "test_support.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// The screen's clock always returns this instant, so the test invoice it prints can be rebuilt
// byte for byte with testPrintInvoice(kNow).
const QDateTime kNow(QDate(2024, 3, 4), QTime(9, 30), Qt::LocalTime);

// Toasts are QLabels named "toast" on the top-level window rather than on the screen itself; the
// newest one is the last child found, and an empty string means none has appeared yet.
QString toastIn(QWidget *w)
{
    const QList<QLabel *> all = w->window()->findChildren<QLabel *>("toast");
    return all.isEmpty() ? QString() : all.last()->text();
}

} // namespace

// Members are built in declaration order: tmp must exist before storePath, settings and db take
// paths inside it.
class PrinterSettingsTest : public ::testing::Test
{
protected:
    TempDir tmp;
    QString storePath = tmp.path("settings.ini");
    AppSettings settings{storePath};
    AppDb db{tmp.path("tillora.db")};
    ActiveStaffSession session;
    // Local TCP listener that stands in for a network printer; it records every byte received and
    // counts connections.
    ByteSink sink;
    // QPointer so that a test may delete the screen itself and TearDown's delete then sees null
    // instead of a dangling pointer.
    QPointer<PrinterSettingsScreen> screen;

    void SetUp() override
    {
        settings.bizName = QStringLiteral("Caffè Aurora");
        settings.bizAddress = QStringLiteral("Via Roma 1");
        settings.bizPhone = QStringLiteral("+39 06 1234");
        settings.posHost = QStringLiteral("192.0.2.1");
        settings.posPort = 9999;
        // Written to disk before the screen opens, so the form starts from these values and
        // stored() can tell whether a later action changed them.
        settings.save();
    }
    void TearDown() override { delete screen; }

    void open()
    {
        // Reopening within a test replaces the old screen, which lets a test change settings and
        // see the screen read them afresh.
        delete screen;
        screen = new PrinterSettingsScreen(db, session, settings, [] { return kNow; });
        screen->resize(800, 900);
        screen->show();
    }
    QLineEdit *field(const char *name) const { return screen->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return screen->findChild<QPushButton *>(name); }
    void set(const char *name, const QString &text) const { field(name)->setText(text); }
    // Asserting visibility first keeps a click on a hidden button, which would do nothing, from
    // passing silently.
    void click(const char *name) const
    {
        QPushButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // What the store holds on disk for `key`.
    QVariant stored(const char *key) const
    {
        // A separate QSettings reading the same file shows what was actually written, independent
        // of the in-memory AppSettings.
        QSettings s(storePath, QSettings::IniFormat);
        return s.value(QString::fromLatin1(key));
    }
    // A run counts as finished only when the screen is no longer busy and a toast has appeared,
    // waiting at most 15 seconds.
    bool settled() const
    {
        return waitFor([this] { return !screen->busy() && !toastIn(screen).isEmpty(); }, 15000);
    }
    // The prefix picks the section ("pos" or "kot"), so "kot" fills kotHost and kotPort. The host
    // is given with spaces around it, so the screen must trim it before connecting.
    void pointAtSink(const char *prefix = "pos")
    {
        set(QByteArray(prefix).append("Host").constData(), QStringLiteral(" 127.0.0.1 "));
        set(QByteArray(prefix).append("Port").constData(), QString::number(sink.serverPort()));
    }
    // The kitchen test button exists only in restaurant mode, so it joins the check only when
    // found; all present test buttons must agree.
    bool testsEnabled() const
    {
        bool all = button("testPrint")->isEnabled() && button("openDrawer")->isEnabled();
        if (QPushButton *kot = button("testPrintKot"))
            all = all && kot->isEnabled();
        return all;
    }
};

// The test print must take host, port and paper width from the form without saving them, while the
// business texts come from the saved settings.
TEST_F(PrinterSettingsTest, ATestPrintUsesTheUnsavedFormAndStoresNothing)
{
    open();
    EXPECT_EQ(field("posHost")->text(), "192.0.2.1");
    EXPECT_EQ(field("posPort")->text(), "9999");
    pointAtSink();
    click("posPaper_58");
    click("testPrint");
    // The busy state starts synchronously with the click, before any network traffic.
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(testsEnabled());
    // A second click while one runs starts nothing.
    QTest::mouseClick(button("openDrawer"), Qt::LeftButton);
    screen->findChild<QPushButton *>("testPrint")->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(toastIn(screen), L10n::t("printSucceeded"));
    EXPECT_TRUE(testsEnabled());

    // The expected bytes use 58 mm paper, as picked in the form, and settings for the header
    // texts, so both sources are checked in one comparison.
    const QByteArray expected =
        buildReceiptBytes(testPrintInvoice(kNow), std::nullopt, PaperWidth::Mm58, settings);
    ASSERT_TRUE(waitFor([&] { return sink.received.size() >= expected.size(); }));
    // Waits a little longer so that any stray bytes after the expected ones arrive and make the
    // hex comparison fail.
    QTest::qWait(100);
    EXPECT_EQ(sink.received.toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(sink.received.contains("TEST-0001"));
    EXPECT_TRUE(sink.received.contains("Test item"));
    EXPECT_TRUE(sink.received.contains("Via Roma 1")) << "the business texts are the saved ones";
    // One connection proves the extra clicks during the busy run sent nothing.
    EXPECT_EQ(sink.connections, 1);
    // The connection was closed after the write.
    auto sockets = sink.findChildren<QTcpSocket *>();
    EXPECT_TRUE(waitFor([&] {
        for (QTcpSocket *s : sink.findChildren<QTcpSocket *>())
            if (s->state() == QAbstractSocket::ConnectedState)
                return false;
        return true;
    }));

    EXPECT_EQ(settings.posHost, "192.0.2.1");
    EXPECT_EQ(stored("posHost").toString(), "192.0.2.1");
    EXPECT_EQ(stored("posPort").toLongLong(), 9999);
    // The 58 mm pick stayed in the form; the store keeps its width of "80".
    EXPECT_EQ(stored("posPaperWidth").toString(), "80");
}

// The drawer test must send the kick sequence alone, with no receipt before or after it.
TEST_F(PrinterSettingsTest, TheDrawerTestSendsOnlyThePulse)
{
    open();
    pointAtSink();
    click("openDrawer");
    ASSERT_TRUE(settled());
    EXPECT_EQ(toastIn(screen), L10n::t("printSucceeded"));
    ASSERT_TRUE(waitFor([&] { return sink.received.size() >= buildDrawerKickBytes().size(); }));
    QTest::qWait(100);
    EXPECT_EQ(sink.received.toHex(' '), buildDrawerKickBytes().toHex(' '));
}

TEST_F(PrinterSettingsTest, NoListenerShowsTheFailureAndGivesTheButtonsBack)
{
    // A port nobody listens on: take one and close it again.
    quint16 closed = 0;
    {
        // Listening on port 0 lets the OS choose a free port; leaving the block closes the server,
        // so the port is known and nothing answers on it.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    open();
    set("posHost", QStringLiteral("127.0.0.1"));
    set("posPort", QString::number(closed));
    click("testPrint");
    ASSERT_TRUE(settled());
    // The failure toast is "printFailed: " followed by a non-empty reason from the transport.
    EXPECT_TRUE(toastIn(screen).startsWith(L10n::t("printFailed") + ": ")) << toastIn(screen).toStdString();
    EXPECT_GT(toastIn(screen).size(), (L10n::t("printFailed") + ": ").size());
    // The buttons come back after a failure as they do after success.
    EXPECT_TRUE(testsEnabled());
}

TEST_F(PrinterSettingsTest, APortThatIsNotAWholeNumberIs9100)
{
    struct Case
    {
        QString text;
        qint64 port;
    };
    // Empty, non-numeric and fractional texts fall back to 9100, and surrounding spaces are
    // trimmed. Whole numbers outside the TCP range, such as 70000 or -1, are returned unchanged
    // for the transport to reject.
    for (const Case &c : {Case{"", 9100}, Case{"abc", 9100}, Case{" 9101 ", 9101}, Case{"91.5", 9100},
                          Case{"70000", 70000}, Case{"-1", -1}})
        EXPECT_EQ(PrinterSettingsScreen::portFrom(c.text), c.port) << c.text.toStdString();

    // The form's port gives the test's port and the stored one alike.
    for (const QString &text : {QString(), QStringLiteral("abc")}) {
        // Each case reopens the screen so the form starts from the store, which the previous case
        // may have rewritten.
        open();
        set("posHost", QStringLiteral("127.0.0.1"));
        set("posPort", text);
        click("printerSave");
        EXPECT_EQ(stored("posPort").toLongLong(), 9100) << text.toStdString();
        // The in-memory settings take the fallback port too, not only the file.
        EXPECT_EQ(settings.posPort, 9100);
        EXPECT_EQ(toastIn(screen), L10n::t("saved"));
    }
    // Out of range: the transport's own message shows.
    open();
    set("posHost", QStringLiteral("127.0.0.1"));
    set("posPort", QStringLiteral("70000"));
    click("testPrint");
    ASSERT_TRUE(settled());
    // 70000 reaches the transport unchanged, and its message is appended to the failure toast.
    EXPECT_EQ(toastIn(screen), L10n::t("printFailed") + ": Invalid port: 70000");
}

// With the default business type the kitchen widgets are never created, and saving the receipt
// section must leave every kot key exactly as stored.
TEST_F(PrinterSettingsTest, RetailModeHasNoKitchenSectionAndSaveKeepsItsValues)
{
    settings.kotEnabled = true;
    settings.kotHost = QStringLiteral("10.0.0.9");
    settings.kotPort = 9200;
    settings.kotConnType = QStringLiteral("bluetooth");
    settings.kotComPort = QStringLiteral("COM7");
    settings.kotPaperWidth = QStringLiteral("58");
    settings.save();
    open();
    EXPECT_EQ(button("testPrintKot"), nullptr);
    EXPECT_EQ(button("printerSaveKot"), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>("kotEnabled"), nullptr);
    // Switching to USB hides the host field, yet Save still writes its trimmed text.
    click("posConn_usb");
    set("posHost", QStringLiteral(" 10.1.1.1 "));
    click("printerSave");
    EXPECT_EQ(stored("posConnType").toString(), "usb");
    EXPECT_EQ(stored("posHost").toString(), "10.1.1.1") << "the hidden host is written, trimmed";
    EXPECT_EQ(stored("kotEnabled").toBool(), true);
    EXPECT_EQ(stored("kotHost").toString(), "10.0.0.9");
    EXPECT_EQ(stored("kotPort").toLongLong(), 9200);
    EXPECT_EQ(stored("kotConnType").toString(), "bluetooth");
    EXPECT_EQ(stored("kotComPort").toString(), "COM7");
    EXPECT_EQ(stored("kotPaperWidth").toString(), "58");
}

// In restaurant mode the kitchen section is shown, but its body stays hidden until the switch is
// on. Its test print sends the kitchen ticket layout, and only its own Save stores it.
TEST_F(PrinterSettingsTest, TheKitchenSectionFollowsItsSwitchAndPrintsTheTicket)
{
    settings.businessType = QStringLiteral("restaurant");
    settings.save();
    open();
    EXPECT_TRUE(screen->findChild<QWidget *>("kotEnabled")->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget *>("kotBody")->isVisible()) << "the switch is off";
    EXPECT_TRUE(button("printerSaveKot")->isVisible());
    // Clicked at (8, 8), inside the switch, because the default centre point may fall outside the
    // switch's drawn area.
    QTest::mouseClick(screen->findChild<QWidget *>("kotEnabled"), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_TRUE(screen->findChild<QWidget *>("kotBody")->isVisible());
    pointAtSink("kot");
    click("kotPaper_58");
    click("testPrintKot");
    EXPECT_FALSE(testsEnabled());
    ASSERT_TRUE(settled());
    EXPECT_EQ(toastIn(screen), L10n::t("printSucceeded"));
    // The kitchen ticket depends only on the invoice and paper width, not on the business
    // settings.
    const QByteArray expected = buildKotBytes(testPrintInvoice(kNow), PaperWidth::Mm58);
    ASSERT_TRUE(waitFor([&] { return sink.received.size() >= expected.size(); }));
    QTest::qWait(100);
    EXPECT_EQ(sink.received.toHex(' '), expected.toHex(' '));
    // The test print stored nothing, so the switch turned on in the form is still off on disk.
    EXPECT_FALSE(stored("kotEnabled").toBool());

    click("printerSaveKot");
    EXPECT_TRUE(stored("kotEnabled").toBool());
    EXPECT_EQ(stored("kotHost").toString(), "127.0.0.1");
    EXPECT_EQ(stored("kotPort").toLongLong(), sink.serverPort());
    EXPECT_EQ(stored("kotPaperWidth").toString(), "58");
    // Saving the kitchen section leaves the receipt printer's stored host alone.
    EXPECT_EQ(stored("posHost").toString(), "192.0.2.1");
}

TEST_F(PrinterSettingsTest, LeavingMidTestNeitherCrashesNorKeepsTheConnection)
{
    // A listener that takes the connection and never reads slowly enough to matter: the test
    // is still running when the screen goes.
    open();
    pointAtSink();
    click("testPrint");
    // The screen is destroyed while the print is still in flight; the listener must still see its
    // one connection closed afterwards.
    delete screen;
    ASSERT_TRUE(waitFor([&] { return sink.connections == 1; }));
    EXPECT_TRUE(waitFor([&] {
        const auto sockets = sink.findChildren<QTcpSocket *>();
        for (QTcpSocket *s : sockets)
            if (s->state() == QAbstractSocket::ConnectedState)
                return false;
        return true;
    }));
    // Gives late callbacks from the finished print a moment to run against the deleted screen.
    QTest::qWait(50);
}

TEST_F(PrinterSettingsTest, AFailedSaveKeepsTheFormAndPutsTheValuesBack)
{
    open();
    set("posHost", QStringLiteral("10.2.2.2"));
    // The store becomes a folder: it can't be written.
    QFile::remove(storePath);
    // A directory at the store's path makes writing the settings file fail.
    QDir().mkpath(storePath);
    click("printerSave");
    EXPECT_NE(toastIn(screen), L10n::t("saved"));
    EXPECT_FALSE(toastIn(screen).isEmpty());
    // The in-memory value is put back, while the field keeps what was typed so the user can retry.
    EXPECT_EQ(settings.posHost, "192.0.2.1") << "nothing is left for a later save to write unseen";
    EXPECT_EQ(field("posHost")->text(), "10.2.2.2");
}

// The same screen against a printer queue of a private CUPS server.
class PrinterSettingsQueueTest : public PrinterSettingsTest
{
protected:
    // Runs once for the whole suite: one CUPS server with one raw queue, "receipts", that forwards
    // jobs to queueSink.
    static void SetUpTestSuite()
    {
        // The CUPS library keeps the server it first used per thread: the pool's threads go,
        // so the listing asks this server.
        QThreadPool::globalInstance()->waitForDone();
        cups = new PrivateCups;
        queueSink = new ByteSink;
        ready = cups->start() &&
                cups->addRawQueue(QStringLiteral("receipts"),
                                  QStringLiteral("socket://127.0.0.1:%1").arg(queueSink->serverPort()));
        // The environment variable is set only when the server and queue came up; otherwise every
        // test fails in SetUp with the server's error.
        if (ready)
            qputenv("CUPS_SERVER", QFile::encodeName(cups->socketPath()));
    }
    static void TearDownTestSuite()
    {
        delete cups;
        delete queueSink;
        cups = nullptr;
        queueSink = nullptr;
        qunsetenv("CUPS_SERVER");
        // Clears out threads that used this server, so later suites do not reach a CUPS server
        // that has gone.
        QThreadPool::globalInstance()->waitForDone();
    }
    void SetUp() override
    {
        ASSERT_TRUE(ready) << cups->error().toStdString();
        PrinterSettingsTest::SetUp();
        // The listener is shared across the suite, so its bytes and connection count are reset
        // before each test.
        queueSink->received.clear();
        queueSink->connections = 0;
    }
    QComboBox *combo() const { return screen->findChild<QComboBox *>("posWindowsPrinter"); }

    static inline PrivateCups *cups = nullptr;
    static inline ByteSink *queueSink = nullptr;
    static inline bool ready = false;
};

TEST_F(PrinterSettingsQueueTest, APickedQueueReceivesTheReceiptByteForByte)
{
    open();
    click("posConn_usb");
    EXPECT_FALSE(field("posHost")->isVisible());
    ASSERT_TRUE(combo()->isVisible());
    // The queue list loads in the background; at most 15 seconds are given for it to show the
    // single queue.
    ASSERT_TRUE(waitFor([&] { return combo()->count() == 1; }, 15000));
    EXPECT_EQ(combo()->itemText(0), "receipts");
    // Nothing is preselected, even with only one queue listed.
    EXPECT_EQ(combo()->currentIndex(), -1);
    // Picked as a user does.
    combo()->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction, so
    // it is emitted by hand to reach the screen's handler.
    emit combo()->activated(0);
    EXPECT_EQ(screen->receiptForm().windowsPrinter, "receipts");
    click("testPrint");
    ASSERT_TRUE(waitFor([this] { return !screen->busy(); }, 30000));
    EXPECT_EQ(toastIn(screen), L10n::t("printSucceeded"));
    // The paper width is still the stored 80 mm, since only the connection type was changed.
    const QByteArray expected =
        buildReceiptBytes(testPrintInvoice(kNow), std::nullopt, PaperWidth::Mm80, settings);
    ASSERT_TRUE(waitFor([&] { return queueSink->received.size() >= expected.size(); }, 30000));
    QTest::qWait(100);
    EXPECT_EQ(queueSink->received.toHex(' '), expected.toHex(' '));

    click("printerSave");
    EXPECT_EQ(stored("posConnType").toString(), "usb");
    EXPECT_EQ(stored("posWindowsPrinterName").toString(), "receipts");
}

// A stored queue name missing from the list is shown as no selection, but it is still used to
// print and written back on Save.
TEST_F(PrinterSettingsQueueTest, AStoredQueueThatIsNotListedStaysChosen)
{
    settings.posConnType = QStringLiteral("usb");
    settings.posWindowsPrinterName = QStringLiteral("Kitchen Epson");
    settings.save();
    open();
    ASSERT_TRUE(waitFor([&] { return combo()->count() == 1; }, 15000));
    EXPECT_EQ(combo()->currentIndex(), -1);
    EXPECT_TRUE(combo()->currentText().isEmpty());
    click("testPrint");
    ASSERT_TRUE(waitFor([this] { return !screen->busy(); }, 30000));
    // The print goes to the stored name, and CUPS has no such queue.
    EXPECT_EQ(toastIn(screen), L10n::t("printFailed") + ": Could not open printer \"Kitchen Epson\"");
    click("printerSave");
    EXPECT_EQ(stored("posWindowsPrinterName").toString(), "Kitchen Epson");
}

// A stored connection type or paper width outside the offered ones shows the segment of what the
// transport does with it: any type but "usb" and "bluetooth" is the network printer, any width
// but "58" 80 mm paper. The stored value itself is written back unchanged until another is picked.
TEST_F(PrinterSettingsTest, AStoredValueOutsideTheOfferedOnesShowsTheSegmentInUse)
{
    // Checked per case: "bogus", empty and "USB" (case matters) fall back to network; "100", empty
    // and "58mm" fall back to 80.
    const struct
    {
        const char *conn, *paper, *connShown, *paperShown;
    } cases[] = {
        {"bogus", "100", "network", "80"}, {"", "", "network", "80"},         {"USB", "58mm", "network", "80"},
        {"usb", "58", "usb", "58"},        {"bluetooth", "80", "bluetooth", "80"},
    };
    settings.businessType = QStringLiteral("restaurant");
    settings.kotEnabled = true;
    // Each case is saved and the screen reopened, so the segments come from the store rather than
    // from earlier clicks.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.conn) + " / " + c.paper);
        settings.posConnType = settings.kotConnType = QString::fromLatin1(c.conn);
        settings.posPaperWidth = settings.kotPaperWidth = QString::fromLatin1(c.paper);
        settings.save();
        open();
        for (const char *prefix : {"pos", "kot"}) {
            SCOPED_TRACE(prefix);
            // Collects the checked buttons whose names start with the prefix and part, such as
            // "posConn_"; exactly one must be checked.
            auto checked = [&](const char *part) {
                QStringList on;
                for (QPushButton *b : screen->findChildren<QPushButton *>(
                         QRegularExpression(QStringLiteral("^%1%2_").arg(prefix, part))))
                    if (b->isChecked())
                        on << b->objectName();
                return on;
            };
            EXPECT_EQ(checked("Conn"), QStringList{QStringLiteral("%1Conn_%2").arg(prefix, c.connShown)});
            EXPECT_EQ(checked("Paper"), QStringList{QStringLiteral("%1Paper_%2").arg(prefix, c.paperShown)});
            // The host field is visible only when the network segment is shown.
            EXPECT_EQ(field(QByteArray(prefix).append("Host").constData())->isVisible(),
                      QString::fromLatin1(c.connShown) == "network");
        }
    }

    // "bogus" prints to the network printer on 80 mm paper, and Save keeps what is stored.
    settings.posConnType = QStringLiteral("bogus");
    settings.posPaperWidth = QStringLiteral("100");
    settings.save();
    open();
    pointAtSink();
    click("testPrint");
    ASSERT_TRUE(settled());
    EXPECT_EQ(toastIn(screen), L10n::t("printSucceeded"));
    const QByteArray expected =
        buildReceiptBytes(testPrintInvoice(kNow), std::nullopt, PaperWidth::Mm80, settings);
    ASSERT_TRUE(waitFor([&] { return sink.received.size() >= expected.size(); }));
    // Only the leading bytes are compared, because there is no extra wait here for trailing bytes.
    EXPECT_EQ(sink.received.left(expected.size()).toHex(' '), expected.toHex(' '));
    click("printerSave");
    EXPECT_EQ(stored("posConnType").toString(), "bogus");
    EXPECT_EQ(stored("posPaperWidth").toString(), "100");
}
