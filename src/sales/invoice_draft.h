#pragma once

#include "data/models.h"
#include "sales/checkout_math.h"
#include "data/line_amount.h"
#include "sales/pricing.h"
#include "sales/typed_number.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The document being composed in the invoice editor, without any widget: its line rows and
// payment rows as the fields hold them, the totals over them, what Save refuses, and the
// document Save writes. The editor screen keeps one draft and redraws from it.
namespace sales {

// The text of a number field that may have been filled from a stored number. The fill shows two
// decimals, which can round what was stored (a bill split in three); while the text is still
// that fill, the field stands for the stored number itself, so an unchanged save keeps it.
struct NumberText
{
    QString text;
    QString prefill;
    std::optional<double> prefilledValue;

    // The number the field stands for: the stored one while unchanged, else the typed text read
    // with parseNum (empty or unreadable: 0).
    double value() const;
    // The same, but none when the typed text holds no number ("abc", "1e999"), which value()
    // counts as 0.
    std::optional<double> read() const;
    // A field filled with `v` shown with two decimals.
    static NumberText prefilled(double v);
    // As prefilled, but empty when `v` is 0 (the discount and the tip).
    static NumberText prefilledOrEmpty(double v);
    static NumberText typed(const QString &text);
};

// One line row.
struct DraftRow
{
    OptId itemId;          // none for a row typed by hand (and a stored line without an item)
    OptId parentItemId;    // the parent of a variant's row, whose promotion covers the row
    bool isCustom = false; // typed by hand: becomes a catalog item when saved
    QString name;
    NumberText qty;
    NumberText price;
    double taxPercent = 0;
    QString unit;
    QString variantLabel;
    QString photoBase64;
    // The notes of a stored line (kitchen notes of a restaurant sale); new rows have none.
    QString notes;

    double amount() const { return lineAmount(qty.value(), price.value()); }
    // Saved as a line: a name once trimmed and a quantity above 0.
    bool isKept() const;
    // Has an amount but would not be saved as a line, so the totals would count what no line
    // holds.
    bool isUnstorable() const;
    // What Save refuses in the quantity field (no number, below 0) and in the price field (no
    // number).
    NumberProblem qtyProblem() const { return quantityProblemOf(qty.read()); }
    NumberProblem priceProblem() const { return priceProblemOf(price.read()); }
    bool hasNumberProblem() const
    {
        return qtyProblem() != NumberProblem::None || priceProblem() != NumberProblem::None;
    }

    static DraftRow catalog(const Item &item, double defaultRate);
    static DraftRow blank(double defaultRate);
    static DraftRow fromLine(const InvoiceLine &line);
};

// One payment row.
struct DraftPayment
{
    QString method = QStringLiteral("cash");
    NumberText amount;
    OptId giftCardId;
    std::optional<double> giftCardBalance; // known only once looked up
    // Carried over from the stored document with its card: the only rows of an edit that may
    // keep "gift_card" (an edit charges no card).
    bool carriedGiftCard = false;

    PendingPayment pending() const;
    static DraftPayment fromStored(const InvoicePayment &p);
};

// The settings the totals read.
struct DraftRules
{
    QString businessCountryCode = QStringLiteral("IT");
    double pointValue = 0.01;
    qint64 punchCardTarget = 10;
};

// The whole state of the editor that reaches the document.
struct InvoiceDraft
{
    std::optional<Invoice> stored; // none: a new document
    QString docType = QStringLiteral("invoice");
    std::optional<Customer> customer;
    QDateTime date;
    QList<DraftRow> rows;
    NumberText discount;
    NumberText tip;
    QList<DraftPayment> payments{DraftPayment{}};
    std::optional<Promotion> promotion;
    QList<qint64> eligibleItemIds;
    std::optional<LoyaltyAccount> loyaltyAccount;
    bool redeemPoints = false;
    bool redeemPunchCard = false;
    std::optional<bool> reverseChargeOverride;

    bool isNew() const { return !stored.has_value(); }
    // The tip that counts: one typed below 0 would lower what is due, so it counts as 0.
    double tipAmount() const;
    bool isReturn() const { return stored && stored->docType == QLatin1String("return"); }

    // The draft of a stored document, as the editor opens it. The customer is left to the caller
    // (it is read after opening), except for a document without one: the walk-in customer.
    static InvoiceDraft fromStored(const Invoice &doc);
};

// Whether a customer's VAT id makes a sale from `homeCode` a reverse-charge sale: both the id's
// two-letter prefix and the home country are EU members and they differ.
bool isReverseChargeCandidate(const QString &vatId, const QString &homeCode);

bool reverseChargeDetected(const InvoiceDraft &draft, const DraftRules &rules);
// The reverse charge in effect: the manual choice when made, else the detection.
bool reverseChargeOf(const InvoiceDraft &draft, const DraftRules &rules);

PricingInput pricingInputOf(const InvoiceDraft &draft, const DraftRules &rules);
PricingResult pricingOf(const InvoiceDraft &draft, const DraftRules &rules);

QList<PendingPayment> pendingPaymentsOf(const InvoiceDraft &draft);

// The amount "Add payment" fills in: what is left to collect, or none when nothing is.
std::optional<double> addPaymentAmount(const InvoiceDraft &draft, const PricingResult &amounts);
// The amount a gift-card row `index` takes once card `card` was looked up for it: what the other
// rows leave open, at most what the card holds after its other rows. None when that is 0.
std::optional<double> giftCardPrefill(const InvoiceDraft &draft, int index, const GiftCard &card,
                                      const PricingResult &amounts);

// The label of the customer: the walk-in text without a customer or for the walk-in customer,
// else the display name with `customerFallback`.
QString customerLabelOf(const std::optional<Customer> &customer, const QString &walkInText,
                        const QString &customerFallback);

// Why Save refuses the draft, checked in this order.
enum class SaveRefusal
{
    None,
    IsReturn,    // a return is changed by a new return
    NumberField, // a row's quantity or price holds no number, or its quantity is below 0
    NoLine,      // no row would be saved
    Unstorable,  // a row with an amount would not be saved
};
SaveRefusal saveRefusalOf(const InvoiceDraft &draft);

// The catalog item a typed row becomes: untracked, unit "pc", no staff.
Item itemForCustomRow(const DraftRow &row);

// The document Save writes. Typed rows must have become items first (their item id set).
// `number` is used for a new document; a stored one keeps its own. `member` is the active member.
Invoice composeInvoice(const InvoiceDraft &draft, const DraftRules &rules, const QString &number,
                       const std::optional<Staff> &member, const QString &customerLabel);

} // namespace sales
