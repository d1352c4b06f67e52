#include "widgets/toast.h"

#include "widgets/theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {

const char *const kKeepClear = "keepClearOfToasts";
constexpr int kGap = 16; // from the window's edge and from a control kept clear

// The part of `w` that shows inside `window`: a control scrolled out of its page covers nothing.
QRect shownRect(const QWidget *w, const QWidget *window)
{
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r;
}

bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// Where the controls that a message must leave visible stand in `window`.
QList<QRect> keptClear(const QWidget *window, const QWidget *toast)
{
    QList<QRect> out;
    auto add = [&](const QWidget *w) {
        // Only what stands in this window: a dialog over it has a window of its own.
        if (w && w != toast && w->isVisible() && w->window() == window) {
            const QRect r = shownRect(w, window);
            if (!r.isEmpty())
                out << r;
        }
    };
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w->property(kKeepClear).toBool() || qobject_cast<const QDialogButtonBox *>(w))
            add(w);
    }
    // The control just used is most often the one the message is about.
    if (const QWidget *focus = QApplication::focusWidget(); focus && isControl(focus))
        add(focus);
    return out;
}

// Keeps the message at the bottom centre while the window changes size.
class Toast : public QLabel
{
public:
    Toast(const QString &text, QWidget *window) : QLabel(text, window)
    {
        setObjectName(QStringLiteral("toast"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        setStyleSheet(
            theme::sheet(QStringLiteral("QLabel { background: @toast; color: @onPrimary; border-radius: 4px; "
                                        "padding: 10px 16px; }")));
        window->installEventFilter(this);
        place();
        show();
        raise();
        QTimer::singleShot(3000, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == parent() && e->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    void place()
    {
        auto *w = parentWidget();
        const int width = qMin(w->width() - 32, 480);
        setFixedWidth(qMax(width, 120));
        adjustSize();
        QRect r(QPoint((w->width() - this->width()) / 2, w->height() - height() - kGap), size());
        // Up past every control it would cover, as far as the top of the window allows.
        const QList<QRect> clear = keptClear(w, this);
        for (bool moved = true; moved && r.top() > kGap;) {
            moved = false;
            for (const QRect &c : clear) {
                if (r.intersects(c.adjusted(0, -kGap / 2, 0, 0))) {
                    r.moveBottom(c.top() - kGap / 2 - 1);
                    moved = true;
                }
            }
        }
        if (r.top() < kGap)
            r.moveTop(qMin(kGap, qMax(0, w->height() - height())));
        move(r.topLeft());
    }
};

} // namespace

void showToast(QWidget *anyWidget, const QString &text)
{
    if (!anyWidget)
        return;
    QWidget *window = anyWidget->window();
    // One message at a time: a new one replaces the last.
    for (QLabel *old : window->findChildren<QLabel *>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    new Toast(text, window);
}

void keepClearOfToasts(QWidget *control)
{
    if (control)
        control->setProperty(kKeepClear, true);
}
