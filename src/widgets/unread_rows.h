#pragma once

#include "models.h"

#include <QString>

class QWidget;

// "Rows that could not be read in full: 2", in the interface language.
QString unreadRowsText(qsizetype count);

// Tells the user, in a short message, that rows of a list were read with values replaced by
// their fallbacks, so a list that looks complete is known not to be. A list that reloads often
// (a search on every keystroke) says it again only when the number changes.
class UnreadRowsNotice
{
public:
    void note(QWidget *screen, qsizetype count);
    template <class R> void note(QWidget *screen, const QList<R> &records)
    {
        note(screen, partlyReadCount(records));
    }

private:
    qsizetype _said = 0;
};
