#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CUPS server of the test's own: its folders and configuration in a temporary folder, a
// local socket as its only way in, no change to the system's CUPS. Raw queues added with
// addRawQueue deliver exactly the bytes of each job to a socket:// address. Stopped by its pid.
class PrivateCups
{
public:
    PrivateCups();
    ~PrivateCups();

    // Starts cupsd and waits until it answers; false with `error()` set when it doesn't.
    bool start();
    void stop();
    bool addRawQueue(const QString &name, const QString &deviceUri);

    // The server's socket, for CUPS_SERVER.
    QString socketPath() const { return _dir.filePath(QStringLiteral("cups.sock")); }
    const QString &error() const { return _error; }

private:
    bool runTool(const QString &program, const QStringList &args);

    QTemporaryDir _dir;
    QProcess _cupsd;
    QString _error;
};
