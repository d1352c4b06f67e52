/*
 * Registers the compiled-in font files once and hands back the families they provide, in file
 * order without repeats.
 */
#include "fonts.h"

#include <QFontDatabase>

QStringList registerAppFonts()
{
    // Built on the first call only; later calls return the same list, which lacks the families of
    // any file that failed to load.
    static const QStringList families = [] {
        const char *const files[] = {
            ":/fonts/NotoSans-Regular.ttf",        ":/fonts/NotoSans-Bold.ttf",
            ":/fonts/NotoSans-Italic.ttf",         ":/fonts/NotoSans-BoldItalic.ttf",
            ":/fonts/NotoSansBengali-Regular.ttf", ":/fonts/NotoSansBengali-Bold.ttf",
        };
        QStringList out;
        for (const char *file : files) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            if (id < 0) {
                qWarning("Font %s could not be loaded", file);
                continue;
            }
            for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
                if (!out.contains(family))
                    out << family;
            }
        }
        return out;
    }();
    return families;
}
