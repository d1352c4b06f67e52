#include "customer_display/customer_display.h"

#include "customer_display/customer_display_screen.h"
#include "customer_display/display_messages.h"
#include "base/start_arguments.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Reads the display's standard input line by line off the interface thread; the end of the
// input ends the display.
class InputReader : public QThread
{
public:
    InputReader(CustomerDisplayScreen *screen, QObject *parent) : QThread(parent), _screen(screen) {}

protected:
    void run() override
    {
        std::string line;
        while (std::getline(std::cin, line)) {
            // Handed to the interface thread, where the screen lives.
            QMetaObject::invokeMethod(
                _screen, [screen = _screen, l = QByteArray::fromStdString(line)] { screen->applyLine(l); },
                Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

private:
    CustomerDisplayScreen *_screen;
};

// The display instance: its window and its reader.
class CustomerDisplayApp : public QObject
{
public:
    explicit CustomerDisplayApp(const QString &symbol) : _screen(new CustomerDisplayScreen(symbol))
    {
        _screen->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        _reader = new InputReader(_screen, this);
        // Closing the window hides it; the display ends only with its input.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // The main window's first line is the place on the second monitor when there is one.
        _screen->showOnFirstMessage();
        _reader->start();
    }
    ~CustomerDisplayApp() override
    {
        // The reader ended with the input that ended the loop. One still waiting on an open
        // input (the session ends) is left to the end of the process, with the screen it feeds.
        if (_reader->wait(200)) {
            delete _screen;
        } else {
            _reader->setParent(nullptr);
        }
    }

private:
    CustomerDisplayScreen *_screen;
    InputReader *_reader;
};

} // namespace

CustomerDisplay &CustomerDisplay::instance()
{
    static CustomerDisplay *display = new CustomerDisplay(QString(), qApp);
    return *display;
}

CustomerDisplay::CustomerDisplay(const QString &program, QObject *parent) : QObject(parent), _program(program)
{
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CustomerDisplay::closeInput);
}

CustomerDisplay::~CustomerDisplay()
{
    closeInput();
}

bool CustomerDisplay::bootstrap(const QStringList &args)
{
    const StartArguments start = StartArguments::parse(args);
    if (start.isMainWindow())
        return false;
    auto *app = new CustomerDisplayApp(start.displayCurrency);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [app] { delete app; });
    return true;
}

void CustomerDisplay::ensureOpen(const QString &currencySymbol)
{
    if (_process)
        return;
    auto *p = new QProcess(this);
    // The program itself with two plain arguments, never through a shell.
    const QString program = _program.isEmpty() ? QCoreApplication::applicationFilePath() : _program;
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    _process = p;
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
        // Only a start that failed clears the handle: a display that ran stays the run's display.
        if (error == QProcess::FailedToStart && _process == p) {
            _process = nullptr;
            p->deleteLater();
        }
    });
    ++_starts;
    p->start(program, {QStringLiteral("1"), currencySymbol});
    if (!_process)
        return;
    // Before any totals, so the window is in place when it first shows them.
    QList<display::Monitor> monitors;
    for (QScreen *s : QGuiApplication::screens())
        if (s)
            monitors << display::Monitor{s->availableGeometry(), s->geometry()};
    if (const auto placement = display::placementFor(monitors))
        send(display::placementLine(*placement));
}

void CustomerDisplay::pushTotals(qint64 lineCount, double subtotal, double total)
{
    if (!_process)
        return;
    send(display::totalsLine(lineCount, subtotal, total));
}

void CustomerDisplay::send(const QByteArray &line)
{
    // Written while the process is starting or running; a display that has ended takes nothing.
    if (_process->state() == QProcess::NotRunning)
        return;
    _process->write(line);
    emit sent(line);
}

void CustomerDisplay::closeInput()
{
    QPointer<QProcess> p = _process;
    if (!p || p->state() == QProcess::NotRunning)
        return;
    p->closeWriteChannel();
    // Only at the end of the run: the display ends with its input.
    if (!p->waitForFinished(1000) && p && p->state() != QProcess::NotRunning)
        p->kill();
}
