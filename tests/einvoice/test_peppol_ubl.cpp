/*
 * Checks the Peppol UBL invoice XML that buildPeppolUblXml writes from the same fixtures. Each
 * test builds its document through ubl, which flags an outcome that was not written. Most checks
 * gather the text of every element with one qualified name through texts and compare the lists in
 * document order. The cases cover the header and namespaces, endpoint schemes derived from VAT
 * prefixes or tax codes, tax subtotals in first-occurrence order, reverse charge, payment means,
 * absorbing rounding into a rounding amount, address splitting by country, and escaping or
 * blanking of characters; two tests also parse the output with QXmlStreamReader.
 */
#include "einvoice/peppol_ubl_generator.h"
#include "einvoice_fixtures.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Built once and shared read-only as the Italian buyer with VAT number 01234567897.
const Customer kItBuyer = itBuyer();

// Returns the XML even when the outcome is not written, reporting the joined reasons as a
// non-fatal failure; TILLORA_DUMP_XML prints each document.
QString ubl(const Invoice &inv, const Customer &c, const AppSettings &s)
{
    const EInvoiceOutcome o = buildPeppolUblXml(inv, c, s);
    EXPECT_TRUE(o.written()) << o.reasons.join(u' ').toStdString();
    if (qEnvironmentVariableIsSet("TILLORA_DUMP_XML"))
        std::cout << o.xml.toStdString();
    return o.xml;
}

// The texts of every element with this qualified name, in document order.
QStringList texts(const QString &xml, const QString &name)
{
    QStringList out;
    // The scan looks for each "<name" and keeps only exact matches. The text it records is
    // everything up to the next closing tag of that name, so a container element yields its inner
    // markup.
    qsizetype at = 0;
    const QString open = u'<' + name;
    while ((at = xml.indexOf(open, at)) >= 0) {
        const qsizetype gt = xml.indexOf(u'>', at);
        // The character right after the name separates an exact match, such as "<cbc:ID>" or
        // "<cbc:ID schemeID=…>", from a longer name that merely begins with the same letters.
        const QChar after = xml.at(at + open.size());
        // The position moves past this tag's '>' before the match is judged, so a skipped match
        // also advances the scan.
        at = gt + 1;
        if (after != u'>' && after != u' ')
            continue;
        const qsizetype close = xml.indexOf(QStringLiteral("</") + name + u'>', at);
        // A missing closing tag gives an empty entry rather than ending the list.
        out << (close < 0 ? QString() : xml.mid(at, close - at));
    }
    return out;
}

} // namespace

TEST(PeppolUbl, WritesTheHeaderPartiesAndEndpointsANetworkNeeds)
{
    Business b(QStringLiteral("IT"));
    b->bizEmail = QStringLiteral("info@rossi.it");
    const QString xml =
        ubl(invoice(QStringLiteral("INV-0042"), {line(QStringLiteral("Caffè"), 3, 1.2, 22)}), kItBuyer, *b);

    // The default namespace and the cac and cbc prefixes are declared on the root, and
    // CustomizationID is its first child.
    EXPECT_TRUE(xml.startsWith(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice "
        "xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
        "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n"
        "  "
        "<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0</"
        "cbc:CustomizationID>\n")))
        << xml.left(600).toStdString();
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</Invoice>\n")));
    // BuyerReference is filled from the invoice number.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:BuyerReference")), QStringList{QStringLiteral("INV-0042")});
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:IssueDate")), QStringList{QStringLiteral("2026-03-05")});
    // Both endpoints are the parties' VAT numbers in the Italian scheme, without the prefix.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<cbc:EndpointID schemeID=\"0211\">12345678903</cbc:EndpointID>")));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<cbc:EndpointID schemeID=\"0211\">01234567897</cbc:EndpointID>")));
    // The seller's prefixed VAT number appears twice and the buyer's once; in the Dutch test below
    // the seller's appears only once.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:CompanyID")),
              (QStringList{QStringLiteral("IT12345678903"), QStringLiteral("IT12345678903"),
                           QStringLiteral("IT01234567897")}));
    // The Italian seller's address is split into street, town and postal code; the buyer's stays whole.
    EXPECT_EQ(
        texts(xml, QStringLiteral("cbc:StreetName")),
        (QStringList{QStringLiteral("Via Roma 1"), QStringLiteral("Corso Venezia 10, 20121 Milano MI")}));
    // Only the seller's address is split, so CityName and PostalZone each have a single entry.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:CityName")), QStringList{QStringLiteral("Roma")});
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:PostalZone")), QStringList{QStringLiteral("00184")});
    // With an e-mail but no phone, Contact holds only ElectronicMail.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("    <cac:Contact>\n        <cbc:ElectronicMail>info@rossi.it</cbc:ElectronicMail>\n  "
                       "    </cac:Contact>")))
        << xml.toStdString();
}

TEST(PeppolUbl, TheBuyerCountryComesFromTheVatPrefix)
{
    Business b(QStringLiteral("IT"));
    const Invoice inv = invoice(QStringLiteral("INV-1"), {line(QStringLiteral("A"), 1, 10, 22)}, true);
    // The lowercase, spaced "el" is the Greek VAT prefix, while the country code is GR. The
    // endpoint under 9933 drops the prefix, and CompanyID keeps it in upper case.
    const QString greek = ubl(inv,
                              customer(QStringLiteral("Papadopoulos"), QStringLiteral("Odos 1, 10552 Athina"),
                                       QStringLiteral("el 094 259 216")),
                              *b);
    // The country codes are listed seller first, then buyer.
    EXPECT_EQ(texts(greek, QStringLiteral("cbc:IdentificationCode")),
              (QStringList{QStringLiteral("IT"), QStringLiteral("GR")}));
    EXPECT_TRUE(
        greek.contains(QStringLiteral("<cbc:EndpointID schemeID=\"9933\">094259216</cbc:EndpointID>")));
    EXPECT_TRUE(greek.contains(QStringLiteral("<cbc:CompanyID>EL094259216</cbc:CompanyID>")));

    const QString german =
        ubl(inv,
            customer(QStringLiteral("Schmidt"), QStringLiteral("Allee 2, 40212 Düsseldorf"),
                     QStringLiteral("DE123456789")),
            *b);
    // The German endpoint under 9930 keeps the DE prefix in its value, unlike the 0211 and 9933
    // endpoints.
    EXPECT_TRUE(
        german.contains(QStringLiteral("<cbc:EndpointID schemeID=\"9930\">DE123456789</cbc:EndpointID>")));
    // Without a prefix the buyer is taken to be in the seller's country.
    const QString home = ubl(inv,
                             customer(QStringLiteral("Verdi"), QStringLiteral("Via Po 2, 10123 Torino TO"),
                                      QStringLiteral("01234567897")),
                             *b);
    // The missing prefix is filled in as IT.
    EXPECT_TRUE(home.contains(QStringLiteral("<cbc:CompanyID>IT01234567897</cbc:CompanyID>")));
}

TEST(PeppolUbl, ReverseChargeGivesOneAeSubtotalAndAeLines)
{
    Business b(QStringLiteral("IT"));
    const Invoice inv =
        invoice(QStringLiteral("INV-7"),
                {line(QStringLiteral("A"), 2, 50, 22), line(QStringLiteral("B"), 1, 10, 10)}, true);
    const QString xml = ubl(inv,
                            customer(QStringLiteral("Schmidt"), QStringLiteral("Allee 2, 40212 Düsseldorf"),
                                     QStringLiteral("DE123456789")),
                            *b);
    // Under reverse charge, lines at 22 % and at 10 % collapse into a single subtotal.
    EXPECT_EQ(texts(xml, QStringLiteral("cac:TaxSubtotal")).size(), 1);
    // Two TaxAmounts, one in TaxTotal and one in the subtotal, both zero.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:TaxAmount")),
              (QStringList{QStringLiteral("0.00"), QStringLiteral("0.00")}));
    // 2 × 50 + 1 × 10 = 110.00.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:TaxableAmount")), QStringList{QStringLiteral("110.00")});
    // Three cbc:ID texts contain AE, and there are three Percent entries: the subtotal plus one
    // for each of the two lines.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:ID")).filter(QStringLiteral("AE")).size(), 3);
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:Percent")), (QStringList(3, QStringLiteral("0.00"))));
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:TaxExemptionReason")),
              QStringList{QStringLiteral("VAT reverse charge - Article 194/196 Directive 2006/112/EC")});
    // With no tax, the payable amount equals the taxable amount.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:PayableAmount")), QStringList{QStringLiteral("110.00")});
}

TEST(PeppolUbl, RatesInFirstOccurrenceOrderQuantitiesAndEscapes)
{
    Business b(QStringLiteral("IT"));
    b->bizName = QStringLiteral("Rossi & <Figli>");
    const Invoice inv = invoice(QStringLiteral("INV-8"), {line(QStringLiteral("Vino & <rosso>"), 2.5, 10, 22),
                                                          line(QStringLiteral("Libro"), 3, 5, 0),
                                                          line(QStringLiteral("Olio"), 1, 4, 22)});
    const QString xml = ubl(inv, kItBuyer, *b);
    // 2.5 × 10 + 4 = 29.00 at 22 %, then 3 × 5 = 15.00 at 0 %, in the order in which the rates
    // first appear.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:TaxableAmount")),
              (QStringList{QStringLiteral("29.00"), QStringLiteral("15.00")}));
    // Only the first two Percent entries belong to the subtotals; the ones after them are per
    // line.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:Percent")).mid(0, 2),
              (QStringList{QStringLiteral("22.00"), QStringLiteral("0.00")}));
    // Quantities are written without trailing zeros, so 3 stays "3"; FatturaPA instead writes two
    // fixed decimals.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:InvoicedQuantity")),
              (QStringList{QStringLiteral("2.5"), QStringLiteral("3"), QStringLiteral("1")}));
    // &, < and > in names are escaped.
    EXPECT_TRUE(xml.contains(QStringLiteral("<cbc:Name>Vino &amp; &lt;rosso&gt;</cbc:Name>")));
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<cbc:RegistrationName>Rossi &amp; &lt;Figli&gt;</cbc:RegistrationName>")));
    // No IBAN: no payment means; no phone and no e-mail: no empty contact.
    EXPECT_FALSE(xml.contains(QStringLiteral("PaymentMeans")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<cac:Contact>")));
    // Reading to the end with QXmlStreamReader confirms that the escaped output is well-formed
    // XML.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}

TEST(PeppolUbl, PaymentMeansWithAndWithoutBic)
{
    Business b(QStringLiteral("IT"));
    b->businessIban = QStringLiteral("IT60 X054 2811 1010 0000 0123 456");
    const Invoice inv = invoice(QStringLiteral("INV-9"), {line(QStringLiteral("A"), 1, 10, 22)});
    QString xml = ubl(inv, kItBuyer, *b);
    // Code 30 is written, with the IBAN stripped of its spaces as the account id.
    EXPECT_TRUE(xml.contains(QStringLiteral("<cbc:PaymentMeansCode>30</cbc:PaymentMeansCode>")));
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:ID")).filter(QStringLiteral("IT60")),
              QStringList{QStringLiteral("IT60X0542811101000000123456")});
    // Without a BIC no branch element is written; the BIC set next on the same business adds one
    // in the following build.
    EXPECT_FALSE(xml.contains(QStringLiteral("FinancialInstitutionBranch")));
    b->businessBic = QStringLiteral("BPMOIT22XXX");
    xml = ubl(inv, kItBuyer, *b);
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<cac:FinancialInstitutionBranch>\n        <cbc:ID>BPMOIT22XXX</cbc:ID>")));
}

TEST(PeppolUbl, RoundedPartsAddUpAndTheRestIsARoundingAmount)
{
    Business b(QStringLiteral("IT"));
    // Three lines of 0.333 at 22 %: each written as 0.33; the stored total 1.21878 is 1.22.
    const Invoice inv = invoice(QStringLiteral("INV-10"), {line(QStringLiteral("A"), 1, 0.333, 22),
                                                           line(QStringLiteral("B"), 1, 0.333, 22),
                                                           line(QStringLiteral("C"), 1, 0.333, 22)});
    const QString xml = ubl(inv, kItBuyer, *b);
    // The first entry is the document's line total, 0.99, which is the sum of the written lines
    // rather than the exact 0.999.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:LineExtensionAmount")),
              (QStringList{QStringLiteral("0.99"), QStringLiteral("0.33"), QStringLiteral("0.33"),
                           QStringLiteral("0.33")}));
    // 0.99 × 0.22 = 0.2178, written as 0.22 in both TaxTotal and the subtotal.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:TaxAmount")),
              (QStringList{QStringLiteral("0.22"), QStringLiteral("0.22")}));
    // 0.99 + 0.22 = 1.21. The stored total rounds to 1.22, so the 0.01 difference becomes
    // PayableRoundingAmount and PayableAmount matches the stored total.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:TaxInclusiveAmount")), QStringList{QStringLiteral("1.21")});
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:PayableRoundingAmount")), QStringList{QStringLiteral("0.01")});
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:PayableAmount")), QStringList{QStringLiteral("1.22")});

    // 2 × 5 = 10.00 with 2.20 of tax gives 12.20 and leaves no gap, so no rounding element is
    // written.
    const QString even =
        ubl(invoice(QStringLiteral("INV-11"), {line(QStringLiteral("A"), 2, 5, 22)}), kItBuyer, *b);
    EXPECT_FALSE(even.contains(QStringLiteral("PayableRoundingAmount")));
}

TEST(PeppolUbl, BetweenGermanPartiesBothPlacesAndAFullContactAreWritten)
{
    Business b(QStringLiteral("DE"));
    b->bizPhone = QStringLiteral("+49 30 123456");
    b->bizEmail = QStringLiteral("info@mueller.de");
    b->businessIban = QStringLiteral("DE89370400440532013000");
    const QString xml =
        ubl(invoice(QStringLiteral("RE-1"), {line(QStringLiteral("Brot"), 1, 3, 7)}),
            customer(QStringLiteral("Schmidt"), QStringLiteral("Königsallee 20, 40212 Düsseldorf"),
                     QStringLiteral("DE123456789")),
            *b);
    // With a German seller, both addresses are split into street, city and postal code, the
    // seller's coming first.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:StreetName")),
              (QStringList{QStringLiteral("Hauptstraße 5"), QStringLiteral("Königsallee 20")}));
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:CityName")),
              (QStringList{QStringLiteral("Berlin"), QStringLiteral("Düsseldorf")}));
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:PostalZone")),
              (QStringList{QStringLiteral("10115"), QStringLiteral("40212")}));
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:Name")).first(), QStringLiteral("Müller Feinkost GmbH"));
    // When a phone is set, the contact also carries the seller's name before Telephone.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<cac:Contact>\n        <cbc:Name>Müller Feinkost GmbH</cbc:Name>\n        <cbc:Telephone>")));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<cbc:EndpointID schemeID=\"9930\">DE123456789</cbc:EndpointID>")));
}

TEST(PeppolUbl, PricesAreWrittenAsStoredSoThatQuantityTimesPriceGivesTheLine)
{
    Business b(QStringLiteral("IT"));
    const Invoice inv = invoice(QStringLiteral("INV-12"), {line(QStringLiteral("Vite"), 1000, 0.005, 22),
                                                           line(QStringLiteral("Olio"), 3, 12.345, 22),
                                                           line(QStringLiteral("Pane"), 2, 1.2, 22)});
    const QString xml = ubl(inv, kItBuyer, *b);
    // Prices are written as stored: 0.005 and 12.345 keep three decimals, and 1.2 becomes 1.20.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:PriceAmount")),
              (QStringList{QStringLiteral("0.005"), QStringLiteral("12.345"), QStringLiteral("1.20")}));
    // The lines are 1000 × 0.005 = 5.00, 3 × 12.345 = 37.035 → 37.04 and 2 × 1.2 = 2.40; their sum
    // 44.44 comes first.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:LineExtensionAmount")),
              (QStringList{QStringLiteral("44.44"), QStringLiteral("5.00"), QStringLiteral("37.04"),
                           QStringLiteral("2.40")}));
}

TEST(PeppolUbl, ADutchSellerSplitsItsAddressAndLeavesOutTheLegalEntityId)
{
    Business b(QStringLiteral("NL"));
    b->businessIban = QStringLiteral("NL91 ABNA 0417 1643 00");
    const Invoice inv = invoice(QStringLiteral("F-1"), {line(QStringLiteral("Brood"), 2, 3, 9)});
    // This buyer's address is split at a line break rather than a comma, and the postal code "3011
    // AD", letters included, goes to PostalZone.
    const QString xml =
        ubl(inv,
            customer(QStringLiteral("Jansen B.V."), QStringLiteral("Coolsingel 40\n3011 AD Rotterdam"),
                     QStringLiteral("nl 987.654.321.b02")),
            *b);
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:StreetName")),
              (QStringList{QStringLiteral("Damrak 1"), QStringLiteral("Coolsingel 40")}));
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:CityName")),
              (QStringList{QStringLiteral("Amsterdam"), QStringLiteral("Rotterdam")}));
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:PostalZone")),
              (QStringList{QStringLiteral("1012 LG"), QStringLiteral("3011 AD")}));
    // The VAT numbers stand in the tax schemes only, the seller's typed with its prefix once.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:CompanyID")),
              (QStringList{QStringLiteral("NL123456789B01"), QStringLiteral("NL987654321B02")}));
    // The seller's PartyLegalEntity holds only the registration name.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<cac:PartyLegalEntity>\n        <cbc:RegistrationName>Bakkerij de "
                                    "Vries B.V.</cbc:RegistrationName>\n      </cac:PartyLegalEntity>")));
    // The spaces typed in the Dutch IBAN are dropped.
    EXPECT_TRUE(xml.contains(QStringLiteral("<cbc:ID>NL91ABNA0417164300</cbc:ID>")));
}

TEST(PeppolUbl, AnItalianConsumerIsAddressedByTaxCode)
{
    Business b(QStringLiteral("IT"));
    const QString xml =
        ubl(invoice(QStringLiteral("INV-13"), {line(QStringLiteral("Caffè"), 1, 2, 22)}),
            customer(QStringLiteral("Mario Rossi"), QStringLiteral("Via Po 2, 10123 Torino TO"),
                     QStringLiteral("rssmra80a01h501u")),
            *b);
    // The lowercase tax code is written in upper case, under scheme 0210 rather than the 0211 used
    // for VAT numbers.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<cbc:EndpointID schemeID=\"0210\">RSSMRA80A01H501U</cbc:EndpointID>")));
    // A tax code is no VAT number: the buyer has no tax scheme, and stays in Italy.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:CompanyID")),
              (QStringList{QStringLiteral("IT12345678903"), QStringLiteral("IT12345678903")}));
    // Both parties are in IT: the tax code's leading letters are not read as a country prefix.
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:IdentificationCode")),
              (QStringList{QStringLiteral("IT"), QStringLiteral("IT")}));
    // The tax code's first two letters never appear as the text of any element.
    EXPECT_FALSE(xml.contains(QStringLiteral("RS</")));
}

TEST(PeppolUbl, ASellerTaxIdTypedWithItsPrefixIsNotDoubled)
{
    Business b(QStringLiteral("AT"));
    const Invoice inv = invoice(QStringLiteral("R-1"), {line(QStringLiteral("Melange"), 2, 4.2, 10)});
    const Customer c = customer(QStringLiteral("Bianchi"), QStringLiteral("Corso Venezia 10, 20121 Milano"),
                                QStringLiteral("it 012 345 678 97"));
    // The Austrian number is typed in full, without its AT, and in lowercase with a space and
    // dots; each way gives ATU12345675, and the spaced Italian buyer number gives IT01234567897.
    for (const QString &typed :
         {QStringLiteral("ATU12345675"), QStringLiteral("U12345675"), QStringLiteral("atu 12.345.675")}) {
        SCOPED_TRACE(typed.toStdString());
        b->taxId = typed;
        const QString xml = ubl(inv, c, *b);
        EXPECT_EQ(texts(xml, QStringLiteral("cbc:CompanyID")),
                  (QStringList{QStringLiteral("ATU12345675"), QStringLiteral("ATU12345675"),
                               QStringLiteral("IT01234567897")}));
        // Scheme 9914 keeps the ATU prefix in the endpoint.
        EXPECT_TRUE(
            xml.contains(QStringLiteral("<cbc:EndpointID schemeID=\"9914\">ATU12345675</cbc:EndpointID>")));
    }
}

TEST(PeppolUbl, ANorthernIrishBuyerKeepsItsPrefix)
{
    Business b(QStringLiteral("IE"));
    const QString xml =
        ubl(invoice(QStringLiteral("INV-14"), {line(QStringLiteral("Tea"), 1, 5, 0)}, true),
            customer(QStringLiteral("Belfast Traders"), QStringLiteral("1 High Street, Belfast BT1 2AA"),
                     QStringLiteral("XI 123 4567 89")),
            *b);
    // An Irish seller and an XI-prefixed buyer: scheme 9932, with XI kept in both the endpoint and
    // CompanyID.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<cbc:EndpointID schemeID=\"9932\">XI123456789</cbc:EndpointID>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<cbc:CompanyID>XI123456789</cbc:CompanyID>")));
}

// A control character that XML can't hold, pasted into a name, an address or a line, is
// written as a blank, so the two words around it stay two; tabs and line breaks, which XML
// holds, stay as they were, and so do letters outside the basic plane.
TEST(PeppolUbl, CharactersXmlCanNotHoldAreWrittenAsBlanks)
{
    Business b(QStringLiteral("IT"));
    b->bizName = QStringLiteral("Bottega\u0002Rossi");
    const Invoice inv =
        invoice(QStringLiteral("INV-9"),
                {line(QStringLiteral("Olio\u0001extra\uFFFEvergine \U0001F600"), 2, 9.9, 22)});
    const Customer c = customer(QStringLiteral("Bianchi\u0001Eventi"),
                                QStringLiteral("Corso Venezia\u000b10, 20121 Milano MI"),
                                QStringLiteral("IT01234567897"), QStringLiteral("ufficio\u001f@bianchi.it"));
    const QString xml = ubl(inv, c, *b);
    EXPECT_EQ(texts(xml, QStringLiteral("cbc:RegistrationName")),
              (QStringList{QStringLiteral("Bottega Rossi"), QStringLiteral("Bianchi Eventi")}));
    EXPECT_TRUE(xml.contains(QStringLiteral("<cbc:Name>Bianchi Eventi</cbc:Name>")));
    // The vertical tab becomes a blank, and the Italian buyer's address stays whole as StreetName.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<cbc:StreetName>Corso Venezia 10, 20121 Milano MI</cbc:StreetName>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<cbc:Name>Olio extra vergine \U0001F600</cbc:Name>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<cbc:ElectronicMail>ufficio @bianchi.it</cbc:ElectronicMail>")));
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();

    // A name of nothing but such characters is no name: the document's customer name stands in,
    // as for an empty one.
    const QString fallback = ubl(inv, customer(QStringLiteral("\u0001\u0002"), c.address, c.vatId), *b);
    // Index 1 is the buyer's RegistrationName and index 0 the seller's; value gives an empty
    // string if the entry is missing.
    EXPECT_EQ(texts(fallback, QStringLiteral("cbc:RegistrationName")).value(1), inv.customerName);
}
