#pragma once

#include <QStringList>

// Registers the fonts compiled into the program (Noto Sans in four styles and Noto Sans
// Bengali) and returns the family list to use for interface text and documents: Noto Sans
// first for Latin letters and "€", then Noto Sans Bengali, which has no Latin letters.
// Bengali then shows on machines without a Bengali font. Needs a QGuiApplication; safe to
// call more than once (the fonts are registered on the first call only).
QStringList registerAppFonts();
