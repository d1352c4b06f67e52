#include "einvoice/fatturapa_generator.h"

#include "base/document_file_name.h"
#include "data/models.h"
#include "data/settings.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace einvoice;

namespace {

const QString kFatturaNs = u"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2"_s;
const QString kXsiNs = u"http://www.w3.org/2001/XMLSchema-instance"_s;
// The exchange system's convention for the postal code of an address abroad.
const QString kForeignCap = u"00000"_s;

// The recipient code of a buyer abroad: San Marino's invoices pass through the exchange that
// San Marino runs with Italy, which has a code of its own; every other country's take the code
// for foreign buyers.
QString abroadCodeFor(const QString &buyerCountry)
{
    return buyerCountry == u"SM"_s ? u"2R4GTO8"_s : u"XXXXXXX"_s;
}

// The format's text fields take Latin-1 only (Basic Latin for codes and numbers) and have
// fixed lengths; a longer or other text makes the whole file fail.
bool fits(const QString &s, qsizetype maxLength, char16_t highest)
{
    if (s.isEmpty() || s.size() > maxLength)
        return false;
    for (QChar c : s) {
        if (c.unicode() > highest)
            return false;
    }
    return true;
}

// The sending's progressive number: the document number when the field can hold it (at most
// ten letters and digits), else one made from the document id, which no other document has.
QString progressiveOf(const Invoice &invoice)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9]{1,10}$"_s);
    if (plain.match(invoice.number).hasMatch())
        return invoice.number;
    if (invoice.id && *invoice.id >= 0) {
        const QString decimal = QString::number(*invoice.id);
        if (decimal.size() <= 10)
            return decimal.rightJustified(10, u'0');
        return QString::number(*invoice.id, 36).toUpper().right(10).rightJustified(10, u'0');
    }
    // A document not yet stored has no id: its number's letters and digits stand in.
    QString alnum;
    for (QChar c : invoice.number) {
        if (c.unicode() < 128 && c.isLetterOrNumber())
            alnum += c;
    }
    return alnum.isEmpty() ? u"0"_s : alnum.right(10);
}

// At least two decimals and at most eight, as the format's quantity and unit price require:
// 3 gives 3.00, 2.5 gives 2.50, 0.005 stays 0.005.
QString eightDecimals(double v)
{
    return decimalText(v, 2, 8);
}

struct Seat
{
    QString street;
    QString cap;
    QString town;
    QString province;
    QString country;
};

// The seat of a party: an Italian address gives its postal code and province; an address
// abroad gets the conventional postal code and keeps its town, also when it has no postal code.
Seat seatOf(const QString &address, const QString &country)
{
    const bool italian = country == u"IT"_s;
    PostalAddress a = readPostalAddress(address, country);
    if (!a.found() && !italian)
        a = readTown(address);
    if (a.town.isEmpty() || a.street.isEmpty())
        return {};
    return {foldTypography(a.street), italian ? a.postalCode : kForeignCap, foldTypography(a.town),
            a.province, country};
}

// Every value through xmlText, so a character XML can't hold is a blank, never dropped.
void text(QXmlStreamWriter &w, const QString &name, const QString &value)
{
    w.writeTextElement(name, xmlText(value));
}

void writeSeat(QXmlStreamWriter &w, const Seat &seat)
{
    w.writeStartElement(u"Sede"_s);
    text(w, u"Indirizzo"_s, seat.street);
    text(w, u"CAP"_s, seat.cap);
    text(w, u"Comune"_s, seat.town);
    if (!seat.province.isEmpty())
        text(w, u"Provincia"_s, seat.province);
    text(w, u"Nazione"_s, seat.country);
    w.writeEndElement();
}

} // namespace

EInvoiceOutcome buildFatturaPaXml(const Invoice &storedInvoice, const Customer &storedCustomer,
                                  const AppSettings &settings)
{
    // The texts as they will be written, so the checks and the address reading see the blanks.
    const Invoice invoice = xmlTextOf(storedInvoice);
    const Customer customer = xmlTextOf(storedCustomer);
    const QString bizName = xmlText(settings.bizName);
    const QString bizAddress = xmlText(settings.bizAddress);
    EInvoiceOutcome out;
    const QString country = settings.businessCountryCode.trimmed().toUpper();
    const QString taxId = settings.taxId.trimmed();
    const QString buyerName = foldTypography(customer.displayName(invoice.customerName).trimmed());
    const QString sellerName = foldTypography(bizName);
    const QString number = foldTypography(invoice.number);

    checkLines(invoice, LineRules::FatturaPa, out.reasons);
    if (hasControlCharacter(invoice.number))
        out.reasons << u"eInvoiceNumberControl"_s;
    if (bizName.trimmed().isEmpty())
        out.reasons << u"eInvoiceNeedsBizName"_s;
    if (taxId.isEmpty())
        out.reasons << u"eInvoiceNeedsTaxId"_s;
    Seat sellerSeat;
    if (bizAddress.trimmed().isEmpty()) {
        out.reasons << u"eInvoiceNeedsBizAddress"_s;
    } else {
        sellerSeat = seatOf(bizAddress, country);
        if (sellerSeat.town.isEmpty())
            out.reasons << u"eInvoiceNeedsBizPostalTown"_s;
    }
    if (buyerName.isEmpty() || customer.address.trimmed().isEmpty())
        out.reasons << u"eInvoiceNeedsRealCustomer"_s;
    const TaxId buyerId = readTaxId(customer.vatId, country);
    // A consumer is named by the tax code alone; a reverse charge needs the buyer's VAT number.
    const bool buyerTaxCode = !buyerId.vat && !buyerId.italianTaxCode.isEmpty();
    if (!buyerId.vat && !(buyerTaxCode && !invoice.reverseCharge))
        out.reasons << u"eInvoiceNeedsCustomerVatId"_s;
    const QString buyerCountry = buyerId.vat ? buyerId.vat->country : u"IT"_s;
    // A trader of Northern Ireland is named by the "XI" of its VAT number, as Italy asks since
    // 2021; its seat stays in the United Kingdom.
    const QString buyerIdCountry = buyerId.vat && buyerId.vat->prefix == u"XI"_s ? u"XI"_s : buyerCountry;
    // A buyer abroad has no address in the exchange system: the file goes to the code for
    // foreign buyers, never to the shop's own code or PEC, which would send it back to the shop.
    const bool buyerAbroad = buyerIdCountry != u"IT"_s;
    Seat buyerSeat;
    if ((buyerId.vat || buyerTaxCode) && !customer.address.trimmed().isEmpty()) {
        buyerSeat = seatOf(customer.address, buyerCountry);
        if (buyerSeat.town.isEmpty())
            out.reasons << u"eInvoiceNeedsCustomerPostalTown"_s;
    }
    if (out.reasons.isEmpty()) {
        // Each text is checked after the folding, and a refusal names the field.
        if (!fits(number, 20, 0x7f))
            out.reasons << u"eInvoiceFpaNumber"_s;
        if (!fits(sellerName, 80, 0xff))
            out.reasons << u"eInvoiceFpaBizName"_s;
        if (!fits(sellerSeat.street, 60, 0xff) || !fits(sellerSeat.town, 60, 0xff))
            out.reasons << u"eInvoiceFpaBizAddress"_s;
        if (!fits(buyerName, 80, 0xff))
            out.reasons << u"eInvoiceFpaCustomerName"_s;
        if (!fits(buyerSeat.street, 60, 0xff) || !fits(buyerSeat.town, 60, 0xff))
            out.reasons << u"eInvoiceFpaCustomerAddress"_s;
        if (std::any_of(invoice.lines.cbegin(), invoice.lines.cend(),
                        [](const InvoiceLine &l) { return !fits(foldTypography(l.name), 1000, 0xff); }))
            out.reasons << u"eInvoiceFpaLineName"_s;
    }
    if (!out.reasons.isEmpty())
        return out;

    const EInvoiceAmounts amounts = computeAmounts(invoice);
    const QString nature = invoice.reverseCharge ? u"N3.2"_s : u"N2.2"_s;
    // The Italian VAT number without its prefix, whether or not the setting was typed with it.
    const QString sellerCode = readSellerVat(taxId, country).code;

    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(u"1.0"_s);
    w.writeStartElement(u"p:FatturaElettronica"_s);
    w.writeAttribute(u"xmlns:p"_s, kFatturaNs);
    w.writeAttribute(u"xmlns:xsi"_s, kXsiNs);
    w.writeAttribute(u"versione"_s, u"FPR12"_s);

    w.writeStartElement(u"FatturaElettronicaHeader"_s);
    w.writeStartElement(u"DatiTrasmissione"_s);
    w.writeStartElement(u"IdTrasmittente"_s);
    text(w, u"IdPaese"_s, settings.businessCountryCode);
    text(w, u"IdCodice"_s, sellerCode);
    w.writeEndElement();
    text(w, u"ProgressivoInvio"_s, progressiveOf(invoice));
    text(w, u"FormatoTrasmissione"_s, u"FPR12"_s);
    const QString ownCode = settings.businessSdiCode.isEmpty() ? u"0000000"_s : settings.businessSdiCode;
    text(w, u"CodiceDestinatario"_s, buyerAbroad ? abroadCodeFor(buyerIdCountry) : ownCode);
    if (!buyerAbroad && !settings.businessPec.isEmpty())
        text(w, u"PECDestinatario"_s, settings.businessPec);
    w.writeEndElement();

    w.writeStartElement(u"CedentePrestatore"_s);
    w.writeStartElement(u"DatiAnagrafici"_s);
    w.writeStartElement(u"IdFiscaleIVA"_s);
    text(w, u"IdPaese"_s, settings.businessCountryCode);
    text(w, u"IdCodice"_s, sellerCode);
    w.writeEndElement();
    w.writeStartElement(u"Anagrafica"_s);
    text(w, u"Denominazione"_s, sellerName);
    w.writeEndElement();
    text(w, u"RegimeFiscale"_s, u"RF01"_s);
    w.writeEndElement();
    sellerSeat.country = settings.businessCountryCode;
    writeSeat(w, sellerSeat);
    w.writeEndElement();

    w.writeStartElement(u"CessionarioCommittente"_s);
    w.writeStartElement(u"DatiAnagrafici"_s);
    if (buyerId.vat) {
        w.writeStartElement(u"IdFiscaleIVA"_s);
        text(w, u"IdPaese"_s, buyerIdCountry);
        text(w, u"IdCodice"_s, buyerId.vat->code);
        w.writeEndElement();
    } else {
        text(w, u"CodiceFiscale"_s, buyerId.italianTaxCode);
    }
    w.writeStartElement(u"Anagrafica"_s);
    text(w, u"Denominazione"_s, buyerName);
    w.writeEndElement();
    w.writeEndElement();
    writeSeat(w, buyerSeat);
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(u"FatturaElettronicaBody"_s);
    w.writeStartElement(u"DatiGenerali"_s);
    w.writeStartElement(u"DatiGeneraliDocumento"_s);
    text(w, u"TipoDocumento"_s, u"TD01"_s);
    text(w, u"Divisa"_s, u"EUR"_s);
    text(w, u"Data"_s, invoice.date.date().toString(Qt::ISODate));
    text(w, u"Numero"_s, number);
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(u"DatiBeniServizi"_s);
    for (qsizetype i = 0; i < invoice.lines.size(); ++i) {
        const InvoiceLine &l = invoice.lines.at(i);
        const double rate = amounts.lineRates.at(i);
        w.writeStartElement(u"DettaglioLinee"_s);
        text(w, u"NumeroLinea"_s, QString::number(i + 1));
        text(w, u"Descrizione"_s, foldTypography(l.name));
        text(w, u"Quantita"_s, eightDecimals(l.qty));
        // The price as stored, within the format's eight decimals, so that the exchange system's
        // own quantity x price check meets the line total.
        text(w, u"PrezzoUnitario"_s, eightDecimals(l.price));
        text(w, u"PrezzoTotale"_s, centsText(amounts.lineAmounts.at(i)));
        text(w, u"AliquotaIVA"_s, amountText(rate));
        if (toCents(rate) == 0)
            text(w, u"Natura"_s, nature);
        w.writeEndElement();
    }
    for (const RateTotal &r : amounts.byRate) {
        w.writeStartElement(u"DatiRiepilogo"_s);
        text(w, u"AliquotaIVA"_s, amountText(r.rate));
        if (toCents(r.rate) == 0)
            text(w, u"Natura"_s, nature);
        text(w, u"ImponibileImporto"_s, centsText(r.taxable));
        text(w, u"Imposta"_s, centsText(r.tax));
        text(w, u"EsigibilitaIVA"_s, u"I"_s);
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(u"DatiPagamento"_s);
    text(w, u"CondizioniPagamento"_s, u"TP02"_s);
    w.writeStartElement(u"DettaglioPagamento"_s);
    text(w, u"ModalitaPagamento"_s, u"MP05"_s);
    text(w, u"ImportoPagamento"_s, centsText(amounts.payable));
    if (!settings.businessIban.isEmpty()) {
        QString iban = settings.businessIban;
        iban.remove(QRegularExpression(u"\\s"_s));
        text(w, u"IBAN"_s, iban);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    out.xml = QString::fromUtf8(bytes);
    return out;
}
