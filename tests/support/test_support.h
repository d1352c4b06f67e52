#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <functional>
#include <memory>

class AppDb;

namespace testsupport {

// Private runtime and settings folders, so no test touches the user's own.
void prepareEnvironment();

// A temporary folder that lives as long as the fixture.
struct TempDir
{
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

// Waits for a future while the event loop runs (so `.then(this, ...)` continuations run), and
// returns its result; rethrows its exception.
template <class T> T await(QFuture<T> f, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!f.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if constexpr (std::is_void_v<T>)
        f.waitForFinished();
    else
        return f.result();
}

// Runs the event loop until `cond` holds or the time runs out; returns `cond()`.
bool waitFor(const std::function<bool()> &cond, int timeoutMs = 5000);

// Runs the event loop until the answers queued by now have reached their screens, and those
// they passed on at once in their turn. A dialog counts as gone as soon as it is hidden; its
// answer comes from the event loop after that.
bool answersDelivered(int timeoutMs = 5000);

// Runs raw SQL on a database file outside the program (fixtures, checks).
void sqlExec(const QString &dbPath, const QString &sql);
QList<QVariantMap> sqlQuery(const QString &dbPath, const QString &sql);

// Makes `file` one that SQLite can only read, or writable again. The file's mode does not stop
// root, so as root the file is marked immutable instead. False where neither works.
bool setFileReadOnly(const QString &file, bool readOnly);

// Makes a folder one that the program may not write to for as long as it lives. Permission bits
// don't bind root, so there the folder is marked immutable instead. `locked()` is false where
// neither works (the test then has nothing to check).
class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;
    bool locked() const { return _locked; }
    // Lifts the lock early (the user has fixed the permissions).
    void unlock();

private:
    QString _path;
    bool _locked = false;
    bool _immutable = false;
};

// Points the program at an empty module folder for as long as it lives, so a module that this
// process hasn't loaded yet can't be loaded. A module loaded before stays loaded: `missing()`
// is false for it (the test then has nothing to check).
class NoModules
{
public:
    NoModules();
    ~NoModules();
    NoModules(const NoModules &) = delete;
    NoModules &operator=(const NoModules &) = delete;
    bool missing(const char *name) const;

private:
    QString _before;
    QTemporaryDir _empty;
};

} // namespace testsupport
