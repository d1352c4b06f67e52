#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The one way a background answer (a database operation, a PDF, a file write, a print job, a
// dialog's value) reaches the interface.
//
// QFuture::then(context, f) runs f at once, inside the caller, when the future has already
// finished, and posts it otherwise; so a later answer could overtake an earlier one still
// queued, and a worker thread posted to an object the interface thread was deleting. Here every
// answer is posted to the interface thread's event queue at the moment it is produced (on the
// thread that finished it, or at once when it had finished already), so answers are delivered
// from the event loop, never inside the caller, in the order they were produced. Whether the
// receiver still stands is checked only on the interface thread, at delivery: an answer for a
// receiver that is gone is dropped.
//
// On the interface thread the answer is watched by a QFutureWatcher owned by the receiver: Qt
// posts its "finished" to the event queue when the future finishes, under the future's own
// lock. A continuation (`then`, even a synchronous one) is not used there: attached while a
// worker is finishing the same future, Qt 6.4 may run it twice.

// The one way from a failure to the text the user is shown: the exception's own message.
inline QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The same for a failure held as a pointer (a future's error): its message, whatever was
// thrown; "Unknown error" for anything that is no exception, or for no error at all.
QString errorText(const std::exception_ptr &error);

// The text of the exception being handled. Call it only inside a catch block.
inline QString caughtErrorText()
{
    return errorText(std::current_exception());
}

// The interface text of `key` followed by what failed: "<text>: <error>". A text that ends with
// its own colon takes only a blank before the error.
QString withError(const QString &key, const QString &error);

namespace answer_detail {

template <class T> struct IsFuture : std::false_type
{
};
template <class T> struct IsFuture<QFuture<T>> : std::true_type
{
    using Value = T;
};

// Queues `deliver` on the interface thread behind every answer posted before it.
void post(std::function<void()> deliver);

// Runs `f` on the interface thread once no answer is left in the queue, trying again behind
// those there are (at most `rounds` times).
void whenQueueEmpty(QPointer<QObject> receiver, std::function<void()> f, int rounds);

// The answers watched on the interface thread and not delivered yet: one whose future has
// finished stands in the queue.
void watching(QObject *watcher, QFuture<void> future);
void delivered(QObject *watcher);
// Whether an answer produced already waits in the queue (interface thread only).
bool anyWaiting();

// Calls `fail` with the error held by `error`: as the exception itself when `fail` takes one,
// as its text otherwise. Nothing it throws leaves it.
template <class Fail> void callFail(Fail &fail, const std::exception_ptr &error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            if constexpr (std::is_invocable_v<Fail &, const std::exception &>)
                fail(e);
            else
                fail(errorText(e));
        } catch (...) {
            if constexpr (std::is_invocable_v<Fail &, const std::exception &>)
                fail(std::runtime_error("Unknown error"));
            else
                fail(QStringLiteral("Unknown error"));
        }
    } catch (...) {
    }
}

// Whether a finished future ended without its value and without an error: its promise was
// dropped unfinished. Rethrows the error of a future that failed.
template <class T> bool endedEmpty(const QFuture<T> &f)
{
    QFuture<T> copy = f;
    copy.waitForFinished(); // rethrows the operation's error
    if constexpr (std::is_void_v<T>)
        return copy.isCanceled();
    else
        return copy.resultCount() == 0;
}

} // namespace answer_detail

// Delivers the finished `future` to `receive` on the interface thread, through the one queue,
// unless `receiver` is gone by then. `receive` takes the whole future and decides itself what
// a failure means; anything it throws is dropped, never reaches the event loop.
template <class T, class Receive> void whenAnswered(QFuture<T> future, QObject *receiver, Receive receive)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        // Owned by the receiver, so it goes with it; handed to the application for its last
        // moments, as the answer may close the receiver itself.
        auto *watcher = new QFutureWatcher<T>(receiver ? receiver : app);
        answer_detail::watching(watcher, QFuture<void>(future));
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [watcher, app, receive = std::move(receive)]() mutable {
                             answer_detail::delivered(watcher);
                             QFuture<T> done = watcher->future();
                             watcher->disconnect();
                             watcher->setParent(app);
                             watcher->deleteLater();
                             try {
                                 receive(done);
                             } catch (...) {
                             }
                         });
        watcher->setFuture(future);
        return;
    }
    QPointer<QObject> guard(receiver);
    future.then(QtFuture::Launch::Sync, [guard, receive = std::move(receive)](QFuture<T> done) mutable {
        answer_detail::post([guard, receive = std::move(receive), done]() mutable {
            if (!guard)
                return;
            try {
                receive(done);
            } catch (...) {
            }
        });
    });
}

// Continues `future` on the interface thread with `ok` (given the value, if any) or with
// `fail` (given the error, as a `const std::exception &` or as its text, whichever it takes;
// also for an error that `ok` throws). Neither runs once `receiver` is gone, nor for a future
// whose promise was dropped unfinished.
template <class T, class Ok, class Fail> void settle(QFuture<T> future, QObject *receiver, Ok ok, Fail fail)
{
    whenAnswered(future, receiver, [ok = std::move(ok), fail = std::move(fail)](QFuture<T> f) mutable {
        try {
            if (answer_detail::endedEmpty(f))
                return;
            if constexpr (std::is_void_v<T>)
                ok();
            else
                ok(f.result());
        } catch (...) {
            answer_detail::callFail(fail, std::current_exception());
        }
    });
}

// The same for an answer whose failure needs no word (the screen shows nothing for it).
template <class T, class Ok> void settle(QFuture<T> future, QObject *receiver, Ok ok)
{
    settle(std::move(future), receiver, std::move(ok), [](const QString &) {});
}

// The value of `future` for a receiver being made on the interface thread, where the future
// has finished with one and no answer produced before it still waits in the queue: taken now,
// it comes exactly where its turn in the queue would have put it, one turn of the event loop
// sooner, and the receiver shows it in its first frame instead of a wait. Nothing otherwise (a
// failure, an answer still to come, others queued before it, another thread), and the receiver
// settles the future as usual. The void form: whether it has finished so, without an error.
template <class T> std::optional<T> answeredAlready(const QFuture<T> &future)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || !future.isFinished() ||
        future.resultCount() == 0 || answer_detail::anyWaiting())
        return std::nullopt;
    try {
        return future.result();
    } catch (...) {
        return std::nullopt;
    }
}
bool answeredAlready(const QFuture<void> &future);

// Runs `f` from the event loop once the answers queued by now have been delivered, and those
// their receivers asked for at once in their turn (a dialog's value passed on through a few
// futures to the screen that asked), unless `receiver` is gone by then. For what must come
// after a whole answer has been taken in, such as giving the screen its default focus back.
inline void afterAnswers(QObject *receiver, std::function<void()> f)
{
    // Bounded, so a worker that answers without pause can't hold `f` back for long.
    answer_detail::whenQueueEmpty(QPointer<QObject>(receiver), std::move(f), 64);
}

// The message of a finished operation that failed, or none when it succeeded: for a
// receiver that takes the whole future and decides itself what a failure means.
template <class T> std::optional<QString> failureOf(QFuture<T> f)
{
    try {
        f.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)f.result();
        return std::nullopt;
    } catch (...) {
        return caughtErrorText();
    }
}

// Continues `future` with `step` on the interface thread and answers what `step` answers: a
// value, or a future whose answer is passed on in its turn. An error of either is passed on;
// a receiver gone by then, or a future dropped unfinished, answers nothing (the returned
// future ends cancelled).
template <class T, class Step> auto answerThen(QFuture<T> future, QObject *receiver, Step step)
{
    using Arg = std::conditional_t<std::is_void_v<T>, void, T>;
    using Raw =
        std::conditional_t<std::is_void_v<Arg>, std::invoke_result<Step>, std::invoke_result<Step, Arg>>;
    using R = typename Raw::type;
    if constexpr (answer_detail::IsFuture<R>::value) {
        using V = typename answer_detail::IsFuture<R>::Value;
        auto promise = std::make_shared<QPromise<V>>();
        promise->start();
        QFuture<V> out = promise->future();
        whenAnswered(future, receiver, [promise, receiver, step = std::move(step)](QFuture<T> f) mutable {
            try {
                if (answer_detail::endedEmpty(f))
                    return;
                R inner;
                if constexpr (std::is_void_v<T>)
                    inner = step();
                else
                    inner = step(f.result());
                whenAnswered(inner, receiver, [promise](R g) {
                    try {
                        if (answer_detail::endedEmpty(g))
                            return;
                        if constexpr (std::is_void_v<V>)
                            promise->finish();
                        else {
                            promise->addResult(g.result());
                            promise->finish();
                        }
                    } catch (...) {
                        promise->setException(std::current_exception());
                        promise->finish();
                    }
                });
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
            }
        });
        return out;
    } else {
        auto promise = std::make_shared<QPromise<R>>();
        promise->start();
        QFuture<R> out = promise->future();
        whenAnswered(future, receiver, [promise, step = std::move(step)](QFuture<T> f) mutable {
            try {
                if (answer_detail::endedEmpty(f))
                    return;
                if constexpr (std::is_void_v<R>) {
                    if constexpr (std::is_void_v<T>)
                        step();
                    else
                        step(f.result());
                } else {
                    if constexpr (std::is_void_v<T>)
                        promise->addResult(step());
                    else
                        promise->addResult(step(f.result()));
                }
                promise->finish();
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
            }
        });
        return out;
    }
}
