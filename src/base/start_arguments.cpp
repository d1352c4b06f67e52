/*
 * Fills StartArguments from the arguments, keeping the defaults for those missing.
 */
#include "start_arguments.h"

StartArguments StartArguments::parse(const QStringList &args)
{
    StartArguments a;
    if (!args.isEmpty()) {
        bool ok = false;
        const qint64 id = args.first().toLongLong(&ok);
        // "abc" or "12x" fails to convert and gives 0, the main window.
        a.windowId = ok ? id : 0;
    }
    if (args.size() > 1)
        a.displayCurrency = args.at(1);
    return a;
}
