#pragma once

#include "data/models.h"

#include <QList>

class InterfaceFontsStart;

// Puts the system's fonts in place (see InterfaceFontsStart) and tells every widget that its
// font changed, so text laid out with the start's fonts alone is measured and drawn again.
void useSystemFonts(InterfaceFontsStart &fonts);

// Whether the fonts in place draw the name of every member that the staff login lists (the
// active ones); Noto Sans Bengali is registered for a name that holds Bengali.
bool loginNamesDrawn(const QList<Staff> &staff);
