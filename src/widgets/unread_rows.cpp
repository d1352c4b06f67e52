/*
 * Words and pages for lists whose rows could not be read, either in part or in full.
 * UnreadRowsNotice keeps the last count it reported in _said, so a repeated count stays silent.
 * listReadFailureText maps the DbProblem of an exception to a sentence. addListReadFailurePage and
 * showListReadFailure put that sentence either on an error-coloured page in the list's stack or,
 * when rows are already shown, in a toast.
 */
#include "widgets/unread_rows.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QLabel>
#include <QStackedWidget>

QString unreadRowsText(qsizetype count)
{
    // The count follows the localised words after one space.
    return L10n::t(QStringLiteral("rowsPartlyRead")) + QLatin1Char(' ') + QString::number(count);
}

// Counts of 3, 3, 0, 3 give a toast, silence, silence, and a toast: a zero resets _said, so the
// same count after a clean load is reported again.
void UnreadRowsNotice::note(QWidget *screen, qsizetype count)
{
    if (count > 0 && count != _said)
        showToast(screen, unreadRowsText(count));
    _said = count;
}

QString listReadFailureText(const std::exception &e)
{
    QString why;
    switch (dbProblemOf(e)) {
    case DbProblem::NewerFile:
        why = L10n::t(QStringLiteral("dbProblemNewer"));
        break;
    case DbProblem::UnreadableFile:
        why = L10n::t(QStringLiteral("readProblemDamaged"));
        break;
    case DbProblem::Busy:
        why = L10n::t(QStringLiteral("dbBusy"));
        break;
    case DbProblem::NotWritable:
    case DbProblem::Other:
        // Said in general words; SQLite's own text follows for whoever looks into it.
        why = L10n::t(QStringLiteral("readProblemOther")) + QStringLiteral("\n") +
              withError(QStringLiteral("errorDetails"), errorText(e));
        break;
    }
    return L10n::t(QStringLiteral("listNotRead")) + QLatin1Char('\n') + why;
}

QLabel *addListReadFailurePage(QStackedWidget *stack, const QString &name)
{
    auto *page = new QLabel(stack);
    page->setObjectName(name);
    page->setAlignment(Qt::AlignCenter);
    page->setWordWrap(true);
    page->setTextFormat(Qt::PlainText);
    page->setContentsMargins(24, 0, 24, 0);
    page->setStyleSheet(theme::textStyle(theme::error));
    stack->addWidget(page);
    return page;
}

void showListReadFailure(QWidget *screen, QStackedWidget *stack, QLabel *page, bool rowsShown,
                         const QString &text)
{
    // Rows already shown are kept, so a failed reload does not blank a list that still holds its
    // earlier rows.
    if (rowsShown) {
        showToast(screen, text);
        return;
    }
    page->setText(text);
    stack->setCurrentWidget(page);
}
