#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMutex>
#include <QPromise>
#include <QResource>
#include <utility>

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

int addFont(Font font)
{
    const QString path = QStringLiteral(":/fonts/") + QString::fromLatin1(kFiles[font]);
    // Handed over in place where the resource is stored as it is: a copy would hold the whole
    // file in memory for the rest of the run.
    const QResource resource(path);
    return resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
               ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                     reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())))
               : QFontDatabase::addApplicationFont(path);
}

void registerFonts(std::initializer_list<Font> fonts)
{
    const QMutexLocker lock(&mutex);
    for (Font font : fonts) {
        if (registered[font])
            continue;
        registered[font] = true;
        if (addFont(font) < 0)
            qWarning("Font %s could not be loaded", kFiles[font]);
    }
}

#ifdef TILLORA_FONTCONFIG
// What fontconfig itself sets for drawing where a system's rules say nothing else, so the first
// screen looks as it will once the system's rules are in place.
constexpr char kStartRules[] = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="pattern">
    <edit name="hintstyle" mode="append"><const>hintslight</const></edit>
    <edit name="antialias" mode="append"><bool>true</bool></edit>
    <edit name="lcdfilter" mode="append"><const>lcddefault</const></edit>
  </match>
</fontconfig>
)";
#endif

// Noto Sans first, for Latin letters and "€"; Qt finds Noto Sans Bengali by its name once it is
// registered.
QStringList interfaceFamilies()
{
    return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Bengali")};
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
    return interfaceFamilies();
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

bool fontsDraw(const QString &text)
{
    QFont font;
    font.setFamilies(registerInterfaceFonts());
    const QFontMetrics metrics(font);
    for (const char32_t c : text.toUcs4())
        if (QChar::isPrint(c) && !QChar::isSpace(c) && !metrics.inFontUcs4(c))
            return false;
    return true;
}

InterfaceFontsStart::InterfaceFontsStart() : _reading(std::make_shared<QPromise<void>>())
{
    _read = _reading->future();
    _reading->start();
#ifdef TILLORA_FONTCONFIG
    FcConfig *start = FcConfigCreate();
    if (start &&
        FcConfigParseAndLoadFromMemory(start, reinterpret_cast<const FcChar8 *>(kStartRules), FcTrue) &&
        FcConfigSetCurrent(start)) {
        FcConfigDestroy(start); // held as the one in place
        return;
    }
    // The system's configuration is then read where the toolkit first asks for it.
    if (start)
        FcConfigDestroy(start);
#endif
    _inUse = true;
    _reading->finish();
    _reading.reset();
}

InterfaceFontsStart::~InterfaceFontsStart()
{
    decideBengali(false);
    if (_registering.joinable())
        _registering.join();
    if (_thread.joinable())
        _thread.join();
#ifdef TILLORA_FONTCONFIG
    if (_system)
        FcConfigDestroy(static_cast<FcConfig *>(_system));
#endif
}

void InterfaceFontsStart::readSystemFonts()
{
    if (!_reading)
        return;
    _thread = std::thread([this, read = std::move(_reading)] {
#ifdef TILLORA_FONTCONFIG
        // Apart from the configuration in place, which the interface uses meanwhile.
        _system = FcInitLoadConfigAndFonts();
#endif
        read->finish();
    });
}

void InterfaceFontsStart::beginInterface()
{
    if (_prepared.isValid())
        return;
    auto done = std::make_shared<QPromise<void>>();
    _prepared = done->future();
    done->start();
    _registering = std::thread([done, bengali = _bengali.get_future()]() mutable {
        // A font that fails here is registered where it is first asked for instead.
        try {
            registerInterfaceFonts();
        } catch (...) {
        }
        try {
            if (bengali.get())
                registerBengaliFonts();
        } catch (...) {
        }
        done->finish();
    });
}

QStringList InterfaceFontsStart::prepareInterface(bool bengali)
{
    beginInterface();
    decideBengali(bengali);
    return interfaceFamilies();
}

void InterfaceFontsStart::decideBengali(bool bengali)
{
    if (_bengaliDecided)
        return;
    _bengaliDecided = true;
    _bengali.set_value(bengali);
}

void InterfaceFontsStart::useSystemFonts()
{
    decideBengali(false);
    if (_registering.joinable())
        _registering.join();
    if (_inUse)
        return;
    _inUse = true;
    readSystemFonts();
    if (_thread.joinable())
        _thread.join();
#ifdef TILLORA_FONTCONFIG
    auto *system = static_cast<FcConfig *>(std::exchange(_system, nullptr));
    if (!system)
        return;
    const bool placed = FcConfigSetCurrent(system);
    FcConfigDestroy(system); // held as the one in place, or not at all
    if (!placed)
        return;
    // The toolkit lists the fonts of the configuration in place once, and lists them afresh,
    // the compiled-in ones registered anew among them, only after an application font has gone:
    // one is added for that alone and taken away again.
    const QMutexLocker lock(&mutex);
    const int once = addFont(Regular);
    if (once >= 0)
        QFontDatabase::removeApplicationFont(once);
#endif
}
