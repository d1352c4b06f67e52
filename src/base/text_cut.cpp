/*
 * Cuts text only at grapheme boundaries found by QTextBoundaryFinder, walking from boundary to
 * boundary and keeping the last one that still fits the limit.
 */
#include "text_cut.h"

#include <QTextBoundaryFinder>

QString leftCharacters(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype n = 0; n < count; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

QString leftWithin(const QString &text, qsizetype maxUnits, qsizetype maxUtf8Bytes)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    qsizetype bytes = 0;
    // Stops at the text's end (-1) or at the first boundary past maxUnits; "e" with a combining
    // acute is 2 units and 3 UTF-8 bytes.
    for (qsizetype next = finder.toNextBoundary(); next > 0 && next <= maxUnits;
         next = finder.toNextBoundary()) {
        bytes += QStringView(text).mid(end, next - end).toUtf8().size();
        if (bytes > maxUtf8Bytes)
            break;
        end = next;
    }
    return text.left(end);
}
