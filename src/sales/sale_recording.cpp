#include "sales/sale_recording.h"

#include "db.h"
#include "settings.h"
#include "staff_session.h"

#include <QCoreApplication>
#include <QPromise>
#include <memory>

namespace sales {

Invoice saleInvoice(const SaleSnapshot &sale, const CheckoutResult &checkout, const QString &number,
                    const std::optional<Staff> &member, const QDateTime &date)
{
    Invoice doc;
    doc.number = number;
    doc.docType = QStringLiteral("receipt");
    const bool walkIn = !sale.customer || sale.customer->isDefault;
    if (!walkIn) {
        doc.customerId = sale.customer->id;
        doc.customerName = sale.customer->displayName(QString());
    }
    doc.date = date;
    doc.discount = sale.manualDiscount;
    doc.taxPercent = 0;
    doc.subtotal = sale.amounts.subtotal;
    doc.total = sale.amounts.total;
    doc.reverseCharge = false;
    doc.tipAmount = checkout.tip;
    doc.promotionId = sale.promotionId;
    doc.promotionDiscount = sale.amounts.promotionDiscount;
    doc.loyaltyPointsRedeemed = sale.amounts.loyaltyPointsToRedeem;
    doc.loyaltyDiscountAmount = sale.amounts.loyaltyDiscount;
    doc.punchCardRedeemed = sale.amounts.punchCardInEffect;
    if (member) {
        doc.staffId = member->id;
        doc.staffName = member->name;
    }
    doc.updatedByStaffId = doc.staffId;
    doc.updatedByStaffName = doc.staffName;
    doc.lines = sale.lines;
    doc.payments = checkout.payments;
    return doc;
}

QString errorMessage(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

QFuture<RecordedSale> recordSale(AppDb &db, AppSettings &settings, ActiveStaffSession &session,
                                 const SaleSnapshot &sale, const CheckoutResult &checkout, const Clock &clock)
{
    auto promise = std::make_shared<QPromise<RecordedSale>>();
    promise->start();
    const auto fail = [promise](std::exception_ptr e) {
        promise->setException(e);
        promise->finish();
    };

    const std::optional<Staff> member = session.current();
    const OptId tabId = sale.tabId;
    // The application object as context: the steps go on after the register has gone.
    QObject *context = QCoreApplication::instance();

    // The number first, outside the document's transaction: a number taken is never given back.
    settings.consumeNumber(db).then(context, [=, &db](QFuture<QString> taken) {
        QString number;
        try {
            number = taken.result();
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        const Invoice doc = saleInvoice(sale, checkout, number, member, nowFrom(clock));
        db.insertInvoice(doc, tabId).then(context, [promise, fail, number](QFuture<qint64> inserted) {
            RecordedSale done;
            done.number = number;
            try {
                done.invoiceId = inserted.result();
            } catch (...) {
                fail(std::current_exception());
                return;
            }
            promise->addResult(done);
            promise->finish();
        });
    });
    return promise->future();
}

} // namespace sales
