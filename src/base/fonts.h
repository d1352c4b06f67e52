#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <future>
#include <thread>

// The fonts compiled into the program: Noto Sans in four styles and Noto Sans Bengali in two,
// so Bengali shows on machines without a Bengali font. The family list for interface text and
// documents names Noto Sans first, for Latin letters and "€", then Noto Sans Bengali, which
// has no Latin letters. A font is registered once, when it is first needed: the interface
// starts with the upright Latin styles, Bengali follows with the first Bengali text. Every
// function needs a QGuiApplication and runs on the interface thread or on a document worker.

// Registers every compiled-in font and returns the family list: documents may hold any text in
// any style. Safe to call more than once.
QStringList registerAppFonts();

// Registers Noto Sans regular and bold, which the interface draws with, and returns the family
// list; Qt then finds Noto Sans Bengali by that name once it is registered.
QStringList registerInterfaceFonts();

// Registers Noto Sans Bengali when `text` holds a letter of the Bengali script; does nothing
// otherwise or when it is registered already.
void registerFontsFor(const QString &text);

// Registers Noto Sans Bengali (the language is Bengali, or a screen shows the shop's own data,
// which may be written in it).
void registerBengaliFonts();

// The compiled-in fonts registered so far, by file name ("NotoSans-Regular.ttf").
QStringList registeredAppFonts();

// Whether `text` holds a letter of the Bengali script, which the Latin fonts lack.
bool hasBengaliLetters(const QString &text);

// Makes the interface's fonts ready on a thread of its own while the program starts, the
// longest steps of a start before the first window: from construction it reads the system's
// font configuration (where fonts are found through fontconfig), which needs no
// QGuiApplication, so the toolkit's own start runs beside it; once prepareInterface() has been
// called with the application standing, it registers the fonts of registerInterfaceFonts()
// (and Noto Sans Bengali when asked) and fills the toolkit's font database, while the start
// reads the settings, takes the database's lock and shows its window. Nothing should draw or
// measure text before ready() has finished: it would wait for the thread.
class InterfaceFontsStart
{
public:
    InterfaceFontsStart();
    ~InterfaceFontsStart();
    InterfaceFontsStart(const InterfaceFontsStart &) = delete;
    InterfaceFontsStart &operator=(const InterfaceFontsStart &) = delete;

    // Call once, after the QGuiApplication has been made. `bengali`: the first window shows
    // Bengali (the interface language, or the customer display's currency symbol).
    void prepareInterface(bool bengali);
    // Finishes when the thread is done: once the fonts are ready after prepareInterface(), or
    // after families() or wait() without it.
    QFuture<void> ready() const { return _ready; }
    // Waits for the thread; then the family list of registerInterfaceFonts(). Without
    // prepareInterface() first, registers the fonts here.
    QStringList families();
    // Waits for the thread.
    void wait();

private:
    enum class Preparation
    {
        None,
        Latin,
        WithBengali
    };

    std::promise<Preparation> _go;
    QFuture<void> _ready;
    std::thread _thread;
    bool _told = false;
};
