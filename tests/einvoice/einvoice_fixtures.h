#pragma once

#include "data/models.h"
#include "data/settings.h"
#include "test_support.h"

#include <QDate>
#include <QTime>
#include <memory>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Documents, customers and business settings for the e-invoice tests, as the invoice editor
// would store them.
namespace fixtures {

inline InvoiceLine line(const QString &name, double qty, double price, double rate)
{
    InvoiceLine l;
    l.name = name;
    l.qty = qty;
    l.price = price;
    l.taxPercent = rate;
    return l;
}

// An invoice with the subtotal and total the editor computes (tax on the undiscounted lines).
inline Invoice invoice(const QString &number, QList<InvoiceLine> lines, bool reverseCharge = false)
{
    Invoice inv;
    inv.number = number;
    inv.docType = QStringLiteral("invoice");
    inv.customerId = 7;
    inv.customerName = QStringLiteral("Cliente");
    inv.date = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
    inv.reverseCharge = reverseCharge;
    if (reverseCharge) {
        for (InvoiceLine &l : lines)
            l.taxPercent = 0;
    }
    inv.lines = lines;
    for (const InvoiceLine &l : inv.lines)
        inv.subtotal += l.qty * l.price;
    inv.total = inv.subtotal + (reverseCharge ? 0.0 : inv.taxAmount());
    return inv;
}

inline Customer customer(const QString &name, const QString &address, const QString &vatId,
                         const QString &email = {})
{
    Customer c;
    c.id = 7;
    c.name = name;
    c.address = address;
    c.vatId = vatId;
    c.email = email;
    return c;
}

// An Italian company buyer with a full address and a VAT number.
inline Customer itBuyer()
{
    return customer(QStringLiteral("Bianchi S.p.A."), QStringLiteral("Corso Venezia 10, 20121 Milano MI"),
                    QStringLiteral("IT01234567897"));
}

// Business settings of a seller in one of the countries below, in a private store.
struct Business
{
    testsupport::TempDir tmp;
    std::unique_ptr<AppSettings> s;

    explicit Business(const QString &country)
    {
        s = std::make_unique<AppSettings>(tmp.path(QStringLiteral("settings.ini")));
        s->currency = QStringLiteral("€");
        s->businessCountryCode = country;
        struct Seller
        {
            const char *country, *name, *address, *taxId;
        };
        // Tax ids typed as a shop owner would: some with their prefix, some without.
        static const Seller sellers[] = {
            {"IT", "Bottega Rossi S.r.l.", "Via Roma 1, 00184 Roma RM", "12345678903"},
            {"DE", "Müller Feinkost GmbH", "Hauptstraße 5, 10115 Berlin", "123456789"},
            {"FR", "Dupont & Fils SARL", "12 rue de la Paix, 75002 Paris", "12345678901"},
            {"BE", "Boulangerie Peeters SRL", "Rue Neuve 1, 1000 Bruxelles", "BE0123456749"},
            {"ES", "Panadería López S.L.", "Calle Mayor 1, 28013 Madrid", "B12345678"},
            {"AT", "Kaffeehaus Huber GmbH", "Stephansplatz 1, 1010 Wien", "ATU12345675"},
            {"PT", "Pastelaria Silva Lda", "Rua Augusta 1, 1100-053 Lisboa", "123456789"},
            {"IE", "O'Brien's Café Ltd", "1 Main Street, Dublin 2, D02 X285", "IE6388047V"},
            {"PL", "Piekarnia Kowalski Sp. z o.o.", "ul. Prosta 1, 00-950 Warszawa", "1234563218"},
            {"NL", "Bakkerij de Vries B.V.", "Damrak 1, 1012 LG Amsterdam", "NL123456789B01"},
            {"GR", "Papadopoulos Bakery", "Odos Ermou 1, 105 63 Athina", "094259216"},
        };
        for (const Seller &r : sellers) {
            if (country == QLatin1String(r.country)) {
                s->bizName = QString::fromUtf8(r.name);
                s->bizAddress = QString::fromUtf8(r.address);
                s->taxId = QString::fromUtf8(r.taxId);
            }
        }
    }
    AppSettings &operator*() const { return *s; }
    AppSettings *operator->() const { return s.get(); }
};

} // namespace fixtures
