#include "answer.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace answer_detail {

void post(std::function<void()> deliver)
{
    // Posted even on the interface thread itself: an answer is never handled inside the code
    // that asked for it, and one queue keeps every answer behind those produced before it.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(deliver), Qt::QueuedConnection);
}

} // namespace answer_detail
