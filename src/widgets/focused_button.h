#pragma once

#include <QAbstractButton>
#include <QWidget>

// Enter on a focused button, pressed as that button. A push button outside a dialog's default
// button handling passes Enter on to the screen around it, which would take it as its own
// Enter (confirming a sale from a payment button). True when a button within `scope` took it.
inline bool pressFocusedButton(QWidget *scope)
{
    // The window's focus widget is the one the keys come from while that window is active.
    auto *button = qobject_cast<QAbstractButton *>(scope->window()->focusWidget());
    if (!button || !scope->isAncestorOf(button) || !button->isVisible())
        return false;
    if (button->isEnabled())
        button->click();
    return true;
}
