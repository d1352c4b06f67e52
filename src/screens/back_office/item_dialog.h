#pragma once

#include "item_forms.h"
#include "models.h"

#include <QDialog>
#include <functional>
#include <optional>

class AppDb;
class AppSettings;
class ActiveStaffSession;
class ItemPhotoPicker;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VatRateField;

// Adds an item (none given) or edits one: photo, name, price and unit, stock, reorder
// threshold, barcode and VAT rate, and for a stored parent item the way to its variants.
// Save writes while the dialog is open and closes it only once the write has succeeded; a
// failure is shown and what was typed stays. Delete and "Manage variants" close it with that
// request and write nothing.
class ItemDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome
    {
        None,
        Saved,
        Delete,
        ManageVariants
    };

    ItemDialog(AppDb &db, ActiveStaffSession &session, AppSettings &settings, const std::optional<Item> &item,
               QWidget *parent);

    Outcome outcome() const { return _outcome; }
    // What the fields hold now.
    ItemFields fields() const;

    void reject() override;

private:
    void redraw();
    void save();
    void finish(Outcome outcome);

    AppDb &_db;
    ActiveStaffSession &_session;
    std::optional<Item> _item;
    ItemFields _start;
    std::optional<double> _taxPercent;
    QString _photo;
    QString _unit;

    ItemPhotoPicker *_photoPicker;
    QLineEdit *_name;
    QLineEdit *_price;
    QComboBox *_unitBox;
    QLineEdit *_inventory;
    QWidget *_reorderBox;
    QLineEdit *_reorder;
    QLineEdit *_barcode;
    VatRateField *_vat;
    QPushButton *_save;
    bool _saving = false;
    Outcome _outcome = Outcome::None;
};

// The Save of the item and variant dialogs: writes `record` (a new item when it has no id) while
// `dialog` stays open, with `saving` set and `save` disabled meanwhile. A failure is shown and
// both come back, so what was typed can be saved again; `saved` runs once the write succeeded.
void saveItemRecord(AppDb &db, QDialog *dialog, QPushButton *save, bool &saving, const Item &record,
                    std::function<void()> saved);

// Closes an item or variant dialog with `outcome` (None closes it as a cancel). While a write is
// under way nothing happens: closing then would leave the write's outcome unknown.
template <typename Outcome>
void finishItemDialog(QDialog *dialog, bool saving, Outcome &stored, Outcome outcome)
{
    if (saving)
        return;
    stored = outcome;
    if (outcome == Outcome::None)
        dialog->QDialog::reject();
    else
        dialog->accept();
}
