/*
 * Renders a stored invoice or receipt to PDF bytes. buildInvoicePdf copies the business fields out
 * of the settings and registers the fonts on the caller's thread. It then runs render on a worker
 * thread with copies of everything it needs. render fills one PdfLayout from top to bottom: the
 * header, the buyer, the lines table, the totals box, an optional reverse-charge note and the
 * thank-you line, then calls finish. Any exception thrown while rendering, such as a bad logo or
 * no fonts, ends up on the returned future.
 */
#include "pdf_generator.h"

#include "document_totals.h"
#include "base/fonts.h"
#include "text/format.h"
#include "text/l10n.h"
#include "data/models.h"
#include "reference/payment_method.h"
#include "pdf_layout.h"
#include "data/line_amount.h"
#include "data/settings.h"

#include <QPromise>
#include <QtConcurrent>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QColor kTeal(0, 105, 92);
const QColor kDarkGrey(97, 97, 97);
const QColor kMidGrey(117, 117, 117);

// The settings fields render needs, held by value so the worker task never reads AppSettings.
struct Business
{
    QString name;
    QString address;
    QString phone;
    QString email;
    QString taxId;
    QString logoBase64;
    QString currency;
};

// AbortOnBase64DecodingErrors makes bad input fail rather than skipping characters. Characters
// outside Latin-1 become '?' in toLatin1, which is not Base64 and so also fails.
QImage decodeLogo(const QString &base64)
{
    const auto bytes =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        throw std::runtime_error("the business logo is not valid Base64");
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        throw std::runtime_error("the business logo is not a readable image");
    return image;
}

QByteArray render(const Invoice &inv, const std::optional<Customer> &customer, const Business &biz,
                  const QStringList &families)
{
    using Piece = PdfLayout::Piece;
    using Style = PdfLayout::Style;
    auto money_ = [&](double v) {
        return money(v, biz.currency);
    };
    // Only "receipt" gets the receipt title; every other document type, returns included, is
    // titled invoice.
    const QString title = L10n::t(inv.docType == u"receipt"_s ? u"receipt"_s : u"invoice"_s).toUpper();
    const Style secondary{10, false, false, kDarkGrey};

    PdfLayout doc(families);

    // Header: the business at the left, the document at the right.
    QImage logo;
    if (!biz.logoBase64.isEmpty())
        logo = decodeLogo(biz.logoBase64);
    // Without a business name, the document title heads the left column instead.
    QList<Piece> left{{biz.name.isEmpty() ? title : biz.name, Style{20, true}}};
    for (const QString &line : {biz.address, biz.phone, biz.email})
        if (!line.isEmpty())
            left << Piece{line, secondary};
    if (!biz.taxId.isEmpty())
        left << Piece{L10n::t(u"taxId"_s) + u": "_s + biz.taxId, secondary};
    // The piece {{}, {}, 4} is 4 points of space between the title and the document number.
    const QList<Piece> right{{title, Style{22, true, false, kTeal}, 0, Qt::AlignRight},
                             {{}, {}, 4},
                             {inv.number, Style{12}, 0, Qt::AlignRight},
                             {dateStr(inv.date), secondary, 0, Qt::AlignRight}};
    // A leftWidth of -1 makes the right block as wide as its longest text. The logo is fitted into
    // a box 48 points high, with 12 points before the text.
    doc.twoColumns(left, right, -1, logo, 48, 12);
    doc.space(24);

    // Buyer.
    doc.text(L10n::t(u"billTo"_s).toUpper(), Style{9, false, false, kMidGrey});
    doc.space(2);
    doc.text(inv.customerName.isEmpty() ? L10n::t(u"walkingCustomer"_s) : inv.customerName, Style{12, true});
    // The customer's contact lines appear only when a stored customer was passed. The name printed
    // above comes from the invoice either way, with a fallback label when it is empty.
    if (customer) {
        for (const QString &line : {customer->fullPhone(), customer->email, customer->address})
            if (!line.isEmpty())
                doc.text(line, secondary);
        // An invoice under the reverse charge must name the buyer's VAT number.
        if (inv.reverseCharge && !customer->vatId.trimmed().isEmpty())
            doc.text(L10n::t(u"buyerVatNumber"_s) + u": "_s + customer->vatId.trimmed(), secondary);
    }
    doc.space(16);

    // Lines.
    PdfLayout::Table table;
    // The widths are relative and sum to 10.6, so the item column gets 4/10.6, about 38% of the
    // content width. Every column but the item name shrinks its text rather than wrapping.
    table.widths = {4, 1.2, 2, 1.4, 2};
    table.align = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
    table.fit = {false, true, true, true, true};
    table.headerStyle = Style{10, true};
    table.cellStyle = Style{10};
    QList<QStringList> rows;
    for (const InvoiceLine &l : inv.lines) {
        // The variant label goes on a second line of the name cell, because PdfLayout splits texts
        // at '\n'.
        const QString name = l.variantLabel.isEmpty() ? l.name : l.name + u'\n' + l.variantLabel;
        QString qty = qtyStr(l.qty);
        // The unit "pc" is left out. Any other unit follows the quantity after a space, as in the
        // quantity text then " kg".
        if (!l.unit.isEmpty() && l.unit != u"pc"_s)
            qty += u' ' + l.unit;
        const QString rate = inv.reverseCharge ? u"—"_s : qtyStr(l.taxPercent) + u'%';
        // The line total is recomputed from quantity and price, not read from the invoice.
        rows << QStringList{name, qty, money_(l.price), rate, money_(lineAmount(l.qty, l.price))};
    }
    doc.table(table,
              {L10n::t(u"itemName"_s), L10n::t(u"qty"_s), L10n::t(u"price"_s), L10n::t(u"vatRate"_s),
               L10n::t(u"total"_s)},
              rows);
    doc.space(14);

    // Totals.
    doc.setBoxWidth(220);
    doc.kv(L10n::t(u"subtotal"_s), money_(inv.subtotal));
    for (const Deduction &d : deductionsOf(inv))
        doc.kv(L10n::t(d.key), u"- "_s + money_(d.amount));
    // Under the reverse charge, one zero row replaces the per-rate tax rows.
    if (inv.reverseCharge) {
        doc.kv(L10n::t(u"reverseCharge"_s), money_(0));
    } else {
        for (const auto &[rate, tax] : shownTaxByRate(inv))
            doc.kv(L10n::t(u"tax"_s) + u' ' + qtyStr(rate) + u'%', money_(tax));
    }
    doc.divider();
    doc.kv(L10n::t(u"total"_s), money_(inv.total), true);
    // The tip is outside the total. For example, a total of 50.00 and a tip of 5.00 give 55.00 to
    // collect.
    if (inv.tipAmount > 0) {
        doc.kv(L10n::t(u"tip"_s), money_(inv.tipAmount));
        doc.divider();
        doc.kv(L10n::t(u"amountToCollect"_s), money_(inv.total + inv.tipAmount), true);
    }
    if (!inv.payments.isEmpty()) {
        doc.space(6);
        for (const InvoicePayment &p : inv.payments)
            doc.kv(paymentMethodLabel(p.method), money_(p.amount));
    }
    doc.setBoxWidth(0);

    // This legal note is a fixed English text, not looked up through L10n.
    if (inv.reverseCharge) {
        doc.space(8);
        doc.text(
            u"VAT reverse charge — Article 194/196 Directive 2006/112/EC. Customer to account for VAT."_s,
            Style{8, false, true, kMidGrey});
    }
    doc.space(30);
    doc.text(L10n::t(u"thankYou"_s), Style{11, false, true, kMidGrey}, Qt::AlignHCenter);
    return doc.finish();
}

} // namespace

QFuture<QByteArray> buildInvoicePdf(const Invoice &invoice, const std::optional<Customer> &customer,
                                    const AppSettings &settings)
{
    const Business biz{settings.bizName, settings.bizAddress,    settings.bizPhone, settings.bizEmail,
                       settings.taxId,   settings.bizLogoBase64, settings.currency};
    // Fonts are registered here, on the caller's thread, once for the program.
    const QStringList families = registerAppFonts();
    // Every input is captured by value, so the caller's invoice, customer and settings may go away
    // once this returns.
    return QtConcurrent::run([invoice, customer, biz, families](QPromise<QByteArray> &promise) {
        try {
            promise.addResult(render(invoice, customer, biz, families));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}
