#include "fonts.h"

#include <QFontDatabase>
#include <QMutex>
#include <QPromise>
#include <QResource>

#ifdef TILLORA_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

enum Font
{
    Regular,
    Bold,
    Italic,
    BoldItalic,
    BengaliRegular,
    BengaliBold,
    FontCount
};

constexpr const char *kFiles[FontCount] = {
    "NotoSans-Regular.ttf",    "NotoSans-Bold.ttf",           "NotoSans-Italic.ttf",
    "NotoSans-BoldItalic.ttf", "NotoSansBengali-Regular.ttf", "NotoSansBengali-Bold.ttf",
};

// Documents are made on workers while the interface registers its own fonts.
QMutex mutex;
bool registered[FontCount] = {};

void registerFonts(std::initializer_list<Font> fonts)
{
    const QMutexLocker lock(&mutex);
    for (Font font : fonts) {
        if (registered[font])
            continue;
        registered[font] = true;
        const QString path = QStringLiteral(":/fonts/") + QString::fromLatin1(kFiles[font]);
        // Handed over in place where the resource is stored as it is: a copy would hold the
        // whole file in memory for the rest of the run.
        const QResource resource(path);
        const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                           ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                 reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())))
                           : QFontDatabase::addApplicationFont(path);
        if (id < 0)
            qWarning("Font %s could not be loaded", kFiles[font]);
    }
}

} // namespace

bool hasBengaliLetters(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0980 && c.unicode() <= 0x09FF)
            return true;
    return false;
}

QStringList registerInterfaceFonts()
{
    registerFonts({Regular, Bold});
    return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Bengali")};
}

QStringList registerAppFonts()
{
    registerFonts({Regular, Bold, Italic, BoldItalic, BengaliRegular, BengaliBold});
    return registerInterfaceFonts();
}

void registerBengaliFonts()
{
    registerFonts({BengaliRegular, BengaliBold});
}

void registerFontsFor(const QString &text)
{
    if (hasBengaliLetters(text))
        registerBengaliFonts();
}

QStringList registeredAppFonts()
{
    const QMutexLocker lock(&mutex);
    QStringList out;
    for (int font = 0; font < FontCount; ++font)
        if (registered[font])
            out << QString::fromLatin1(kFiles[font]);
    return out;
}

InterfaceFontsStart::InterfaceFontsStart()
{
    auto done = std::make_shared<QPromise<void>>();
    _ready = done->future();
    done->start();
    _thread = std::thread([go = _go.get_future(), done]() mutable {
        try {
#ifdef TILLORA_FONTCONFIG
            // The configuration is made once for the process and kept; fontconfig makes it
            // safely whichever thread asks first.
            FcInit();
#endif
            const Preparation asked = go.get();
            if (asked != Preparation::None) {
                // Registered before the database is filled: a font added afterwards makes the
                // toolkit fill it again.
                registerInterfaceFonts();
                if (asked == Preparation::WithBengali)
                    registerBengaliFonts();
                // The font database is shared by every thread under the toolkit's own lock;
                // what it fills here, the interface thread finds filled.
                QFontDatabase::families();
            }
        } catch (...) {
            // The interface thread registers and fills whatever is missing itself.
        }
        done->finish();
    });
}

InterfaceFontsStart::~InterfaceFontsStart()
{
    wait();
}

void InterfaceFontsStart::prepareInterface(bool bengali)
{
    if (_told)
        return;
    _told = true;
    _go.set_value(bengali ? Preparation::WithBengali : Preparation::Latin);
}

QStringList InterfaceFontsStart::families()
{
    wait();
    return registerInterfaceFonts();
}

void InterfaceFontsStart::wait()
{
    if (!_told) {
        _told = true;
        _go.set_value(Preparation::None);
    }
    if (_thread.joinable())
        _thread.join();
}
