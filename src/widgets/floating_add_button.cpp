#include "widgets/floating_add_button.h"

#include <QEvent>

namespace {
constexpr int kSize = 56;
constexpr int kMargin = 16;
} // namespace

FloatingAddButton::FloatingAddButton(QWidget *screen, const QString &objectName, const QString &toolTip)
    : QToolButton(screen)
{
    setObjectName(objectName);
    setToolTip(toolTip);
    setText(QStringLiteral("+"));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    // The theme's primary colour (the seed's dark tone); a style sheet does not see the palette
    // of the window it is shown in.
    setStyleSheet(QStringLiteral("QToolButton { border-radius: 28px; font-size: 26px; background: #0f766e; "
                                 "color: white; } QToolButton:focus { border: 3px solid #99f6e4; }"));
    screen->installEventFilter(this);
    place();
    raise();
}

bool FloatingAddButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        place();
        // Rows added to the screen later would otherwise cover it.
        raise();
    }
    return QToolButton::eventFilter(watched, event);
}

void FloatingAddButton::place()
{
    const QWidget *screen = parentWidget();
    move(screen->width() - width() - kMargin, screen->height() - height() - kMargin);
}
