#pragma once

#include <QLockFile>
#include <QString>

// Keeps a second main program off a database that one already works with. The lock is a file
// beside the database naming the program that holds it, its process and its computer. A lock
// that no running program holds never keeps the till out: one whose owner can't be read (empty,
// left by a crash right after it was made, or damaged) or whose owner no longer runs on this
// computer is taken over. One that names another computer can't be checked from here; the user
// may take it over.
class DatabaseLock
{
public:
    enum class State
    {
        Held,          // this program works with the database
        InUse,         // another running program on this computer holds it
        OtherComputer, // a program on another computer holds it, or held it when that one stopped
        Unavailable    // no lock file can be made or taken over (a folder that may not be
                       // written, where the database takes no write either): no lock
    };

    // Tries once, at once, for the database at `dbPath` (its folder is made when missing).
    explicit DatabaseLock(const QString &dbPath);
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    State state() const { return _state; }
    // The computer that the lock names, for OtherComputer.
    QString otherComputer() const { return _otherComputer; }
    // Takes over the lock of another computer, which the user says no longer works with the
    // file; tries once more otherwise. True when this program holds the lock afterwards.
    bool takeOver();

    static QString lockPathFor(const QString &dbPath);

private:
    void tryToTake();
    // Removes a lock file that names no owner. A program still making its lock holds it, so
    // such a lock stays.
    bool removeOwnerless();
    // Whether a new file can be made beside the database (the probe is removed at once).
    bool folderTakesNewFiles() const;

    QString _path;
    QLockFile _file;
    State _state = State::Unavailable;
    QString _otherComputer;
};
