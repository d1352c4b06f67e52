/*
 * Maps a report tone to a text colour and recolours a widget's window text with it; Normal takes
 * the widget's own palette text, or the theme text colour when no widget is given.
 */
#include "widgets/report_colours.h"

#include "widgets/theme.h"

#include <QWidget>

QColor toneColour(Tone tone, const QWidget *w)
{
    switch (tone) {
    case Tone::Green:
        return theme::positive;
    case Tone::Orange:
        return theme::caution;
    case Tone::Red:
        return theme::negative;
    case Tone::Amber:
        return theme::amber;
    case Tone::Normal:
        break;
    }
    return w ? w->palette().color(QPalette::WindowText) : theme::text;
}

void applyTone(QWidget *w, Tone tone)
{
    // Normal leaves the label's palette as it is.
    if (tone == Tone::Normal)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, toneColour(tone, w));
    w->setPalette(p);
}
