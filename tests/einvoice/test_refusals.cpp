#include "einvoice/fatturapa_generator.h"
#include "einvoice/peppol_ubl_generator.h"
#include "einvoice_fixtures.h"
#include "text/l10n.h"

#include <functional>
#include <gtest/gtest.h>

using namespace fixtures;

namespace {

struct Refusal
{
    const char *what;
    QString seller;
    std::function<void(Invoice &, Customer &, AppSettings &)> change;
    QStringList peppol;    // the reasons PEPPOL gives
    QStringList fatturaPa; // the reasons FatturaPA gives (Italian seller only)
};

QStringList keys(std::initializer_list<const char *> k)
{
    QStringList out;
    for (const char *s : k)
        out << QString::fromLatin1(s);
    return out;
}

} // namespace

TEST(EInvoiceRefusals, EachMissingDatumIsNamed)
{
    const QList<Refusal> table = {
        {"manual discount", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.discount = 1; }, keys({"eInvoiceDiscounted"}),
         keys({"eInvoiceDiscounted"})},
        {"promotion", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.promotionDiscount = 2; }, keys({"eInvoiceDiscounted"}),
         keys({"eInvoiceDiscounted"})},
        {"loyalty", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.loyaltyDiscountAmount = 0.5; },
         keys({"eInvoiceDiscounted"}), keys({"eInvoiceDiscounted"})},
        {"punch card", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.punchCardRedeemed = true; },
         keys({"eInvoiceDiscounted"}), keys({"eInvoiceDiscounted"})},
        {"no lines", QStringLiteral("IT"), [](Invoice &i, Customer &, AppSettings &) { i.lines.clear(); },
         keys({"eInvoiceNoLines"}), keys({"eInvoiceNoLines"})},
        {"no business VAT id", QStringLiteral("IT"),
         [](Invoice &, Customer &, AppSettings &s) { s.taxId = QStringLiteral("  "); },
         keys({"eInvoiceNeedsTaxId"}), keys({"eInvoiceNeedsTaxId"})},
        {"no business name", QStringLiteral("IT"),
         [](Invoice &, Customer &, AppSettings &s) { s.bizName.clear(); }, keys({"eInvoiceNeedsBizName"}),
         keys({"eInvoiceNeedsBizName"})},
        {"no business address", QStringLiteral("IT"),
         [](Invoice &, Customer &, AppSettings &s) { s.bizAddress.clear(); },
         keys({"eInvoiceNeedsBizAddress"}), keys({"eInvoiceNeedsBizAddress"})},
        {"business address without postal code", QStringLiteral("IT"),
         [](Invoice &, Customer &, AppSettings &s) { s.bizAddress = QStringLiteral("Via Roma 1, Roma"); },
         keys({"eInvoiceNeedsBizPostalTown"}), keys({"eInvoiceNeedsBizPostalTown"})},
        {"no customer VAT id", QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.vatId.clear(); }, keys({"eInvoiceNeedsCustomerVatId"}),
         keys({"eInvoiceNeedsCustomerVatId"})},
        // PEPPOL needs the Italian buyer's town only from a German seller; FatturaPA always.
        {"customer address without town",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.address = QStringLiteral("Corso Venezia 10"); },
         {},
         keys({"eInvoiceNeedsCustomerPostalTown"})},
        {"walk-in style customer", QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.address.clear(); },
         keys({"eInvoiceNeedsRealCustomer"}), keys({"eInvoiceNeedsRealCustomer"})},
        {"seller in a country without a scheme",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &s) {
             s.businessCountryCode = QStringLiteral("SE");
             c.vatId = QStringLiteral("DE123456789");
         },
         keys({"eInvoiceNoBizScheme"}),
         {}},
        {"buyer in a country without a scheme",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.vatId = QStringLiteral("FI12345678"); },
         keys({"eInvoiceNoCustomerScheme"}),
         {}},
        {"German parties without contact and IBAN",
         QStringLiteral("DE"),
         [](Invoice &, Customer &c, AppSettings &) {
             c.vatId = QStringLiteral("DE123456789");
             c.address = QStringLiteral("Königsallee 20");
         },
         keys({"eInvoiceNeedsCustomerPostalTown", "eInvoiceNeedsBizPhone", "eInvoiceNeedsBizEmail",
               "eInvoiceNeedsIban"}),
         {}},
        // A return refunds the buyer: no invoice, whatever the document type says.
        {"return", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) {
             i = invoice(QStringLiteral("RET-1"), {line(QStringLiteral("Caffè"), -2, 2, 22)});
             i.docType = QStringLiteral("return");
             i.subtotal = 4;
             i.total = 4.88;
         },
         keys({"eInvoiceReturn"}), keys({"eInvoiceReturn"})},
        {"negative quantity on an invoice", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) {
             i = invoice(QStringLiteral("INV-1"),
                         {line(QStringLiteral("Caffè"), 3, 2, 22), line(QStringLiteral("Reso"), -1, 2, 22)});
         },
         keys({"eInvoiceReturn"}), keys({"eInvoiceReturn"})},
        // PEPPOL's item price may not be negative; FatturaPA writes it.
        {"negative price",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) {
             i = invoice(QStringLiteral("INV-1"),
                         {line(QStringLiteral("Caffè"), 3, 2, 22), line(QStringLiteral("Buono"), 1, -1, 22)});
         },
         keys({"eInvoiceNegativePrice"}),
         {}},
        {"rate below 0", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) {
             i = invoice(QStringLiteral("INV-1"), {line(QStringLiteral("Caffè"), 1, 100, 22),
                                                   line(QStringLiteral("Sconto"), 1, 100, -5)});
         },
         keys({"eInvoiceNegativeRate"}), keys({"eInvoiceNegativeRate"})},
        {"rate above 100",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) {
             i = invoice(QStringLiteral("INV-1"), {line(QStringLiteral("Tabacco"), 1, 10, 150)});
         },
         {},
         keys({"eInvoiceRateAbove100"})},
        // A reverse-charged document writes every rate as 0, whatever is stored.
        {"odd rate under reverse charge",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &c, AppSettings &) {
             i = invoice(QStringLiteral("INV-1"), {line(QStringLiteral("Macchina"), 1, 10, 0)}, true);
             i.lines[0].taxPercent = -5;
             c.vatId = QStringLiteral("DE123456789");
             c.address = QStringLiteral("Königsallee 20, 40212 Düsseldorf");
         },
         {},
         {}},
        {"stored total off by more than its roundings", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.total += 0.03; }, keys({"eInvoiceTotalMismatch"}),
         keys({"eInvoiceTotalMismatch"})},
        // One line and one rate explain two cents: the rest is a rounding amount.
        {"stored total off by the cents of its roundings",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.total += 0.02; },
         {},
         {}},
        // A document rate with no rate on the lines: the lines can't give its total.
        {"tax from the document rate only", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) {
             i = invoice(QStringLiteral("INV-1"), {line(QStringLiteral("Pane"), 1, 10, 0)});
             i.taxPercent = 22;
             i.total = 12.2;
         },
         keys({"eInvoiceTotalMismatch"}), keys({"eInvoiceTotalMismatch"})},
        {"Greek seller",
         QStringLiteral("GR"),
         [](Invoice &, Customer &c, AppSettings &) { c.vatId = QStringLiteral("EL094259216"); },
         keys({"eInvoiceGreekSeller"}),
         {}},
        {"Dutch seller without IBAN",
         QStringLiteral("NL"),
         [](Invoice &, Customer &, AppSettings &) {},
         keys({"eInvoiceNeedsIbanDutch"}),
         {}},
        {"Dutch seller without postal code, Dutch buyer without town",
         QStringLiteral("NL"),
         [](Invoice &, Customer &c, AppSettings &s) {
             s.businessIban = QStringLiteral("NL91ABNA0417164300");
             s.bizAddress = QStringLiteral("Damrak 1, Amsterdam");
             c.vatId = QStringLiteral("NL987654321B01");
             c.address = QStringLiteral("Coolsingel 40");
         },
         keys({"eInvoiceNeedsBizPostalTown", "eInvoiceNeedsCustomerPostalTown"}),
         {}},
        {"Italian consumer under reverse charge", QStringLiteral("IT"),
         [](Invoice &i, Customer &c, AppSettings &) {
             i = invoice(QStringLiteral("INV-1"), {line(QStringLiteral("Caffè"), 1, 2, 0)}, true);
             c.vatId = QStringLiteral("RSSMRA80A01H501U");
         },
         keys({"eInvoiceNeedsCustomerVatId"}), keys({"eInvoiceNeedsCustomerVatId"})},
        // Buyers outside the Union keep their VAT numbers: PEPPOL has an address only for some
        // of their countries, FatturaPA names each by its country.
        {"Norwegian buyer",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.vatId = QStringLiteral("NO 923 609 016 MVA"); },
         keys({"eInvoiceNoCustomerScheme"}),
         {}},
        {"US buyer",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.vatId = QStringLiteral("US123456789"); },
         keys({"eInvoiceNoCustomerScheme"}),
         {}},
        {"Swiss buyer",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.vatId = QStringLiteral("CHE-123.456.789 MWST"); },
         {},
         {}},
        // Dropping a control character would give the number of another document.
        {"tab in the number", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("INV\t-0001"); },
         keys({"eInvoiceNumberControl"}), keys({"eInvoiceNumberControl"})},
        {"line break in the number", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("INV\n-0001"); },
         keys({"eInvoiceNumberControl"}), keys({"eInvoiceNumberControl"})},
        {"start-of-heading in the number", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("INV\x01-0001"); },
         keys({"eInvoiceNumberControl"}), keys({"eInvoiceNumberControl"})},
        {"delete in the number", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("INV\x7f-0001"); },
         keys({"eInvoiceNumberControl"}), keys({"eInvoiceNumberControl"})},
        {"next line in the number", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("INV\u0085-0001"); },
         keys({"eInvoiceNumberControl"}), keys({"eInvoiceNumberControl"})},
        {"C1 controls in the number", QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("\u0080INV-0001\u009f"); },
         keys({"eInvoiceNumberControl"}), keys({"eInvoiceNumberControl"})},
        {"two letters of no country", QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.vatId = QStringLiteral("ZZ123456789"); },
         keys({"eInvoiceNeedsCustomerVatId"}), keys({"eInvoiceNeedsCustomerVatId"})},
        // FatturaPA: the number keeps its own field, up to 20 plain characters.
        {"FatturaPA number longer than ten",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("INV-2026-000001"); },
         {},
         {}},
        {"FatturaPA number longer than twenty",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("FATTURA-2026-00000001"); },
         {},
         keys({"eInvoiceFpaNumber"})},
        {"FatturaPA number with an accented letter",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("FÀT-1"); },
         {},
         keys({"eInvoiceFpaNumber"})},
        // Typographic quotes, dashes and the euro sign fold to Latin-1.
        {"FatturaPA typographic signs",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &c, AppSettings &s) {
             i.number = QStringLiteral("INV–1");
             s.bizName = QStringLiteral("L’Osteria “Da Mario” — 1€");
             c.name = QStringLiteral("Bar “Sport”…");
             i.lines[0].name = QStringLiteral("Caffè ‘corto’");
         },
         {},
         {}},
        {"FatturaPA business name outside Latin-1",
         QStringLiteral("IT"),
         [](Invoice &, Customer &, AppSettings &s) { s.bizName = QStringLiteral("রহিম স্টোর"); },
         {},
         keys({"eInvoiceFpaBizName"})},
        {"FatturaPA business street longer than sixty",
         QStringLiteral("IT"),
         [](Invoice &, Customer &, AppSettings &s) {
             s.bizAddress = QString(61, QLatin1Char('V')) + QStringLiteral(", 00184 Roma");
         },
         {},
         keys({"eInvoiceFpaBizAddress"})},
        {"FatturaPA customer name outside Latin-1",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.name = QStringLiteral("রহিম স্টোর"); },
         {},
         keys({"eInvoiceFpaCustomerName"})},
        {"FatturaPA customer town outside Latin-1",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) {
             c.address = QStringLiteral("Corso Venezia 10, 20121 Милан");
         },
         {},
         keys({"eInvoiceFpaCustomerAddress"})},
        {"FatturaPA line name with an emoji",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.lines[0].name = QStringLiteral("Caffè \U0001F600"); },
         {},
         keys({"eInvoiceFpaLineName"})},
    };
    for (const Refusal &r : table) {
        SCOPED_TRACE(r.what);
        Business b(r.seller);
        Invoice inv = invoice(QStringLiteral("INV-1"), {line(QStringLiteral("Caffè"), 1, 2, 22)});
        Customer c = customer(QStringLiteral("Bianchi"), QStringLiteral("Corso Venezia 10, 20121 Milano MI"),
                              QStringLiteral("IT01234567897"));
        r.change(inv, c, *b);
        const EInvoiceOutcome ubl = buildPeppolUblXml(inv, c, *b);
        EXPECT_EQ(ubl.reasons, r.peppol);
        EXPECT_EQ(ubl.xml.isEmpty(), !r.peppol.isEmpty());
        if (r.seller == QLatin1String("IT") && b->businessCountryCode == QLatin1String("IT")) {
            SCOPED_TRACE("FatturaPA");
            const EInvoiceOutcome f = buildFatturaPaXml(inv, c, *b);
            EXPECT_EQ(f.reasons, r.fatturaPa);
            EXPECT_EQ(f.xml.isEmpty(), !r.fatturaPa.isEmpty());
        }
    }
}

TEST(EInvoiceRefusals, EveryReasonHasItsTextInAllThreeLanguages)
{
    const QStringList reasons = keys({"eInvoiceNoLines",
                                      "eInvoiceDiscounted",
                                      "eInvoiceNeedsBizName",
                                      "eInvoiceNeedsTaxId",
                                      "eInvoiceNeedsBizAddress",
                                      "eInvoiceNeedsBizPostalTown",
                                      "eInvoiceNeedsCustomerVatId",
                                      "eInvoiceNeedsCustomerPostalTown",
                                      "eInvoiceNoBizScheme",
                                      "eInvoiceNoCustomerScheme",
                                      "eInvoiceNeedsBizPhone",
                                      "eInvoiceNeedsBizEmail",
                                      "eInvoiceNeedsIban",
                                      "eInvoiceNeedsRealCustomer",
                                      "eInvoiceReturn",
                                      "eInvoiceTotalMismatch",
                                      "eInvoiceNegativePrice",
                                      "eInvoiceNegativeRate",
                                      "eInvoiceRateAbove100",
                                      "eInvoiceGreekSeller",
                                      "eInvoiceNeedsIbanDutch",
                                      "eInvoiceFpaNumber",
                                      "eInvoiceFpaBizName",
                                      "eInvoiceFpaBizAddress",
                                      "eInvoiceFpaCustomerName",
                                      "eInvoiceFpaCustomerAddress",
                                      "eInvoiceFpaLineName",
                                      "eInvoiceNumberControl",
                                      "eInvoiceReceipt"});
    for (const QString &k : reasons) {
        for (const QString &lang : L10n::languages())
            EXPECT_FALSE(L10n::lookup(lang, k).isEmpty()) << k.toStdString() << " " << lang.toStdString();
    }
}
