#pragma once

#include "base/answer.h"
#include "dialog_future.h"

#include <QApplication>
#include <QDialog>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <functional>
#include <memory>
#include <optional>

// How the shared point-of-sale dialogs answer (keypad, scanner, gift-card look-up, customer
// form, item, variant and promotion pickers): each show function opens its dialog
// window-modally with open(), never exec(), and returns at once a QFuture<std::optional<T>>.
// The future gives the value when the dialog is accepted, and none when it is cancelled,
// dismissed (Escape, the window's close button) or destroyed with its calling screen.
// Callers continue it through the answer path (`settle(future, this, ok, fail)`, or
// `whenAnswered`/`answerThen`; answer.h), never with a continuation of its own that names a receiver: the answer then comes
// from the event loop, behind the answers produced before it, and not at all once the caller
// is gone. No nested event loop runs anywhere.
// A show function that reads the database first passes a database error on through the
// future (settle's `fail`), and answers none without opening anything when the calling screen
// is gone by the time the data has arrived. The opening itself is openForResult, the same
// as the staff prompts use.

namespace dialogs {

// Opens `dialog` and answers through the future: `accepted()` when it finishes accepted,
// none otherwise (also when it is destroyed unanswered). The dialog deletes itself once it
// has answered.
template <class T>
QFuture<std::optional<T>> answerOf(QDialog *dialog, std::function<std::optional<T>()> accepted)
{
    return openForResult<std::optional<T>>(
        dialog,
        [accepted](QDialog *, int code) -> std::optional<T> {
            return code == QDialog::Accepted ? accepted() : std::nullopt;
        },
        std::nullopt);
}

// A future that already holds its answer.
template <class T> QFuture<std::optional<T>> answered(std::optional<T> value)
{
    QPromise<std::optional<T>> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// Reads `data`, then opens the dialog that `open` builds from it over `screen`, and answers
// what that dialog answers. A screen gone by then answers none; a failed read passes its
// exception on.
template <class T, class D, class Open>
QFuture<std::optional<T>> afterLoading(QWidget *screen, QFuture<D> data, Open open)
{
    QPointer<QWidget> guard(screen);
    // The application as receiver: the caller hears "none" even when the screen is gone.
    return answerThen(data, qApp, [guard, open](D value) -> QFuture<std::optional<T>> {
        if (!guard)
            return answered<T>(std::nullopt);
        return open(guard.data(), std::move(value));
    });
}

} // namespace dialogs
