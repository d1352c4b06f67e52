#include "widgets/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

bool isField(const QObject *o)
{
    return qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractSpinBox *>(o);
}

// The field that `w` is, or is a part of (the text line of a spin box or an editable drop-down).
QWidget *fieldOf(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (isField(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool canScroll(const QAbstractScrollArea *area)
{
    const QScrollBar *v = area->verticalScrollBar();
    const QScrollBar *h = area->horizontalScrollBar();
    return (v && v->maximum() > v->minimum()) || (h && h->maximum() > h->minimum());
}

// The page the field scrolls with: the nearest scroll area around it that can scroll, else the
// nearest one at all; none when the field is not inside a scrolled page.
QAbstractScrollArea *pageOf(QWidget *field)
{
    QAbstractScrollArea *nearest = nullptr;
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (area && area->viewport()->isAncestorOf(field)) {
            if (canScroll(area))
                return area;
            if (!nearest)
                nearest = area;
        }
        if (w->isWindow())
            break;
    }
    return nearest;
}

// Set while the user has put the keyboard on the field (a click, Tab or a shortcut); a focus
// given by the program, such as a screen's default focus, leaves the wheel to the page.
const char *const kChosen = "wheelGuardChosen";

void noteFocus(QWidget *w, const QFocusEvent *e)
{
    QWidget *field = fieldOf(w);
    if (!field)
        return;
    const Qt::FocusReason r = e->reason();
    // The window, a popup or a menu had the focus for a while: the field gets it back as it was.
    if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason)
        return;
    const bool chosen = e->gotFocus() && (r == Qt::MouseFocusReason || r == Qt::TabFocusReason ||
                                          r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason);
    field->setProperty(kChosen, chosen);
}

class WheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (isField(watched)) {
                auto *w = static_cast<QWidget *>(watched);
                if (w->focusPolicy() == Qt::WheelFocus)
                    w->setFocusPolicy(Qt::StrongFocus);
            }
            return false;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                noteFocus(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event));
            return false;
        case QEvent::Wheel:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        QWidget *field = fieldOf(static_cast<QWidget *>(watched));
        if (!field)
            return false;
        const QWidget *focus = QApplication::focusWidget();
        const bool focused = field->hasFocus() || (focus && field->isAncestorOf(focus));
        if (focused && field->property(kChosen).toBool())
            return false;
        QAbstractScrollArea *page = pageOf(field);
        if (!page)
            return false;
        // To the page, as if the field were not there; a page that cannot scroll takes it too,
        // so the value stays either way.
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = page->viewport();
        QWheelEvent toPage(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source());
        QCoreApplication::sendEvent(viewport, &toPage);
        event->accept();
        return true;
    }
};

} // namespace

void installWheelGuard(QCoreApplication &app)
{
    app.installEventFilter(new WheelGuard(&app));
}
