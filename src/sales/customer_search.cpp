/*
 * Decides whether one customer appears in the customer sheet's search list for a typed text.
 */
#include "sales/customer_search.h"

namespace sales {

bool customerMatches(const Customer &customer, const QString &text)
{
    if (customer.isDefault)
        return true;
    return customer.displayName(QString()).contains(text, Qt::CaseInsensitive) ||
           customer.phone.contains(text, Qt::CaseSensitive);
}

} // namespace sales
