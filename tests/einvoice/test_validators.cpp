#include "einvoice/fatturapa_generator.h"
#include "einvoice/peppol_ubl_generator.h"
#include "einvoice_fixtures.h"
#include "validators.h"

#include <QFile>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace fixtures;

namespace {

struct Case
{
    QString name;
    QString seller; // business country
    Invoice invoice;
    Customer customer;
    bool iban = false;
    bool bic = false;
    bool phone = false;
    bool email = false;
    std::function<void(AppSettings &)> adjust = {};
    QStringList refused = {};        // the PEPPOL reasons when the file must not be written
    QStringList fatturaRefused = {}; // the same for FatturaPA (Italian sellers)
};

// A return as the return editor stores it: negative quantities, a positive total.
Invoice returned()
{
    Invoice inv = invoice(QStringLiteral("RET-0007"), {line(QStringLiteral("Vino"), -2, 10, 22)});
    inv.docType = QStringLiteral("return");
    inv.subtotal = 20;
    inv.total = 24.4;
    return inv;
}

Invoice withId(Invoice inv, qint64 id)
{
    inv.id = id;
    return inv;
}

QList<InvoiceLine> manyLines(int n)
{
    QList<InvoiceLine> out;
    for (int i = 0; i < n; ++i)
        out << line(QStringLiteral("Articolo %1").arg(i + 1), 1 + i % 4, 0.35 + i * 1.17, i % 3 ? 22 : 10);
    return out;
}

QList<Case> cases()
{
    const Customer itBuyer = customer(QStringLiteral("Bianchi Forniture S.p.A."),
                                      QStringLiteral("Corso Venezia 10, 20121 Milano MI"),
                                      QStringLiteral("IT01234567897"), QStringLiteral("acquisti@bianchi.it"));
    const Customer deBuyer =
        customer(QStringLiteral("Schmidt Handel GmbH"), QStringLiteral("Königsallee 20, 40212 Düsseldorf"),
                 QStringLiteral("DE 123 456 789"));
    const Customer frBuyer =
        customer(QStringLiteral("Martin Distribution"), QStringLiteral("5 avenue Foch, 69006 Lyon"),
                 QStringLiteral("FR12345678901"));
    const Customer oddNames =
        customer(QStringLiteral("Rossi & <Figli> \"Srl\""), QStringLiteral("Via Dante 3\n50123 Firenze (FI)"),
                 QStringLiteral("07654321095"));
    return {
        {QStringLiteral("it-one-rate"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0001"), {line(QStringLiteral("Caffè"), 3, 1.2, 22)}), itBuyer, true,
         true, true, true},
        {QStringLiteral("it-two-rates"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0002"),
                 {line(QStringLiteral("Vino"), 2, 9.99, 22), line(QStringLiteral("Libro"), 1, 14.5, 0),
                  line(QStringLiteral("Olio"), 1, 7.33, 22)}),
         itBuyer, true, false, false, true},
        {QStringLiteral("it-reverse-charge"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0003"),
                 {line(QStringLiteral("Macchina"), 1, 1250, 22), line(QStringLiteral("Filtri"), 4, 3.75, 22)},
                 true),
         deBuyer, true, true, true, false},
        {QStringLiteral("it-quantity"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0004"), {line(QStringLiteral("Formaggio"), 2.5, 12.9, 10)}), itBuyer,
         false, false, false, false},
        {QStringLiteral("it-odd-names"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0005"), {line(QStringLiteral("Pane & <Pizza>"), 1, 3.333, 4)}), oddNames,
         false, false, true, false},
        {QStringLiteral("it-long"), QStringLiteral("IT"), invoice(QStringLiteral("INV-0006"), manyLines(120)),
         itBuyer, true, true, true, true},
        {QStringLiteral("de-one-rate"), QStringLiteral("DE"),
         invoice(QStringLiteral("RE-1001"), {line(QStringLiteral("Brot"), 2, 3.49, 7)}), deBuyer, true, true,
         true, true},
        {QStringLiteral("de-two-rates"), QStringLiteral("DE"),
         invoice(QStringLiteral("RE-1002"),
                 {line(QStringLiteral("Käse"), 1.5, 18.9, 7), line(QStringLiteral("Gutschein"), 1, 25, 0)}),
         deBuyer, true, false, true, true},
        {QStringLiteral("de-reverse-charge"), QStringLiteral("DE"),
         invoice(QStringLiteral("RE-1003"), {line(QStringLiteral("Werkzeug"), 3, 41.99, 19)}, true), frBuyer,
         true, false, true, false},
        {QStringLiteral("fr-one-rate"), QStringLiteral("FR"),
         invoice(QStringLiteral("FA-2001"), {line(QStringLiteral("Croissant & café"), 12, 1.15, 5.5)}),
         frBuyer, true, true, false, true},
        {QStringLiteral("fr-reverse-charge"), QStringLiteral("FR"),
         invoice(QStringLiteral("FA-2002"),
                 {line(QStringLiteral("Vin"), 6, 8.4, 20), line(QStringLiteral("Livre"), 2.5, 4, 5.5)}, true),
         itBuyer, false, false, true, true},
        {QStringLiteral("fr-long"), QStringLiteral("FR"), invoice(QStringLiteral("FA-2003"), manyLines(80)),
         frBuyer, false, false, false, false},
    };
}

// Sellers across the member states, prices below a cent and with many decimals, consumers and
// ids typed loosely, addresses in each postal form, and numbers FatturaPA's progressive can't be.
QList<Case> moreCases()
{
    const Customer itBuyer =
        customer(QStringLiteral("Bianchi Forniture S.p.A."),
                 QStringLiteral("Corso Venezia 10, 20121 Milano MI"), QStringLiteral("it 012.345.678 97"));
    const Customer deBuyer =
        customer(QStringLiteral("Schmidt Handel GmbH"), QStringLiteral("Königsallee 20, 40212 Düsseldorf"),
                 QStringLiteral("de 123 456 789"));
    const Customer consumer =
        customer(QStringLiteral("Mario Rossi"), QStringLiteral("Via Po 2, 10123 Torino TO"),
                 QStringLiteral("rssmra80a01h501u"));
    const auto abroad = [](const char *address, const char *vat) {
        return customer(QStringLiteral("Cliente Estero Ltd"), QString::fromUtf8(address),
                        QString::fromLatin1(vat));
    };
    const auto prefixed = [](const char *taxId) {
        return [taxId](AppSettings &s) {
            s.taxId = QString::fromLatin1(taxId);
        };
    };
    return {
        {QStringLiteral("be-domestic"), QStringLiteral("BE"),
         invoice(QStringLiteral("2026-0001"),
                 {line(QStringLiteral("Pain"), 4, 2.35, 6), line(QStringLiteral("Vin"), 1, 12, 21)}),
         customer(QStringLiteral("Janssens BV"), QStringLiteral("Meir 1, 2000 Antwerpen"),
                  QStringLiteral("be 0987.654.321")),
         true, true, true, true},
        {QStringLiteral("es-domestic"), QStringLiteral("ES"),
         invoice(QStringLiteral("F2026/12"),
                 {line(QStringLiteral("Pan"), 10, 0.95, 4), line(QStringLiteral("Aceite"), 2, 7.5, 10),
                  line(QStringLiteral("Vino"), 1, 9.99, 21)}),
         customer(QStringLiteral("García S.A."), QStringLiteral("Calle Alcalá 2, 28014 Madrid"),
                  QStringLiteral("es a 8765 4321")),
         true, false, true, false},
        {QStringLiteral("at-prefixed-tax-id"), QStringLiteral("AT"),
         invoice(QStringLiteral("RE-77"), {line(QStringLiteral("Kaffee"), 3, 3.9, 10)}, true), itBuyer, true,
         true, false, true},
        {QStringLiteral("at-bare-tax-id"), QStringLiteral("AT"),
         invoice(QStringLiteral("RE-78"),
                 {line(QStringLiteral("Torte"), 2, 4.8, 10), line(QStringLiteral("Wein"), 1, 18, 20)}),
         customer(QStringLiteral("Gasthof Maier"), QStringLiteral("Getreidegasse 3, 5020 Salzburg"),
                  QStringLiteral("atu 987 654 32")),
         false, false, true, false, prefixed("U12345675")},
        {QStringLiteral("pt-domestic"), QStringLiteral("PT"),
         invoice(QStringLiteral("FT 2026/5"), {line(QStringLiteral("Pastel de nata"), 12, 1.1, 6),
                                               line(QStringLiteral("Café"), 2, 0.8, 23)}),
         customer(QStringLiteral("Costa Lda"), QStringLiteral("Avenida da Liberdade 10, 1250-096 Lisboa"),
                  QStringLiteral("pt 987 654 321")),
         true, true, false, true},
        {QStringLiteral("ie-domestic"), QStringLiteral("IE"),
         invoice(QStringLiteral("INV-300"),
                 {line(QStringLiteral("Scone"), 6, 2.75, 13.5), line(QStringLiteral("Coffee"), 2, 3.2, 23)}),
         customer(QStringLiteral("Murphy Catering"), QStringLiteral("5 Grafton Street, Dublin 2, D02 X285"),
                  QStringLiteral("ie 9876543 wa")),
         true, false, true, true},
        {QStringLiteral("pl-domestic"), QStringLiteral("PL"),
         invoice(QStringLiteral("FV/2026/01/0001"),
                 {line(QStringLiteral("Chleb"), 3, 4.99, 5), line(QStringLiteral("Kawa"), 1, 24.5, 23),
                  line(QStringLiteral("Ciasto"), 2, 12.3, 8)}),
         customer(QStringLiteral("Nowak Sp. z o.o."), QStringLiteral("ul. Floriańska 5, 31-019 Kraków"),
                  QStringLiteral("pl 987-654-32-10")),
         true, true, true, false},
        {QStringLiteral("nl-domestic"), QStringLiteral("NL"),
         invoice(QStringLiteral("2026.0042"),
                 {line(QStringLiteral("Brood"), 2, 3.1, 9), line(QStringLiteral("Bier"), 6, 1.65, 21)}),
         customer(QStringLiteral("Jansen B.V."), QStringLiteral("Coolsingel 40\n3011 AD Rotterdam"),
                  QStringLiteral("nl 987654321 b02")),
         true, true, true, true},
        {QStringLiteral("nl-reverse-charge"), QStringLiteral("NL"),
         invoice(QStringLiteral("2026.0043"), {line(QStringLiteral("Kaas"), 10, 8.25, 9)}, true), deBuyer,
         true, false, false, true},
        {QStringLiteral("nl-without-iban"),
         QStringLiteral("NL"),
         invoice(QStringLiteral("2026.0044"), {line(QStringLiteral("Brood"), 1, 3, 9)}),
         deBuyer,
         false,
         false,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceNeedsIbanDutch")}},
        {QStringLiteral("gr-seller"),
         QStringLiteral("GR"),
         invoice(QStringLiteral("A-1"), {line(QStringLiteral("Psomi"), 1, 2, 13)}),
         customer(QStringLiteral("Nikolaou AE"), QStringLiteral("Odos Athinas 5, 105 51 Athina"),
                  QStringLiteral("EL 998 877 665")),
         true,
         true,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceGreekSeller")}},
        // A price below a cent on a large quantity, and prices of three and more decimals.
        {QStringLiteral("it-sub-cent-prices"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0100"),
                 {line(QStringLiteral("Viti"), 1000, 0.005, 22), line(QStringLiteral("Olio"), 3, 12.345, 22),
                  line(QStringLiteral("Sale"), 7, 0.3333, 10),
                  line(QStringLiteral("Zucchero"), 2.5, 1.0 / 3, 10),
                  line(QStringLiteral("Chiodi"), 25000, 0.0049, 22)}),
         itBuyer, true, true, true, true},
        {QStringLiteral("de-sub-cent-prices"), QStringLiteral("DE"),
         invoice(QStringLiteral("RE-2000"), {line(QStringLiteral("Schrauben"), 10000, 0.0049, 19),
                                             line(QStringLiteral("Dübel"), 7, 0.123456, 19)}),
         customer(QStringLiteral("Martin Distribution"), QStringLiteral("5 avenue Foch, 69006 Lyon"),
                  QStringLiteral("fr 12 345678901")),
         true, false, true, true},
        {QStringLiteral("it-consumer-tax-code"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0101"),
                 {line(QStringLiteral("Caffè"), 2, 1.2, 22), line(QStringLiteral("Giornale"), 1, 1.5, 4)}),
         consumer, true, false, true, true},
        {QStringLiteral("it-prefixed-tax-id"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0102"), {line(QStringLiteral("Pane"), 2, 2.5, 4)}), itBuyer, false,
         false, true, false, prefixed("IT 123 456 789 03")},
        {QStringLiteral("it-long-number"), QStringLiteral("IT"),
         withId(invoice(QStringLiteral("INV-2026-000123"), {line(QStringLiteral("Vino"), 1, 15, 22)}), 123),
         itBuyer, true, true, true, true},
        {QStringLiteral("it-slash-number"), QStringLiteral("IT"),
         withId(invoice(QStringLiteral("2026/17"), {line(QStringLiteral("Vino"), 1, 15, 22)}), 17), itBuyer,
         false, false, false, false},
        {QStringLiteral("it-typographic"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV–0103"),
                 {line(QStringLiteral("Menù “degustazione” — 2 persone…"), 1, 80, 10)}),
         customer(QStringLiteral("L’Enoteca “Buona”"), QStringLiteral("Via Dante 3, 50123 Firenze FI"),
                  QStringLiteral("07654321095")),
         false, false, true, false,
         [](AppSettings &s) {
             s.bizName = QStringLiteral("Bottega Rossi – Caffè");
         }},
        // What each format can't hold is refused by that format alone: a negative price fails
        // PEPPOL's BR-27 and is valid FatturaPA; a rate above 100 is valid PEPPOL and fails
        // FatturaPA's schema; a negative rate fails both (BR-S-05, the schema); a return is no
        // invoice in either.
        {QStringLiteral("it-negative-price"),
         QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0120"),
                 {line(QStringLiteral("Vino"), 2, 10, 22), line(QStringLiteral("Buono"), 1, -5, 22)}),
         itBuyer,
         true,
         true,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceNegativePrice")}},
        {QStringLiteral("it-rate-above-100"),
         QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0121"), {line(QStringLiteral("Tabacco"), 1, 10, 150)}),
         itBuyer,
         true,
         true,
         true,
         true,
         {},
         {},
         QStringList{QStringLiteral("eInvoiceRateAbove100")}},
        {QStringLiteral("it-negative-rate"),
         QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0122"),
                 {line(QStringLiteral("Vino"), 1, 100, 22), line(QStringLiteral("Sconto"), 1, 100, -5)}),
         itBuyer,
         true,
         true,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceNegativeRate")},
         QStringList{QStringLiteral("eInvoiceNegativeRate")}},
        {QStringLiteral("it-return"),
         QStringLiteral("IT"),
         returned(),
         itBuyer,
         true,
         true,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceReturn")},
         QStringList{QStringLiteral("eInvoiceReturn")}},
        // Buyers abroad in each postal form, and one without a postal code.
        {QStringLiteral("it-buyer-nl"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0110"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}, true),
         abroad("Damrak 1, 1012 LG Amsterdam", "NL987654321B02"), true, true, true, true},
        {QStringLiteral("it-buyer-ie"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0111"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}, true),
         abroad("5 Grafton Street, Dublin 2, D02 X285", "IE6388047V"), true, true, true, true},
        {QStringLiteral("it-buyer-pt"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0112"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}, true),
         abroad("Rua Augusta 1, 1100-053 Lisboa", "PT987654321"), true, true, true, true},
        {QStringLiteral("it-buyer-pl"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0113"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}, true),
         abroad("ul. Prosta 1, 00-950 Warszawa", "PL9876543210"), true, true, true, true},
        {QStringLiteral("it-buyer-no-postal-code"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0114"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}, true),
         abroad("1 Main Street, Cork", "IE6388047V"), true, true, true, true},
        // Buyers outside the Union keep their VAT numbers; PEPPOL has an electronic address for
        // Switzerland and the United Kingdom (Northern Ireland's "XI" included) only. Each
        // FatturaPA goes to the code for buyers abroad, though the business has an SDI code and a PEC.
        {QStringLiteral("it-buyer-no"),
         QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0115"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}),
         abroad("Karl Johans gate 1, 0154 Oslo", "NO 923 609 016 MVA"),
         true,
         true,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceNoCustomerScheme")}},
        {QStringLiteral("it-buyer-ch"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0116"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}, true),
         abroad("Bahnhofstrasse 1, 8001 Zürich", "CHE-123.456.789 MWST"), true, true, true, true},
        {QStringLiteral("it-buyer-us"),
         QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0117"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}),
         abroad("350 Fifth Avenue, New York, NY 10118", "US 12-3456789"),
         true,
         true,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceNoCustomerScheme")}},
        {QStringLiteral("it-buyer-xi"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0118"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}, true),
         abroad("1 Donegall Square, Belfast BT1 5GS", "XI 123 4567 89"), true, true, true, true},
        {QStringLiteral("de-buyer-ch"), QStringLiteral("DE"),
         invoice(QStringLiteral("RE-1004"), {line(QStringLiteral("Werkzeug"), 2, 41.99, 19)}),
         abroad("Bahnhofstrasse 1, 8001 Zürich", "CHE123456789MWST"), true, true, true, true},
        // A control character in the number: refused by both, since leaving it out would give
        // another document's number.
        {QStringLiteral("it-number-control"),
         QStringLiteral("IT"),
         invoice(QStringLiteral("INV\t-0119"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}),
         itBuyer,
         true,
         true,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceNumberControl")},
         QStringList{QStringLiteral("eInvoiceNumberControl")}},
        // The next-line control (U+0085) too, which a viewer shows as nothing or a line break.
        {QStringLiteral("it-number-next-line"),
         QStringLiteral("IT"),
         invoice(QStringLiteral("INV\u0085-0120"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}),
         itBuyer,
         true,
         true,
         true,
         true,
         {},
         QStringList{QStringLiteral("eInvoiceNumberControl")},
         QStringList{QStringLiteral("eInvoiceNumberControl")}},
        // A buyer in San Marino: FatturaPA sends it to the code of San Marino's exchange.
        {QStringLiteral("it-buyer-sm"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0121"), {line(QStringLiteral("Olio"), 5, 9.9, 22)}),
         abroad("Via Ventotto Luglio 1, 47893 Borgo Maggiore", "SM 12345"), true, true, true, true},
        // Control characters that XML can't hold, pasted into names, an address and a line, are
        // written as blanks; the file stays well formed and valid.
        {QStringLiteral("it-control-characters"), QStringLiteral("IT"),
         invoice(QStringLiteral("INV-0122"),
                 {line(QStringLiteral("Olio\u0001extra\u001fvergine"), 2, 9.9, 22)}),
         customer(QStringLiteral("Bianchi\u0001Eventi S.r.l."),
                  QStringLiteral("Corso Venezia\u000b10, 20121 Milano MI"), QStringLiteral("IT01234567897")),
         true, true, true, true,
         [](AppSettings &s) {
             s.bizName = QStringLiteral("Bottega\u0002Rossi");
         }},
    };
}

void applyOptions(AppSettings &s, const Case &c)
{
    s.businessIban = c.iban ? QStringLiteral("IT60 X054 2811 1010 0000 0123 456") : QString();
    s.businessBic = c.bic ? QStringLiteral("BPMOIT22XXX") : QString();
    s.bizPhone = c.phone ? QStringLiteral("+39 06 1234567") : QString();
    s.bizEmail = c.email ? QStringLiteral("info@example.com") : QString();
    s.businessSdiCode = c.email ? QStringLiteral("ABC1234") : QString();
    s.businessPec = c.phone ? QStringLiteral("fatture@pec.example.it") : QString();
    if (c.adjust)
        c.adjust(s);
}

QString describe(const validators::Verdict &v)
{
    return (v.fatal + v.warnings).join(QLatin1Char('\n'));
}

// An element of a parsed file with its children, named as written ("cbc:ID").
struct Element
{
    QString name;
    QString text;
    QList<Element> children;

    QList<Element> all(const QString &childName) const
    {
        QList<Element> out;
        for (const Element &e : children)
            if (e.name == childName)
                out << e;
        return out;
    }
    // The first element down a path of child names ("cac:Price/cbc:PriceAmount").
    Element at(const QString &path) const
    {
        Element e = *this;
        for (const QString &step : path.split(u'/')) {
            const QList<Element> found = e.all(step);
            if (found.isEmpty())
                return {};
            e = found.first();
        }
        return e;
    }
    double num(const QString &path) const { return at(path).text.toDouble(); }
};

Element parse(const QString &xml)
{
    QXmlStreamReader r(xml);
    QList<Element> stack{Element{}};
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            stack << Element{r.qualifiedName().toString(), {}, {}};
        } else if (r.isCharacters()) {
            stack.last().text += r.text();
        } else if (r.isEndElement()) {
            Element done = stack.takeLast();
            done.text = done.text.trimmed();
            stack.last().children << done;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return stack.first().children.value(0);
}

double cents(double v)
{
    return std::round(v * 100) / 100;
}

// Line amounts, the tax per rate and the payable recomputed from the document's own lines and
// from the written prices, and compared with what the file states.
void checkUblTotals(const Invoice &inv, const QString &xml)
{
    const Element doc = parse(xml);
    const QList<Element> lines = doc.all(QStringLiteral("cac:InvoiceLine"));
    ASSERT_EQ(lines.size(), inv.lines.size());
    double lineSum = 0, expectedTotal = 0;
    std::map<double, double> taxableByRate;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const InvoiceLine &l = inv.lines.at(i);
        const double amount = lines[i].num(QStringLiteral("cbc:LineExtensionAmount"));
        const double qty = lines[i].num(QStringLiteral("cbc:InvoicedQuantity"));
        const double price = lines[i].num(QStringLiteral("cac:Price/cbc:PriceAmount"));
        const double rate = lines[i].num(QStringLiteral("cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"));
        EXPECT_NEAR(amount, cents(l.qty * l.price), 1e-9) << "line " << i + 1;
        // The rule's own check, far inside its tolerance of two cents.
        EXPECT_NEAR(qty * price, amount, 0.005 + 1e-9) << "line " << i + 1;
        EXPECT_EQ(rate, inv.reverseCharge ? 0.0 : l.taxPercent);
        lineSum += amount;
        taxableByRate[rate] += amount;
        expectedTotal += l.qty * l.price * (1 + (inv.reverseCharge ? 0.0 : l.taxPercent) / 100);
    }
    const Element totals = doc.at(QStringLiteral("cac:LegalMonetaryTotal"));
    EXPECT_NEAR(totals.num(QStringLiteral("cbc:LineExtensionAmount")), lineSum, 1e-6);
    double taxSum = 0;
    const QList<Element> subtotals =
        doc.at(QStringLiteral("cac:TaxTotal")).all(QStringLiteral("cac:TaxSubtotal"));
    EXPECT_EQ(qsizetype(taxableByRate.size()), subtotals.size());
    for (const Element &st : subtotals) {
        const double rate = st.num(QStringLiteral("cac:TaxCategory/cbc:Percent"));
        EXPECT_NEAR(st.num(QStringLiteral("cbc:TaxableAmount")), taxableByRate[rate], 1e-6) << rate;
        EXPECT_NEAR(st.num(QStringLiteral("cbc:TaxAmount")), cents(taxableByRate[rate] * rate / 100), 1e-6)
            << rate;
        taxSum += st.num(QStringLiteral("cbc:TaxAmount"));
    }
    EXPECT_NEAR(doc.num(QStringLiteral("cac:TaxTotal/cbc:TaxAmount")), taxSum, 1e-6);
    EXPECT_NEAR(totals.num(QStringLiteral("cbc:TaxInclusiveAmount")), lineSum + taxSum, 1e-6);
    const double payable = totals.num(QStringLiteral("cbc:PayableAmount"));
    EXPECT_NEAR(payable,
                totals.num(QStringLiteral("cbc:TaxInclusiveAmount")) +
                    totals.num(QStringLiteral("cbc:PayableRoundingAmount")),
                1e-6);
    EXPECT_NEAR(payable, cents(inv.total), 1e-6);
    // The stored total is what the lines and rates give, within a cent per line and per rate.
    EXPECT_NEAR(payable, expectedTotal, 0.01 * double(lines.size() + subtotals.size()) + 1e-9);
}

void checkFatturaTotals(const Invoice &inv, const QString &xml)
{
    const Element body = parse(xml).at(QStringLiteral("FatturaElettronicaBody"));
    const Element goods = body.at(QStringLiteral("DatiBeniServizi"));
    const QList<Element> lines = goods.all(QStringLiteral("DettaglioLinee"));
    ASSERT_EQ(lines.size(), inv.lines.size());
    std::map<double, double> taxableByRate;
    double expectedTotal = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const InvoiceLine &l = inv.lines.at(i);
        const double total = lines[i].num(QStringLiteral("PrezzoTotale"));
        EXPECT_NEAR(total, cents(l.qty * l.price), 1e-9) << "line " << i + 1;
        // The exchange system's price x quantity check, with its tolerance of a cent.
        EXPECT_NEAR(lines[i].num(QStringLiteral("Quantita")) * lines[i].num(QStringLiteral("PrezzoUnitario")),
                    total, 0.01)
            << "line " << i + 1;
        taxableByRate[lines[i].num(QStringLiteral("AliquotaIVA"))] += total;
        expectedTotal += l.qty * l.price * (1 + (inv.reverseCharge ? 0.0 : l.taxPercent) / 100);
    }
    double payable = 0;
    const QList<Element> summaries = goods.all(QStringLiteral("DatiRiepilogo"));
    EXPECT_EQ(qsizetype(taxableByRate.size()), summaries.size());
    for (const Element &s : summaries) {
        const double rate = s.num(QStringLiteral("AliquotaIVA"));
        EXPECT_NEAR(s.num(QStringLiteral("ImponibileImporto")), taxableByRate[rate], 1e-6) << rate;
        EXPECT_NEAR(s.num(QStringLiteral("Imposta")), cents(taxableByRate[rate] * rate / 100), 1e-6) << rate;
        payable += s.num(QStringLiteral("ImponibileImporto")) + s.num(QStringLiteral("Imposta"));
    }
    const double written = body.num(QStringLiteral("DatiPagamento/DettaglioPagamento/ImportoPagamento"));
    EXPECT_NEAR(written, cents(inv.total), 1e-6);
    EXPECT_NEAR(written, payable, 0.01 * double(lines.size() + summaries.size()) + 1e-9);
    EXPECT_NEAR(written, expectedTotal, 0.01 * double(lines.size() + summaries.size()) + 1e-9);
}

} // namespace

// Writes `text` to `path` and gives the path back; a file that can't be written fails the test.
QString writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(f.write(text.toUtf8()), text.toUtf8().size()) << path.toStdString();
    return path;
}

TEST(EInvoiceValidators, EveryGeneratedFilePassesTheOfficialRules)
{
    if (validators::dir().isEmpty())
        GTEST_SKIP() << validators::missingReason().toStdString();
    testsupport::TempDir out;
    QStringList ublFiles, fatturaFiles;
    for (const Case &c : cases() + moreCases()) {
        SCOPED_TRACE(c.name.toStdString());
        Business b(c.seller);
        applyOptions(*b, c);
        const EInvoiceOutcome ubl = buildPeppolUblXml(c.invoice, c.customer, *b);
        if (!c.refused.isEmpty()) {
            // Refused with the reason that names what is missing, and nothing written.
            EXPECT_EQ(ubl.reasons, c.refused);
            EXPECT_TRUE(ubl.xml.isEmpty());
        } else {
            ASSERT_TRUE(ubl.written())
                << c.name.toStdString() << ": " << ubl.reasons.join(u' ').toStdString();
            checkUblTotals(c.invoice, ubl.xml);
            ublFiles << writeFile(out.path(c.name + QStringLiteral("-peppol-ubl.xml")), ubl.xml);
        }
        if (c.seller != QLatin1String("IT"))
            continue;
        const EInvoiceOutcome fpa = buildFatturaPaXml(c.invoice, c.customer, *b);
        if (!c.fatturaRefused.isEmpty()) {
            EXPECT_EQ(fpa.reasons, c.fatturaRefused);
            EXPECT_TRUE(fpa.xml.isEmpty());
            continue;
        }
        ASSERT_TRUE(fpa.written()) << c.name.toStdString() << ": " << fpa.reasons.join(u' ').toStdString();
        checkFatturaTotals(c.invoice, fpa.xml);
        fatturaFiles << writeFile(out.path(c.name + QStringLiteral("-fatturapa.xml")), fpa.xml);
    }
    if (qEnvironmentVariableIsSet("TILLORA_KEEP_XML")) {
        for (const QString &f : ublFiles + fatturaFiles)
            QFile::copy(f, qEnvironmentVariable("TILLORA_KEEP_XML") + u'/' + QFileInfo(f).fileName());
    }

    for (const auto &[tool, files] : {std::pair{QStringLiteral("validate-ubl"), ublFiles},
                                      std::pair{QStringLiteral("validate-fatturapa"), fatturaFiles}}) {
        QString error;
        const QHash<QString, validators::Verdict> verdicts = validators::run(tool, files, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        for (const QString &path : files) {
            const QString name = QFileInfo(path).fileName();
            ASSERT_TRUE(verdicts.contains(name))
                << tool.toStdString() << " gave no verdict on " << name.toStdString();
            const validators::Verdict &v = verdicts.value(name);
            EXPECT_TRUE(v.pass && v.fatal.isEmpty()) << name.toStdString() << "\n"
                                                     << describe(v).toStdString();
            if (!v.warnings.isEmpty())
                std::cout << name.toStdString() << " warnings:\n"
                          << v.warnings.join(u'\n').toStdString() << "\n";
        }
    }
}
