#pragma once

#include <functional>

class QWidget;

// Runs `then` once, from the event loop, after `widget` has first been painted: for work that
// must not hold up what the user first sees. Nothing runs when the widget goes first.
void afterFirstPaint(QWidget *widget, std::function<void()> then);
