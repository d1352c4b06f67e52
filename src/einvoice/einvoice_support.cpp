#include "einvoice/einvoice_support.h"

#include "models.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace einvoice {

qint64 toCents(double v)
{
    if (!std::isfinite(v))
        return 0;
    // glibc prints the exact decimal expansion of a double, so the digits after the second
    // decimal decide the rounding without any binary error of their own.
    const double a = std::fabs(v);
    const int len = std::snprintf(nullptr, 0, "%.1100f", a);
    std::vector<char> buf(size_t(len) + 1);
    std::snprintf(buf.data(), buf.size(), "%.1100f", a);
    const QByteArray digits(buf.data(), len);
    const qsizetype point = digits.indexOf('.');
    qint64 cents = digits.left(point).toLongLong() * 100;
    cents += (digits.at(point + 1) - '0') * 10 + (digits.at(point + 2) - '0');
    if (digits.at(point + 3) >= '5')
        ++cents;
    return v < 0 ? -cents : cents;
}

QString centsText(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return (cents < 0 ? u"-"_s : QString()) + QString::number(a / 100) + u'.' +
           QString::number(a % 100).rightJustified(2, u'0');
}

QString amountText(double v)
{
    return centsText(toCents(v));
}

PostalAddress readPostalAddress(const QString &address, bool italian)
{
    static const QRegularExpression separators(u"[,\\r\\n]+"_s);
    static const QRegularExpression italianPlace(u"^(\\d{5})\\s+(.+?)(?:\\s+\\(?([A-Z]{2})\\)?)?$"_s);
    static const QRegularExpression otherPlace(u"^(\\S*\\d\\S*)\\s+(.+)$"_s);

    QStringList parts;
    for (const QString &p : address.split(separators)) {
        const QString t = p.simplified();
        if (!t.isEmpty())
            parts << t;
    }
    PostalAddress out;
    if (parts.size() < 2) {
        out.street = parts.join(u", "_s);
        return out;
    }
    const QString last = parts.takeLast();
    const QRegularExpressionMatch m = (italian ? italianPlace : otherPlace).match(last);
    if (!m.hasMatch()) {
        parts << last;
        out.street = parts.join(u", "_s);
        return out;
    }
    out.street = parts.join(u", "_s);
    out.postalCode = m.captured(1);
    out.town = m.captured(2).trimmed();
    if (italian)
        out.province = m.captured(3);
    return out;
}

std::optional<VatNumber> readVatNumber(const QString &vatId, const QString &homeCountry)
{
    QString v = vatId.toUpper();
    v.remove(QRegularExpression(u"[\\s.\\-]"_s));
    if (v.isEmpty())
        return std::nullopt;
    VatNumber out;
    if (v.size() > 2 && v.at(0).isLetter() && v.at(1).isLetter() && v.at(0).unicode() < 128 &&
        v.at(1).unicode() < 128) {
        out.prefix = v.left(2);
        out.code = v.mid(2);
    } else {
        out.prefix = homeCountry.toUpper();
        out.code = v;
    }
    out.country = out.prefix == u"EL"_s ? u"GR"_s : out.prefix;
    return out;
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
    const QString c = country.toUpper() == u"EL"_s ? u"GR"_s : country.toUpper();
    const auto it = schemes.constFind(c);
    if (it == schemes.constEnd())
        return std::nullopt;
    return *it;
}

QString vatEndpointValue(const VatNumber &vat)
{
    if (vat.country == u"IT"_s || vat.country == u"GR"_s)
        return vat.code;
    return vat.full();
}

namespace {

// a * b / d rounded to the nearest whole number, ties away from zero.
qint64 mulDivRounded(qint64 a, qint64 b, qint64 d)
{
    const qint64 p = a * b;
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
        const qint64 amount = toCents(l.qty * l.price);
        const double rate = invoice.reverseCharge ? 0.0 : l.taxPercent;
        const qint64 key = toCents(rate);
        out.lineAmounts << amount;
        out.lineRates << rate;
        out.lineTotal += amount;
        const qsizetype at = rateKeys.indexOf(key);
        if (at < 0) {
            rateKeys << key;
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
    out.rounding = out.payable - out.taxInclusive;
    return out;
}

bool hasDiscount(const Invoice &invoice)
{
    return invoice.discount > 0 || invoice.promotionDiscount > 0 || invoice.loyaltyDiscountAmount > 0 ||
           invoice.punchCardRedeemed;
}

} // namespace einvoice
