#pragma once

#include "widgets/theme.h"

#include <QColor>
#include <QString>

// The style sheet of a filled button in the program's primary colour. The colours are taken
// from the seed itself: a style sheet's palette() reads the palette a widget has when it is
// first styled, before it joins the window whose palette carries the program's colours.
inline QString filledButtonStyle(int radius)
{
    const QPalette p = theme::palette();
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; "
                          "padding: 0 20px; font-weight: 600; }"
                          "QPushButton:pressed { background: %4; }"
                          "QPushButton:focus { border: 2px solid %5; }")
        .arg(p.color(QPalette::Highlight).name(), p.color(QPalette::HighlightedText).name())
        .arg(radius)
        .arg(p.color(QPalette::Highlight).darker(130).name(), p.color(QPalette::Text).name());
}
