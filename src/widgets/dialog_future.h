#pragma once

#include "base/answer.h"
#include "widgets/default_focus.h"

#include <QApplication>
#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <functional>
#include <memory>

// Opens `dialog` window-modally (no nested event loop) and gives its answer through a future.
// `answer` turns the finished dialog into the value; a dialog destroyed without finishing
// (its parent went away) gives `fallback`. The dialog deletes itself when done. Once its
// answer has been taken in, the screen below gets its default focus back (DefaultFocus).
// The answer, like every background answer, comes through the answer path (answer.h).
template <class T>
QFuture<T> openForResult(QDialog *dialog, std::function<T(QDialog *, int)> answer, T fallback = T{})
{
    auto promise = std::make_shared<QPromise<T>>();
    auto done = std::make_shared<bool>(false);
    promise->start();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise, done, answer](int result) {
        if (*done)
            return;
        *done = true;
        promise->addResult(answer(dialog, result));
        promise->finish();
        // Once the answer has gone all the way to the screen that asked (through the futures
        // of a show function or a permission prompt, a hop of the event loop each), so what it
        // changed there decides where the focus goes.
        QPointer<QWidget> below(dialog->parentWidget());
        afterAnswers(below, [below] {
            if (below)
                DefaultFocus::restore(below);
        });
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, qApp, [promise, done, fallback] {
        if (*done)
            return;
        *done = true;
        promise->addResult(fallback);
        promise->finish();
    });
    dialog->open();
    return promise->future();
}
