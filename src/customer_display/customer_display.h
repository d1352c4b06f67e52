#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QProcess>

// The customer display: a second process of the program, started with the arguments "1" and the
// currency symbol, that shows the totals of the document being edited on a monitor facing the
// customer. Both sides are here: bootstrap runs at the start of every instance; the main
// window keeps one handle of the display for the run and feeds it through its standard input.
class CustomerDisplay : public QObject
{
    Q_OBJECT
public:
    // The display of the program's run, started from the program's own file.
    static CustomerDisplay &instance();

    // A display started from `program` (tests and benchmarks: another file); the program's own
    // file when empty.
    explicit CustomerDisplay(const QString &program = {}, QObject *parent = nullptr);
    ~CustomerDisplay() override;

    // Start of every instance, given the start arguments without the program name. True when
    // this instance is the customer display: its window shows, on top, with the first message
    // (on its monitor when that is a placement), and the caller runs the event loop, which
    // ends when the standard input closes. No database is opened and no settings are loaded
    // here. False for the main window.
    static bool bootstrap(const QStringList &args);

    // Starts the display if it has not been started in this run. The handle is kept even when
    // the display is closed later, so it is never started twice; only a start that failed
    // leaves it empty for the next call. With more than one monitor, the second one's place is
    // sent before anything else.
    void ensureOpen(const QString &currencySymbol);
    // Sends the totals when the display has been started; nothing otherwise.
    void pushTotals(qint64 lineCount, double subtotal, double total);

    bool hasHandle() const { return _process != nullptr; }
    QProcess *process() const { return _process; }
    // How many times a display process was started (tests).
    int startCount() const { return _starts; }

signals:
    // One message line was handed to the display.
    void sent(const QByteArray &line);

private:
    void send(const QByteArray &line);
    void closeInput();

    QString _program;
    QPointer<QProcess> _process;
    int _starts = 0;
};
