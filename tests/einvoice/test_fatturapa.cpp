#include "einvoice/fatturapa_generator.h"
#include "einvoice_fixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

const Customer kItBuyer = itBuyer();

QString fpa(const Invoice &inv, const Customer &c, const AppSettings &s)
{
    const EInvoiceOutcome o = buildFatturaPaXml(inv, c, s);
    EXPECT_TRUE(o.written()) << o.reasons.join(u' ').toStdString();
    if (qEnvironmentVariableIsSet("TILLORA_DUMP_XML"))
        std::cout << o.xml.toStdString();
    return o.xml;
}

QString block(const QString &xml, const QString &name, int nth = 0)
{
    qsizetype at = -1;
    for (int i = 0; i <= nth; ++i) {
        at = xml.indexOf(u'<' + name + u'>', at + 1);
        if (at < 0)
            return {};
    }
    const QString close = QStringLiteral("</") + name + u'>';
    return xml.mid(at, xml.indexOf(close, at) + close.size() - at);
}

} // namespace

TEST(FatturaPa, HeaderSeatsAndBuyerIdentity)
{
    Business b(QStringLiteral("IT"));
    const QString xml =
        fpa(invoice(QStringLiteral("INV-0042"), {line(QStringLiteral("Caffè"), 3, 1.2, 22)}), kItBuyer, *b);
    EXPECT_TRUE(xml.startsWith(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:FatturaElettronica "
                       "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" versione=\"FPR12\">\n  "
                       "<FatturaElettronicaHeader>\n")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</p:FatturaElettronica>\n")));
    // Without an SDI code the recipient code is seven zeros, and no PEC follows.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<CodiceDestinatario>0000000</CodiceDestinatario>\n    </DatiTrasmissione>")));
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
    EXPECT_EQ(block(block(xml, QStringLiteral("CessionarioCommittente")), QStringLiteral("IdFiscaleIVA")),
              QStringLiteral("<IdFiscaleIVA>\n          <IdPaese>IT</IdPaese>\n          "
                             "<IdCodice>01234567897</IdCodice>\n        </IdFiscaleIVA>"));
    EXPECT_FALSE(xml.contains(QStringLiteral("CodiceFiscale")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Quantita>3.00</Quantita>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<IBAN>")));
}

TEST(FatturaPa, PecIbanAndAForeignBuyer)
{
    Business b(QStringLiteral("IT"));
    b->businessSdiCode = QStringLiteral("ABC1234");
    b->businessPec = QStringLiteral("fatture@pec.rossi.it");
    b->businessIban = QStringLiteral("IT60 X054 2811 1010 0000 0123 456");
    const Invoice inv = invoice(
        QStringLiteral("INV-3"),
        {line(QStringLiteral("Macchina"), 2.5, 100, 22), line(QStringLiteral("Filtri"), 1, 4, 10)}, true);
    const QString xml =
        fpa(inv,
            customer(QStringLiteral("Schmidt GmbH"), QStringLiteral("Königsallee 20, 40212 Düsseldorf"),
                     QStringLiteral("DE123456789")),
            *b);
    EXPECT_TRUE(xml.contains(QStringLiteral("<CodiceDestinatario>ABC1234</CodiceDestinatario>\n      "
                                            "<PECDestinatario>fatture@pec.rossi.it</PECDestinatario>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<IBAN>IT60X0542811101000000123456</IBAN>")));
    EXPECT_EQ(block(xml, QStringLiteral("Sede"), 1),
              QStringLiteral("<Sede>\n        <Indirizzo>Königsallee 20</Indirizzo>\n        "
                             "<CAP>00000</CAP>\n        <Comune>Düsseldorf</Comune>\n"
                             "        <Nazione>DE</Nazione>\n      </Sede>"));
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<IdPaese>DE</IdPaese>\n          <IdCodice>123456789</IdCodice>")));
    // Reverse charge: every line at 0.00 with N3.2 and one summary at 0.00 with N3.2.
    EXPECT_EQ(xml.count(QStringLiteral("<AliquotaIVA>0.00</AliquotaIVA>\n        <Natura>N3.2</Natura>")), 3);
    EXPECT_EQ(xml.count(QStringLiteral("<DatiRiepilogo>")), 1);
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<ImponibileImporto>254.00</ImponibileImporto>\n        <Imposta>0.00</Imposta>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Quantita>2.50</Quantita>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ImportoPagamento>254.00</ImportoPagamento>")));
}

TEST(FatturaPa, SummariesFollowTheOrderOfTheRates)
{
    Business b(QStringLiteral("IT"));
    const Invoice inv = invoice(QStringLiteral("INV-4"), {line(QStringLiteral("Vino"), 2, 10, 22),
                                                          line(QStringLiteral("Libro"), 1, 15, 0),
                                                          line(QStringLiteral("Olio"), 1, 5.55, 22)});
    const QString xml = fpa(inv, kItBuyer, *b);
    EXPECT_EQ(block(xml, QStringLiteral("DatiRiepilogo"), 0),
              QStringLiteral("<DatiRiepilogo>\n        <AliquotaIVA>22.00</AliquotaIVA>\n        "
                             "<ImponibileImporto>25.55</ImponibileImporto>\n"
                             "        <Imposta>5.62</Imposta>\n        <EsigibilitaIVA>I</EsigibilitaIVA>\n  "
                             "    </DatiRiepilogo>"));
    EXPECT_EQ(block(xml, QStringLiteral("DatiRiepilogo"), 1),
              QStringLiteral(
                  "<DatiRiepilogo>\n        <AliquotaIVA>0.00</AliquotaIVA>\n        <Natura>N2.2</Natura>\n"
                  "        <ImponibileImporto>15.00</ImponibileImporto>\n        <Imposta>0.00</Imposta>\n"
                  "        <EsigibilitaIVA>I</EsigibilitaIVA>\n      </DatiRiepilogo>"));
    EXPECT_TRUE(
        block(xml, QStringLiteral("DettaglioLinee"), 1).contains(QStringLiteral("<Natura>N2.2</Natura>")));
    EXPECT_FALSE(block(xml, QStringLiteral("DettaglioLinee"), 0).contains(QStringLiteral("Natura")));
}
