/*
 * Hands a screen to the nearest ScreenStack among the ancestors of `from`, else opens it as a
 * separate window that deletes itself when closed.
 */
#include "widgets/screen_stack.h"

#include <QWidget>

void pushScreen(QWidget *from, QWidget *screen)
{
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *stack = dynamic_cast<ScreenStack *>(w)) {
            stack->cover(screen);
            return;
        }
    }
    screen->setParent(nullptr);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(from ? from->window()->size() : QSize(800, 600));
    screen->QWidget::show();
}
