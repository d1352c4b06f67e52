#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <stdexcept>

// A file that could not be written; the message is the system's reason.
class FileWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` to `path` off the interface thread, whole or not at all: the bytes go to a
// temporary file that replaces `path` only once complete, so a failure leaves what was there.
QFuture<void> writeFileWhole(const QString &path, const QByteArray &bytes);
