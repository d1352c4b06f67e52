#include "app/start_fonts.h"

#include "base/fonts.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

void useSystemFonts(InterfaceFontsStart &fonts)
{
    if (fonts.systemInUse())
        return;
    fonts.useSystemFonts();
    // The font each widget asks for is the same; what it finds for it is not.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        QEvent changed(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

bool loginNamesDrawn(const QList<Staff> &staff)
{
    for (const Staff &member : staff) {
        if (!member.active)
            continue;
        registerFontsFor(member.name);
        if (!fontsDraw(member.name))
            return false;
    }
    return true;
}
