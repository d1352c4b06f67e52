/*
 * Formats document numbers and picks the counter to go on from, so that a new number never falls
 * below one already given or one already on file.
 */
#include "document_numbering.h"

#include <algorithm>

QString documentNumber(const QString &prefix, qint64 counter)
{
    // The padding is a minimum width and never cuts: prefix "INV" with counter 7 gives "INV-0007",
    // and 12345 gives "INV-12345".
    return prefix + QLatin1Char('-') + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
}

qint64 counterToGoOnFrom(qint64 inMemory, std::optional<qint64> stored)
{
    qint64 counter = std::max<qint64>(inMemory, 1);
    if (stored)
        counter = std::max(counter, *stored);
    return counter;
}

std::optional<qint64> nextCounter(qint64 counter, std::optional<qint64> highestOnFile)
{
    qint64 next = std::max<qint64>(counter, 1);
    if (highestOnFile) {
        // Checking before adding 1 keeps the sum from overflowing qint64.
        if (*highestOnFile >= kLargestCounter)
            return std::nullopt;
        next = std::max(next, *highestOnFile + 1);
    }
    return next;
}

qint64 counterAfter(qint64 used)
{
    return used >= kLargestCounter ? kLargestCounter : used + 1;
}
