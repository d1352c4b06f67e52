#pragma once

#include "reports/report_tone.h"

#include <QColor>

class QWidget;

// The colour of a tone on the report screens; Normal is the text colour of `w`'s palette.
QColor toneColour(Tone tone, const QWidget *w);
// Gives the text of `w` (a label) the colour of `tone`.
void applyTone(QWidget *w, Tone tone);
