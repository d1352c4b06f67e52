#pragma once

class QCoreApplication;

// A drop-down or number field that sits in a scrolling page changes its value under the mouse
// wheel only while the user has put the keyboard on it (a click, Tab or a shortcut). Otherwise
// the wheel scrolls the page: a user scrolling through a settings page would change the language
// or the country on the way past, also the one a screen focuses by itself when it opens. Such
// fields no longer take the focus from the wheel either, so the first turn over one cannot arm
// the next. Fields outside a scrolling page keep the toolkit's behaviour.
void installWheelGuard(QCoreApplication &app);
