#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own icons, compiled in, so every machine shows the same pictures whatever icon
// theme it has. `name` is one of: person, people, lock, key, cart, document, box, chart, settings, logout,
// back, image, trash, plus (white, for round buttons), add, person_add (white), shop, edit, search, chevron,
// till, calendar, clear, delete, filter, filter_filled, return (red), undo, scanner, close.
QIcon appIcon(const QString &name);

// The same picture drawn at `size` logical pixels square for the screen's pixel ratio. Those of
// the first screens come drawn ahead (widgets/prerendered_pictures.h), so the start needs no SVG
// renderer; any other is drawn through the toolkit's SVG icons.
QPixmap appIconPixmap(const QString &name, int size);
