#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"

#include <QDialog>
#include <QWidget>
#include <optional>

class AppDb;
class ActiveStaffSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class RowList;

// Adds a variant of `parent` (none given) or edits one: label, price, stock and barcode. Save
// writes while the dialog is open and closes it only on success; a number that doesn't read is
// shown under its field and keeps it open. Delete closes it with that request.
class VariantDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome
    {
        None,
        Saved,
        Delete
    };

    VariantDialog(AppDb &db, const Item &parent, const std::optional<Item> &variant, QWidget *parent_);

    Outcome outcome() const { return _outcome; }
    void reject() override;

private:
    void save();
    void finish(Outcome outcome);

    AppDb &_db;
    Item _parent;
    std::optional<Item> _variant;
    QLineEdit *_label;
    QLineEdit *_price;
    QLabel *_priceError;
    QLineEdit *_inventory;
    QLabel *_inventoryError;
    QLineEdit *_barcode;
    QPushButton *_save;
    bool _saving = false;
    Outcome _outcome = Outcome::None;
};

// The variants of one parent item, over the whole window: each with its label and price; adds,
// edits and deletes them. The parent stays the record the screen was opened with, so a variant
// takes its name, unit and missing rate from that.
class ItemVariantsScreen : public ScreenBase
{
    Q_OBJECT
public:
    ItemVariantsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, const Item &parent,
                       QWidget *parentWidget = nullptr);

    void load();
    void edit(const std::optional<Item> &variant);
    const QList<Item> &shownVariants() const { return _variants; }

private:
    void present(const QList<Item> &variants);
    void remove(const Item &variant);

    Item _parent;
    QStackedWidget *_stack;
    RowList *_list;
    QLabel *_empty;
    QList<Item> _variants;
};
