#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// Where the keyboard work of a screen starts (the register's barcode field, a dialog's first
// field). The target gets the focus when the screen shows and again whenever a dialog opened
// over it with openForResult closes, so a keyboard-style barcode scanner or a typed PIN always
// lands in the right field. Screens call setDefaultFocus once in their constructor; code that
// changes the screen without a dialog (a sale recorded, a sheet closed by hand) calls
// restoreDefaultFocus.
class DefaultFocus : public QObject
{
    Q_OBJECT
public:
    using Target = std::function<QWidget *()>;

    // `target` is asked each time, so it may name different widgets as the screen changes
    // (the login's name list, then its PIN field). A null or hidden target is skipped.
    static void set(QWidget *screen, Target target);
    static void set(QWidget *screen, QWidget *target);

    // Puts the focus where the nearest screen at or above `widget` wants it. Does nothing
    // while a modal dialog other than that screen's own window is open over it.
    static void restore(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DefaultFocus(QWidget *screen, Target target);
    void apply();

    QPointer<QWidget> _screen;
    Target _target;
};

inline void setDefaultFocus(QWidget *screen, QWidget *target)
{
    DefaultFocus::set(screen, target);
}
inline void restoreDefaultFocus(QWidget *widget)
{
    DefaultFocus::restore(widget);
}
// For a screen whose starting point changes with its state (the login: a name, then the PIN).
inline void setDefaultFocus(QWidget *screen, DefaultFocus::Target target)
{
    DefaultFocus::set(screen, std::move(target));
}
