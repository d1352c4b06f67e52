#include "file_write.h"

#include <QSaveFile>
#include <QtConcurrent>

QFuture<void> writeFileWhole(const QString &path, const QByteArray &bytes)
{
    // The error goes into the future as it is (a plain throw would arrive as QUnhandledException).
    return QtConcurrent::run([path, bytes](QPromise<void> &promise) {
        QSaveFile file(path);
        QString reason;
        if (!file.open(QIODevice::WriteOnly)) {
            reason = file.errorString();
        } else if (file.write(bytes) != bytes.size()) {
            reason = file.errorString();
            file.cancelWriting();
        } else if (!file.commit()) {
            reason = file.errorString();
        }
        if (!reason.isEmpty())
            promise.setException(std::make_exception_ptr(FileWriteError(reason.toStdString())));
    });
}
