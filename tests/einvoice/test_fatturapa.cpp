/*
 * Checks the FatturaPA XML that buildFatturaPaXml writes from fixture invoices, customers and
 * business settings, mostly by comparing exact text, indentation included. Each test builds its
 * document through fpa, which flags an outcome that was not written and can print the XML. It then
 * cuts elements out with block, a plain text search rather than an XML parse. The cases cover the
 * transmission header and the choice of recipient code, the seller and buyer seats, VAT and
 * tax-code identities, reverse charge and exemption natures, rounding of line and summary amounts,
 * and the folding or blanking of characters the format cannot hold.
 */
#include "einvoice/fatturapa_generator.h"
#include "einvoice_fixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Built once, before any test runs, and shared read-only as the Italian buyer; the expected texts
// below rely on its VAT number 01234567897 and its Milan seat.
const Customer kItBuyer = itBuyer();

// Returns the XML even when the outcome is not written, so a failed build is reported with its
// joined reasons while the test's later checks still run against whatever text came back.
QString fpa(const Invoice &inv, const Customer &c, const AppSettings &s)
{
    const EInvoiceOutcome o = buildFatturaPaXml(inv, c, s);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(o.written()) << o.reasons.join(u' ').toStdString();
    // Setting TILLORA_DUMP_XML to any value prints each generated document to stdout, so it can be
    // read next to a failing expectation.
    if (qEnvironmentVariableIsSet("TILLORA_DUMP_XML"))
        std::cout << o.xml.toStdString();
    return o.xml;
}

// Returns the nth (0-based) occurrence of an opening tag with no attributes, through the first
// closing tag after it, both tags included. It returns an empty string when there are fewer than
// nth+1 openings. Nesting of the same name is not tracked, because the first close ends the block.
QString block(const QString &xml, const QString &name, int nth = 0)
{
    qsizetype at = -1;
    for (int i = 0; i <= nth; ++i) {
        // Searching from at+1 finds the next opening after the previous one; the first search,
        // with at at -1, starts at 0.
        at = xml.indexOf(u'<' + name + u'>', at + 1);
        if (at < 0)
            return {};
    }
    const QString close = QStringLiteral("</") + name + u'>';
    // The length runs from the opening tag to the end of the closing tag, so the block ends with
    // the closing tag itself.
    return xml.mid(at, xml.indexOf(close, at) + close.size() - at);
}

} // namespace

// An Italian seller and buyer with no SDI code and no IBAN: checks the exact prolog and root, the
// default recipient code, both seats and the buyer's VAT identity.
TEST(FatturaPa, HeaderSeatsAndBuyerIdentity)
{
    Business b(QStringLiteral("IT"));
    const QString xml =
        fpa(invoice(QStringLiteral("INV-0042"), {line(QStringLiteral("Caffè"), 3, 1.2, 22)}), kItBuyer, *b);
    // The prefix pins down the XML declaration, both namespace declarations, the FPR12 version
    // attribute and the two-space indentation of the header.
    EXPECT_TRUE(xml.startsWith(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica "
                       "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" versione=\"FPR12\">\n  "
                       "<FatturaElettronicaHeader>\n")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</p:FatturaElettronica>\n")));
    // Without an SDI code the recipient code is seven zeros, and no PEC follows.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<CodiceDestinatario>0000000</CodiceDestinatario>\n    </DatiTrasmissione>")));
    // The first Sede in document order is the seller's and the second is the buyer's, so the nth
    // argument of block tells them apart.
    EXPECT_EQ(
        block(xml, QStringLiteral("Sede"), 0),
        QStringLiteral("<Sede>\n        <Indirizzo>Via Roma 1</Indirizzo>\n        <CAP>00184</CAP>\n        "
                       "<Comune>Roma</Comune>\n"
                       "        <Provincia>RM</Provincia>\n        <Nazione>IT</Nazione>\n      </Sede>"));
    EXPECT_EQ(
        block(xml, QStringLiteral("Sede"), 1),
        QStringLiteral("<Sede>\n        <Indirizzo>Corso Venezia 10</Indirizzo>\n        <CAP>20121</CAP>\n  "
                       "      <Comune>Milano</Comune>\n"
                       "        <Provincia>MI</Provincia>\n        <Nazione>IT</Nazione>\n      </Sede>"));
    // The inner block cuts out CessionarioCommittente first, so the IdFiscaleIVA it returns is the
    // buyer's and not the seller's, which comes earlier.
    EXPECT_EQ(block(block(xml, QStringLiteral("CessionarioCommittente")), QStringLiteral("IdFiscaleIVA")),
              QStringLiteral("<IdFiscaleIVA>\n          <IdPaese>IT</IdPaese>\n          "
                             "<IdCodice>01234567897</IdCodice>\n        </IdFiscaleIVA>"));
    // A buyer identified by a VAT number gets no CodiceFiscale anywhere in the document.
    EXPECT_FALSE(xml.contains(QStringLiteral("CodiceFiscale")));
    // Quantities are written with two fixed decimals, so 3 becomes 3.00.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Quantita>3.00</Quantita>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<IBAN>")));
}

TEST(FatturaPa, PecIbanAndAForeignBuyer)
{
    Business b(QStringLiteral("IT"));
    b->businessSdiCode = QStringLiteral("ABC1234");
    b->businessPec = QStringLiteral("fatture@pec.rossi.it");
    // The IBAN is typed with spaces; the expectation further down wants it written without them.
    b->businessIban = QStringLiteral("IT60 X054 2811 1010 0000 0123 456");
    // The trailing true marks the invoice as reverse charge, as the expectations below show.
    const Invoice inv = invoice(
        QStringLiteral("INV-3"),
        {line(QStringLiteral("Macchina"), 2.5, 100, 22), line(QStringLiteral("Filtri"), 1, 4, 10)}, true);
    const QString xml =
        fpa(inv,
            customer(QStringLiteral("Schmidt GmbH"), QStringLiteral("Königsallee 20, 40212 Düsseldorf"),
                     QStringLiteral("DE123456789")),
            *b);
    // A buyer abroad: the code for foreign buyers and no PEC, never the shop's own code and PEC.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<CodiceDestinatario>XXXXXXX</CodiceDestinatario>\n    </DatiTrasmissione>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("PECDestinatario")));
    // The spaces typed in the IBAN are dropped.
    EXPECT_TRUE(xml.contains(QStringLiteral("<IBAN>IT60X0542811101000000123456</IBAN>")));
    // An Italian buyer keeps the business's code, followed by its PEC.
    EXPECT_TRUE(fpa(inv, kItBuyer, *b)
                    .contains(QStringLiteral("<CodiceDestinatario>ABC1234</CodiceDestinatario>\n      "
                                             "<PECDestinatario>fatture@pec.rossi.it</PECDestinatario>")));
    // The foreign address "Königsallee 20, 40212 Düsseldorf" splits into the street before the
    // comma and the town after the postal code. CAP is the placeholder 00000 rather than 40212,
    // and no Provincia is written.
    EXPECT_EQ(block(xml, QStringLiteral("Sede"), 1),
              QStringLiteral("<Sede>\n        <Indirizzo>Königsallee 20</Indirizzo>\n        "
                             "<CAP>00000</CAP>\n        <Comune>Düsseldorf</Comune>\n"
                             "        <Nazione>DE</Nazione>\n      </Sede>"));
    // The DE prefix of the VAT number becomes IdPaese and the rest becomes IdCodice.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<IdPaese>DE</IdPaese>\n          <IdCodice>123456789</IdCodice>")));
    // Reverse charge: every line at 0.00 with N3.2 and one summary at 0.00 with N3.2.
    EXPECT_EQ(xml.count(QStringLiteral("<AliquotaIVA>0.00</AliquotaIVA>\n        <Natura>N3.2</Natura>")), 3);
    EXPECT_EQ(xml.count(QStringLiteral("<DatiRiepilogo>")), 1);
    // 2.5 × 100 + 1 × 4 = 254.00 taxable with no tax, so the payment amount equals the taxable
    // amount.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<ImponibileImporto>254.00</ImponibileImporto>\n        <Imposta>0.00</Imposta>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Quantita>2.50</Quantita>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ImportoPagamento>254.00</ImportoPagamento>")));
}

// Two lines at 22 % and one at 0 %: the summaries must come in the order in which their rates
// first appear, 22 before 0.
TEST(FatturaPa, SummariesFollowTheOrderOfTheRates)
{
    Business b(QStringLiteral("IT"));
    const Invoice inv = invoice(QStringLiteral("INV-4"), {line(QStringLiteral("Vino"), 2, 10, 22),
                                                          line(QStringLiteral("Libro"), 1, 15, 0),
                                                          line(QStringLiteral("Olio"), 1, 5.55, 22)});
    const QString xml = fpa(inv, kItBuyer, *b);
    // 2 × 10 + 5.55 = 25.55 at 22 %, and 25.55 × 0.22 = 5.621, written as 5.62.
    EXPECT_EQ(block(xml, QStringLiteral("DatiRiepilogo"), 0),
              QStringLiteral("<DatiRiepilogo>\n        <AliquotaIVA>22.00</AliquotaIVA>\n        "
                             "<ImponibileImporto>25.55</ImponibileImporto>\n"
                             "        <Imposta>5.62</Imposta>\n        <EsigibilitaIVA>I</EsigibilitaIVA>\n  "
                             "    </DatiRiepilogo>"));
    // A 0 % rate without reverse charge carries nature N2.2, in its summary and on its line.
    EXPECT_EQ(block(xml, QStringLiteral("DatiRiepilogo"), 1),
              QStringLiteral(
                  "<DatiRiepilogo>\n        <AliquotaIVA>0.00</AliquotaIVA>\n        <Natura>N2.2</Natura>\n"
                  "        <ImponibileImporto>15.00</ImponibileImporto>\n        <Imposta>0.00</Imposta>\n"
                  "        <EsigibilitaIVA>I</EsigibilitaIVA>\n      </DatiRiepilogo>"));
    // Line index 1 is the 0 % line, which carries Natura; line index 0 is at 22 % and has none.
    EXPECT_TRUE(
        block(xml, QStringLiteral("DettaglioLinee"), 1).contains(QStringLiteral("<Natura>N2.2</Natura>")));
    EXPECT_FALSE(block(xml, QStringLiteral("DettaglioLinee"), 0).contains(QStringLiteral("Natura")));
}

TEST(FatturaPa, ExactPricesAndAProgressiveTheNumberCanNotBe)
{
    Business b(QStringLiteral("IT"));
    // The seller's tax id is typed with a country prefix and spaces; only its digits should appear
    // as IdCodice.
    b->taxId = QStringLiteral("IT 123 456 789 03");
    Invoice inv = invoice(QStringLiteral("2026/INV-000017"), {line(QStringLiteral("Vite"), 1000, 0.005, 22),
                                                              line(QStringLiteral("Olio"), 3, 12.345, 22),
                                                              line(QStringLiteral("Sale"), 7, 1.0 / 3, 10)});
    // With id 42 and a number that does not fit ProgressivoInvio, the id is written zero-padded to
    // ten digits.
    inv.id = 42;
    const QString xml = fpa(inv, kItBuyer, *b);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ProgressivoInvio>0000000042</ProgressivoInvio>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Numero>2026/INV-000017</Numero>")));
    // The seller's id is its 11 digits, however it was typed.
    EXPECT_EQ(xml.count(QStringLiteral("<IdCodice>12345678903</IdCodice>")), 2);
    // 1000 × 0.005 = 5.00; the unit price keeps its three decimals instead of being rounded to
    // two.
    EXPECT_TRUE(block(xml, QStringLiteral("DettaglioLinee"), 0)
                    .contains(QStringLiteral("<Quantita>1000.00</Quantita>\n        <PrezzoUnitario>0.005</"
                                             "PrezzoUnitario>\n        <PrezzoTotale>5.00</PrezzoTotale>")));
    // 3 × 12.345 = 37.035, written as 37.04.
    EXPECT_TRUE(block(xml, QStringLiteral("DettaglioLinee"), 1)
                    .contains(QStringLiteral("<PrezzoUnitario>12.345</PrezzoUnitario>\n        "
                                             "<PrezzoTotale>37.04</PrezzoTotale>")));
    // 7 × (1/3) = 2.333…, written as 2.33, while the unit price is written with eight decimals.
    EXPECT_TRUE(block(xml, QStringLiteral("DettaglioLinee"), 2)
                    .contains(QStringLiteral("<PrezzoUnitario>0.33333333</PrezzoUnitario>\n        "
                                             "<PrezzoTotale>2.33</PrezzoTotale>")));
    // A number the field holds is the progressive itself.
    inv.number = QStringLiteral("A0042");
    // A short alphanumeric number is used unchanged as ProgressivoInvio, instead of the padded id.
    EXPECT_TRUE(
        fpa(inv, kItBuyer, *b).contains(QStringLiteral("<ProgressivoInvio>A0042</ProgressivoInvio>")));
}

TEST(FatturaPa, AConsumerByTaxCodeAndBuyersAbroadWithAndWithoutPostalCode)
{
    Business b(QStringLiteral("IT"));
    const Invoice inv = invoice(QStringLiteral("INV-5"), {line(QStringLiteral("Caffè"), 1, 2, 22)});
    const QString consumer =
        fpa(inv,
            customer(QStringLiteral("Mario Rossi"), QStringLiteral("Via Po 2, 10123 Torino TO"),
                     QStringLiteral("RSSMRA80A01H501U")),
            *b);
    // A tax code instead of a VAT number yields CodiceFiscale and no IdFiscaleIVA, and the name
    // goes into Anagrafica as Denominazione.
    EXPECT_EQ(
        block(block(consumer, QStringLiteral("CessionarioCommittente")), QStringLiteral("DatiAnagrafici")),
        QStringLiteral("<DatiAnagrafici>\n        <CodiceFiscale>RSSMRA80A01H501U</CodiceFiscale>\n        "
                       "<Anagrafica>\n          <Denominazione>Mario Rossi</Denominazione>\n        "
                       "</Anagrafica>\n      </DatiAnagrafici>"));
    // For an Italian address the CAP is the real postal code, and the town leaves out the trailing
    // province letters.
    EXPECT_TRUE(consumer.contains(QStringLiteral("<CAP>10123</CAP>\n        <Comune>Torino</Comune>")));

    // Each row holds the typed address and VAT id, then the street, town and country expected in
    // the buyer's Sede.
    struct Row
    {
        const char *address, *vat, *street, *town, *country;
    };
    // Postal codes with letters, hyphens or an Irish routing key are removed from the town, and
    // each row still gets CAP 00000.
    const Row rows[] = {
        {"Damrak 1, 1012 LG Amsterdam", "NL987654321B02", "Damrak 1", "Amsterdam", "NL"},
        {"1 Main Street, Dublin 2, D02 X285", "IE6388047V", "1 Main Street", "Dublin 2", "IE"},
        {"Rua Augusta 1, 1100-053 Lisboa", "PT123456789", "Rua Augusta 1", "Lisboa", "PT"},
        {"ul. Prosta 1, 00-950 Warszawa", "PL1234563218", "ul. Prosta 1", "Warszawa", "PL"},
        // Without a postal code the town is the last part.
        {"1 Main Street, Cork", "IE6388047V", "1 Main Street", "Cork", "IE"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.address);
        // The same zero-rate reverse-charge invoice is used for each row, so only the buyer
        // varies.
        const QString xml = fpa(
            invoice(QStringLiteral("INV-6"), {line(QStringLiteral("A"), 1, 10, 0)}, true),
            customer(QStringLiteral("Buyer"), QString::fromUtf8(r.address), QString::fromLatin1(r.vat)), *b);
        // fromUtf8 is used for the street and town because they may hold letters outside ASCII.
        EXPECT_EQ(
            block(xml, QStringLiteral("Sede"), 1),
            QStringLiteral("<Sede>\n        <Indirizzo>%1</Indirizzo>\n        <CAP>00000</CAP>\n        "
                           "<Comune>%2</Comune>\n        <Nazione>%3</Nazione>\n      </Sede>")
                .arg(QString::fromUtf8(r.street), QString::fromUtf8(r.town), QString::fromLatin1(r.country)));
    }
}

// Typographic quotes, dashes, the euro sign and the ellipsis are replaced with Latin-1
// equivalents.
TEST(FatturaPa, TypographicSignsAreFoldedToLatin1)
{
    Business b(QStringLiteral("IT"));
    b->bizName = QStringLiteral("L’Osteria “Da Mario”");
    Invoice inv = invoice(QStringLiteral("INV–7"), {line(QStringLiteral("Menù — 20 € …"), 1, 20, 10)});
    const QString xml = fpa(inv, kItBuyer, *b);
    // The curly apostrophe becomes a plain one; the curly double quotes become straight quotes,
    // which are then escaped as &quot;.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<Denominazione>L'Osteria &quot;Da Mario&quot;</Denominazione>")));
    // The em dash becomes -, € becomes EUR and … becomes three dots, while ù, which is already
    // Latin-1, stays.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Descrizione>Menù - 20 EUR ...</Descrizione>")));
    // The en dash in the invoice number is folded too.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Numero>INV-7</Numero>")));
}

TEST(FatturaPa, BuyersOutsideTheUnionAndInNorthernIrelandKeepTheirVatNumbers)
{
    Business b(QStringLiteral("IT"));
    b->businessSdiCode = QStringLiteral("ABC1234");
    b->businessPec = QStringLiteral("fatture@pec.rossi.it");
    // Each row holds the typed VAT number and address, the expected IdPaese and IdCodice, and the
    // expected seat country.
    struct Row
    {
        const char *vat, *address;
        const char *idCountry, *idCode, *seatCountry;
    };
    // Spaces, dots and hyphens are removed from the code. Only two letters are taken as the
    // country, so the Swiss CHE- leaves E in the code, and the Norwegian MVA suffix stays.
    const Row rows[] = {
        {"NO 923 609 016 MVA", "Karl Johans gate 1, 0154 Oslo", "NO", "923609016MVA", "NO"},
        {"CHE-123.456.789 MWST", "Bahnhofstrasse 1, 8001 Zürich", "CH", "E123456789MWST", "CH"},
        {"US 12-3456789", "1 Main Street, Springfield, IL 62701", "US", "123456789", "US"},
        {"IS 123456", "Laugavegur 1, 101 Reykjavík", "IS", "123456", "IS"},
        {"GB 123 4567 89", "10 Downing Street, London SW1A 2AA", "GB", "123456789", "GB"},
        // Northern Ireland: its own prefix in the identity, the United Kingdom as the seat.
        {"XI 123 4567 89", "1 Donegall Square, Belfast BT1 5GS", "XI", "123456789", "GB"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.vat);
        // This invoice is not reverse charge and is at 22 %, yet the recipient code is still the
        // foreign one.
        const QString xml = fpa(
            invoice(QStringLiteral("INV-8"), {line(QStringLiteral("Olio"), 2, 10, 22)}),
            customer(QStringLiteral("Buyer Ltd"), QString::fromUtf8(r.address), QString::fromLatin1(r.vat)),
            *b);
        const QString buyer = block(xml, QStringLiteral("CessionarioCommittente"));
        EXPECT_TRUE(
            buyer.contains(QStringLiteral("<IdFiscaleIVA>\n          <IdPaese>%1</IdPaese>\n          "
                                          "<IdCodice>%2</IdCodice>\n        </IdFiscaleIVA>")
                               .arg(QString::fromLatin1(r.idCountry), QString::fromLatin1(r.idCode))))
            << buyer.toStdString();
        // Every non-Italian buyer gets the placeholder CAP and the foreign recipient code with no
        // PEC, even though the seller's SDI code and PEC are set.
        EXPECT_TRUE(buyer.contains(QStringLiteral("<CAP>00000</CAP>")));
        EXPECT_TRUE(
            buyer.contains(QStringLiteral("<Nazione>%1</Nazione>").arg(QString::fromLatin1(r.seatCountry))));
        EXPECT_TRUE(xml.contains(QStringLiteral("<CodiceDestinatario>XXXXXXX</CodiceDestinatario>")));
        EXPECT_FALSE(xml.contains(QStringLiteral("PECDestinatario")));
    }
    // An Italian consumer named by the tax code is no buyer abroad.
    const QString consumer =
        fpa(invoice(QStringLiteral("INV-9"), {line(QStringLiteral("Olio"), 2, 10, 22)}),
            customer(QStringLiteral("Mario Rossi"), QStringLiteral("Via Po 2, 10123 Torino TO"),
                     QStringLiteral("RSSMRA80A01H501U")),
            *b);
    // The tax code has no country prefix and the buyer counts as domestic, so the business's own
    // code and PEC are used.
    EXPECT_TRUE(consumer.contains(QStringLiteral("<CodiceDestinatario>ABC1234</CodiceDestinatario>")));
    EXPECT_TRUE(consumer.contains(QStringLiteral("<PECDestinatario>fatture@pec.rossi.it</PECDestinatario>")));
}

// San Marino's invoices pass through the exchange San Marino runs with Italy, under its own
// recipient code; like any buyer abroad, no PEC.
TEST(FatturaPa, ABuyerInSanMarinoGoesToSanMarinosExchange)
{
    Business b(QStringLiteral("IT"));
    b->businessSdiCode = QStringLiteral("ABC1234");
    b->businessPec = QStringLiteral("fatture@pec.rossi.it");
    // The SM prefix selects a fixed recipient code that differs from the general foreign code.
    const QString xml = fpa(invoice(QStringLiteral("INV-10"), {line(QStringLiteral("Olio"), 2, 10, 22)}),
                            customer(QStringLiteral("Titano S.r.l."),
                                     QStringLiteral("Via Ventotto Luglio 1, 47893 Borgo Maggiore"),
                                     QStringLiteral("SM 12345")),
                            *b);
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<CodiceDestinatario>2R4GTO8</CodiceDestinatario>\n    </DatiTrasmissione>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("PECDestinatario")));
    const QString buyer = block(xml, QStringLiteral("CessionarioCommittente"));
    // "SM 12345" splits into the prefix as IdPaese and the digits, without the space, as IdCodice.
    EXPECT_TRUE(buyer.contains(QStringLiteral("<IdPaese>SM</IdPaese>\n          <IdCodice>12345</IdCodice>")))
        << buyer.toStdString();
    EXPECT_TRUE(buyer.contains(QStringLiteral("<Nazione>SM</Nazione>")));
}

// A control character that XML can't hold, pasted into a name, an address or a line, is
// written as a blank, so the two words around it stay two.
TEST(FatturaPa, CharactersXmlCanNotHoldAreWrittenAsBlanks)
{
    Business b(QStringLiteral("IT"));
    b->bizName = QStringLiteral("Bottega\u0002Rossi");
    const QString xml = fpa(
        invoice(QStringLiteral("INV-11"), {line(QStringLiteral("Olio\u0001extra\u001fvergine"), 2, 9.9, 22)}),
        customer(QStringLiteral("Bianchi\u0001Eventi"),
                 QStringLiteral("Corso Venezia\u000b10, 20121 Milano MI"), QStringLiteral("IT01234567897")),
        *b);
    EXPECT_TRUE(xml.contains(QStringLiteral("<Denominazione>Bottega Rossi</Denominazione>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Denominazione>Bianchi Eventi</Denominazione>")));
    // Because the vertical tab becomes a blank, the street still splits off as "Corso Venezia 10"
    // before the comma.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Indirizzo>Corso Venezia 10</Indirizzo>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<Descrizione>Olio extra vergine</Descrizione>")));
}
