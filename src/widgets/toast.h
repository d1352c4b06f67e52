#pragma once

#include <QString>

class QWidget;

// A short message at the bottom of the window of `anyWidget`, gone after a few seconds.
// Its label is named "toast". It never covers a control it may report on: the buttons of a
// dialog, the control that has the keyboard focus, and every control marked below. Where one of
// them sits at the bottom, the message stands above it.
void showToast(QWidget *anyWidget, const QString &text);

// No toast covers `control` while it is shown: for a screen's Confirm or Save at the bottom.
void keepClearOfToasts(QWidget *control);
