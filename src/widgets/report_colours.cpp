#include "widgets/report_colours.h"

#include <QWidget>

QColor toneColour(Tone tone, const QWidget *w)
{
    switch (tone) {
    case Tone::Green:
        return QColor(0x2e, 0x7d, 0x32);
    case Tone::Orange:
        return QColor(0xe6, 0x51, 0x00);
    case Tone::Red:
        return QColor(0xc6, 0x28, 0x28);
    case Tone::Amber:
        return QColor(0xb2, 0x6a, 0x00);
    case Tone::Normal:
        break;
    }
    return w ? w->palette().color(QPalette::WindowText) : QColor(Qt::black);
}

void applyTone(QWidget *w, Tone tone)
{
    if (tone == Tone::Normal)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, toneColour(tone, w));
    w->setPalette(p);
}
