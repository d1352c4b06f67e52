#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second main program off a database that one already works with: two programs on one
// file would each count document numbers on their own. The lock is a file beside the database;
// one left by a program that ended without letting go (a crash, a kill) is taken over.
class DatabaseLock
{
public:
    enum class State
    {
        Held,       // this program works with the database
        InUse,      // another running program holds it
        Unavailable // the lock file can't be made (a folder that may not be written): no lock
    };

    // Tries once, at once, for the database at `dbPath` (its folder is made when missing).
    explicit DatabaseLock(const QString &dbPath);
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    State state() const { return _state; }
    static QString lockPathFor(const QString &dbPath);

private:
    QLockFile _file;
    State _state = State::Unavailable;
};
