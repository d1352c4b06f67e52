#pragma once

#include <QString>

// Cuts that fall only between user-perceived characters (grapheme clusters): never inside a
// surrogate pair or a flag, never between a letter and its combining mark or vowel sign.

// The first `count` characters of `text` (all of it when it has no more).
QString leftCharacters(const QString &text, qsizetype count);

// The longest start of `text` that ends between two characters and holds at most `maxUnits`
// UTF-16 units and at most `maxUtf8Bytes` bytes in UTF-8.
QString leftWithin(const QString &text, qsizetype maxUnits, qsizetype maxUtf8Bytes);
