#include "einvoice/fatturapa_generator.h"
#include "einvoice/peppol_ubl_generator.h"
#include "einvoice_fixtures.h"
#include "l10n.h"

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
        {"FatturaPA number longer than ten",
         QStringLiteral("IT"),
         [](Invoice &i, Customer &, AppSettings &) { i.number = QStringLiteral("INV-2026-000001"); },
         {},
         keys({"eInvoiceFatturaPaText"})},
        {"FatturaPA name outside Latin-1",
         QStringLiteral("IT"),
         [](Invoice &, Customer &c, AppSettings &) { c.name = QStringLiteral("রহিম স্টোর"); },
         {},
         keys({"eInvoiceFatturaPaText"})},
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
            const EInvoiceOutcome f = buildFatturaPaXml(inv, c, *b);
            EXPECT_EQ(f.reasons, r.fatturaPa);
            EXPECT_EQ(f.xml.isEmpty(), !r.fatturaPa.isEmpty());
        }
    }
}

TEST(EInvoiceRefusals, EveryReasonHasItsTextInAllThreeLanguages)
{
    const QStringList reasons =
        keys({"eInvoiceNoLines", "eInvoiceDiscounted", "eInvoiceNeedsBizName", "eInvoiceNeedsTaxId",
              "eInvoiceNeedsBizAddress", "eInvoiceNeedsBizPostalTown", "eInvoiceNeedsCustomerVatId",
              "eInvoiceNeedsCustomerPostalTown", "eInvoiceNoBizScheme", "eInvoiceNoCustomerScheme",
              "eInvoiceNeedsBizPhone", "eInvoiceNeedsBizEmail", "eInvoiceNeedsIban", "eInvoiceFatturaPaText",
              "eInvoiceNeedsRealCustomer"});
    for (const QString &k : reasons) {
        for (const QString &lang : L10n::languages())
            EXPECT_FALSE(L10n::lookup(lang, k).isEmpty()) << k.toStdString() << " " << lang.toStdString();
    }
}
