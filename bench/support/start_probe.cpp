// Preloaded (LD_PRELOAD) into a program that the start benchmark times: at the first paint of
// a widget whose object name begins with START_PROBE_WIDGET (any widget when it is empty or
// unset), once that paint has been drawn, it writes one line to standard error and ends the
// process at once:
//   DRAWN hwm=<peak resident kB> rss=<resident kB> libs=<shared libraries mapped> fonts=<families>
// followed by a line "LIB <path>" for each library mapped. `fonts` lists the application
// fonts registered so far, by family, joined with ",".

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QSet>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

QByteArray statusField(const QByteArray &status, const char *name)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0);
    return "0";
}

void report()
{
    QFile statusFile(QStringLiteral("/proc/self/status"));
    statusFile.open(QIODevice::ReadOnly);
    const QByteArray status = statusFile.readAll();
    QFile mapsFile(QStringLiteral("/proc/self/maps"));
    mapsFile.open(QIODevice::ReadOnly);
    QSet<QByteArray> libs;
    for (const QByteArray &line : mapsFile.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            libs.insert(line.mid(slash));
    }
    QStringList fonts;
    // Application fonts are numbered from 0 in the order they were added.
    for (int id = 0; id < 64; ++id)
        fonts << QFontDatabase::applicationFontFamilies(id);
    std::fprintf(stderr, "DRAWN hwm=%s rss=%s libs=%d fonts=%s\n", statusField(status, "VmHWM:").constData(),
                 statusField(status, "VmRSS:").constData(), int(libs.size()), qPrintable(fonts.join(u',')));
    for (const QByteArray &lib : libs)
        std::fprintf(stderr, "LIB %s\n", lib.constData());
    std::fflush(stderr);
    _exit(0);
}

class Probe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            watched->objectName().toUtf8().startsWith(_prefix)) {
            _seen = true;
            // After the paint: the frame is drawn and flushed once the event loop comes back.
            QMetaObject::invokeMethod(this, &report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    const QByteArray _prefix = qgetenv("START_PROBE_WIDGET");
    bool _seen = false;
};

void install()
{
    QCoreApplication::instance()->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
