#include "widgets/unread_rows.h"

#include "l10n.h"
#include "widgets/toast.h"

QString unreadRowsText(qsizetype count)
{
    return L10n::t(QStringLiteral("rowsPartlyRead")) + QLatin1Char(' ') + QString::number(count);
}

void UnreadRowsNotice::note(QWidget *screen, qsizetype count)
{
    if (count > 0 && count != _said)
        showToast(screen, unreadRowsText(count));
    _said = count;
}
