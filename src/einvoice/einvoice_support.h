#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct Customer;
struct Invoice;

// What an e-invoice generator gives back: the XML text, or the reasons it could not be written.
// Each reason is a key of the interface text table, so the caller shows it with L10n::t.
struct EInvoiceOutcome
{
    QString xml;
    QStringList reasons;

    bool written() const { return reasons.isEmpty(); }
};

namespace einvoice {

// Amounts in whole cents: the exact binary value of `v` rounded to the nearest hundredth, ties
// away from zero (0.125 gives 13, while 1.005, stored a little below, gives 100).
qint64 toCents(double v);
// "12.50", "-0.30": two decimals, a point, no grouping.
QString centsText(qint64 cents);
// The same for a real number: centsText(toCents(v)).
QString amountText(double v);
// A stored value written exactly: two decimals when those hold it ("1.20"), else the shortest
// text that reads back as the same number ("0.005").
QString exactAmountText(double v);
// The exact binary value rounded to `maxDecimals` decimals, ties away from zero, with trailing
// zeros dropped down to `minDecimals` ("0.333333333" to 2..8 gives "0.33333333", 3 gives "3.00").
QString decimalText(double v, int minDecimals, int maxDecimals);

// `text` with every character that XML 1.0 can't hold (the control characters below U+0020
// other than tab, line feed and carriage return, U+FFFE, U+FFFF and a lone surrogate) written as
// a blank: left out, "Bianchi<U+0001>Eventi" would read "BianchiEventi".
QString xmlText(const QString &text);
// The document's customer name and line names, and the customer's name, address, e-mail and
// VAT id, through xmlText; the number is left as it is (it is refused instead).
Invoice xmlTextOf(const Invoice &invoice);
Customer xmlTextOf(const Customer &customer);

// The typographic signs that Latin-1 lacks, folded as the receipt folds them: quotes, dashes,
// the ellipsis and the euro sign ("EUR").
QString foldTypography(const QString &text);

// The postal code and town read from the last part of a free-text address, and what is left
// of the address without them.
struct PostalAddress
{
    QString street;     // the address without the parts read from it
    QString postalCode; // empty when nothing could be read
    QString town;
    QString province; // two letters, Italian addresses only; may be empty

    bool found() const { return !postalCode.isEmpty() && !town.isEmpty() && !street.isEmpty(); }
};

// Reads the postal code and town of an address in `country` (parts separated by commas or line
// breaks) by that country's usual form: "Via Roma 1, 00184 Roma RM" (Italy, with the province),
// "Damrak 1, 1012 LG Amsterdam", "Rua Augusta 1, 1100-053 Lisboa", "ul. Prosta 1, 00-950
// Warszawa", "1 Main Street, Dublin 2, D02 X285" (Ireland: the Eircode, with the town before or
// after it or in the part before), and the plain digits of the other member states. For a
// country outside the Union the code is the first word of the last part that holds a digit.
PostalAddress readPostalAddress(const QString &address, const QString &country);
// The last part of an address as the town, without a postal code: for an address abroad that
// has none.
PostalAddress readTown(const QString &address);

// A VAT number split into its country prefix and the rest.
struct VatNumber
{
    QString prefix;  // as written: "EL" stays "EL"
    QString country; // ISO 3166 code: "EL" becomes "GR", "XI" (Northern Ireland) "GB"
    QString code;    // without the prefix

    QString full() const { return prefix + code; }
};

// What a typed tax id of a buyer holds: a VAT number, an Italian personal tax code, or nothing
// the e-invoices can use.
struct TaxId
{
    std::optional<VatNumber> vat;
    QString italianTaxCode; // the 16 characters of a codice fiscale, else empty
};

// Upper-cases the id and drops blanks, dots and dashes. An Italian personal tax code is
// recognised first; then two leading letters are a VAT prefix when they are a country code of
// ISO 3166 ("NO 923 609 016 MVA" is Norway's) or "EL" or "XI"; an id that does not start with
// two letters takes `homeCountry` as its prefix. Anything else, and the empty id, holds neither.
TaxId readTaxId(const QString &typed, const QString &homeCountry);
// The VAT number of readTaxId, when there is one.
std::optional<VatNumber> readVatNumber(const QString &vatId, const QString &homeCountry);
// The business's own VAT number, read by the same rule, except that only the prefixes of the
// member states, "XI" and the countries of the electronic address schemes count, and an id
// without one is taken whole under the business country's prefix, so that a prefix typed with it is
// never doubled ("ATU12345675" and "U12345675" both give ATU12345675).
VatNumber readSellerVat(const QString &taxId, const QString &country);
// True for the 16 letters and digits of an Italian personal tax code (already upper-cased).
bool isItalianTaxCode(const QString &id);

// The electronic-address scheme (EAS) of VAT numbers of `country` ("0211" for Italy, "9930"
// for Germany), or nullopt for a country without one in the code list.
std::optional<QString> vatEndpointScheme(const QString &country);
// The value written under that scheme: the Italian partita IVA and the Greek TIN without their
// prefix, every other VAT number with it.
QString vatEndpointValue(const VatNumber &vat);

// One rate of the tax breakdown, in cents.
struct RateTotal
{
    double rate = 0;
    qint64 taxable = 0;
    qint64 tax = 0;
};

// The written amounts of a document: each line amount rounded on its own, the breakdown built
// from those rounded parts, and the cent that may remain between their sum and the stored
// total as a rounding amount, so that the document's totals add up and it asks for the total.
struct EInvoiceAmounts
{
    QList<qint64> lineAmounts; // quantity x unit price per line, rounded
    QList<double> lineRates;   // 0 for every line of a reverse-charged document
    QList<RateTotal> byRate;   // rates in the order in which they first occur
    qint64 lineTotal = 0;
    qint64 taxTotal = 0;
    qint64 taxInclusive = 0;
    qint64 payable = 0; // the document's stored total, rounded
    qint64 rounding = 0;
};

EInvoiceAmounts computeAmounts(const Invoice &invoice);
// True when the stored total differs from the written parts by no more than their roundings
// explain: a cent per line and per rate.
bool totalsAgree(const EInvoiceAmounts &amounts);

// A return (or any document with a negative quantity): its payable would ask the buyer to pay
// the refund, so it is no invoice.
bool isReturn(const Invoice &invoice);

// The format whose limits checkLines applies.
enum class LineRules
{
    Peppol,
    FatturaPa
};

// Appends the reasons why the document itself can't be an e-invoice of that format: no lines, a
// return, a discount, a negative price (PEPPOL), a rate the format can't write, or a stored
// total that its written parts don't give.
void checkLines(const Invoice &invoice, LineRules rules, QStringList &reasons);

// The e-invoice formats carry no way to take a discount off after the tax, which is how these
// documents compute it; true when the document has any discount.
bool hasDiscount(const Invoice &invoice);

} // namespace einvoice
