#pragma once

#include <QString>

// The names under which documents are saved. A document number starts with the free-text
// prefix of the settings, so it may hold anything; a saved file must still land as one plain
// file in the folder the user chose.

// `name` as a plain file name: folder separators, the characters a Windows file name can't
// hold (< > : " | ? *) and control characters become "_", dots and blanks are dropped at the
// start and at the end (Windows drops them there), and an empty result becomes "document".
QString plainFileName(const QString &name);

// The number of a document, made plain, followed by `suffix` (".pdf", "-mushak6.3.pdf",
// "-fatturapa.xml").
QString documentFileName(const QString &number, const QString &suffix);

// True when `text` holds a control character (below U+0020, U+007F, or the C1 controls from
// U+0080 to U+009F, such as the next-line U+0085). A document number is
// the prefix and the counter: such a character can't be written in a file as it is, and
// leaving it out would make two numbers alike, so no number or prefix may hold one.
bool hasControlCharacter(const QString &text);
