#include "database_lock.h"

#include <QDir>
#include <QFileInfo>

QString DatabaseLock::lockPathFor(const QString &dbPath)
{
    return dbPath + QStringLiteral(".lock");
}

DatabaseLock::DatabaseLock(const QString &dbPath) : _file(lockPathFor(dbPath))
{
    QDir().mkpath(QFileInfo(dbPath).absolutePath());
    // Only a dead owner makes a lock stale: a program that has run for hours still holds it.
    _file.setStaleLockTime(0);
    if (_file.tryLock(0)) {
        _state = State::Held;
        return;
    }
    switch (_file.error()) {
    case QLockFile::LockFailedError:
        _state = State::InUse;
        break;
    case QLockFile::NoError:
    case QLockFile::PermissionError:
    case QLockFile::UnknownError:
        // Without a lock file the program still starts: a folder that may not be written holds
        // a database that can't be written either, so no numbers can be given twice in it.
        qWarning("The database lock %s could not be made", qUtf8Printable(lockPathFor(dbPath)));
        _state = State::Unavailable;
        break;
    }
}
