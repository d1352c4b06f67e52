#pragma once

#include "data/models.h"

#include <QFuture>
#include <QList>
#include <functional>

class QObject;

class InterfaceFontsStart;

// Puts the system's fonts in place (see InterfaceFontsStart) and tells every widget that its
// font changed, so text laid out with the start's fonts alone is measured and drawn again.
void useSystemFonts(InterfaceFontsStart &fonts);

// Reads the system's fonts on a thread, where that has not begun, and once they are read puts
// them in place as useSystemFonts() does, then runs `then`; nothing runs once `receiver` is gone.
void whenSystemFonts(InterfaceFontsStart &fonts, QObject *receiver, std::function<void()> then = {});

// Whether the fonts in place draw the name of every member that the staff login lists (the
// active ones); Noto Sans Bengali is registered for a name that holds Bengali.
bool loginNamesDrawn(const QList<Staff> &staff);

// The staff table's answer as the gate takes it: `staff`'s members, or its error, held back
// while a name that the login lists needs letters the compiled-in fonts lack, until the
// system's fonts are in place. Nothing is passed on once `receiver` is gone.
QFuture<QList<Staff>> staffWithTheirFonts(QFuture<QList<Staff>> staff, InterfaceFontsStart &fonts,
                                          QObject *receiver);
