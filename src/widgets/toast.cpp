#include "widgets/toast.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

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
        setStyleSheet(QStringLiteral("QLabel { background: #323232; color: white; border-radius: 4px; "
                                     "padding: 10px 16px; }"));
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
        move((w->width() - this->width()) / 2, w->height() - height() - 16);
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
