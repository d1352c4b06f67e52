/*
 * Builds a Mushak 6.3 PDF from a stored document. buildMushakPdf copies the business settings, the
 * walking-customer text and the registered font families on the calling thread, then runs render
 * on a QtConcurrent worker, whose exceptions go into the returned future. render writes into one
 * PdfLayout from top to bottom: the title, the seller and invoice columns, the buyer, a six-column
 * line table, a totals box and a closing note. It then finishes the layout into the PDF bytes.
 */
#include "mushak_generator.h"

#include "document_totals.h"
#include "base/fonts.h"
#include "text/format.h"
#include "text/l10n.h"
#include "data/models.h"
#include "pdf_layout.h"
#include "data/line_amount.h"
#include "data/settings.h"

#include <QPromise>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

// Dark grey is used for secondary text and the subtitle; mid grey is used for field labels and the
// closing note.
const QColor kDarkGrey(97, 97, 97);
const QColor kMidGrey(117, 117, 117);

// A copy of the settings fields the page prints, so the worker needs no AppSettings.
struct Business
{
    QString name;
    QString address;
    QString bin;
    QString currency;
};

QByteArray render(const Invoice &inv, const std::optional<Customer> &customer, const Business &biz,
                  const QString &walkingCustomer, const QStringList &families)
{
    using Piece = PdfLayout::Piece;
    using Style = PdfLayout::Style;
    // Binds the business currency so every amount on the page is formatted the same way.
    auto money_ = [&](double v) {
        return money(v, biz.currency);
    };
    const Style label{9, false, false, kMidGrey};
    const Style secondary{10, false, false, kDarkGrey};

    PdfLayout doc(families);
    doc.text(u"MUSHAK 6.3"_s, Style{18, true}, Qt::AlignHCenter);
    doc.text(u"Tax Invoice / VAT Challan"_s, Style{11, false, false, kDarkGrey}, Qt::AlignHCenter);
    doc.space(20);

    QList<Piece> seller{{u"Seller / Name of Supplier"_s, label}, {biz.name, Style{13, true}}};
    if (!biz.address.isEmpty())
        seller << Piece{biz.address, secondary};
    seller << Piece{u"BIN: "_s + biz.bin, secondary};
    const QList<Piece> document{PdfLayout::kvPiece(u"Invoice No."_s, inv.number),
                                PdfLayout::kvPiece(u"Date of Issue"_s, dateStr(inv.date))};
    doc.twoColumns(seller, document, 0);
    doc.space(16);

    doc.text(u"Buyer / Name of Purchaser"_s, label);
    // A document stored without a customer name is printed under the walking-customer text.
    doc.text(inv.customerName.isEmpty() ? walkingCustomer : inv.customerName, Style{12, true});
    // Address and phone lines appear only when a customer record is passed, and empty ones are
    // skipped.
    if (customer) {
        for (const QString &line : {customer->address, customer->fullPhone()})
            if (!line.isEmpty())
                doc.text(line, secondary);
    }
    doc.space(16);

    PdfLayout::Table table;
    // widths, align and fit each have six entries, one for each header column below, in the same
    // order.
    table.widths = {0.7, 4, 1.2, 2, 1.2, 2};
    table.align = {Qt::AlignHCenter, Qt::AlignLeft,    Qt::AlignHCenter,
                   Qt::AlignRight,   Qt::AlignHCenter, Qt::AlignRight};
    table.fit = {true, false, true, true, true, true};
    table.headerStyle = Style{9, true};
    table.cellStyle = Style{9};
    table.padX = 5;
    table.padY = 5;
    QList<QStringList> rows;
    // The SL column counts from 1 in the stored order of the lines.
    for (qsizetype i = 0; i < inv.lines.size(); ++i) {
        const InvoiceLine &l = inv.lines.at(i);
        rows << QStringList{QString::number(i + 1),
                            l.name,
                            qtyStr(l.qty),
                            money_(l.price),
                            qtyStr(l.taxPercent) + u'%',
                            money_(lineAmount(l.qty, l.price))};
    }
    doc.table(table, {u"SL"_s, u"Description"_s, u"Qty"_s, u"Unit Price"_s, u"VAT %"_s, u"Value"_s}, rows);
    doc.space(14);

    // Only the totals rows are written between setBoxWidth(220) and setBoxWidth(0).
    doc.setBoxWidth(220);
    doc.kv(u"Total Value (excl. VAT)"_s, money_(inv.subtotal));
    // The manual discount is the only deduction with a row here.
    if (inv.discount > 0)
        doc.kv(u"Discount"_s, u"- "_s + money_(inv.discount));
    // A return's VAT rows take the sign of its subtotal, as on the other documents.
    for (const auto &[rate, tax] : shownTaxByRate(inv))
        doc.kv(u"VAT "_s + qtyStr(rate) + u'%', money_(tax));
    doc.divider();
    doc.kv(u"Total Payable"_s, money_(inv.total), true);
    doc.setBoxWidth(0);
    doc.space(24);
    doc.text(u"Document only — not an NBR-certified EFD/SDC integration. Businesses under the EFD/SDC "
             u"mandate need "
             u"certified hardware/software from an NBR-approved vendor in addition to this document."_s,
             Style{8, false, true, kMidGrey});
    return doc.finish();
}

} // namespace

QFuture<QByteArray> buildMushakPdf(const Invoice &invoice, const std::optional<Customer> &customer,
                                   const AppSettings &settings)
{
    // The settings are read here on the calling thread, so a change made after the call does not
    // reach this PDF.
    const Business biz{settings.bizName, settings.bizAddress, settings.businessBin, settings.currency};
    // The one interface text of the document, in the language of the moment of the call.
    const QString walkingCustomer = L10n::t(u"walkingCustomer"_s);
    const QStringList families = registerAppFonts();
    return QtConcurrent::run(
        [invoice, customer, biz, walkingCustomer, families](QPromise<QByteArray> &promise) {
            // When rendering throws, no result is added and the exception is stored in the future,
            // so whoever waits on it sees the failure.
            try {
                promise.addResult(render(invoice, customer, biz, walkingCustomer, families));
            } catch (...) {
                promise.setException(std::current_exception());
            }
        });
}
