#pragma once

#include "data/models.h"
#include "data/line_amount.h"
#include "sales/pricing.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <optional>

// The sale being rung up at the register, without any widget: its lines with the merge rule,
// the customer, the promotion, the loyalty account and its two switches, the manual discount
// and a tab loaded from the floor plan. Every change is told through a signal naming what
// changed, so a view redraws one row, not the whole cart.
namespace sales {

// One line of the cart; changed in place.
struct CartLine
{
    Item item;        // the catalog item sold: id, name, unit, variant label and photo are read from it
    double qty = 1;   // always above 0 while the line exists
    double price = 0; // unit price
    double taxPercent = 0;
    QString notes;
    std::optional<qint64> seat;

    double amount() const { return lineAmount(qty, price); }
};

// A cart line from a line of a stored tab: the tab's quantity, price, rate, notes and seat
// with the item's current record.
CartLine cartLineFromTab(const SaleTabLine &line, const Item &currentItem);
// The tab line that stores a cart line.
SaleTabLine tabLineFromCart(const CartLine &line);

// The sale as it stands at one moment: what recording it reads, so nothing done at the
// register meanwhile can change the document.
struct SaleSnapshot
{
    QList<InvoiceLine> lines;
    std::optional<Customer> customer;
    double manualDiscount = 0;
    OptId promotionId;
    PricingResult amounts;
    OptId tabId; // the loaded tab, closed by the sale
};

class Cart : public QObject
{
    Q_OBJECT
public:
    explicit Cart(QObject *parent = nullptr);

    // The settings the pricing reads (loyaltyPointValueInCurrency, punchCardTarget).
    void setLoyaltyRules(double pointValue, qint64 punchCardTarget);

    const QList<CartLine> &lines() const { return _lines; }
    int lineCount() const { return int(_lines.size()); }
    bool isEmpty() const { return _lines.isEmpty(); }
    const CartLine &line(int index) const { return _lines.at(index); }

    // Where an added item went: the index of its line and whether it joined an existing one.
    struct Added
    {
        int index = -1;
        bool merged = false;
    };
    // The merge rule: a line of the same item id (the first in cart order) grows by 1, whatever
    // its edited price, notes or seat; otherwise a new line at the end with qty 1, the item's
    // price and its own rate, or `defaultTaxPercent` when it has none.
    Added addItem(const Item &item, double defaultTaxPercent);
    // qty + 1.
    void plus(int index);
    // qty - 1; the line goes when that is not above 0.
    void minus(int index);
    // The keypad's price: raised to 0 when below.
    void setPrice(int index, double price);
    // The keypad's quantity: above 0 sets it, 0 or below removes the line.
    void setQty(int index, double qty);
    void removeLine(int index);
    // The notes (trimmed) and seat of a line of a loaded tab.
    void setNotesAndSeat(int index, const QString &notes, std::optional<qint64> seat);

    const std::optional<Customer> &customer() const { return _customer; }
    // None and the walk-in customer both mean the walk-in sale.
    bool isWalkIn() const;
    void setCustomer(const std::optional<Customer> &customer);

    const std::optional<Promotion> &promotion() const { return _promotion; }
    const QList<qint64> &eligibleItemIds() const { return _eligibleItemIds; }
    // The promotion with its item list as read when it was chosen (empty: every line).
    void setPromotion(const Promotion &promotion, const QList<qint64> &itemIds);
    void clearPromotion();

    const std::optional<LoyaltyAccount> &loyaltyAccount() const { return _loyaltyAccount; }
    // The account of the chosen customer; the switches keep their state.
    void setLoyaltyAccount(const std::optional<LoyaltyAccount> &account);
    // No account and both switches off (the walk-in customer, no customer).
    void clearLoyalty();
    bool redeemPoints() const { return _redeemPoints; }
    bool redeemPunchCard() const { return _redeemPunchCard; }
    void setRedeemPoints(bool on);
    void setRedeemPunchCard(bool on);

    double manualDiscount() const { return _manualDiscount; }
    // Raised to 0 when below and lowered to what the sale can take off now (the subtotal less
    // the promotion and the punch-card reward); answers the discount kept. The pricing caps it
    // again whenever lines change afterwards.
    double setManualDiscount(double amount);

    const std::optional<SaleTab> &currentTab() const { return _tab; }
    // In one change: the tab's lines replace the cart, its customer becomes the customer, and
    // promotion, discount and switches are dropped. The loyalty account is for the caller to
    // load for that customer.
    void loadTab(const SaleTab &tab, const QList<CartLine> &lines, const std::optional<Customer> &customer);

    // Only which tab the cart belongs to, lines and everything else kept: a tab just opened
    // for the cart, or none for a loaded tab that no longer exists.
    void setCurrentTab(const std::optional<SaleTab> &tab);

    // Back to an empty sale: no lines, promotion, switches, discount, tab or account. The
    // customer stays until the caller sets the walk-in customer.
    void reset();

    // The ids of the items in the cart and of the parents of its variants (the promotion picker
    // offers what applies to them).
    QSet<qint64> itemIds() const;
    // Per seat: qty × price with its tax over the seated lines; no discounts.
    QMap<qint64, double> seatTotals() const;

    PricingInput pricingInput() const;
    PricingResult pricing() const;
    SaleSnapshot snapshot() const;

signals:
    void lineAdded(int index);
    void lineChanged(int index);
    void lineRemoved(int index);
    // Every line may have changed (reset, a loaded tab).
    void linesReset();
    // Customer, promotion, account, switches, discount or tab.
    void saleChanged();

private:
    bool valid(int index) const { return index >= 0 && index < _lines.size(); }

    QList<CartLine> _lines;
    std::optional<Customer> _customer;
    std::optional<Promotion> _promotion;
    QList<qint64> _eligibleItemIds;
    std::optional<LoyaltyAccount> _loyaltyAccount;
    bool _redeemPoints = false;
    bool _redeemPunchCard = false;
    double _manualDiscount = 0;
    std::optional<SaleTab> _tab;
    double _pointValue = 0.01;
    qint64 _punchCardTarget = 10;
};

} // namespace sales
