#include "sales/sale_recording.h"

#include "answer.h"
#include "db.h"
#include "settings.h"
#include "staff_session.h"

#include <QCoreApplication>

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
    const std::optional<Staff> member = session.current();
    const OptId tabId = sale.tabId;
    // The application object as receiver: the steps go on after the register has gone.
    QObject *context = QCoreApplication::instance();

    // The number first, outside the document's transaction: a number taken is never given back.
    return answerThen(settings.consumeNumber(db), context, [=, &db](const QString &number) {
        const Invoice doc = saleInvoice(sale, checkout, number, member, nowFrom(clock));
        return answerThen(db.insertInvoice(doc, tabId), context, [number](qint64 invoiceId) {
            RecordedSale done;
            done.invoiceId = invoiceId;
            done.number = number;
            return done;
        });
    });
}

} // namespace sales
