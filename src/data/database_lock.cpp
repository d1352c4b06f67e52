#include "database_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>

QString DatabaseLock::lockPathFor(const QString &dbPath)
{
    return dbPath + QStringLiteral(".lock");
}

DatabaseLock::DatabaseLock(const QString &dbPath) : _path(lockPathFor(dbPath)), _file(_path)
{
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    // Only a dead owner makes a lock stale: a program that has run for hours still holds it.
    _file.setStaleLockTime(0);
    tryToTake();
}

bool DatabaseLock::removeOwnerless()
{
    // QLockFile removes a lock only while nobody holds the file's own system lock, which its
    // maker takes before it writes its name into it.
    if (_file.removeStaleLockFile())
        return true;
    // A lock file this program can't even open for writing is no lock any program made for it.
    const QFileInfo info(_path);
    if (info.exists() && !info.isWritable() && !info.isReadable())
        return QFile::remove(_path);
    return false;
}

bool DatabaseLock::folderTakesNewFiles() const
{
    QTemporaryFile probe(QFileInfo(_path).absolutePath() + QStringLiteral("/.tillora-probe-XXXXXX"));
    return probe.open();
}

void DatabaseLock::tryToTake()
{
    _otherComputer.clear();
    // Twice at most: once more after an ownerless lock was removed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A lock of this computer whose process is gone is taken over here.
        if (_file.tryLock(0)) {
            _state = State::Held;
            return;
        }
        switch (_file.error()) {
        case QLockFile::LockFailedError: {
            // Where no new file can be made, a lock can't be taken over either; nor can SQLite
            // make its journal, so this program could write nothing to the database anyway. The
            // start goes on without a lock, as where none can be made, and the strip says that
            // the file takes no write: a lock left there by a program that ended must not keep
            // the till out until the folder is mended.
            if (!folderTakesNewFiles()) {
                qWarning("The database lock %s can't be taken over in a folder that may not be written",
                         qUtf8Printable(_path));
                _state = State::Unavailable;
                return;
            }
            qint64 pid = 0;
            QString host;
            QString app;
            if (!_file.getLockInfo(&pid, &host, &app)) {
                // Nothing says who holds it: no running program can stand behind it.
                if (attempt == 0 && removeOwnerless())
                    continue;
                _state = State::InUse;
                return;
            }
            if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
                _state = State::OtherComputer;
                _otherComputer = host;
                return;
            }
            _state = State::InUse;
            return;
        }
        case QLockFile::NoError:
        case QLockFile::PermissionError:
        case QLockFile::UnknownError:
            // Without a lock file the program still starts: the numbers of documents are taken
            // inside the writes that store them, so no two programs give one number twice.
            qWarning("The database lock %s could not be made", qUtf8Printable(_path));
            _state = State::Unavailable;
            return;
        }
    }
    _state = State::InUse;
}

bool DatabaseLock::takeOver()
{
    if (_state == State::Held)
        return true;
    if (_state == State::OtherComputer)
        _file.removeStaleLockFile();
    tryToTake();
    return _state == State::Held;
}
