/*
 * Keeps one DefaultFocus per screen, found through a dynamic property on the screen, and moves the
 * focus to its target when the screen shows or when restore is called from the screen or any
 * widget inside it.
 */
#include "widgets/default_focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace {
const char *const kProperty = "_tilloraDefaultFocus";
}

DefaultFocus::DefaultFocus(QWidget *screen, Target target)
    : QObject(screen), _screen(screen), _target(std::move(target))
{
    screen->installEventFilter(this);
}

void DefaultFocus::set(QWidget *screen, Target target)
{
    if (!screen)
        return;
    // A second set replaces the first: the old object is deleted, and as a child of the screen
    // each one is deleted with the screen.
    if (auto *old = screen->property(kProperty).value<QObject *>())
        delete old;
    auto *f = new DefaultFocus(screen, std::move(target));
    screen->setProperty(kProperty, QVariant::fromValue<QObject *>(f));
    // An already visible screen gets no further Show event, so the focus is applied now.
    if (screen->isVisible())
        f->apply();
}

void DefaultFocus::set(QWidget *screen, QWidget *target)
{
    // A guarded pointer, so a deleted target reads as null and is skipped.
    QPointer<QWidget> t(target);
    set(screen, Target([t]() -> QWidget * { return t.data(); }));
}

void DefaultFocus::restore(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *f = qobject_cast<DefaultFocus *>(w->property(kProperty).value<QObject *>())) {
            f->apply();
            return;
        }
    }
}

void DefaultFocus::apply()
{
    if (!_screen || !_target)
        return;
    // A dialog still open over the screen keeps the keyboard; it hands it back when it closes.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != _screen->window())
        return;
    QWidget *t = _target();
    if (!t || !t->isVisible() || !t->isEnabled())
        return;
    t->setFocus(Qt::OtherFocusReason);
}

bool DefaultFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _screen && event->type() == QEvent::Show) {
        // After the show has finished, so the layout has made the target visible too.
        QPointer<DefaultFocus> self(this);
        // The guard drops the call if this object was deleted before the queued call runs.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->apply();
        });
    }
    return QObject::eventFilter(watched, event);
}
