#include "einvoice/fatturapa_generator.h"
#include "einvoice/peppol_ubl_generator.h"
#include "einvoice_fixtures.h"
#include "validators.h"

#include <QFile>
#include <gtest/gtest.h>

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
};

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

void applyOptions(AppSettings &s, const Case &c)
{
    s.businessIban = c.iban ? QStringLiteral("IT60 X054 2811 1010 0000 0123 456") : QString();
    s.businessBic = c.bic ? QStringLiteral("BPMOIT22XXX") : QString();
    s.bizPhone = c.phone ? QStringLiteral("+39 06 1234567") : QString();
    s.bizEmail = c.email ? QStringLiteral("info@example.com") : QString();
    s.businessSdiCode = c.email ? QStringLiteral("ABC1234") : QString();
    s.businessPec = c.phone ? QStringLiteral("fatture@pec.example.it") : QString();
}

QString describe(const validators::Verdict &v)
{
    return (v.fatal + v.warnings).join(QLatin1Char('\n'));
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
    for (const Case &c : cases()) {
        Business b(c.seller);
        applyOptions(*b, c);
        const EInvoiceOutcome ubl = buildPeppolUblXml(c.invoice, c.customer, *b);
        ASSERT_TRUE(ubl.written()) << c.name.toStdString() << ": " << ubl.reasons.join(u' ').toStdString();
        ublFiles << writeFile(out.path(c.name + QStringLiteral("-peppol-ubl.xml")), ubl.xml);
        if (c.seller != QLatin1String("IT"))
            continue;
        const EInvoiceOutcome fpa = buildFatturaPaXml(c.invoice, c.customer, *b);
        ASSERT_TRUE(fpa.written()) << c.name.toStdString() << ": " << fpa.reasons.join(u' ').toStdString();
        fatturaFiles << writeFile(out.path(c.name + QStringLiteral("-fatturapa.xml")), fpa.xml);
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
