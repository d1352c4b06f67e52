#pragma once

#include "models.h"
#include "settings.h"
#include "test_support.h"

#include <QDate>
#include <QTime>
#include <memory>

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

// Business settings of a seller in Italy, Germany or France, in a private store.
struct Business
{
    testsupport::TempDir tmp;
    std::unique_ptr<AppSettings> s;

    explicit Business(const QString &country)
    {
        s = std::make_unique<AppSettings>(tmp.path(QStringLiteral("settings.ini")));
        s->currency = QStringLiteral("€");
        s->businessCountryCode = country;
        if (country == QLatin1String("IT")) {
            s->bizName = QStringLiteral("Bottega Rossi S.r.l.");
            s->bizAddress = QStringLiteral("Via Roma 1, 00184 Roma RM");
            s->taxId = QStringLiteral("12345678903");
        } else if (country == QLatin1String("DE")) {
            s->bizName = QStringLiteral("Müller Feinkost GmbH");
            s->bizAddress = QStringLiteral("Hauptstraße 5, 10115 Berlin");
            s->taxId = QStringLiteral("123456789");
        } else {
            s->bizName = QStringLiteral("Dupont & Fils SARL");
            s->bizAddress = QStringLiteral("12 rue de la Paix, 75002 Paris");
            s->taxId = QStringLiteral("12345678901");
        }
    }
    AppSettings &operator*() const { return *s; }
    AppSettings *operator->() const { return s.get(); }
};

} // namespace fixtures
