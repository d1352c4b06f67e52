#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <exception>
#include <type_traits>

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
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()));
        } catch (...) {
            fail(QStringLiteral("Unknown error"));
        }
    });
}
