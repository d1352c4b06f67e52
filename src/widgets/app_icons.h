#pragma once

#include <QIcon>
#include <QString>

// The program's own icons, compiled in, so every machine shows the same pictures whatever icon
// theme it has. `name` is one of: person, people, lock, key, cart, document, box, chart, settings, logout,
// search, scanner, shop, trash, close.
QIcon appIcon(const QString &name);
