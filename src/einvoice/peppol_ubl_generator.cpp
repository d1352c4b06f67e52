/*
 * Turns a stored invoice, its customer and the business settings into a PEPPOL UBL invoice text,
 * in two phases. The first phase reads the invoice and customer through xmlTextOf, works out the
 * seller and buyer countries and electronic-address schemes, and collects every missing or
 * unusable piece of data as a reason key; any reason returns the outcome without XML. The second
 * phase writes the document in schema order through UblWriter, a thin helper over QXmlStreamWriter
 * that passes each value through xmlText and tags amounts with the document currency. Totals and
 * per-line amounts come from computeAmounts, computed once and read by index.
 */
#include "einvoice/peppol_ubl_generator.h"

#include "einvoice/currency.h"
#include "base/document_file_name.h"
#include "text/format.h"
#include "data/models.h"
#include "data/settings.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;
using namespace einvoice;

namespace {

// Declared on the root Invoice element: the root's own namespace is the default, and every other
// element uses the cac or cbc prefix bound to these.
const QString kInvoiceNs = u"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"_s;
const QString kCacNs = u"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"_s;
const QString kCbcNs = u"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"_s;
// Written as the exemption reason on each tax subtotal of a reverse-charge invoice.
const QString kReverseChargeReason = u"VAT reverse charge - Article 194/196 Directive 2006/112/EC"_s;

// Keeps a reference to the stream writer, so it must not outlive it; every start must be matched
// by an end, since only the stream writer tracks the nesting.
class UblWriter
{
public:
    UblWriter(QXmlStreamWriter &w, const QString &currency) : _w(w), _currency(currency) {}

    void start(const QString &name) { _w.writeStartElement(name); }
    void end() { _w.writeEndElement(); }
    // Every value through xmlText, so a character XML can't hold is a blank, never dropped.
    void text(const QString &name, const QString &value) { _w.writeTextElement(name, xmlText(value)); }
    void attrText(const QString &name, const QString &attr, const QString &attrValue, const QString &value)
    {
        _w.writeStartElement(name);
        _w.writeAttribute(attr, xmlText(attrValue));
        _w.writeCharacters(xmlText(value));
        _w.writeEndElement();
    }
    // Cents go through centsText, and the currencyID attribute is always the document currency
    // given at construction.
    void amount(const QString &name, qint64 cents)
    {
        attrText(name, u"currencyID"_s, _currency, centsText(cents));
    }
    // The same VAT scheme block closes every party tax scheme and every tax category written
    // below.
    void taxScheme()
    {
        start(u"cac:TaxScheme"_s);
        text(u"cbc:ID"_s, u"VAT"_s);
        end();
    }

private:
    QXmlStreamWriter &_w;
    QString _currency;
};

// Reverse charge wins over the rate: rate 22 gives S, rate 0 gives Z, and either of them with
// reverse charge gives AE.
QString categoryOf(bool reverseCharge, double rate)
{
    if (reverseCharge)
        return u"AE"_s;
    return rate != 0 ? u"S"_s : u"Z"_s;
}

// The Italian tax-code scheme of the electronic address list, for a buyer without a VAT number.
const QString kItalianTaxCodeScheme = u"0210"_s;

} // namespace

EInvoiceOutcome buildPeppolUblXml(const Invoice &storedInvoice, const Customer &storedCustomer,
                                  const AppSettings &settings)
{
    // The texts as they will be written, so the checks and the address reading see the blanks.
    const Invoice invoice = xmlTextOf(storedInvoice);
    const Customer customer = xmlTextOf(storedCustomer);
    const QString bizName = xmlText(settings.bizName);
    const QString bizAddress = xmlText(settings.bizAddress);
    EInvoiceOutcome out;
    // Trimmed and upper-cased, so a setting of " it" still counts as Italian.
    const QString country = settings.businessCountryCode.trimmed().toUpper();
    const QString taxId = settings.taxId.trimmed();
    const bool italianSeller = country == u"IT"_s;
    const bool dutchSeller = country == u"NL"_s;
    const QString buyerName = customer.displayName(invoice.customerName).trimmed();
    const QString buyerAddress = customer.address.trimmed();

    // Every check below adds its reason and goes on, so the caller gets all that is missing at
    // once rather than only the first.
    checkLines(invoice, LineRules::Peppol, out.reasons);
    if (hasControlCharacter(invoice.number))
        out.reasons << u"eInvoiceNumberControl"_s;
    if (bizName.trimmed().isEmpty())
        out.reasons << u"eInvoiceNeedsBizName"_s;
    if (taxId.isEmpty())
        out.reasons << u"eInvoiceNeedsTaxId"_s;
    // A Greek seller's invoice needs the six-part number and the tax authority's mark, which no
    // setting holds.
    if (country == u"GR"_s || country == u"EL"_s)
        out.reasons << u"eInvoiceGreekSeller"_s;
    // Read before the early return and dereferenced only after it, so a seller country without a
    // scheme never reaches the writing.
    const std::optional<QString> sellerScheme = vatEndpointScheme(country);
    if (!sellerScheme)
        out.reasons << u"eInvoiceNoBizScheme"_s;
    if (buyerName.isEmpty() || buyerAddress.isEmpty())
        out.reasons << u"eInvoiceNeedsRealCustomer"_s;
    const TaxId buyerId = readTaxId(customer.vatId, country);
    const std::optional<VatNumber> &buyerVat = buyerId.vat;
    const bool buyerTaxCode = !buyerId.italianTaxCode.isEmpty();
    // Three cases: a buyer VAT number takes the scheme of its own country; an Italian tax code
    // without reverse charge takes the tax-code scheme; anything else is a reason. So when no
    // reason stops the build, buyerScheme holds a value.
    std::optional<QString> buyerScheme;
    if (buyerVat) {
        buyerScheme = vatEndpointScheme(buyerVat->country);
        if (!buyerScheme)
            out.reasons << u"eInvoiceNoCustomerScheme"_s;
    } else if (buyerTaxCode && !invoice.reverseCharge) {
        // A consumer's tax code is an address of its own; a reverse charge needs the buyer's VAT
        // number.
        buyerScheme = kItalianTaxCodeScheme;
    } else {
        out.reasons << u"eInvoiceNeedsCustomerVatId"_s;
    }
    // The VAT number's country, "IT" for a tax code, or empty, which only happens when a reason
    // already stops the build.
    const QString buyerCountry = buyerVat ? buyerVat->country : buyerTaxCode ? u"IT"_s : QString();
    // Italy and the Netherlands ask for the seller's town and postal code; the Netherlands also
    // for a Dutch buyer's. Between two German parties Germany asks for both parties' towns and
    // postal codes, a full seller contact and the payment instructions.
    const bool germanDomestic = country == u"DE"_s && buyerCountry == u"DE"_s;
    const bool dutchDomestic = dutchSeller && buyerCountry == u"NL"_s;
    const bool sellerNeedsPlace = italianSeller || dutchSeller || germanDomestic;
    const bool buyerNeedsPlace = germanDomestic || dutchDomestic;
    PostalAddress sellerPlace;
    // An empty address is always a reason; a present one is parsed into street, town and postal
    // code only where a rule needs them, else it is written whole as the street.
    if (bizAddress.trimmed().isEmpty()) {
        out.reasons << u"eInvoiceNeedsBizAddress"_s;
    } else if (sellerNeedsPlace) {
        sellerPlace = readPostalAddress(bizAddress, country);
        if (!sellerPlace.found())
            out.reasons << u"eInvoiceNeedsBizPostalTown"_s;
    }
    PostalAddress buyerPlace;
    // An empty buyer address is already reported by the customer check above, so it is neither
    // parsed nor reported twice.
    if (buyerNeedsPlace && !buyerAddress.isEmpty()) {
        buyerPlace = readPostalAddress(customer.address, buyerCountry);
        if (!buyerPlace.found())
            out.reasons << u"eInvoiceNeedsCustomerPostalTown"_s;
    }
    if (germanDomestic) {
        if (settings.bizPhone.trimmed().isEmpty())
            out.reasons << u"eInvoiceNeedsBizPhone"_s;
        if (settings.bizEmail.trimmed().isEmpty())
            out.reasons << u"eInvoiceNeedsBizEmail"_s;
        if (settings.businessIban.trimmed().isEmpty())
            out.reasons << u"eInvoiceNeedsIban"_s;
    }
    // A Dutch seller must say how the buyer pays anything due; credit transfer is the only means
    // written.
    if (dutchSeller && toCents(invoice.total) > 0 && settings.businessIban.trimmed().isEmpty())
        out.reasons << u"eInvoiceNeedsIbanDutch"_s;
    // On any reason the outcome carries only the reasons and its xml stays unset.
    if (!out.reasons.isEmpty())
        return out;

    const QString currency = currencyCodeFor(settings.currency);
    const VatNumber sellerVat = readSellerVat(taxId, country);
    const QString sellerId = sellerVat.full();
    // lineAmounts and lineRates are indexed like invoice.lines, and byRate gives one entry per tax
    // rate for the subtotals.
    const EInvoiceAmounts amounts = computeAmounts(invoice);

    QByteArray bytes;
    // Writes UTF-8 into bytes, which become the outcome's text at the end.
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    UblWriter x(w, currency);
    w.writeStartDocument(u"1.0"_s);
    x.start(u"Invoice"_s);
    w.writeAttribute(u"xmlns"_s, kInvoiceNs);
    w.writeAttribute(u"xmlns:cac"_s, kCacNs);
    w.writeAttribute(u"xmlns:cbc"_s, kCbcNs);
    x.text(u"cbc:CustomizationID"_s,
           u"urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0"_s);
    x.text(u"cbc:ProfileID"_s, u"urn:fdc:peppol.eu:2017:poacc:billing:01:1.0"_s);
    x.text(u"cbc:ID"_s, invoice.number);
    x.text(u"cbc:IssueDate"_s, invoice.date.date().toString(Qt::ISODate));
    x.text(u"cbc:InvoiceTypeCode"_s, u"380"_s);
    x.text(u"cbc:DocumentCurrencyCode"_s, currency);
    x.text(u"cbc:BuyerReference"_s, invoice.number);

    x.start(u"cac:AccountingSupplierParty"_s);
    x.start(u"cac:Party"_s);
    // The seller's endpoint is its VAT number under the scheme of the seller's country.
    x.attrText(u"cbc:EndpointID"_s, u"schemeID"_s, *sellerScheme, vatEndpointValue(sellerVat));
    x.start(u"cac:PartyName"_s);
    x.text(u"cbc:Name"_s, bizName);
    x.end();
    x.start(u"cac:PostalAddress"_s);
    // The same choice as in the check: parsed parts where the seller's place is required,
    // otherwise the whole address text as the street name.
    if (sellerNeedsPlace) {
        x.text(u"cbc:StreetName"_s, sellerPlace.street);
        x.text(u"cbc:CityName"_s, sellerPlace.town);
        x.text(u"cbc:PostalZone"_s, sellerPlace.postalCode);
    } else {
        x.text(u"cbc:StreetName"_s, bizAddress);
    }
    x.start(u"cac:Country"_s);
    x.text(u"cbc:IdentificationCode"_s, settings.businessCountryCode);
    x.end();
    x.end();
    x.start(u"cac:PartyTaxScheme"_s);
    x.text(u"cbc:CompanyID"_s, sellerId);
    x.taxScheme();
    x.end();
    x.start(u"cac:PartyLegalEntity"_s);
    x.text(u"cbc:RegistrationName"_s, bizName);
    // A Dutch legal entity id must be a chamber-of-commerce or OIN number, which no setting
    // holds; the VAT number above already identifies the seller.
    if (!dutchSeller)
        x.text(u"cbc:CompanyID"_s, sellerId);
    x.end();
    // An empty element is refused by the network, so the contact goes only when it holds one.
    if (!settings.bizPhone.isEmpty() || !settings.bizEmail.isEmpty()) {
        x.start(u"cac:Contact"_s);
        if (germanDomestic)
            x.text(u"cbc:Name"_s, bizName);
        if (!settings.bizPhone.isEmpty())
            x.text(u"cbc:Telephone"_s, settings.bizPhone);
        if (!settings.bizEmail.isEmpty())
            x.text(u"cbc:ElectronicMail"_s, settings.bizEmail);
        x.end();
    }
    x.end();
    x.end();

    x.start(u"cac:AccountingCustomerParty"_s);
    x.start(u"cac:Party"_s);
    // A VAT buyer is addressed by its VAT number, a consumer by the Italian tax code itself.
    x.attrText(u"cbc:EndpointID"_s, u"schemeID"_s, *buyerScheme,
               buyerVat ? vatEndpointValue(*buyerVat) : buyerId.italianTaxCode);
    x.start(u"cac:PartyName"_s);
    x.text(u"cbc:Name"_s, buyerName);
    x.end();
    x.start(u"cac:PostalAddress"_s);
    if (buyerNeedsPlace) {
        x.text(u"cbc:StreetName"_s, buyerPlace.street);
        x.text(u"cbc:CityName"_s, buyerPlace.town);
        x.text(u"cbc:PostalZone"_s, buyerPlace.postalCode);
    } else {
        x.text(u"cbc:StreetName"_s, customer.address);
    }
    x.start(u"cac:Country"_s);
    x.text(u"cbc:IdentificationCode"_s, buyerCountry);
    x.end();
    x.end();
    // Only a buyer with a VAT number gets a tax scheme entry; a tax-code buyer has none.
    if (buyerVat) {
        x.start(u"cac:PartyTaxScheme"_s);
        x.text(u"cbc:CompanyID"_s, buyerVat->full());
        x.taxScheme();
        x.end();
    }
    x.start(u"cac:PartyLegalEntity"_s);
    x.text(u"cbc:RegistrationName"_s, buyerName);
    x.end();
    if (!customer.email.isEmpty()) {
        x.start(u"cac:Contact"_s);
        x.text(u"cbc:ElectronicMail"_s, customer.email);
        x.end();
    }
    x.end();
    x.end();

    // Written whenever an IBAN is set, not only where a rule asks for one; blanks inside it are
    // removed, so "AB12 3456" is written "AB123456".
    if (!settings.businessIban.isEmpty()) {
        x.start(u"cac:PaymentMeans"_s);
        x.text(u"cbc:PaymentMeansCode"_s, u"30"_s);
        x.start(u"cac:PayeeFinancialAccount"_s);
        QString iban = settings.businessIban;
        iban.remove(QRegularExpression(u"\\s"_s));
        x.text(u"cbc:ID"_s, iban);
        if (!settings.businessBic.isEmpty()) {
            x.start(u"cac:FinancialInstitutionBranch"_s);
            x.text(u"cbc:ID"_s, settings.businessBic);
            x.end();
        }
        x.end();
        x.end();
    }

    // One subtotal per rate from computeAmounts, each with its own category; the tax amount above
    // comes from computeAmounts as well, nothing is summed here.
    x.start(u"cac:TaxTotal"_s);
    x.amount(u"cbc:TaxAmount"_s, amounts.taxTotal);
    for (const RateTotal &r : amounts.byRate) {
        x.start(u"cac:TaxSubtotal"_s);
        x.amount(u"cbc:TaxableAmount"_s, r.taxable);
        x.amount(u"cbc:TaxAmount"_s, r.tax);
        x.start(u"cac:TaxCategory"_s);
        x.text(u"cbc:ID"_s, categoryOf(invoice.reverseCharge, r.rate));
        x.text(u"cbc:Percent"_s, amountText(r.rate));
        if (invoice.reverseCharge)
            x.text(u"cbc:TaxExemptionReason"_s, kReverseChargeReason);
        x.taxScheme();
        x.end();
        x.end();
    }
    x.end();

    x.start(u"cac:LegalMonetaryTotal"_s);
    x.amount(u"cbc:LineExtensionAmount"_s, amounts.lineTotal);
    x.amount(u"cbc:TaxExclusiveAmount"_s, amounts.lineTotal);
    x.amount(u"cbc:TaxInclusiveAmount"_s, amounts.taxInclusive);
    // Payable and rounding are taken as computeAmounts gives them; the rounding element is left
    // out when it is zero.
    if (amounts.rounding != 0)
        x.amount(u"cbc:PayableRoundingAmount"_s, amounts.rounding);
    x.amount(u"cbc:PayableAmount"_s, amounts.payable);
    x.end();

    // Lines are numbered from 1 in stored order; lineAmounts and lineRates must have an entry for
    // each line.
    for (qsizetype i = 0; i < invoice.lines.size(); ++i) {
        const InvoiceLine &l = invoice.lines.at(i);
        x.start(u"cac:InvoiceLine"_s);
        x.text(u"cbc:ID"_s, QString::number(i + 1));
        // The quantity via qtyStr: 3 gives "3", 2.5 gives "2.5".
        x.attrText(u"cbc:InvoicedQuantity"_s, u"unitCode"_s, u"C62"_s, qtyStr(l.qty));
        x.amount(u"cbc:LineExtensionAmount"_s, amounts.lineAmounts.at(i));
        x.start(u"cac:Item"_s);
        x.text(u"cbc:Name"_s, l.name);
        x.start(u"cac:ClassifiedTaxCategory"_s);
        // Each line's category uses the rate computeAmounts settled for that line, the same way as
        // its subtotal.
        x.text(u"cbc:ID"_s, categoryOf(invoice.reverseCharge, amounts.lineRates.at(i)));
        x.text(u"cbc:Percent"_s, amountText(amounts.lineRates.at(i)));
        x.taxScheme();
        x.end();
        x.end();
        x.start(u"cac:Price"_s);
        // The price as stored, so that quantity x price gives the line amount.
        x.attrText(u"cbc:PriceAmount"_s, u"currencyID"_s, currency, exactAmountText(l.price));
        x.end();
        x.end();
    }
    x.end();
    w.writeEndDocument();
    out.xml = QString::fromUtf8(bytes);
    return out;
}
