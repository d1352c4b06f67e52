#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <future>
#include <memory>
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

// Whether the fonts that text finds now draw every visible character of `text`: the compiled-in
// fonts registered so far, and the system's once they are in use (see InterfaceFontsStart).
bool fontsDraw(const QString &text);

// Makes the interface's fonts ready while the program starts. Reading the system's font
// configuration (fontconfig's rules and its list of the fonts installed, several hundred where
// a system brings fonts for many scripts) takes longer than the toolkit's own start, and the
// first screen needs none of it: it draws with the compiled-in fonts. So, from construction,
// before the QGuiApplication, a configuration of the start's own stands in its place, which
// knows no system font and draws as fontconfig draws by default (slight hinting, greyscale
// antialiasing); once the first screen is drawn, readSystemFonts() reads the system's on a
// thread and useSystemFonts() puts it in place, after which text finds the system's fonts for
// the scripts that the compiled-in ones lack, and is drawn as the system's rules say. Where the
// program is built without fontconfig there is nothing to read: the system's fonts are in use
// from the start.
class InterfaceFontsStart
{
public:
    InterfaceFontsStart();
    ~InterfaceFontsStart();
    InterfaceFontsStart(const InterfaceFontsStart &) = delete;
    InterfaceFontsStart &operator=(const InterfaceFontsStart &) = delete;

    // Once the QGuiApplication stands: begins registering the fonts of registerInterfaceFonts()
    // on a thread of its own, while the start reads its settings and shows its window.
    void beginInterface();
    // Once the interface language is known: registers Noto Sans Bengali too, on the same thread
    // after those, when `bengali` (the first window shows Bengali), and returns their family list
    // at once. Begins what beginInterface() begins where that has not been called. Text measured
    // before prepared() has finished may not find them yet.
    QStringList prepareInterface(bool bengali);
    // Finishes once the fonts of prepareInterface() are registered.
    QFuture<void> prepared() const { return _prepared; }
    // Begins reading the system's configuration, on a thread of its own; once only.
    void readSystemFonts();
    // Finishes once the system's configuration has been read.
    QFuture<void> systemRead() const { return _read; }
    // On the interface thread: puts the system's configuration in place (reading it first, or
    // waiting for its read, where that has not finished) and has the toolkit list the system's
    // fonts afresh. Text laid out before keeps its measures until its widget hears that its
    // font changed. Once only.
    void useSystemFonts();
    // Whether text finds the system's fonts already.
    bool systemInUse() const { return _inUse; }

private:
    // Tells the registering thread whether Bengali follows; false where nobody said.
    void decideBengali(bool bengali);

    std::shared_ptr<QPromise<void>> _reading; // until the read has begun
    QFuture<void> _read;
    QFuture<void> _prepared;
    std::promise<bool> _bengali;
    bool _bengaliDecided = false;
    std::thread _thread;
    std::thread _registering;
    void *_system = nullptr; // the system's configuration, once read, until it is in place
    bool _inUse = false;
};
