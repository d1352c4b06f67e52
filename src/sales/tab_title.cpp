/*
 * Names a tab by its trimmed name, or by the translated "tab" followed by its id, where a missing
 * id shows as 0.
 */
#include "sales/tab_title.h"

#include "text/l10n.h"

namespace sales {

QString tabTitle(const SaleTab &tab)
{
    const QString name = tab.name.trimmed();
    if (!name.isEmpty())
        return name;
    return L10n::t(QStringLiteral("tab")) + QStringLiteral(" #") + QString::number(tab.id.value_or(0));
}

} // namespace sales
