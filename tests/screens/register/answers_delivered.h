#pragma once

#include "base/answer.h"
#include "data/db.h"
#include "modal_helpers.h"

#include <QFuture>
#include <QObject>

namespace testsupport {

// Whether the dialog named `objectName` has closed and its answer has reached the screen below.
inline bool closedAndAnswered(const QString &objectName)
{
    return windowGone(objectName) && answersDelivered();
}

// Returns once the worker has answered everything asked of it before, and the screens have
// taken those answers and what they asked next, `steps` requests deep: a no-op asked behind
// them answers through the same line, after them.
inline bool workerAnswered(AppDb &db, int steps = 3, int timeoutMs = 5000)
{
    for (int i = 0; i < steps; ++i) {
        bool answered = false;
        QObject receiver;
        whenAnswered(db.run([](SqlConn &) {}), &receiver, [&answered](QFuture<void>) { answered = true; });
        if (!waitFor([&] { return answered; }, timeoutMs))
            return false;
    }
    return true;
}

} // namespace testsupport
