#pragma once

#include <QIcon>
#include <QString>

// The program's own icons, compiled in, so every machine shows the same pictures whatever icon
// theme it has. `name` is one of: person, people, lock, key, cart, document, box, chart, settings, logout,
// back, image, trash, plus (white, for round buttons), add, person_add (white), shop, edit, search, chevron,
// till, calendar, clear, delete, filter, filter_filled, return (red), undo, scanner, close.
QIcon appIcon(const QString &name);
