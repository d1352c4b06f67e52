#pragma once

#include "reference/item_forms.h"
#include "data/models.h"

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class AppDb;
class AppSettings;
class ActiveStaffSession;
class ItemPhotoPicker;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VatRateField;

// Adds an item (none given) or edits one: photo, name, price and unit, stock, reorder
// threshold, barcode and VAT rate, and for a stored parent item the way to its variants.
// Save writes while the dialog is open and closes it only once the write has succeeded; a
// blank name or a number that doesn't read is shown under its field, and a failed write as a
// message, and what was typed stays. Delete and "Manage variants" close it with that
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
    // Marks a blank name and every number that doesn't read; true when none is wrong.
    bool checkFields();
    // "Custom…" is chosen and what is typed there is not a number.
    bool customRateUnreadable() const;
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
    QLabel *_nameError;
    QLineEdit *_price;
    QLabel *_priceError;
    QComboBox *_unitBox;
    QLineEdit *_inventory;
    QLabel *_inventoryError;
    QWidget *_reorderBox;
    QLineEdit *_reorder;
    QLabel *_reorderError;
    QLineEdit *_barcode;
    VatRateField *_vat;
    QLabel *_vatError;
    QPushButton *_save;
    bool _saving = false;
    Outcome _outcome = Outcome::None;
};

// The red line under `field` of the item and variant dialogs, added to `layout` and hidden until
// a Save finds something wrong there.
QLabel *errorUnder(QLineEdit *field, const QString &name, QWidget *parent, QBoxLayout *layout);

// The check of the item and variant dialogs' Save: the focus goes to the first field whose check
// failed; true when all passed.
bool focusFirstError(std::initializer_list<std::pair<bool, QWidget *>> checks);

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
