#pragma once

#include "base/clock.h"
#include "data/models.h"
#include "sales/cart.h"
#include "sales/checkout_math.h"

#include <QFuture>
#include <exception>
#include <optional>

class AppDb;
class AppSettings;
class ActiveStaffSession;

// Recording a sale rung up at the register as one receipt document, after the checkout and
// the "sell" check: the number, the document, and the close of a loaded tab.
namespace sales {

// The receipt document of `sale` paid as `checkout` says, numbered `number`, dated `date`,
// recorded by `member` (none: no member active). The walk-in customer is stored as no customer.
Invoice saleInvoice(const SaleSnapshot &sale, const CheckoutResult &checkout, const QString &number,
                    const std::optional<Staff> &member, const QDateTime &date);

// What recording gave.
struct RecordedSale
{
    qint64 invoiceId = 0;
    QString number;
};

// Reads the active member and writes the document, numbered inside that write, and the close of
// the loaded tab in one transaction; then the counter is saved (the settings notify). Runs to
// its end whatever becomes of the screen that asked. Fails (through the future, with the
// error's message) when the document or the close can't be written, in which case no number is
// used and nothing is left behind.
QFuture<RecordedSale> recordSale(AppDb &db, AppSettings &settings, ActiveStaffSession &session,
                                 const SaleSnapshot &sale, const CheckoutResult &checkout,
                                 const Clock &clock = {});

} // namespace sales
