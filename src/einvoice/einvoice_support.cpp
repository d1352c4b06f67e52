/*
 * Turns stored double amounts into exact whole cents and decimal texts, cleans text for XML,
 * splits free-text addresses into street, postal code and town, reads VAT numbers and tax codes,
 * and computes and checks the written totals of an e-invoice. toCents underlies the amount texts
 * and computeAmounts. computeAmounts feeds totalsAgree, which checkLines calls only when its other
 * checks added no reason. readTaxId and readSellerVat share normalisedId and the prefix helpers,
 * and the vatEndpointScheme table also decides which seller prefixes count as known.
 */
#include "einvoice/einvoice_support.h"

#include "reference/country_codes.h"
#include "data/models.h"
#include "data/line_amount.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace einvoice {

qint64 toCents(double v)
{
    // NaN and infinity give 0 cents, so they are written as "0.00".
    if (!std::isfinite(v))
        return 0;
    // glibc prints the exact decimal expansion of a double, so the digits after the second
    // decimal decide the rounding without any binary error of their own.
    const double a = std::fabs(v);
    // The first call with a null buffer only measures the length and the second fills the buffer.
    // 1100 decimals hold the whole exact expansion of any double, whose fraction never runs past
    // 1074 digits.
    const int len = std::snprintf(nullptr, 0, "%.1100f", a);
    std::vector<char> buf(size_t(len) + 1);
    std::snprintf(buf.data(), buf.size(), "%.1100f", a);
    const QByteArray digits(buf.data(), len);
    const qsizetype point = digits.indexOf('.');
    qint64 cents = digits.left(point).toLongLong() * 100;
    // Takes the first two decimals and rounds on the third. For 0.125 the digits are "0.125000…",
    // giving 12 and then 13. For 1.005, stored as 1.00499999…, the third decimal is 4, giving 100.
    cents += (digits.at(point + 1) - '0') * 10 + (digits.at(point + 2) - '0');
    if (digits.at(point + 3) >= '5')
        ++cents;
    // Only the magnitude was rounded, so putting the sign back makes ties go away from zero.
    return v < 0 ? -cents : cents;
}

QString centsText(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    // For -30 this gives "-" + "0" + "." + "30" = "-0.30". For 5, rightJustified pads the cents to
    // "0.05".
    return (cents < 0 ? u"-"_s : QString()) + QString::number(a / 100) + u'.' +
           QString::number(a % 100).rightJustified(2, u'0');
}

QString amountText(double v)
{
    return centsText(toCents(v));
}

QString exactAmountText(double v)
{
    const qint64 cents = toCents(v);
    // For 1.2, toCents gives 120 and 120 / 100.0 equals the stored 1.2, so the text is "1.20". For
    // 0.005, toCents gives 1, and 0.01 differs from the stored value, so the shortest text "0.005"
    // is used instead.
    if (double(cents) / 100 == v)
        return centsText(cents);
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

QString decimalText(double v, int minDecimals, int maxDecimals)
{
    if (!std::isfinite(v))
        v = 0;
    // The exact decimal expansion, as in toCents, rounded at `maxDecimals` by hand.
    const double a = std::fabs(v);
    const int len = std::snprintf(nullptr, 0, "%.1100f", a);
    std::vector<char> buf(size_t(len) + 1);
    std::snprintf(buf.data(), buf.size(), "%.1100f", a);
    QByteArray digits(buf.data(), len);
    const qsizetype point = digits.indexOf('.');
    // The digit just after the last kept decimal decides the rounding, and it is read from the
    // exact expansion.
    const bool up = digits.at(point + 1 + maxDecimals) >= '5';
    // The integer digits and the kept decimals are joined without the point, so a carry can run
    // from the fraction into the whole part.
    QByteArray kept = digits.left(point) + digits.mid(point + 1, maxDecimals);
    if (up) {
        qsizetype i = kept.size() - 1;
        // Trailing nines become zeros as the carry moves left. For 0.999999999 with 8 decimals,
        // kept "099999999" becomes "100000000", giving whole "1" and fraction "00000000".
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        // When every kept digit was a 9, as in 9.999 rounded to 2 decimals, a new leading 1 is
        // added ("1000" read as 10.00).
        if (i < 0)
            kept.prepend('1');
        else
            ++kept[i];
    }
    QByteArray whole = kept.left(kept.size() - maxDecimals);
    QByteArray fraction = kept.right(maxDecimals);
    // Trailing zeros are dropped only down to minDecimals. For 3 with limits 2..8, the fraction
    // "00000000" becomes "00", giving "3.00".
    while (fraction.size() > minDecimals && fraction.endsWith('0'))
        fraction.chop(1);
    // No "-0.00" for a tiny negative value.
    const bool zero = std::all_of(kept.cbegin(), kept.cend(), [](char c) { return c == '0'; });
    QString out = QString::fromLatin1(whole.isEmpty() ? QByteArray("0") : whole);
    if (!fraction.isEmpty())
        out += u'.' + QString::fromLatin1(fraction);
    return (v < 0 && !zero ? u"-"_s : QString()) + out;
}

QString xmlText(const QString &text)
{
    // Each UTF-16 unit is judged on its own. A surrogate is kept only when its partner is next to
    // it in the right order.
    const auto held = [&text](qsizetype i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x20)
            return u == u'\t' || u == u'\n' || u == u'\r';
        if (u == 0xfffe || u == 0xffff)
            return false;
        if (QChar::isHighSurrogate(u))
            return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (QChar::isLowSurrogate(u))
            return i > 0 && text.at(i - 1).isHighSurrogate();
        return true;
    };
    // Each replacement is one unit for one unit, so the indexes of out match text, and held always
    // reads the original characters.
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!held(i))
            out[i] = u' ';
    }
    return out;
}

Invoice xmlTextOf(const Invoice &invoice)
{
    Invoice out = invoice;
    // Only the customer name and the line names are cleaned; the number and the other fields are
    // copied as they are.
    out.customerName = xmlText(out.customerName);
    for (InvoiceLine &l : out.lines)
        l.name = xmlText(l.name);
    return out;
}

Customer xmlTextOf(const Customer &customer)
{
    Customer out = customer;
    out.name = xmlText(out.name);
    out.address = xmlText(out.address);
    out.email = xmlText(out.email);
    out.vatId = xmlText(out.vatId);
    return out;
}

QString foldTypography(const QString &text)
{
    QString s = text;
    // Each replace returns the same string, so the whole chain works on s.
    s.replace(u"€"_s, u"EUR"_s)
        .replace(u"’"_s, u"'"_s)
        .replace(u"‘"_s, u"'"_s)
        .replace(u"“"_s, u"\""_s)
        .replace(u"”"_s, u"\""_s)
        .replace(u"–"_s, u"-"_s)
        .replace(u"—"_s, u"-"_s)
        .replace(u"…"_s, u"..."_s);
    return s;
}

namespace {

// The parts of an address, separated by commas or line breaks, each simplified.
QStringList addressParts(const QString &address)
{
    // The "+" makes a run of commas and line breaks split only once. Parts that are empty after
    // simplified() are dropped too, so "a,, b" gives two parts.
    static const QRegularExpression separators(u"[,\\r\\n]+"_s);
    QStringList parts;
    for (const QString &p : address.split(separators)) {
        const QString t = p.simplified();
        if (!t.isEmpty())
            parts << t;
    }
    return parts;
}

// The usual form of the postal code of each member state other than Italy and Ireland, which
// have their own readers.
QString postalCodeForm(const QString &country)
{
    static const QHash<QString, QString> forms = {
        {u"AT"_s, u"\\d{4}"_s},           {u"BE"_s, u"\\d{4}"_s},           {u"BG"_s, u"\\d{4}"_s},
        {u"CY"_s, u"\\d{4}"_s},           {u"DK"_s, u"\\d{4}"_s},           {u"HU"_s, u"\\d{4}"_s},
        {u"SI"_s, u"\\d{4}"_s},           {u"LU"_s, u"(?:L-)?\\d{4}"_s},    {u"LV"_s, u"(?:LV-)?\\d{4}"_s},
        {u"DE"_s, u"\\d{5}"_s},           {u"EE"_s, u"\\d{5}"_s},           {u"ES"_s, u"\\d{5}"_s},
        {u"FI"_s, u"\\d{5}"_s},           {u"FR"_s, u"\\d{5}"_s},           {u"HR"_s, u"\\d{5}"_s},
        {u"LT"_s, u"(?:LT-)?\\d{5}"_s},   {u"RO"_s, u"\\d{6}"_s},           {u"CZ"_s, u"\\d{3} ?\\d{2}"_s},
        {u"SK"_s, u"\\d{3} ?\\d{2}"_s},   {u"SE"_s, u"\\d{3} ?\\d{2}"_s},   {u"GR"_s, u"\\d{3} ?\\d{2}"_s},
        {u"MT"_s, u"[A-Z]{3} ?\\d{4}"_s}, {u"NL"_s, u"\\d{4} ?[A-Z]{2}"_s}, {u"PT"_s, u"\\d{4}-\\d{3}"_s},
        {u"PL"_s, u"\\d{2}-\\d{3}"_s},
    };
    // The VAT prefix "EL" finds the Greek form. A country without an entry gives an empty form,
    // which readPostalAddress reads with otherPlace.
    return forms.value(country == u"EL"_s ? u"GR"_s : country);
}

} // namespace

PostalAddress readPostalAddress(const QString &address, const QString &country)
{
    // Groups: the five-digit CAP, the town (lazy), and an optional upper-case province, with or
    // without brackets. "00184 Roma RM" gives 00184, Roma and RM.
    static const QRegularExpression italianPlace(u"^(\\d{5})\\s+(.+?)(?:\\s+\\(?([A-Z]{2})\\)?)?$"_s);
    // An Eircode: the routing key and the four characters of the premises.
    static const QRegularExpression irishPlace(
        u"^(?:(.+?)\\s+)?([AC-FHKNPRTV-Y]\\d{2}|D6W)\\s?([0-9AC-FHKNPRTV-Y]{4})(?:\\s+(.+))?$"_s,
        QRegularExpression::CaseInsensitiveOption);
    // The first word holding a digit is taken as the code and the rest as the town: "8001 Zürich"
    // gives 8001 and Zürich.
    static const QRegularExpression otherPlace(u"^(\\S*\\d\\S*)\\s+(.+)$"_s);

    QStringList parts = addressParts(address);
    PostalAddress out;
    // A single part can't hold both a street and a place, so nothing is read and that part stays
    // the street.
    if (parts.size() < 2) {
        out.street = parts.join(u", "_s);
        return out;
    }
    const QString c = country.trimmed().toUpper();
    // Only the last part is searched for the postal code and the town.
    const QString last = parts.takeLast();
    if (c == u"IE"_s) {
        const QRegularExpressionMatch m = irishPlace.match(last);
        if (m.hasMatch()) {
            QStringList rest = parts;
            // The code is written with one space and in capitals: "d02x285" becomes "D02 X285".
            out.postalCode = QString(m.captured(2) + u' ' + m.captured(3)).toUpper();
            // Joins the towns found before and after the code. trimmed() removes the space left
            // when one of them is missing.
            out.town = QString(m.captured(1) + u' ' + m.captured(4)).trimmed();
            // "…, Dublin 2, D02 X285": the town stands in the part before the code.
            if (out.town.isEmpty() && rest.size() >= 2)
                out.town = rest.takeLast();
            out.street = rest.join(u", "_s);
            // If the street or the town is still empty, out is cleared and the code falls through
            // to keep the whole address as the street.
            if (out.found())
                return out;
            out = {};
        }
    } else {
        const QString form = postalCodeForm(c);
        QRegularExpressionMatch m;
        if (c == u"IT"_s) {
            m = italianPlace.match(last);
        } else if (!form.isEmpty()) {
            // The pattern is anchored and case-insensitive, so "l-1234 Luxembourg" matches. The
            // code is upper-cased at 241.
            const QRegularExpression place(u"^("_s + form + u")\\s+(.+)$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
            m = place.match(last);
        } else {
            m = otherPlace.match(last);
        }
        if (m.hasMatch()) {
            out.street = parts.join(u", "_s);
            out.postalCode = m.captured(1).toUpper();
            out.town = m.captured(2).trimmed();
            // Only the Italian pattern has a third group. The province stays empty when it is
            // absent.
            if (c == u"IT"_s)
                out.province = m.captured(3);
            return out;
        }
    }
    // With no match, the last part goes back, so the street is the whole address and the postal
    // code and town are empty.
    parts << last;
    out.street = parts.join(u", "_s);
    return out;
}

PostalAddress readTown(const QString &address)
{
    QStringList parts = addressParts(address);
    PostalAddress out;
    // With a single part, the town stays empty and that part becomes the street.
    if (parts.size() >= 2)
        out.town = parts.takeLast();
    out.street = parts.join(u", "_s);
    return out;
}

namespace {

// The VAT prefixes of the member states (Greece writes "EL") and of Northern Ireland.
const QStringList &unionPrefixes()
{
    static const QStringList p = {u"AT"_s, u"BE"_s, u"BG"_s, u"CY"_s, u"CZ"_s, u"DE"_s, u"DK"_s,
                                  u"EE"_s, u"EL"_s, u"ES"_s, u"FI"_s, u"FR"_s, u"HR"_s, u"HU"_s,
                                  u"IE"_s, u"IT"_s, u"LT"_s, u"LU"_s, u"LV"_s, u"MT"_s, u"NL"_s,
                                  u"PL"_s, u"PT"_s, u"RO"_s, u"SE"_s, u"SI"_s, u"SK"_s, u"XI"_s};
    return p;
}

QString countryOfPrefix(const QString &prefix)
{
    if (prefix == u"EL"_s)
        return u"GR"_s;
    if (prefix == u"XI"_s)
        return u"GB"_s;
    return prefix;
}

bool isKnownPrefix(const QString &prefix)
{
    // Also accepts the countries of the electronic address table, such as "CH" or "GB", besides
    // the Union prefixes.
    return unionPrefixes().contains(prefix) || vatEndpointScheme(prefix).has_value();
}

// A buyer may be anywhere: any country's code starts a VAT number, as do the prefixes that
// stand for a country inside the Union.
bool isBuyerPrefix(const QString &prefix)
{
    return unionPrefixes().contains(prefix) || isIsoCountryCode(prefix);
}

QString normalisedId(const QString &typed)
{
    // Upper-cases first, then removes spaces, dots and dashes: "it 123.456-78" gives "IT12345678".
    static const QRegularExpression blanks(u"[\\s.\\-]"_s);
    QString v = typed.toUpper();
    v.remove(blanks);
    return v;
}

bool startsWithTwoLetters(const QString &v)
{
    // At least three characters are needed, so a bare "IT" is not split into a prefix and an empty
    // code. Non-ASCII letters such as "Ä" never count as a prefix.
    return v.size() > 2 && v.at(0).unicode() < 128 && v.at(1).unicode() < 128 && v.at(0).isLetter() &&
           v.at(1).isLetter();
}

// A business country's own VAT prefix: Greece writes "EL".
QString homePrefix(const QString &country)
{
    const QString c = country.trimmed().toUpper();
    return c == u"GR"_s ? u"EL"_s : c;
}

} // namespace

bool isItalianTaxCode(const QString &id)
{
    // Surname, name, year, month, day and sex, town, check letter; the digits may be replaced
    // by letters where two people would share a code.
    static const QRegularExpression code(
        u"^[A-Z]{6}[0-9LMNPQRSTUV]{2}[ABCDEHLMPRST][0-9LMNPQRSTUV]{2}[A-Z][0-9LMNPQRSTUV]{3}[A-Z]$"_s);
    return code.match(id).hasMatch();
}

TaxId readTaxId(const QString &typed, const QString &homeCountry)
{
    const QString v = normalisedId(typed);
    TaxId out;
    if (v.isEmpty())
        return out;
    // Comes first because a tax code starts with six letters, whose first two would otherwise be
    // read as a country prefix.
    if (isItalianTaxCode(v)) {
        out.italianTaxCode = v;
        return out;
    }
    if (startsWithTwoLetters(v)) {
        const QString prefix = v.left(2);
        // Two leading letters that are no prefix leave both fields empty, so the id holds nothing
        // usable.
        if (isBuyerPrefix(prefix))
            out.vat = VatNumber{prefix, countryOfPrefix(prefix), v.mid(2)};
        return out;
    }
    // An id with no leading letters takes the home prefix. "GR" becomes "EL", and countryOfPrefix
    // turns it back into "GR".
    const QString prefix = homePrefix(homeCountry);
    out.vat = VatNumber{prefix, countryOfPrefix(prefix), v};
    return out;
}

std::optional<VatNumber> readVatNumber(const QString &vatId, const QString &homeCountry)
{
    return readTaxId(vatId, homeCountry).vat;
}

VatNumber readSellerVat(const QString &taxId, const QString &country)
{
    const QString v = normalisedId(taxId);
    // An unknown letter pair stays part of the code: "U12345675" with country "AT" gives prefix AT
    // and code U12345675.
    if (startsWithTwoLetters(v) && isKnownPrefix(v.left(2)))
        return VatNumber{v.left(2), countryOfPrefix(v.left(2)), v.mid(2)};
    const QString prefix = homePrefix(country);
    return VatNumber{prefix, countryOfPrefix(prefix), v};
}

std::optional<QString> vatEndpointScheme(const QString &country)
{
    // The VAT-number schemes of the Peppol electronic address code list. Finland's and
    // Sweden's are not in it, so those countries have none.
    static const QHash<QString, QString> schemes = {
        {u"AT"_s, u"9914"_s}, {u"BE"_s, u"9925"_s}, {u"BG"_s, u"9926"_s}, {u"CY"_s, u"9928"_s},
        {u"CZ"_s, u"9929"_s}, {u"DE"_s, u"9930"_s}, {u"DK"_s, u"0198"_s}, {u"EE"_s, u"9931"_s},
        {u"GR"_s, u"9933"_s}, {u"ES"_s, u"9920"_s}, {u"FR"_s, u"9957"_s}, {u"HR"_s, u"9934"_s},
        {u"HU"_s, u"9910"_s}, {u"IE"_s, u"9935"_s}, {u"IT"_s, u"0211"_s}, {u"LT"_s, u"9937"_s},
        {u"LU"_s, u"9938"_s}, {u"LV"_s, u"9939"_s}, {u"MT"_s, u"9943"_s}, {u"NL"_s, u"9944"_s},
        {u"PL"_s, u"9945"_s}, {u"PT"_s, u"9946"_s}, {u"RO"_s, u"9947"_s}, {u"SI"_s, u"9949"_s},
        {u"SK"_s, u"9950"_s}, {u"AD"_s, u"9922"_s}, {u"AL"_s, u"9923"_s}, {u"BA"_s, u"9924"_s},
        {u"CH"_s, u"9927"_s}, {u"GB"_s, u"9932"_s}, {u"LI"_s, u"9936"_s}, {u"MC"_s, u"9940"_s},
        {u"ME"_s, u"9941"_s}, {u"MK"_s, u"9942"_s}, {u"RS"_s, u"9948"_s}, {u"SM"_s, u"9951"_s},
        {u"TR"_s, u"9952"_s}, {u"VA"_s, u"9953"_s},
    };
    // After upper-casing, "EL" finds Greece and "XI" finds GB's scheme. The text is not trimmed.
    const QString c = countryOfPrefix(country.toUpper());
    const auto it = schemes.constFind(c);
    if (it == schemes.constEnd())
        return std::nullopt;
    return *it;
}

QString vatEndpointValue(const VatNumber &vat)
{
    // Only the Italian and Greek values leave out their prefix.
    if (vat.country == u"IT"_s || vat.country == u"GR"_s)
        return vat.code;
    return vat.full();
}

namespace {

// a * b / d rounded to the nearest whole number, ties away from zero.
qint64 mulDivRounded(qint64 a, qint64 b, qint64 d)
{
    const qint64 p = a * b;
    // The division truncates toward zero, so the remainder takes the sign of p. The quotient then
    // moves one step away from zero at or past the half. With 50 × 100 / 10000, p = 5000, q = 0
    // and r = 5000, so the result is 1. With -50 it is -1.
    const qint64 q = p / d;
    const qint64 r = p % d;
    if (2 * (r < 0 ? -r : r) >= d)
        return p < 0 ? q - 1 : q + 1;
    return q;
}

} // namespace

EInvoiceAmounts computeAmounts(const Invoice &invoice)
{
    EInvoiceAmounts out;
    QList<qint64> rateKeys; // the written percent in hundredths, which groups the lines
    for (const InvoiceLine &l : invoice.lines) {
        const qint64 amount = toCents(lineAmount(l.qty, l.price));
        // A reverse charge puts every line at rate 0, so all lines fall into one group.
        const double rate = invoice.reverseCharge ? 0.0 : l.taxPercent;
        // The percent in hundredths: 22 gives 2200 and 5.5 gives 550. Rates that round to the same
        // hundredth share one group.
        const qint64 key = toCents(rate);
        out.lineAmounts << amount;
        out.lineRates << rate;
        out.lineTotal += amount;
        const qsizetype at = rateKeys.indexOf(key);
        if (at < 0) {
            rateKeys << key;
            // The group keeps the first line's double rate. Index i of rateKeys and of byRate
            // always refers to the same rate.
            out.byRate << RateTotal{rate, amount, 0};
        } else {
            out.byRate[at].taxable += amount;
        }
    }
    for (qsizetype i = 0; i < out.byRate.size(); ++i) {
        // The tax of a rate is taken from its written taxable amount and written percent, the
        // way a receiver checks it.
        out.byRate[i].tax = mulDivRounded(out.byRate[i].taxable, rateKeys.at(i), 10000);
        out.taxTotal += out.byRate[i].tax;
    }
    out.taxInclusive = out.lineTotal + out.taxTotal;
    out.payable = toCents(invoice.total);
    // Positive when the stored total is above the sum of the written parts.
    out.rounding = out.payable - out.taxInclusive;
    return out;
}

bool totalsAgree(const EInvoiceAmounts &amounts)
{
    // Three lines and two rates allow a difference of up to 5 cents.
    const qint64 slack = amounts.lineAmounts.size() + amounts.byRate.size();
    return std::abs(amounts.rounding) <= slack;
}

bool isReturn(const Invoice &invoice)
{
    if (invoice.docType == u"return"_s)
        return true;
    return std::any_of(invoice.lines.cbegin(), invoice.lines.cend(),
                       [](const InvoiceLine &l) { return l.qty < 0; });
}

bool hasDiscount(const Invoice &invoice)
{
    return invoice.discount > 0 || invoice.promotionDiscount > 0 || invoice.loyaltyDiscountAmount > 0 ||
           invoice.punchCardRedeemed;
}

void checkLines(const Invoice &invoice, LineRules rules, QStringList &reasons)
{
    // Reasons the caller added before this call don't block the total check; only those added here
    // do.
    const qsizetype before = reasons.size();
    if (invoice.lines.isEmpty())
        reasons << u"eInvoiceNoLines"_s;
    if (isReturn(invoice))
        reasons << u"eInvoiceReturn"_s;
    if (hasDiscount(invoice))
        reasons << u"eInvoiceDiscounted"_s;
    bool negativePrice = false, negativeRate = false, rateAbove100 = false;
    for (const InvoiceLine &l : invoice.lines) {
        negativePrice = negativePrice || l.price < 0;
        // A reverse-charged document writes every rate as 0.
        if (!invoice.reverseCharge) {
            negativeRate = negativeRate || l.taxPercent < 0;
            rateAbove100 = rateAbove100 || l.taxPercent > 100;
        }
    }
    // The item net price of EN 16931 may not be negative.
    if (negativePrice && rules == LineRules::Peppol)
        reasons << u"eInvoiceNegativePrice"_s;
    // A standard-rated line needs a rate above 0; FatturaPA's rate runs from 0 to 100.
    if (negativeRate)
        reasons << u"eInvoiceNegativeRate"_s;
    if (rateAbove100 && rules == LineRules::FatturaPa)
        reasons << u"eInvoiceRateAbove100"_s;
    // Only a document the formats can hold is compared with its stored total: a discount or a
    // return explains a difference of its own.
    if (reasons.size() == before && !totalsAgree(computeAmounts(invoice)))
        reasons << u"eInvoiceTotalMismatch"_s;
}

} // namespace einvoice
