/*
 * Holds the sale being rung up and converts its lines to and from stored tab lines. Each change to
 * a valid index or to the sale updates one piece of state and then emits one signal: lineAdded,
 * lineChanged or lineRemoved with the row for line edits, linesReset when the whole list is
 * replaced, and saleChanged for everything else. Totals are never stored. pricingInput copies the
 * lines and the sale-level settings into a fresh PricingInput, and pricing and snapshot pass it to
 * computePricing, so amounts always follow the current state.
 */
#include "sales/cart.h"

#include <algorithm>

namespace sales {

CartLine cartLineFromTab(const SaleTabLine &line, const Item &currentItem)
{
    CartLine l;
    // The item comes from the current record, not the tab; the tab line's stored name, unit and
    // variant label are not read here.
    l.item = currentItem;
    l.qty = line.qty;
    l.price = line.price;
    l.taxPercent = line.taxPercent;
    l.notes = line.notes;
    l.seat = line.seat;
    return l;
}

SaleTabLine tabLineFromCart(const CartLine &line)
{
    // Flattens the item into its id, name, unit and variant label; the line's own price is stored,
    // not the item's.
    SaleTabLine t;
    t.itemId = line.item.id;
    t.name = line.item.name;
    t.qty = line.qty;
    t.price = line.price;
    t.taxPercent = line.taxPercent;
    t.unit = line.item.unit;
    t.variantLabel = line.item.variantLabel;
    t.notes = line.notes;
    t.seat = line.seat;
    return t;
}

Cart::Cart(QObject *parent) : QObject(parent) {}

void Cart::setLoyaltyRules(double pointValue, qint64 punchCardTarget)
{
    _pointValue = pointValue;
    _punchCardTarget = punchCardTarget;
    emit saleChanged();
}

Cart::Added Cart::addItem(const Item &item, double defaultTaxPercent)
{
    // Only items with an id can merge; an item without one always gets a new line. Example: adding
    // item 7 to an empty cart returns {0, false}, and adding it again makes that line qty 2 and
    // returns {0, true}.
    if (item.id) {
        for (int i = 0; i < _lines.size(); ++i) {
            if (_lines[i].item.id == item.id) {
                _lines[i].qty += 1;
                emit lineChanged(i);
                return {i, true};
            }
        }
    }
    CartLine l;
    l.item = item;
    l.qty = 1;
    l.price = item.price;
    // The item's own rate wins even when it is 0; the default is used only when the item has no
    // rate.
    l.taxPercent = item.taxPercent.value_or(defaultTaxPercent);
    _lines.append(l);
    const int index = int(_lines.size()) - 1;
    emit lineAdded(index);
    return {index, false};
}

void Cart::plus(int index)
{
    if (!valid(index))
        return;
    _lines[index].qty += 1;
    emit lineChanged(index);
}

void Cart::minus(int index)
{
    if (!valid(index))
        return;
    // Quantities can be fractional from the keypad, so a line of 0.5 gives -0.5 here and is
    // removed.
    const double left = _lines[index].qty - 1;
    if (left > 0) {
        _lines[index].qty = left;
        emit lineChanged(index);
    } else {
        removeLine(index);
    }
}

void Cart::setPrice(int index, double price)
{
    if (!valid(index))
        return;
    // Negative prices are stored as 0, for example -3 becomes 0.
    _lines[index].price = std::max(0.0, price);
    emit lineChanged(index);
}

void Cart::setQty(int index, double qty)
{
    if (!valid(index))
        return;
    // A NaN quantity also fails this test and removes the line.
    if (qty > 0) {
        _lines[index].qty = qty;
        emit lineChanged(index);
    } else {
        removeLine(index);
    }
}

void Cart::removeLine(int index)
{
    if (!valid(index))
        return;
    // Lines after `index` shift down by one, so any index held for them is now off by one.
    _lines.removeAt(index);
    emit lineRemoved(index);
}

void Cart::setNotesAndSeat(int index, const QString &notes, std::optional<qint64> seat)
{
    if (!valid(index))
        return;
    _lines[index].notes = notes.trimmed();
    _lines[index].seat = seat;
    emit lineChanged(index);
}

bool Cart::isWalkIn() const
{
    // Both no customer and a customer flagged as default count as walk-in.
    return !_customer || _customer->isDefault;
}

void Cart::setCustomer(const std::optional<Customer> &customer)
{
    _customer = customer;
    emit saleChanged();
}

void Cart::setPromotion(const Promotion &promotion, const QList<qint64> &itemIds)
{
    _promotion = promotion;
    _eligibleItemIds = itemIds;
    emit saleChanged();
}

void Cart::clearPromotion()
{
    _promotion.reset();
    _eligibleItemIds.clear();
    emit saleChanged();
}

void Cart::setLoyaltyAccount(const std::optional<LoyaltyAccount> &account)
{
    _loyaltyAccount = account;
    emit saleChanged();
}

void Cart::clearLoyalty()
{
    // Unlike setLoyaltyAccount, this also turns both redeem switches off.
    _loyaltyAccount.reset();
    _redeemPoints = false;
    _redeemPunchCard = false;
    emit saleChanged();
}

void Cart::setRedeemPoints(bool on)
{
    _redeemPoints = on;
    emit saleChanged();
}

void Cart::setRedeemPunchCard(bool on)
{
    _redeemPunchCard = on;
    emit saleChanged();
}

double Cart::setManualDiscount(double amount)
{
    // Capped where it is typed: what the sale can't take off is never kept, shown or stored.
    _manualDiscount = std::clamp(amount, 0.0, manualDiscountRoom(pricingInput()));
    emit saleChanged();
    return _manualDiscount;
}

void Cart::loadTab(const SaleTab &tab, const QList<CartLine> &lines, const std::optional<Customer> &customer)
{
    // The loyalty account is left untouched. linesReset is emitted before saleChanged.
    _lines = lines;
    _customer = customer;
    _tab = tab;
    _promotion.reset();
    _eligibleItemIds.clear();
    _manualDiscount = 0;
    _redeemPoints = false;
    _redeemPunchCard = false;
    emit linesReset();
    emit saleChanged();
}

void Cart::setCurrentTab(const std::optional<SaleTab> &tab)
{
    _tab = tab;
    emit saleChanged();
}

void Cart::reset()
{
    // The customer and the loyalty rules are kept.
    _lines.clear();
    _promotion.reset();
    _eligibleItemIds.clear();
    _redeemPoints = false;
    _redeemPunchCard = false;
    _manualDiscount = 0;
    _tab.reset();
    _loyaltyAccount.reset();
    emit linesReset();
    emit saleChanged();
}

QSet<qint64> Cart::itemIds() const
{
    QSet<qint64> ids;
    for (const CartLine &l : _lines) {
        if (l.item.id)
            ids.insert(*l.item.id);
        // A promotion on the parent covers its variants, so the picker offers it too.
        if (l.item.parentItemId)
            ids.insert(*l.item.parentItemId);
    }
    return ids;
}

QMap<qint64, double> Cart::seatTotals() const
{
    QMap<qint64, double> totals;
    for (const CartLine &l : _lines) {
        if (!l.seat)
            continue;
        // Each seated line adds its lineAmount plus that amount times its rate over 100. A line
        // whose lineAmount is 10 at 10% adds 11; lines without a seat are skipped.
        totals[*l.seat] += lineAmount(l.qty, l.price) + lineAmount(l.qty, l.price) * l.taxPercent / 100;
    }
    return totals;
}

PricingInput Cart::pricingInput() const
{
    // Built fresh on each call. The stored manual discount is passed as typed, and computePricing
    // may lower it.
    PricingInput in;
    in.lines.reserve(_lines.size());
    for (const CartLine &l : _lines) {
        PriceLine p;
        p.itemId = l.item.id;
        p.parentItemId = l.item.parentItemId;
        p.qty = l.qty;
        p.price = l.price;
        p.taxPercent = l.taxPercent;
        in.lines << p;
    }
    in.manualDiscount = _manualDiscount;
    in.promotion = _promotion;
    in.eligibleItemIds = _eligibleItemIds;
    in.loyaltyAccount = _loyaltyAccount;
    in.redeemPoints = _redeemPoints;
    in.redeemPunchCard = _redeemPunchCard;
    in.pointValue = _pointValue;
    in.punchCardTarget = _punchCardTarget;
    return in;
}

PricingResult Cart::pricing() const
{
    return computePricing(pricingInput());
}

SaleSnapshot Cart::snapshot() const
{
    SaleSnapshot s;
    // Seats are not copied to the invoice lines; notes are.
    for (const CartLine &l : _lines) {
        InvoiceLine il;
        il.itemId = l.item.id;
        il.name = l.item.name;
        il.qty = l.qty;
        il.price = l.price;
        il.taxPercent = l.taxPercent;
        il.unit = l.item.unit;
        il.variantLabel = l.item.variantLabel;
        il.notes = l.notes;
        s.lines << il;
    }
    s.customer = _customer;
    // Pricing is computed once here, so every amount in the snapshot comes from the same state.
    s.amounts = pricing();
    // The discount the sale counts, which lines removed after typing it may have lowered.
    s.manualDiscount = s.amounts.manualDiscount;
    // An empty OptId stands for no promotion or no tab.
    s.promotionId = _promotion ? _promotion->id : OptId();
    s.tabId = _tab ? _tab->id : OptId();
    return s;
}

} // namespace sales
