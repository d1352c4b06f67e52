#pragma once

#include "base/answer.h"

#include "test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace testsupport {

// The visible top-level window (dialog) named `objectName`, waiting for it to appear; null
// when it does not.
inline QWidget *waitForWindow(const QString &objectName, int timeoutMs = 3000)
{
    QWidget *found = nullptr;
    waitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == objectName && w->isVisible()) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

// Whether no visible window of that name is left. A dialog's answer reaches its screen from
// the event loop after the dialog has closed, so this also waits until the answers already on
// their way have been delivered: a marker posted now through the same line comes after them.
inline bool windowGone(const QString &objectName, int timeoutMs = 3000)
{
    const bool gone = waitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == objectName && w->isVisible())
                    return false;
            return true;
        },
        timeoutMs);
    return gone && answersDelivered(timeoutMs);
}

// A click with the mouse on the child named `name` of `parent`; false when there is none.
inline bool clickChild(QWidget *parent, const QString &name)
{
    auto *b = parent ? parent->findChild<QAbstractButton *>(name) : nullptr;
    if (!b || !b->isVisible())
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// Types `text` into the line edit named `name` of `parent`, optionally pressing Enter after.
inline bool typeInto(QWidget *parent, const QString &name, const QString &text, bool enter = false)
{
    auto *f = parent ? parent->findChild<QLineEdit *>(name) : nullptr;
    if (!f)
        return false;
    QTest::keyClicks(f, text);
    if (enter)
        QTest::keyClick(f, Qt::Key_Return);
    return true;
}

} // namespace testsupport
