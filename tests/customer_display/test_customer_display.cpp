/*
 * These tests cover the customer display. They check the start arguments that pick the display
 * instance, money formatting, and the one-line JSON messages for totals and placement. They also
 * check the choice of a second monitor and the display window's labels. Finally they run the real
 * display process, which the main window starts, feeds line by line and ends by closing its write
 * channel. The monitor tests use Qt's offscreen platform, with two screens described in a JSON
 * file that is written while statics initialise.
 */
#include "customer_display/customer_display.h"
#include "customer_display/customer_display_screen.h"
#include "customer_display/display_messages.h"
#include "screens/documents/invoice_editor.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "base/start_arguments.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace testsupport;

namespace {

// Two monitors without a display server, set before the application starts: "main" and, to its
// right, "customer".
const bool kTwoScreens = [] {
    // Only in place of the plain offscreen platform the suite runs with, never of another.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    // An empty or "offscreen" value is replaced; any other platform the environment names is left
    // alone, and kTwoScreens is then false.
    if (platform && std::string(platform) != "offscreen" && std::string(platform) != "")
        return false;
    // The process id in the name keeps test processes that run at the same time from sharing one
    // screen file.
    const std::string path = "/tmp/tillora_display_screens_" + std::to_string(getpid()) + ".json";
    std::ofstream(path)
        << R"({"screens":[)"
        << R"({"name":"main","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
        << R"({"name":"customer","x":1280,"y":0,"width":800,"height":600,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    // The "customer" screen starts at x 1280, which is exactly where the 1280-wide "main" screen
    // ends, so the two sit side by side.
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    return true;
}();

// Returns null when no screen has the name, so callers assert on the result before using it.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

QString tilloraProgram()
{
    return QStringLiteral(TILLORA_BINARY_DIR "/tillora");
}

} // namespace

// bootstrap rejects these inputs: no arguments, a zero, text, and a fractional number. Parsing "1"
// gives an instance that is not the main window, and its currency is "$" unless a second argument
// names another.
TEST(CustomerDisplay, StartArgumentsChooseTheInstance)
{
    EXPECT_FALSE(CustomerDisplay::bootstrap({}));
    EXPECT_FALSE(CustomerDisplay::bootstrap({QStringLiteral("0")}));
    EXPECT_FALSE(CustomerDisplay::bootstrap({QStringLiteral("abc"), QStringLiteral("€")}));
    EXPECT_FALSE(CustomerDisplay::bootstrap({QStringLiteral("1.5")}));
    const StartArguments one = StartArguments::parse({QStringLiteral("1")});
    EXPECT_FALSE(one.isMainWindow());
    EXPECT_EQ(one.displayCurrency, QStringLiteral("$"));
    EXPECT_EQ(StartArguments::parse({QStringLiteral("1"), QStringLiteral("€")}).displayCurrency,
              QStringLiteral("€"));
}

TEST(CustomerDisplay, MoneyAsTheDisplayShowsIt)
{
    struct Case
    {
        double amount;
        const char *text;
    };
    // Trailing zeros are dropped and at most three decimals are kept, with rounding (1.23456 gives
    // 1.235). Groups of thousands take commas. -0.0001 shows as "€0" with no sign, a negative
    // amount puts its sign after the symbol, and 0.1 + 0.2 shows as 0.3 despite binary error.
    const Case cases[] = {{1234.5, "€1,234.5"},
                          {12, "€12"},
                          {12.2, "€12.2"},
                          {0, "€0"},
                          {1.23456, "€1.235"},
                          {-0.0001, "€0"},
                          {1234567.125, "€1,234,567.125"},
                          {-5, "€-5"},
                          {0.1 + 0.2, "€0.3"}};
    for (const Case &c : cases)
        EXPECT_EQ(display::displayMoney(QStringLiteral("€"), c.amount), QString::fromUtf8(c.text))
            << c.amount;
    EXPECT_EQ(display::displayMoney(QStringLiteral("$"), 10), QStringLiteral("$10"));
}

TEST(CustomerDisplay, ReadingMessages)
{
    using display::readMessage;
    using display::Totals;
    // Returns the Totals alternative of a parsed line, or nullopt when the line is rejected or
    // holds another message type.
    const auto totals = [](const char *line) -> std::optional<Totals> {
        const auto m = readMessage(QByteArray(line));
        if (!m || !std::holds_alternative<Totals>(*m))
            return std::nullopt;
        return std::get<Totals>(*m);
    };
    auto t = totals(R"({"name":"updateTotals","args":{"subtotal":10,"total":12.2,"lineCount":3}})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->lineCount, 3);
    EXPECT_EQ(t->subtotal, 10);
    EXPECT_EQ(t->total, 12.2);
    // Missing keys count 0; a fractional count is cut towards 0.
    t = totals(R"({"name":"updateTotals","args":{"lineCount":2.9}})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->lineCount, 2);
    EXPECT_EQ(t->total, 0);
    // 2.9 becomes 2 and -2.9 becomes -2, so the count is truncated toward zero, not floored.
    t = totals(R"({"name":"updateTotals","args":{"lineCount":-2.9}})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->lineCount, -2);
    // What is dropped.
    for (const char *bad :
         {R"({"name":"updateTotals","args":{"total":"12"}})", R"({"name":"updateTotals","args":[1,2,3]})",
          R"({"name":"updateTotals"})", R"({"name":"other","args":{"total":1}})", "not json", "", R"([1])",
          R"({"name":"updateTotals","args":{"lineCount":null}})"})
        EXPECT_FALSE(readMessage(QByteArray(bad)).has_value()) << bad;
    // A line written by the main window reads back as it was sent.
    t = totals(display::totalsLine(4, 100.125, 122).constData());
    // A line from totalsLine reads back with its count and subtotal unchanged, including the three
    // decimals of 100.125.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->lineCount, 4);
    EXPECT_EQ(t->subtotal, 100.125);
    const auto place = readMessage(display::placementLine({QPoint(1280, 0), QSize(800, 600)}));
    ASSERT_TRUE(place && std::holds_alternative<display::Placement>(*place));
    EXPECT_EQ(std::get<display::Placement>(*place).topLeft, QPoint(1280, 0));
    // A placement with a negative width is rejected as a whole.
    EXPECT_FALSE(readMessage(R"({"name":"place","args":{"x":0,"y":0,"width":-5,"height":10}})"));
}

TEST(CustomerDisplay, PlacementOnlyWithASecondMonitor)
{
    using display::Monitor;
    // With no monitors, or only one, there is no placement and the display is left where the
    // system puts it.
    EXPECT_FALSE(display::placementFor({}).has_value());
    EXPECT_FALSE(
        display::placementFor({Monitor{QRect(0, 0, 1280, 760), QRect(0, 0, 1280, 800)}}).has_value());
    // With two monitors the placement takes the second monitor's available top left, (1280, 30),
    // but its full size, 800 by 600.
    const auto p = display::placementFor({Monitor{QRect(0, 0, 1280, 760), QRect(0, 0, 1280, 800)},
                                          Monitor{QRect(1280, 30, 800, 570), QRect(1280, 0, 800, 600)}});
    ASSERT_TRUE(p);
    // The visible top left, the full size.
    EXPECT_EQ(p->topLeft, QPoint(1280, 30));
    EXPECT_EQ(p->size, QSize(800, 600));
}

TEST(CustomerDisplay, TheWindowShowsWhatItIsTold)
{
    CustomerDisplayScreen screen(QStringLiteral("€"));
    screen.show();
    auto *thanks = screen.findChild<QLabel *>("displayThankYou");
    auto *count = screen.findChild<QLabel *>("displayCount");
    auto *total = screen.findChild<QLabel *>("displayTotal");
    auto *subtotal = screen.findChild<QLabel *>("displaySubtotal");
    // Before any totals arrive, only the thank-you label shows.
    EXPECT_TRUE(thanks->isVisible());
    EXPECT_EQ(thanks->text(), QStringLiteral("Thank you!"));
    EXPECT_FALSE(total->isVisible());

    // One line gives the singular "item". Subtotal and total are both 10 here, and the subtotal
    // label stays hidden.
    screen.applyLine(display::totalsLine(1, 10, 10));
    EXPECT_FALSE(thanks->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("1 item"));
    EXPECT_EQ(total->text(), QStringLiteral("€10"));
    EXPECT_FALSE(subtotal->isVisible());

    // Now the subtotal, 10, differs from the total, 12.2, so the subtotal label shows.
    screen.applyLine(display::totalsLine(3, 10, 12.2));
    EXPECT_EQ(count->text(), QStringLiteral("3 items"));
    EXPECT_EQ(total->text(), QStringLiteral("€12.2"));
    EXPECT_TRUE(subtotal->isVisible());
    EXPECT_EQ(subtotal->text(), QStringLiteral("Subtotal: €10"));

    // Bad lines change nothing.
    screen.applyLine(R"({"name":"updateTotals","args":{"total":"x","lineCount":0}})");
    screen.applyLine("garbage");
    EXPECT_EQ(total->text(), QStringLiteral("€12.2"));
    // Both rejected lines left the stored totals and the labels as they were.
    EXPECT_EQ(screen.totals().lineCount, 3);

    // A count of zero brings the thank-you label back and hides the count.
    screen.applyLine(display::totalsLine(0, 0, 0));
    EXPECT_TRUE(thanks->isVisible());
    EXPECT_FALSE(count->isVisible());
}

TEST(CustomerDisplay, PlacedOnTheSecondMonitor)
{
    // The test skips if the environment named another platform or fewer than two screens exist.
    if (!kTwoScreens || QGuiApplication::screens().size() < 2)
        GTEST_SKIP() << "needs the two offscreen monitors of this program";
    QScreen *customer = screenNamed(QStringLiteral("customer"));
    ASSERT_NE(customer, nullptr);
    // What the main window would send, from the monitors in the order the system lists them.
    QList<display::Monitor> monitors;
    // Each Monitor takes the available geometry first and the full geometry second, as
    // placementFor expects.
    monitors << display::Monitor{screenNamed(QStringLiteral("main"))->availableGeometry(),
                                 screenNamed(QStringLiteral("main"))->geometry()};
    monitors << display::Monitor{customer->availableGeometry(), customer->geometry()};
    const auto placement = display::placementFor(monitors);
    ASSERT_TRUE(placement);
    CustomerDisplayScreen screen(QStringLiteral("€"));
    screen.show();
    screen.applyLine(display::placementLine(*placement));
    // Moving the window to another screen happens asynchronously, so the test polls until its
    // handle reports the customer screen.
    ASSERT_TRUE(waitFor([&] { return screen.windowHandle()->screen() == customer; }));
    EXPECT_EQ(screen.geometry(), QRect(QPoint(1280, 0), QSize(800, 600)));
}

// The display first appears with the main window's first line: placed on its monitor before it
// shows, and never taking the keyboard from the editor.
TEST(CustomerDisplay, OpensStraightOnItsMonitorWithoutTakingTheKeyboard)
{
    if (!kTwoScreens || QGuiApplication::screens().size() < 2)
        GTEST_SKIP() << "needs the two offscreen monitors of this program";
    QScreen *customer = screenNamed(QStringLiteral("customer"));
    ASSERT_NE(customer, nullptr);
    CustomerDisplayScreen screen(QStringLiteral("€"));
    // The window stays hidden until the first message arrives.
    screen.showOnFirstMessage();
    QList<QScreen *> shownOn;
    // Records the screen at every Show event and returns false, so the event still reaches the
    // window.
    struct ShowSpy : QObject
    {
        QList<QScreen *> *out;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                *out << static_cast<QWidget *>(o)->windowHandle()->screen();
            return false;
        }
    } spy;
    spy.out = &shownOn;
    screen.installEventFilter(&spy);
    // The condition is never true, so this only runs the event loop briefly to give an early show
    // a chance to happen.
    waitFor([] { return false; }, 50);
    EXPECT_FALSE(screen.isVisible()) << "nothing shows before the first line";

    // The customer screen has no reserved area, so its available top left and its size describe
    // its full geometry.
    screen.applyLine(display::placementLine({customer->availableGeometry().topLeft(), customer->size()}));
    ASSERT_TRUE(screen.isVisible());
    // One Show event, on the customer screen, shows the window appeared there directly and was not
    // moved after showing.
    ASSERT_EQ(shownOn.size(), 1) << "shown once, not moved after";
    EXPECT_EQ(shownOn.first(), customer);
    EXPECT_EQ(screen.geometry(), customer->geometry());
    // The window system neither activates it when it appears nor gives it the keyboard.
    EXPECT_TRUE(screen.windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(screen.testAttribute(Qt::WA_ShowWithoutActivating));

    // With one monitor the first line is the totals: the display shows where the system puts it.
    CustomerDisplayScreen single(QStringLiteral("€"));
    // A display whose first message is totals, not a placement, still shows on that first line.
    single.showOnFirstMessage();
    single.applyLine(display::totalsLine(2, 5, 6));
    EXPECT_TRUE(single.isVisible());
    EXPECT_EQ(single.findChild<QLabel *>("displayCount")->text(), QStringLiteral("2 items"));
}

TEST(CustomerDisplay, TheRealDisplayProcessEndsWithItsInput)
{
    TempDir folder;
    const QString before = QDir::currentPath();
    // Running in an empty temporary folder means any file the process creates will show up in the
    // check at the end.
    ASSERT_TRUE(QDir::setCurrent(folder.dir.path()));
    CustomerDisplay d(tilloraProgram());
    d.ensureOpen(QStringLiteral("€"));
    ASSERT_TRUE(d.hasHandle());
    // The working directory is restored right after the start request, before the test waits for
    // the process.
    QDir::setCurrent(before);
    ASSERT_TRUE(d.process()->waitForStarted(10000));
    QSignalSpy sent(&d, &CustomerDisplay::sent);
    d.pushTotals(2, 10, 12.2);
    EXPECT_EQ(sent.count(), 1);
    // Either the pending write completed, or nothing was left to write.
    ASSERT_TRUE(d.process()->waitForBytesWritten(5000) || d.process()->bytesToWrite() == 0);
    // A second call starts nothing.
    d.ensureOpen(QStringLiteral("€"));
    EXPECT_EQ(d.startCount(), 1);
    // After a short wait the process must still be running, so the display does not exit on its
    // own while its input is open.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(d.process()->state(), QProcess::Running);
    // Closing the write channel ends the display's input, and it must then exit normally with code
    // 0.
    d.process()->closeWriteChannel();
    ASSERT_TRUE(d.process()->waitForFinished(10000));
    EXPECT_EQ(d.process()->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(d.process()->exitCode(), 0);
    // No database and nothing else was made where it ran.
    EXPECT_TRUE(QDir(folder.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // An ended display is not started again.
    d.ensureOpen(QStringLiteral("€"));
    // A display that has ended is not started again, and sending to it emits no sent signal.
    EXPECT_EQ(d.startCount(), 1);
    d.pushTotals(1, 1, 1);
    EXPECT_EQ(sent.count(), 1);
}

TEST(CustomerDisplay, AFailedStartIsTriedAgain)
{
    // The path cannot start, so the handle is dropped after the failure. The next ensureOpen then
    // starts again, which gives a start count of 2.
    CustomerDisplay d(QStringLiteral("/nonexistent/tillora"));
    d.ensureOpen(QStringLiteral("€"));
    ASSERT_TRUE(waitFor([&] { return !d.hasHandle(); }));
    d.pushTotals(1, 1, 1); // nothing to send to
    d.ensureOpen(QStringLiteral("€"));
    EXPECT_EQ(d.startCount(), 2);
}

namespace {
// The fixture supplies db, session and tmp. Settings live in a file in the temporary folder, and
// the display runs the real executable.
class DisplayFeedTest : public StaffFixture
{
public:
    AppSettings settings{tmp.path("settings.ini")};
    CustomerDisplay display{tilloraProgram()};
};
} // namespace

TEST_F(DisplayFeedTest, TheEditorStartsOneDisplayAndFeedsIt)
{
    settings.customerDisplayEnabled = true;
    QList<QByteArray> lines;
    // Records every line the display sends, in order.
    QObject::connect(&display, &CustomerDisplay::sent, &display, [&](const QByteArray &l) { lines << l; });
    InvoiceEditorOptions options{&settings, &display, {}};
    auto *editor = new InvoiceEditorScreen(db, session, std::nullopt, options);
    editor->show();
    // With the setting on, showing the editor starts the display process.
    ASSERT_TRUE(display.hasHandle());
    ASSERT_TRUE(display.process()->waitForStarted(10000));
    // Adding one row sends totals with a line count of 1.
    editor->addBlankRow();
    ASSERT_FALSE(lines.isEmpty());
    const auto last = display::readMessage(lines.last());
    ASSERT_TRUE(last && std::holds_alternative<display::Totals>(*last));
    EXPECT_EQ(std::get<display::Totals>(*last).lineCount, 1);
    // Deleting the editor sends zero totals, which puts the display back to its thank-you view.
    delete editor;
    EXPECT_EQ(lines.last(), display::totalsLine(0, 0, 0));

    // Opened again, also after the display has gone: no second display.
    display.process()->kill();
    display.process()->waitForFinished(5000);
    editor = new InvoiceEditorScreen(db, session, std::nullopt, options);
    delete editor;
    EXPECT_EQ(display.startCount(), 1);

    // With the setting off, nothing is sent.
    settings.customerDisplayEnabled = false;
    // With the setting off, a fresh display object sees an editor add a row and close. It must be
    // neither started nor sent anything.
    const auto sentBefore = lines.size();
    CustomerDisplay other{tilloraProgram()};
    InvoiceEditorOptions off{&settings, &other, {}};
    editor = new InvoiceEditorScreen(db, session, std::nullopt, off);
    editor->addBlankRow();
    delete editor;
    EXPECT_EQ(other.startCount(), 0);
    EXPECT_EQ(lines.size(), sentBefore);
}
