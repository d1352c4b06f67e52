#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>

// The text of the exception being handled, for the user: its message, whatever was thrown.
// Call it only inside a catch block.
inline QString caughtErrorText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Continues `future` on the thread of `context` with `ok` (given the value, if any) or with
// `fail` (given the error's text, whatever was thrown, also by `ok`). Neither runs once
// `context` is gone, nor for a future that ends cancelled (which happens only while the
// context is being destroyed). No exception reaches the event loop.
template <class T, class Ok, class Fail> void settle(QFuture<T> future, QObject *context, Ok ok, Fail fail)
{
    future.then(context, [ok, fail](QFuture<T> f) mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                f.waitForFinished();
                ok();
            } else {
                ok(f.result());
            }
        } catch (...) {
            fail(caughtErrorText());
        }
    });
}

// The message of a finished operation that failed, or none when it succeeded: for a
// continuation that takes the whole future and decides itself what a failure means.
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
