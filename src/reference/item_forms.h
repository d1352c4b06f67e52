#pragma once

#include "data/models.h"

#include <QString>
#include <QStringList>
#include <optional>

// The records the item dialog and the variant dialog write, built from what their fields hold,
// so the rules are kept apart from the widgets.

// The five units an item is sold in, in the order they are offered; shown as they are stored.
const QStringList &itemUnits();

// What the item dialog holds when Save is pressed.
struct ItemFields
{
    QString name;
    QString price;
    QString inventory;
    QString reorderThreshold; // read even while its field is hidden
    QString barcode;
    std::optional<double> taxPercent; // none: the business country's default rate
    QString photoBase64;
    QString unit = QStringLiteral("pc");
};

// The fields of a new item (no `existing`) or of a stored one, as the dialog opens with them.
// Stored numbers are written so that saving unchanged keeps them exactly.
ItemFields itemFieldsOf(const std::optional<Item> &existing);

// The record to write; none when the trimmed name is empty (nothing is saved). Numbers are read
// with parseNum; a blank stock or threshold means none. A new item records `active` as creator
// and updater; a stored one keeps its creator (taking the active member's id only where none is
// stored) and records `active` as updater.
std::optional<Item> itemFromFields(const std::optional<Item> &existing, const ItemFields &fields,
                                   const std::optional<Staff> &active);

// The variant of `parent` to write from the variant dialog; none when the trimmed label is empty.
// Name, unit and a missing rate come from `parent` as given; a variant has no threshold, no
// photo and records no staff member.
std::optional<Item> variantFromFields(const Item &parent, const std::optional<Item> &existing,
                                      const QString &label, const QString &price, const QString &inventory,
                                      const QString &barcode);
