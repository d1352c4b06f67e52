/*
 * Converts between stored Item records and the text the item and variant dialogs edit.
 * itemFieldsOf turns a record into field text. itemFromFields and variantFromFields read that text
 * back, passing each stock or threshold field through optionalNumber along with the stored value,
 * so an untouched field returns the stored number. Both builders return none when the trimmed name
 * or label is blank.
 */
#include "item_forms.h"

#include "text/format.h"

namespace {

// A blank field: none. A field still holding the fill of the stored number: that number, so an
// unchanged save doesn't round it to what was shown.
std::optional<double> optionalNumber(const QString &text, const std::optional<double> &stored = {})
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // When there is a stored value, unchangedOr gets both the text and that value. Without one, as
    // for a new item or one with no stock yet, the text is parsed afresh.
    return stored ? unchangedOr(text, *stored) : parseNum(text);
}

} // namespace

const QStringList &itemUnits()
{
    static const QStringList units{QStringLiteral("pc"), QStringLiteral("kg"), QStringLiteral("g"),
                                   QStringLiteral("l"), QStringLiteral("ml")};
    return units;
}

ItemFields itemFieldsOf(const std::optional<Item> &existing)
{
    ItemFields f;
    // A new item keeps the struct's defaults: empty texts, no rate, and unit "pc".
    if (!existing)
        return f;
    f.name = existing->name;
    f.price = prefillStr(existing->price);
    // No stock or threshold shows as an empty field, which optionalNumber reads back as none.
    f.inventory = existing->inventory ? qtyStr(*existing->inventory) : QString();
    f.reorderThreshold = existing->reorderThreshold ? qtyStr(*existing->reorderThreshold) : QString();
    f.barcode = existing->barcode;
    f.taxPercent = existing->taxPercent;
    f.photoBase64 = existing->photoBase64;
    f.unit = existing->unit;
    return f;
}

std::optional<Item> itemFromFields(const std::optional<Item> &existing, const ItemFields &fields,
                                   const std::optional<Staff> &active)
{
    const QString name = fields.name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const OptId activeId = active ? active->id : std::nullopt;
    const QString activeName = active ? active->name : QString();

    Item item;
    item.id = existing ? existing->id : std::nullopt;
    item.name = name;
    // Price is given no stored value; it always goes through parseNum alone.
    item.price = parseNum(fields.price);
    item.inventory = optionalNumber(fields.inventory, existing ? existing->inventory : std::nullopt);
    item.reorderThreshold =
        optionalNumber(fields.reorderThreshold, existing ? existing->reorderThreshold : std::nullopt);
    item.barcode = fields.barcode.trimmed();
    item.taxPercent = fields.taxPercent;
    item.photoBase64 = fields.photoBase64;
    item.unit = fields.unit;
    item.parentItemId = existing ? existing->parentItemId : std::nullopt;
    item.variantLabel = existing ? existing->variantLabel : QString();
    // A stored record without a creator id takes the active member's id, but keeps its stored
    // creator name as it is, even if that name is empty.
    if (existing) {
        item.createdByStaffId = existing->createdByStaffId ? existing->createdByStaffId : activeId;
        item.createdByStaffName = existing->createdByStaffName;
    } else {
        item.createdByStaffId = activeId;
        item.createdByStaffName = activeName;
    }
    item.updatedByStaffId = activeId;
    item.updatedByStaffName = activeName;
    return item;
}

std::optional<Item> variantFromFields(const Item &parent, const std::optional<Item> &existing,
                                      const QString &label, const QString &price, const QString &inventory,
                                      const QString &barcode)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    Item v;
    v.id = existing ? existing->id : std::nullopt;
    // For example, parent "Shirt" and label " Large " give the name "Shirt (Large)" and the
    // variantLabel "Large".
    v.name = parent.name + QStringLiteral(" (") + trimmed + QLatin1Char(')');
    v.price = parseNum(price);
    v.inventory = optionalNumber(inventory, existing ? existing->inventory : std::nullopt);
    v.reorderThreshold = std::nullopt;
    v.barcode = barcode.trimmed();
    // The variant's own stored rate wins; otherwise it takes the parent's rate, which may itself
    // be none.
    v.taxPercent = existing && existing->taxPercent ? existing->taxPercent : parent.taxPercent;
    v.photoBase64 = QString();
    v.unit = parent.unit;
    v.parentItemId = parent.id;
    v.variantLabel = trimmed;
    // Saved without staff, also when an existing variant is edited.
    return v;
}
