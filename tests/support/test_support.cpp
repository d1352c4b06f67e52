/*
 * Implements the shared test helpers: private XDG folders, waits that keep the event loop running,
 * direct SQLite access to the program's database file, and ways to make a file, a folder or a
 * module unavailable. answersDelivered is built on waitFor. sqlExec and sqlQuery each open and
 * close a connection of their own per call. The helpers that block writing use permission bits for
 * an ordinary user and the immutable flag as root, because root ignores mode bits.
 */
#include "test_support.h"

#include "base/answer.h"
#include "base/program_modules.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <sqlite3.h>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

void prepareEnvironment()
{
    // Static and never deleted, so every call reuses one folder that outlives all tests.
    static QTemporaryDir *base = new QTemporaryDir();
    const QString runtime = base->filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    qputenv("XDG_CONFIG_HOME", base->filePath(QStringLiteral("config")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
}

bool waitFor(const std::function<bool()> &cond, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // cond is tested before each round, so a cond that already holds returns without running the
    // loop; each round processes events for at most 10 ms.
    while (!cond() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents leaves deleteLater() for the outer loop; tests want it done.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Tested once more so that a cond that came true in the last round still counts.
    return cond();
}

bool answersDelivered(int timeoutMs)
{
    QObject here;
    bool done = false;
    afterAnswers(&here, [&done] { done = true; });
    return waitFor([&done] { return done; }, timeoutMs);
}

namespace {
struct Db
{
    sqlite3 *db = nullptr;
    explicit Db(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open test database");
        // The program may be reading or writing the same file at that moment: wait for it, as
        // its own connection does, rather than fail at once.
        sqlite3_busy_timeout(db, 10000);
    }
    ~Db() { sqlite3_close(db); }
};
} // namespace

void sqlExec(const QString &dbPath, const QString &sql)
{
    Db d(dbPath);
    char *err = nullptr;
    // sqlite3_exec runs each statement in sql in turn; its message is freed before the throw, with
    // the SQL added for context.
    if (sqlite3_exec(d.db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw std::runtime_error(msg + " in: " + sql.toStdString());
    }
}

QList<QVariantMap> sqlQuery(const QString &dbPath, const QString &sql)
{
    Db d(dbPath);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(d.db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(d.db)) + " in: " + sql.toStdString());
    QList<QVariantMap> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QVariantMap r;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
            // Integers come back as qlonglong, reals as double and text as QString; NULL and blobs
            // both become an invalid QVariant.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                r.insert(name, QVariant::fromValue<qlonglong>(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                r.insert(name, sqlite3_column_double(st, c));
                break;
            case SQLITE_TEXT:
                r.insert(name, QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
                break;
            default:
                r.insert(name, QVariant());
            }
        }
        rows << r;
    }
    sqlite3_finalize(st);
    return rows;
}

namespace {

bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only FS_IMMUTABLE_FL changes; the other inode flags are written back as they were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Whether a file can be made in `path` right now.
bool canCreateIn(const QString &path)
{
    QFile probe(QDir(path).filePath(QStringLiteral(".probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

bool setFileReadOnly(const QString &file, bool readOnly)
{
    // Without root, mode bits suffice: read-only leaves the owner read access alone, and writable
    // adds owner write back.
    if (::geteuid() != 0) {
        const QFile::Permissions read = QFile::ReadOwner | QFile::ReadUser;
        return QFile::setPermissions(file, readOnly ? read : read | QFile::WriteOwner | QFile::WriteUser);
    }
    // As root the chattr tool sets or clears the immutable flag; any nonzero result gives false.
    return QProcess::execute(QStringLiteral("chattr"),
                             {readOnly ? QStringLiteral("+i") : QStringLiteral("-i"), file}) == 0;
}

UnwritableFolder::UnwritableFolder(const QString &path) : _path(path)
{
    QDir().mkpath(path);
    if (::geteuid() == 0) {
        _immutable = setImmutable(path, true);
    } else {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    }
    // The lock counts only if a file really can't be created; when neither way worked it is lifted
    // at once and locked() stays false.
    _locked = !canCreateIn(path);
    if (!_locked)
        unlock();
}

UnwritableFolder::~UnwritableFolder()
{
    unlock();
}

// After this neither flag is set, so the destructor's second call only sets the owner's mode to
// read, write and search again.
void UnwritableFolder::unlock()
{
    if (_immutable)
        setImmutable(_path, false);
    else
        QFile::setPermissions(_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    _immutable = false;
    _locked = false;
}

NoModules::NoModules() : _before(program_modules::folder())
{
    program_modules::setFolder(_empty.path());
}

NoModules::~NoModules()
{
    program_modules::setFolder(_before);
}

// instance throws ModuleUnavailable when the module can't be loaded; any other exception passes
// through.
bool NoModules::missing(const char *name) const
{
    try {
        program_modules::instance(name);
        return false;
    } catch (const ModuleUnavailable &) {
        return true;
    }
}

} // namespace testsupport
