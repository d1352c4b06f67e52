/*
 * Runs a cupsd of the test's own out of a temporary folder. start makes the folders and both
 * configuration files, launches cupsd in the foreground and polls until lpstat answers over the
 * socket. Every later tool call goes through runTool, which sets CUPS_SERVER to that socket so the
 * tool reaches this server alone. Each failing step leaves its reason in _error and returns false,
 * so error() is read right after a false.
 */
#include "private_cups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kFolders[] = {"root", "spool", "tmp", "cache", "state", "log"};

bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

} // namespace

PrivateCups::PrivateCups() = default;

PrivateCups::~PrivateCups()
{
    stop();
}

bool PrivateCups::start()
{
    if (!_dir.isValid()) {
        _error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString d = _dir.path();
    // cupsd and its backends run as lp: they must reach into the folder.
    ::chmod(QFile::encodeName(d).constData(), 0755);
    const group *lp = ::getgrnam("lp");
    if (!lp) {
        _error = QStringLiteral("no group lp");
        return false;
    }
    // The test's user keeps ownership while group lp and mode 0775 let cupsd, running as lp, write
    // into each folder.
    for (const char *f : kFolders) {
        const QByteArray p = QFile::encodeName(_dir.filePath(QString::fromLatin1(f)));
        QDir().mkpath(QString::fromLocal8Bit(p));
        if (::chown(p.constData(), ::getuid(), lp->gr_gid) != 0 || ::chmod(p.constData(), 0775) != 0) {
            _error = QStringLiteral("cannot hand %1 to group lp").arg(QString::fromLocal8Bit(p));
            return false;
        }
    }
    const QString files = QStringLiteral("ServerRoot %1/root\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                         "CacheDir %1/cache\nStateDir %1/state\nAccessLog %1/log/access_log\n"
                                         "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                                         "User lp\nGroup lp\nSystemGroup root\n")
                              .arg(d);
    // A path after Listen gives cupsd a local socket as its only listener, and the Location block
    // lets in every client that reaches that socket.
    const QString conf = QStringLiteral("Listen %1\nBrowsing No\nWebInterface No\nLogLevel warn\n"
                                        "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                             .arg(socketPath());
    if (!writeFile(_dir.filePath(QStringLiteral("cups-files.conf")), files) ||
        !writeFile(_dir.filePath(QStringLiteral("cupsd.conf")), conf)) {
        _error = QStringLiteral("cannot write the configuration");
        return false;
    }
    _cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps cupsd in the foreground so QProcess holds the server's own pid; -c and -s name the
    // two files written above.
    _cupsd.start(QStringLiteral("cupsd"),
                 {QStringLiteral("-f"), QStringLiteral("-c"), _dir.filePath(QStringLiteral("cupsd.conf")),
                  QStringLiteral("-s"), _dir.filePath(QStringLiteral("cups-files.conf"))});
    if (!_cupsd.waitForStarted(5000)) {
        _error = QStringLiteral("cupsd did not start: ") + _cupsd.errorString();
        return false;
    }
    // Ready once lpstat gets an answer over the socket.
    QDeadlineTimer deadline(15000);
    // Polls every 100 ms for up to 15 s, checking first that cupsd still runs so that a crash at
    // start is reported at once instead of at the deadline.
    while (!deadline.hasExpired()) {
        if (_cupsd.state() != QProcess::Running) {
            _error = QStringLiteral("cupsd ended at start");
            return false;
        }
        if (QFile::exists(socketPath()) && runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}))
            return true;
        QThread::msleep(100);
    }
    _error = QStringLiteral("cupsd did not answer");
    return false;
}

void PrivateCups::stop()
{
    if (_cupsd.state() == QProcess::NotRunning)
        return;
    _cupsd.terminate(); // SIGTERM to our own cupsd's pid
    // SIGTERM gets 10 s; only after that is cupsd killed, with 5 s more to reap it.
    if (!_cupsd.waitForFinished(10000)) {
        _cupsd.kill();
        _cupsd.waitForFinished(5000);
    }
}

bool PrivateCups::addRawQueue(const QString &name, const QString &deviceUri)
{
    // No model: a raw queue hands each job's bytes to the device unchanged.
    return runTool(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), deviceUri});
}

// Waits up to 15 s and kills the tool after that; a crash or a nonzero exit puts the program's
// name and its trimmed stderr in _error.
bool PrivateCups::runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
        _error = program + QStringLiteral(" did not finish");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        _error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}
