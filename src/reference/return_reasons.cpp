/*
 * Keeps the return reasons in one table and labels a reason code by searching that table.
 */
#include "return_reasons.h"

#include "text/l10n.h"

const QList<ReturnReasonEntry> &returnReasons()
{
    // Built once on the first call; the reference returned stays valid for the rest of the
    // program.
    static const QList<ReturnReasonEntry> list = {
        {ReturnReason::Defective, QStringLiteral("returnReasonDefective")},
        {ReturnReason::WrongItem, QStringLiteral("returnReasonWrongItem")},
        {ReturnReason::CustomerChangedMind, QStringLiteral("returnReasonChangedMind")},
        {ReturnReason::Other, QStringLiteral("returnReasonOther")},
    };
    return list;
}

QString returnReasonLabel(const QString &code)
{
    // A linear search over the four entries; codes are compared exactly, including case.
    for (const ReturnReasonEntry &r : returnReasons()) {
        if (r.code == code)
            return L10n::t(r.labelKey);
    }
    return L10n::t(QStringLiteral("returnReasonOther"));
}
