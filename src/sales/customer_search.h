#pragma once

#include "data/models.h"

#include <QString>

// The customer search of the register's and the editor's customer sheets.
namespace sales {

// Whether `customer` is listed for the search `text`: the walk-in customer always; any other
// when its display name (empty fallback) contains the text ignoring case, or its stored phone
// contains the text exactly as typed.
bool customerMatches(const Customer &customer, const QString &text);

} // namespace sales
