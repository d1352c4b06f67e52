#pragma once

class QApplication;

// Scroll bars whose thumb is the dark part of the bar, so where it sits shows where the page
// stands. The toolkit's own look draws a thumb lighter than its track, which on the program's
// pale surfaces reads the other way round: a page shown from the top looked scrolled to its
// end. Everything else keeps the style it had.
void installScrollBarStyle(QApplication &app);
