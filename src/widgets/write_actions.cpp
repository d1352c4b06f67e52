#include "widgets/write_actions.h"

#include "base/answer.h"
#include "data/db.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace {

// Turns the action off again whenever its screen turns it on.
class KeepDisabled : public QObject
{
public:
    static constexpr const char *kName = "keepDisabledWhileReadOnly";

    explicit KeepDisabled(QWidget *action) : QObject(action)
    {
        setObjectName(QString::fromLatin1(kName));
        action->installEventFilter(this);
        action->setEnabled(false);
        // Faded as well: many actions are styled in the theme's colours, with nothing of their own
        // for the disabled state, and must not look as if they could still be used.
        auto *fade = new QGraphicsOpacityEffect(action);
        fade->setOpacity(0.45);
        action->setGraphicsEffect(fade);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto *w = static_cast<QWidget *>(watched);
            // The event comes once the change is made; turning it off again sends one more,
            // which finds it off.
            if (!w->testAttribute(Qt::WA_Disabled))
                w->setEnabled(false);
        }
        return false;
    }
};

} // namespace

void offerOnlyWhenWritable(QWidget *action, AppDb &db)
{
    if (!action)
        return;
    settle(db.isReadOnly(), action, [action](bool readOnly) {
        if (readOnly && !action->findChild<QObject *>(QString::fromLatin1(KeepDisabled::kName),
                                                      Qt::FindDirectChildrenOnly))
            new KeepDisabled(action);
    });
}
