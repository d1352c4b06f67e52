/*
 * Builds the receipt document for a sale finished at the register, then records it. saleInvoice
 * copies the snapshot's customer, amounts, promotion, loyalty and punch-card figures, together
 * with the checkout's tip and payments. recordSale builds that document with an empty number and
 * passes it to insertNumbered along with the sale's tab id. It then reduces the stored result to
 * the new id and number.
 */
#include "sales/sale_recording.h"

#include "data/db.h"
#include "data/numbered_documents.h"
#include "data/settings.h"
#include "access/staff_session.h"

namespace sales {

Invoice saleInvoice(const SaleSnapshot &sale, const CheckoutResult &checkout, const QString &number,
                    const std::optional<Staff> &member, const QDateTime &date)
{
    Invoice doc;
    doc.number = number;
    doc.docType = QStringLiteral("receipt");
    // A missing customer and the default customer are treated alike: the document keeps no
    // customer id or name.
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
    // Copied after the optional member is set, so the creator and updater match, and both stay
    // empty without a member.
    doc.updatedByStaffId = doc.staffId;
    doc.updatedByStaffName = doc.staffName;
    doc.lines = sale.lines;
    doc.payments = checkout.payments;
    return doc;
}

QFuture<RecordedSale> recordSale(AppDb &db, AppSettings &settings, ActiveStaffSession &session,
                                 const SaleSnapshot &sale, const CheckoutResult &checkout, const Clock &clock)
{
    // The number is taken inside the write that stores the document, so a write that fails
    // uses none.
    const Invoice doc = saleInvoice(sale, checkout, QString(), session.current(), nowFrom(clock));
    // Only the id and number of the stored document are passed on to the caller.
    return insertNumbered(db, settings, doc, sale.tabId).then([](const NumberedDocument &done) {
        RecordedSale recorded;
        recorded.invoiceId = done.id;
        recorded.number = done.number;
        return recorded;
    });
}

} // namespace sales
