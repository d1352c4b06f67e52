#pragma once

class QWidget;

// What shows screens over itself, each until it is deleted (the shell). Shared pieces open their
// screens through pushScreen() and so need not know what holds them.
class ScreenStack
{
public:
    virtual ~ScreenStack() = default;
    // Shows `screen` over everything this holds, until `screen` is deleted.
    virtual void cover(QWidget *screen) = 0;
};

// Shows `screen` over the nearest ScreenStack that holds `from`, until `screen` is deleted.
// Without one above `from` the screen opens as a window of its own.
void pushScreen(QWidget *from, QWidget *screen);
