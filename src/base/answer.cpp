#include "answer.h"

#include "text/l10n.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

QString errorText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

QString withError(const QString &key, const QString &error)
{
    const QString text = L10n::t(key);
    return text + (text.endsWith(u':') ? QStringLiteral(" ") : QStringLiteral(": ")) + error;
}

namespace answer_detail {

namespace {
// Answers posted and not delivered yet, from whichever thread produced them.
std::atomic<int> g_queued{0};

// Answers watched on the interface thread, by watcher; only that thread touches it.
std::vector<std::pair<QPointer<QObject>, QFuture<void>>> &watched()
{
    static std::vector<std::pair<QPointer<QObject>, QFuture<void>>> list;
    return list;
}

bool anyWatchedProduced()
{
    auto &list = watched();
    // A watcher gone with its receiver answers nothing.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto &w) { return w.first.isNull(); }),
               list.end());
    return std::any_of(list.begin(), list.end(), [](const auto &w) { return w.second.isFinished(); });
}
} // namespace

void watching(QObject *watcher, QFuture<void> future)
{
    watched().emplace_back(QPointer<QObject>(watcher), std::move(future));
}

void delivered(QObject *watcher)
{
    auto &list = watched();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [watcher](const auto &w) { return w.first.isNull() || w.first == watcher; }),
               list.end());
}

bool anyWaiting()
{
    return g_queued.load() > 0 || anyWatchedProduced();
}

void post(std::function<void()> deliver)
{
    // Posted even on the interface thread itself: an answer is never handled inside the code
    // that asked for it, and one queue keeps every answer behind those produced before it.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    ++g_queued;
    QMetaObject::invokeMethod(
        app,
        [deliver = std::move(deliver)] {
            --g_queued;
            deliver();
        },
        Qt::QueuedConnection);
}

void whenQueueEmpty(QPointer<QObject> receiver, std::function<void()> f, int rounds)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [receiver, f = std::move(f), rounds]() mutable {
            if (!receiver)
                return;
            // Every answer still queued stands behind this call: go behind it once more.
            if (anyWaiting() && rounds > 0) {
                whenQueueEmpty(receiver, std::move(f), rounds - 1);
                return;
            }
            f();
        },
        Qt::QueuedConnection);
}

} // namespace answer_detail

bool answeredAlready(const QFuture<void> &future)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || !future.isFinished() || future.isCanceled() ||
        answer_detail::anyWaiting())
        return false;
    try {
        QFuture<void>(future).waitForFinished(); // rethrows its error
    } catch (...) {
        return false;
    }
    return true;
}
