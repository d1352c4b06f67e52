#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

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

// Reads "Via Roma 1, 00184 Roma" or "Via Roma 1, 00184 Roma RM" (parts separated by commas or
// line breaks). With `italian` the postal code is five digits; otherwise it is the first word
// of the last part when that word holds a digit ("10115 Berlin", "1010 Wien").
PostalAddress readPostalAddress(const QString &address, bool italian);

// A VAT number split into its country prefix and the rest.
struct VatNumber
{
    QString prefix;  // as written: "EL" stays "EL"
    QString country; // ISO 3166 code: "EL" becomes "GR"
    QString code;    // without the prefix

    QString full() const { return prefix + code; }
};

// Upper-cases the id and drops blanks, dots and dashes. An id that does not start with two
// letters takes `homeCountry` as its prefix. Empty when the id is empty.
std::optional<VatNumber> readVatNumber(const QString &vatId, const QString &homeCountry);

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

// The e-invoice formats carry no way to take a discount off after the tax, which is how these
// documents compute it; true when the document has any discount.
bool hasDiscount(const Invoice &invoice);

} // namespace einvoice
