/*
 * A fixed-size round tool button that floats over the bottom-right corner of the widget it is
 * created over. It watches that widget and, on each resize or show, moves itself kMargin from both
 * edges and raises itself above its siblings.
 */
#include "widgets/floating_add_button.h"

#include "widgets/app_icons.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QEvent>

FloatingAddButton::FloatingAddButton(QWidget *over, const QString &iconName, const QString &objectName,
                                     const QString &toolTip)
    : QToolButton(over)
{
    setObjectName(objectName);
    setToolTip(toolTip);
    setIcon(appIcon(iconName));
    setIconSize(QSize(26, 26));
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    // The theme's primary colour; a style sheet does not see the palette of its window.
    setStyleSheet(theme::sheet(QStringLiteral("QToolButton { border-radius: 16px; background: @primary; } "
                                              "QToolButton:hover { background: @primaryHover; } "
                                              "QToolButton:focus { border: 2px solid @focusRingDeep; }")));
    keepClearOfToasts(this);
    // The button's parent is `over`, so eventFilter recognises it through parent().
    over->installEventFilter(this);
    place();
}

bool FloatingAddButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // Never swallows the event; the parent still handles its own resize and show.
    return QToolButton::eventFilter(watched, event);
}

void FloatingAddButton::place()
{
    const QWidget *over = parentWidget();
    // x is the parent's width − the button's width − kMargin, and y likewise from the height.
    move(over->width() - width() - kMargin, over->height() - height() - kMargin);
    // Rows added to the screen later would otherwise cover it.
    raise();
}
