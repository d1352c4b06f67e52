#include "einvoice/fatturapa_generator.h"

#include "format.h"
#include "models.h"
#include "settings.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;
using namespace einvoice;

namespace {

const QString kFatturaNs = u"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2"_s;
const QString kXsiNs = u"http://www.w3.org/2001/XMLSchema-instance"_s;
// The exchange system's convention for the postal code of an address abroad.
const QString kForeignCap = u"00000"_s;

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

// At least two decimals, as the format's quantity requires: 3 gives 3.00, 2.5 gives 2.50.
QString quantityText(double qty)
{
    QString s = qtyStr(qty);
    const qsizetype point = s.indexOf(u'.');
    if (point < 0)
        return s + u".00"_s;
    if (s.size() - point - 1 < 2)
        s += u'0';
    return s;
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
// abroad gets the conventional postal code and keeps its town.
Seat seatOf(const QString &address, const QString &country)
{
    const bool italian = country == u"IT"_s;
    const PostalAddress a = readPostalAddress(address, italian);
    if (!a.found())
        return {};
    return {a.street, italian ? a.postalCode : kForeignCap, a.town, a.province, country};
}

void writeSeat(QXmlStreamWriter &w, const Seat &seat)
{
    w.writeStartElement(u"Sede"_s);
    w.writeTextElement(u"Indirizzo"_s, seat.street);
    w.writeTextElement(u"CAP"_s, seat.cap);
    w.writeTextElement(u"Comune"_s, seat.town);
    if (!seat.province.isEmpty())
        w.writeTextElement(u"Provincia"_s, seat.province);
    w.writeTextElement(u"Nazione"_s, seat.country);
    w.writeEndElement();
}

} // namespace

EInvoiceOutcome buildFatturaPaXml(const Invoice &invoice, const Customer &customer,
                                  const AppSettings &settings)
{
    EInvoiceOutcome out;
    const QString country = settings.businessCountryCode.trimmed().toUpper();
    const QString taxId = settings.taxId.trimmed();
    const QString buyerName = customer.displayName(invoice.customerName).trimmed();

    if (invoice.lines.isEmpty())
        out.reasons << u"eInvoiceNoLines"_s;
    if (hasDiscount(invoice))
        out.reasons << u"eInvoiceDiscounted"_s;
    if (settings.bizName.trimmed().isEmpty())
        out.reasons << u"eInvoiceNeedsBizName"_s;
    if (taxId.isEmpty())
        out.reasons << u"eInvoiceNeedsTaxId"_s;
    Seat sellerSeat;
    if (settings.bizAddress.trimmed().isEmpty()) {
        out.reasons << u"eInvoiceNeedsBizAddress"_s;
    } else {
        sellerSeat = seatOf(settings.bizAddress, country);
        if (sellerSeat.town.isEmpty())
            out.reasons << u"eInvoiceNeedsBizPostalTown"_s;
    }
    if (buyerName.isEmpty() || customer.address.trimmed().isEmpty())
        out.reasons << u"eInvoiceNeedsRealCustomer"_s;
    const std::optional<VatNumber> buyerVat = readVatNumber(customer.vatId, country);
    if (!buyerVat)
        out.reasons << u"eInvoiceNeedsCustomerVatId"_s;
    Seat buyerSeat;
    if (buyerVat && !customer.address.trimmed().isEmpty()) {
        buyerSeat = seatOf(customer.address, buyerVat->country);
        if (buyerSeat.town.isEmpty())
            out.reasons << u"eInvoiceNeedsCustomerPostalTown"_s;
    }
    if (out.reasons.isEmpty()) {
        bool textsFit = fits(invoice.number, 10, 0x7f) && fits(settings.bizName, 80, 0xff) &&
                        fits(buyerName, 80, 0xff) && fits(sellerSeat.street, 60, 0xff) &&
                        fits(sellerSeat.town, 60, 0xff) && fits(buyerSeat.street, 60, 0xff) &&
                        fits(buyerSeat.town, 60, 0xff);
        for (const InvoiceLine &l : invoice.lines)
            textsFit = textsFit && fits(l.name, 1000, 0xff);
        if (!textsFit)
            out.reasons << u"eInvoiceFatturaPaText"_s;
    }
    if (!out.reasons.isEmpty())
        return out;

    const EInvoiceAmounts amounts = computeAmounts(invoice);
    const QString nature = invoice.reverseCharge ? u"N3.2"_s : u"N2.2"_s;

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
    w.writeTextElement(u"IdPaese"_s, settings.businessCountryCode);
    w.writeTextElement(u"IdCodice"_s, settings.taxId);
    w.writeEndElement();
    w.writeTextElement(u"ProgressivoInvio"_s, invoice.number);
    w.writeTextElement(u"FormatoTrasmissione"_s, u"FPR12"_s);
    w.writeTextElement(u"CodiceDestinatario"_s,
                       settings.businessSdiCode.isEmpty() ? u"0000000"_s : settings.businessSdiCode);
    if (!settings.businessPec.isEmpty())
        w.writeTextElement(u"PECDestinatario"_s, settings.businessPec);
    w.writeEndElement();

    w.writeStartElement(u"CedentePrestatore"_s);
    w.writeStartElement(u"DatiAnagrafici"_s);
    w.writeStartElement(u"IdFiscaleIVA"_s);
    w.writeTextElement(u"IdPaese"_s, settings.businessCountryCode);
    w.writeTextElement(u"IdCodice"_s, settings.taxId);
    w.writeEndElement();
    w.writeStartElement(u"Anagrafica"_s);
    w.writeTextElement(u"Denominazione"_s, settings.bizName);
    w.writeEndElement();
    w.writeTextElement(u"RegimeFiscale"_s, u"RF01"_s);
    w.writeEndElement();
    sellerSeat.country = settings.businessCountryCode;
    writeSeat(w, sellerSeat);
    w.writeEndElement();

    w.writeStartElement(u"CessionarioCommittente"_s);
    w.writeStartElement(u"DatiAnagrafici"_s);
    w.writeStartElement(u"IdFiscaleIVA"_s);
    w.writeTextElement(u"IdPaese"_s, buyerVat->country);
    w.writeTextElement(u"IdCodice"_s, buyerVat->code);
    w.writeEndElement();
    w.writeStartElement(u"Anagrafica"_s);
    w.writeTextElement(u"Denominazione"_s, buyerName);
    w.writeEndElement();
    w.writeEndElement();
    writeSeat(w, buyerSeat);
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(u"FatturaElettronicaBody"_s);
    w.writeStartElement(u"DatiGenerali"_s);
    w.writeStartElement(u"DatiGeneraliDocumento"_s);
    w.writeTextElement(u"TipoDocumento"_s, u"TD01"_s);
    w.writeTextElement(u"Divisa"_s, u"EUR"_s);
    w.writeTextElement(u"Data"_s, invoice.date.date().toString(Qt::ISODate));
    w.writeTextElement(u"Numero"_s, invoice.number);
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(u"DatiBeniServizi"_s);
    for (qsizetype i = 0; i < invoice.lines.size(); ++i) {
        const InvoiceLine &l = invoice.lines.at(i);
        const double rate = amounts.lineRates.at(i);
        w.writeStartElement(u"DettaglioLinee"_s);
        w.writeTextElement(u"NumeroLinea"_s, QString::number(i + 1));
        w.writeTextElement(u"Descrizione"_s, l.name);
        w.writeTextElement(u"Quantita"_s, quantityText(l.qty));
        w.writeTextElement(u"PrezzoUnitario"_s, amountText(l.price));
        w.writeTextElement(u"PrezzoTotale"_s, centsText(amounts.lineAmounts.at(i)));
        w.writeTextElement(u"AliquotaIVA"_s, amountText(rate));
        if (toCents(rate) == 0)
            w.writeTextElement(u"Natura"_s, nature);
        w.writeEndElement();
    }
    for (const RateTotal &r : amounts.byRate) {
        w.writeStartElement(u"DatiRiepilogo"_s);
        w.writeTextElement(u"AliquotaIVA"_s, amountText(r.rate));
        if (toCents(r.rate) == 0)
            w.writeTextElement(u"Natura"_s, nature);
        w.writeTextElement(u"ImponibileImporto"_s, centsText(r.taxable));
        w.writeTextElement(u"Imposta"_s, centsText(r.tax));
        w.writeTextElement(u"EsigibilitaIVA"_s, u"I"_s);
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeStartElement(u"DatiPagamento"_s);
    w.writeTextElement(u"CondizioniPagamento"_s, u"TP02"_s);
    w.writeStartElement(u"DettaglioPagamento"_s);
    w.writeTextElement(u"ModalitaPagamento"_s, u"MP05"_s);
    w.writeTextElement(u"ImportoPagamento"_s, centsText(amounts.payable));
    if (!settings.businessIban.isEmpty()) {
        QString iban = settings.businessIban;
        iban.remove(QRegularExpression(u"\\s"_s));
        w.writeTextElement(u"IBAN"_s, iban);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    out.xml = QString::fromUtf8(bytes);
    return out;
}
