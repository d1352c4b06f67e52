/*
 * Tests convert between a stored Item and the text fields of its edit form, in both directions.
 * itemFieldsOf turns an optional Item into ItemFields strings, itemFromFields reads those strings
 * back into an Item using the stored row (if any) and the active staff member, and
 * variantFromFields builds a variant row from a parent item plus a few typed columns. The helpers
 * member and stored supply a staff member and a fully filled stored item that several tests share.
 * The tests cover round trips, number parsing with a comma or a dot, staff stamping, refusal of
 * blank names and the fixed unit list.
 */
#include "text/format.h"
#include "reference/item_forms.h"

#include <gtest/gtest.h>

namespace {

// Sets only id and name; tests pass the result as the active member that stamps the updater, and
// the creator where the row has none.
Staff member(qint64 id, const char *name)
{
    Staff s;
    s.id = id;
    s.name = QString::fromUtf8(name);
    return s;
}

// Every field is set so a round trip can show each one survives; the unit "cup" is outside
// itemUnits(), which shows such a unit is kept rather than replaced.
Item stored()
{
    Item i;
    i.id = 12;
    i.name = QStringLiteral("Espresso");
    i.price = 3.125;
    i.inventory = 40;
    i.reorderThreshold = 3;
    i.barcode = QStringLiteral("800123");
    i.taxPercent = 10;
    i.photoBase64 = QStringLiteral("iVBORw0KGgo=");
    i.unit = QStringLiteral("cup"); // not one of the five
    i.createdByStaffId = 2;
    i.createdByStaffName = QStringLiteral("Bea");
    i.updatedByStaffId = 2;
    i.updatedByStaffName = QStringLiteral("Bea");
    return i;
}

} // namespace

TEST(ItemForms, FieldsOfANewAndOfAStoredItem)
{
    // nullopt stands for a new item: every text field is empty, there is no tax rate, and the unit
    // is preset to "pc".
    const ItemFields blank = itemFieldsOf(std::nullopt);
    EXPECT_EQ(blank.name, QString());
    EXPECT_EQ(blank.price, QString());
    EXPECT_EQ(blank.inventory, QString());
    EXPECT_EQ(blank.reorderThreshold, QString());
    EXPECT_FALSE(blank.taxPercent.has_value());
    EXPECT_EQ(blank.unit, QStringLiteral("pc"));

    Item i = stored();
    ItemFields f = itemFieldsOf(i);
    // 3.125 keeps its third decimal, while 12.5 further down is shown padded as "12.50".
    EXPECT_EQ(f.price, QStringLiteral("3.125")) << "no rounding of a stored price";
    EXPECT_EQ(f.inventory, QStringLiteral("40"));
    EXPECT_EQ(f.reorderThreshold, QStringLiteral("3"));
    EXPECT_EQ(f.unit, QStringLiteral("cup"));
    EXPECT_EQ(f.taxPercent, 10.0);
    i.price = 12.5;
    // Untracked stock and threshold (nullopt) show as empty fields, which is distinct from "0".
    i.inventory.reset();
    i.reorderThreshold.reset();
    f = itemFieldsOf(i);
    EXPECT_EQ(f.price, QStringLiteral("12.50"));
    EXPECT_EQ(f.inventory, QString());
    EXPECT_EQ(f.reorderThreshold, QString());
}

TEST(ItemForms, UnchangedSaveKeepsTheStoredItem)
{
    const Item i = stored();
    // A round trip through the form with no edits keeps the id, creator and photo; only the
    // updater switches to the active member, Ada (5).
    const std::optional<Item> again = itemFromFields(i, itemFieldsOf(i), member(5, "Ada"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->price, 3.125);
    EXPECT_EQ(again->inventory, 40.0);
    EXPECT_EQ(again->reorderThreshold, 3.0);
    EXPECT_EQ(again->unit, QStringLiteral("cup"));
    EXPECT_EQ(again->taxPercent, 10.0);
    EXPECT_EQ(again->photoBase64, i.photoBase64);
    EXPECT_EQ(again->id, OptId(12));
    EXPECT_EQ(again->createdByStaffId, OptId(2));
    EXPECT_EQ(again->createdByStaffName, QStringLiteral("Bea"));
    EXPECT_EQ(again->updatedByStaffId, OptId(5));
    EXPECT_EQ(again->updatedByStaffName, QStringLiteral("Ada"));
}

TEST(ItemForms, ReadingTheTypedFields)
{
    struct Case
    {
        const char *price, *inventory, *threshold;
        double wantPrice;
        std::optional<double> wantStock, wantThreshold;
    };
    // A comma counts as a decimal point ("2,5" gives 2.5) and surrounding spaces are trimmed.
    // Exponent notation is read ("1e3" gives 1000). A blank stock or threshold means not tracked
    // (nullopt), but any non-blank text that cannot be read gives 0, as with "abc" as a price or
    // "x" as stock.
    const Case cases[] = {
        {"2,5", "", "", 2.5, std::nullopt, std::nullopt},
        {"", "   ", "4", 0, std::nullopt, 4.0}, // blanks: not tracked; the hidden threshold is still read
        {"abc", "0", " ", 0, 0.0, std::nullopt},
        {" 7.25 ", "-1,5", "2", 7.25, -1.5, 2.0},
        {"1e3", "x", "", 1000, 0.0, std::nullopt}, // unreadable but not blank: 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.price);
        ItemFields f;
        f.name = QStringLiteral("  Tea ");
        f.price = QString::fromUtf8(c.price);
        f.inventory = QString::fromUtf8(c.inventory);
        f.reorderThreshold = QString::fromUtf8(c.threshold);
        f.barcode = QStringLiteral(" 123 ");
        // With no stored item and no staff member the item carries no staff marks; the name and
        // barcode come back trimmed.
        const std::optional<Item> i = itemFromFields(std::nullopt, f, std::nullopt);
        ASSERT_TRUE(i);
        EXPECT_EQ(i->name, QStringLiteral("Tea"));
        EXPECT_EQ(i->barcode, QStringLiteral("123"));
        EXPECT_EQ(i->price, c.wantPrice);
        EXPECT_EQ(i->inventory, c.wantStock);
        EXPECT_EQ(i->reorderThreshold, c.wantThreshold);
    }
}

TEST(ItemForms, StaffOfNewAndStoredItems)
{
    ItemFields f;
    f.name = QStringLiteral("Tea");
    // A new item from a member has no id, has that member as both creator and updater, has no
    // parent or variant label, and ends with unit "pc".
    const std::optional<Item> fresh = itemFromFields(std::nullopt, f, member(5, "Ada"));
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->id.has_value());
    EXPECT_EQ(fresh->createdByStaffId, OptId(5));
    EXPECT_EQ(fresh->createdByStaffName, QStringLiteral("Ada"));
    EXPECT_EQ(fresh->updatedByStaffId, OptId(5));
    EXPECT_FALSE(fresh->parentItemId.has_value());
    EXPECT_EQ(fresh->variantLabel, QString());
    EXPECT_EQ(fresh->unit, QStringLiteral("pc"));

    // Without an active member every staff field stays empty.
    const std::optional<Item> nobody = itemFromFields(std::nullopt, f, std::nullopt);
    EXPECT_FALSE(nobody->createdByStaffId.has_value());
    EXPECT_EQ(nobody->createdByStaffName, QString());
    EXPECT_FALSE(nobody->updatedByStaffId.has_value());

    // A stored row without a creator id takes the active member's id; the stored name stays.
    Item old = stored();
    old.createdByStaffId.reset();
    old.createdByStaffName = QString();
    old.parentItemId = 4;
    old.variantLabel = QStringLiteral("Large");
    // parentItemId and variantLabel are not form fields, yet they survive from the stored row
    // through the edit.
    const std::optional<Item> edited = itemFromFields(old, itemFieldsOf(old), member(5, "Ada"));
    EXPECT_EQ(edited->createdByStaffId, OptId(5));
    EXPECT_EQ(edited->createdByStaffName, QString());
    EXPECT_EQ(edited->parentItemId, OptId(4));
    EXPECT_EQ(edited->variantLabel, QStringLiteral("Large"));
}

TEST(ItemForms, BlankNameSavesNothing)
{
    ItemFields f;
    f.name = QStringLiteral("   ");
    f.price = QStringLiteral("3");
    // A whitespace-only name gives nullopt for both a new and a stored item, so nothing is saved
    // even when the price is valid.
    EXPECT_FALSE(itemFromFields(std::nullopt, f, std::nullopt).has_value());
    EXPECT_FALSE(itemFromFields(stored(), f, std::nullopt).has_value());
}

TEST(ItemForms, VariantRowColumnByColumn)
{
    // The parent supplies id, name, unit and tax rate; the photo and threshold are set so the test
    // can show they are not copied to the variant.
    Item parent;
    parent.id = 9;
    parent.name = QStringLiteral("T-shirt");
    parent.price = 15;
    parent.unit = QStringLiteral("pc");
    parent.taxPercent = 22;
    parent.photoBase64 = QStringLiteral("iVBORw0KGgo=");
    parent.reorderThreshold = 2;
    parent.createdByStaffId = 1;

    // The variant name becomes "parent name (label)" with the label trimmed; price, stock and
    // barcode are read like the item form's fields, with a comma decimal and trimming.
    const std::optional<Item> v =
        variantFromFields(parent, std::nullopt, QStringLiteral("  Red / L "), QStringLiteral("17,5"),
                          QStringLiteral(" 8 "), QStringLiteral(" 4001 "));
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->id.has_value());
    EXPECT_EQ(v->name, QStringLiteral("T-shirt (Red / L)"));
    EXPECT_EQ(v->price, 17.5);
    EXPECT_EQ(v->inventory, 8.0);
    // Neither the threshold nor the photo is inherited, and every staff mark is left empty.
    EXPECT_FALSE(v->reorderThreshold.has_value());
    EXPECT_EQ(v->barcode, QStringLiteral("4001"));
    EXPECT_EQ(v->taxPercent, 22.0);
    EXPECT_EQ(v->photoBase64, QString());
    EXPECT_EQ(v->unit, QStringLiteral("pc"));
    EXPECT_EQ(v->parentItemId, OptId(9));
    EXPECT_EQ(v->variantLabel, QStringLiteral("Red / L"));
    EXPECT_FALSE(v->createdByStaffId.has_value());
    EXPECT_EQ(v->createdByStaffName, QString());
    EXPECT_FALSE(v->updatedByStaffId.has_value());
    EXPECT_EQ(v->updatedByStaffName, QString());

    // An existing variant with a rate of its own keeps it, keeps its id, drops its staff marks
    // and takes name and unit from the parent as given.
    Item existing = *v;
    existing.id = 30;
    existing.taxPercent = 5;
    existing.createdByStaffId = 3;
    existing.createdByStaffName = QStringLiteral("Cy");
    parent.name = QStringLiteral("Tee");
    parent.unit = QStringLiteral("kg");
    // A blank price reads as 0 and a whitespace-only stock reads as untracked.
    const std::optional<Item> again = variantFromFields(parent, existing, QStringLiteral("Blue"),
                                                        QStringLiteral(""), QStringLiteral("  "), {});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, OptId(30));
    EXPECT_EQ(again->name, QStringLiteral("Tee (Blue)"));
    EXPECT_EQ(again->taxPercent, 5.0);
    EXPECT_EQ(again->price, 0.0);
    EXPECT_FALSE(again->inventory.has_value());
    EXPECT_EQ(again->unit, QStringLiteral("kg"));
    EXPECT_FALSE(again->createdByStaffId.has_value());
    EXPECT_EQ(again->createdByStaffName, QString());

    // Without a rate of its own a variant takes the parent's, none included.
    parent.taxPercent.reset();
    existing.taxPercent.reset();
    EXPECT_FALSE(
        variantFromFields(parent, existing, QStringLiteral("Blue"), {}, {}, {})->taxPercent.has_value());
    // A blank label gives nullopt, just as a blank item name does.
    EXPECT_FALSE(variantFromFields(parent, std::nullopt, QStringLiteral("  "), {}, {}, {}).has_value());
}

TEST(ItemForms, FiveUnitsInOrder)
{
    // The list order is checked too, with "pc" first.
    EXPECT_EQ(itemUnits(), (QStringList{"pc", "kg", "g", "l", "ml"}));
}
