#pragma once

#include <QString>
#include <QStringList>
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

// Reads the system's font configuration on a thread of its own from construction until
// wait(): the first font the program registers or draws needs it, and reading it is the
// longest step of a start before the first window, while the toolkit's own start, which
// doesn't read it, can run beside. Where fonts are not found through fontconfig it does
// nothing. Needs no QGuiApplication.
class FontConfigurationRead
{
public:
    FontConfigurationRead();
    ~FontConfigurationRead() { wait(); }
    FontConfigurationRead(const FontConfigurationRead &) = delete;
    FontConfigurationRead &operator=(const FontConfigurationRead &) = delete;
    void wait();

private:
    std::thread _reading;
};
