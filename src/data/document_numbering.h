#pragma once

// Document numbers: what the settings store keeps of them (the prefix and the counter) and the
// rule that gives the next one. The settings store and the database both take them from here,
// so neither needs the other for a number.

#include <QString>
#include <QtGlobal>
#include <limits>
#include <optional>

// Where the numbers of new documents go on from: the prefix and the counter that the settings
// hold.
struct DocumentNumbering
{
    QString prefix;
    qint64 counter = 1;
};

// The counter's largest value; its number is the last one.
constexpr qint64 kLargestCounter = std::numeric_limits<qint64>::max();

// A document number: the prefix, "-" and the counter as decimal digits padded with "0" to four
// ("INV-0001", "INV-12345").
QString documentNumber(const QString &prefix, qint64 counter);

// Where the numbering goes on from: the larger of the counter in memory and the one in the store
// (another settings object on the same store may have moved it), never below 1.
qint64 counterToGoOnFrom(qint64 inMemory, std::optional<qint64> stored);

// The counter of the next document: no number below `counter` (given before, perhaps to a
// document deleted since) and none at or below the highest on file (another program may have
// written since the settings were read). None when the highest on file is the last number.
std::optional<qint64> nextCounter(qint64 counter, std::optional<qint64> highestOnFile);

// Where the counter goes on from after `used`: it stops at its largest value, whose number is
// then on file, so the next write finds that no number is left.
qint64 counterAfter(qint64 used);

// A document stored with the number it took inside the write: its id, that number, and where
// the counter goes on from afterwards.
struct NumberedDocument
{
    qint64 id = 0;
    QString number;
    qint64 nextCounter = 1;
};

// An exchange stored in one write: the return and its replacement receipt, the return's the
// lower number.
struct ExchangeIds
{
    qint64 returnId = 0;
    qint64 replacementId = 0;
};
struct NumberedExchange
{
    ExchangeIds ids;
    QString returnNumber;
    QString replacementNumber;
    qint64 nextCounter = 1;
};
