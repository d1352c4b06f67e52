#pragma once

#include "data/models.h"

#include <QString>
#include <exception>

class QLabel;
class QStackedWidget;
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

// A list that could not be read at all: "The list could not be read." and why, in the
// interface language (a damaged file, another program holding it, a disk that can't be read);
// for a cause without words of its own, SQLite's text follows as the details.
QString listReadFailureText(const std::exception &e);

// The page a list shows in place of its rows when it could not be read, named `name`, for a
// stack that holds the list and its empty-list text.
QLabel *addListReadFailurePage(QStackedWidget *stack, const QString &name);

// A failed read of a list, said by `text` (listReadFailureText): with no rows shown, `page` (of
// addListReadFailurePage) shows it in the stack, never the empty-list text; a list that shows
// rows keeps them and says it in a short message.
void showListReadFailure(QWidget *screen, QStackedWidget *stack, QLabel *page, bool rowsShown,
                         const QString &text);
