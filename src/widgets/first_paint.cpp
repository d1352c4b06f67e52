#include "widgets/first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches the whole application's paint events until one reaches the widget or a widget inside
// it: a widget that its children cover entirely gets no paint event of its own.
class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *widget, std::function<void()> then)
        : QObject(widget), _widget(widget), _then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || _done || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (w != _widget && !_widget->isAncestorOf(w))
            return false;
        _done = true;
        qApp->removeEventFilter(this);
        // Once the painting is over and on screen, not inside it.
        QTimer::singleShot(0, this, [this] {
            std::function<void()> then = std::move(_then);
            deleteLater();
            then();
        });
        return false;
    }

private:
    QWidget *_widget; // the parent, so alive while this is
    std::function<void()> _then;
    bool _done = false;
};

} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> then)
{
    new FirstPaintWatch(widget, std::move(then));
}
