#pragma once

// New documents written with their numbers: the database takes each number inside the write
// that stores the document, from the settings' numbering and the numbers on file, and the
// settings' counter moves on once the write has committed. The sale's loyalty follows the
// settings as they stand when it is handed over.

#include "db.h"

#include <QFuture>

class AppSettings;

// The loyalty rules of the settings, copied for a write on the database's worker.
LoyaltyRules loyaltyRulesOf(const AppSettings &settings);

// A new document written with the number it takes inside the write; once it is stored, the
// counter moves past that number and is saved (AppSettings::numbersGiven). A write that fails
// takes no number and leaves the counter as it was. A store that can't be written afterwards
// costs the stored document nothing: the next write takes its number from what is on file.
// With `closeTab`, as AppDb::insertNumbered.
QFuture<NumberedDocument> insertNumbered(AppDb &db, AppSettings &settings, const Invoice &doc,
                                         OptId closeTab = {});
// An exchange's return and replacement the same way, in one write.
QFuture<NumberedExchange> insertNumberedExchange(AppDb &db, AppSettings &settings, const Invoice &returned,
                                                 const Invoice &replacement);
