/*
 * Builds the add-or-edit item form and its Save, plus the helpers the variant dialog shares:
 * errorUnder, focusFirstError and saveItemRecord. The constructor seeds the fields from
 * itemFieldsOf and copies the tax rate, photo and unit into members, because their widgets can
 * show something other than the value that is saved. fields() joins those members with the line
 * edits' texts. Save runs checkFields, then itemFromFields, then saveItemRecord, whose success
 * callback calls finish; finish and reject both do nothing while _saving is set. redraw() brings
 * the picker, the reorder box and the VAT field back in line with the members after each change.
 */
#include "screens/back_office/item_dialog.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "reference/vat_rate_choice.h"
#include "widgets/app_icons.h"
#include "widgets/dialog_frame.h"
#include "widgets/field_check.h"
#include "widgets/item_photo_picker.h"
#include "widgets/mnemonic_text.h"
#include "widgets/settings_form.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/vat_rate_field.h"
#include "widgets/write_actions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &key, QWidget *parent)
{
    return new QLabel(L10n::t(key), parent);
}

// A muted, word-wrapped hint at nine tenths of the label's point size, so 10 pt becomes 9 pt.
QLabel *note(const QString &key, QWidget *parent)
{
    auto *l = new QLabel(L10n::t(key), parent);
    l->setStyleSheet(theme::textStyle(theme::muted));
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

// The numeric hint only asks input methods for a number keyboard and rejects nothing typed, so
// Save's checks still have to read the text.
QLineEdit *numberField(const QString &text, const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return e;
}

} // namespace

// _start holds what itemFieldsOf derives from `item` and fills every field; the rate, photo and
// unit are copied out of it because their widgets don't hold the saved value.
ItemDialog::ItemDialog(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                       const std::optional<Item> &item, QWidget *parent)
    : QDialog(parent), _db(db), _session(session), _item(item), _start(itemFieldsOf(item))
{
    setObjectName(QStringLiteral("itemDialog"));
    const QString title = L10n::t(item ? QStringLiteral("editItem") : QStringLiteral("addItem"));
    setWindowTitle(title);
    _taxPercent = _start.taxPercent;
    _photo = _start.photoBase64;
    _unit = _start.unit;

    QVBoxLayout *layout = fittedDialogBody(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("itemDialogTitle"));
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);
    QWidget *form = this; // the fields join the scrolling body as they are laid out

    // 1. The photo.
    _photoPicker = new ItemPhotoPicker(_photo, form);
    _photoPicker->setObjectName(QStringLiteral("itemPhoto"));
    layout->addWidget(_photoPicker);
    auto *photoError = settingsform::errorLine(QStringLiteral("itemPhotoError"), form);
    layout->addWidget(photoError);
    // A picked image clears an earlier unreadable-picture error and replaces _photo; redraw then
    // hands the new text back to the picker.
    connect(_photoPicker, &ItemPhotoPicker::imageChosen, this, [this, photoError](const QString &text) {
        showFieldError(photoError, QString());
        _photo = text;
        redraw();
    });
    // An unreadable pick leaves _photo as it was and only shows the error.
    connect(_photoPicker, &ItemPhotoPicker::unreadableChosen, this,
            [photoError] { showFieldError(photoError, L10n::t(QStringLiteral("pictureUnreadable"))); });

    // 2. The name.
    layout->addWidget(caption(QStringLiteral("itemName"), form));
    _name = new QLineEdit(_start.name, form);
    _name->setObjectName(QStringLiteral("itemName"));
    layout->addWidget(_name);
    _nameError = errorUnder(_name, QStringLiteral("itemNameError"), form, layout);

    // 3. Price and unit side by side.
    auto *priceRow = new QHBoxLayout();
    auto *priceBox = new QVBoxLayout();
    priceBox->addWidget(caption(QStringLiteral("price"), form));
    _price = numberField(_start.price, QStringLiteral("itemPrice"), form);
    priceBox->addWidget(_price);
    _priceError = errorUnder(_price, QStringLiteral("itemPriceError"), form, priceBox);
    // Stretch 2 to 1, so the price takes two thirds of the row's width and the unit one third.
    priceRow->addLayout(priceBox, 2);
    auto *unitBox = new QVBoxLayout();
    unitBox->addWidget(caption(QStringLiteral("unit"), form));
    _unitBox = new QComboBox(form);
    _unitBox->setObjectName(QStringLiteral("itemUnit"));
    _unitBox->addItems(itemUnits());
    // A stored unit outside the five shows as "pc" but is kept unless another is picked.
    _unitBox->setCurrentIndex(std::max<qsizetype>(0, itemUnits().indexOf(_unit)));
    // activated fires only on a user's choice, not on the setCurrentIndex above, so a stored unit
    // outside the list survives until someone picks; value() keeps _unit for an index out of
    // range.
    connect(_unitBox, &QComboBox::activated, this, [this](int i) { _unit = itemUnits().value(i, _unit); });
    unitBox->addWidget(_unitBox);
    priceRow->addLayout(unitBox, 1);
    // Level with the price field while an error line stands under that.
    priceRow->setAlignment(unitBox, Qt::AlignTop);
    layout->addLayout(priceRow);

    // 4. Stock.
    layout->addWidget(caption(QStringLiteral("inventory"), form));
    _inventory = numberField(_start.inventory, QStringLiteral("itemInventory"), form);
    layout->addWidget(_inventory);
    _inventoryError = errorUnder(_inventory, QStringLiteral("itemInventoryError"), form, layout);
    layout->addWidget(note(QStringLiteral("inventoryHint"), form));
    // Typing or clearing the stock redraws, which shows or hides the reorder threshold below it.
    connect(_inventory, &QLineEdit::textChanged, this, &ItemDialog::redraw);

    // 5. The reorder threshold, only while stock is tracked.
    _reorderBox = new QWidget(form);
    auto *reorderLayout = new QVBoxLayout(_reorderBox);
    reorderLayout->setContentsMargins(0, 0, 0, 0);
    reorderLayout->addWidget(caption(QStringLiteral("reorderAt"), _reorderBox));
    _reorder = numberField(_start.reorderThreshold, QStringLiteral("itemReorder"), _reorderBox);
    reorderLayout->addWidget(_reorder);
    _reorderError = errorUnder(_reorder, QStringLiteral("itemReorderError"), _reorderBox, reorderLayout);
    reorderLayout->addWidget(note(QStringLiteral("reorderAtHint"), _reorderBox));
    layout->addWidget(_reorderBox);

    // 6. The barcode.
    layout->addWidget(caption(QStringLiteral("barcode"), form));
    _barcode = new QLineEdit(_start.barcode, form);
    _barcode->setObjectName(QStringLiteral("itemBarcode"));
    layout->addWidget(_barcode);

    // 7. The VAT rate.
    _vat = new VatRateField(_taxPercent, {true, true, L10n::t(QStringLiteral("vatRate")), &settings}, form);
    _vat->setObjectName(QStringLiteral("itemVat"));
    connect(_vat, &VatRateField::rateChanged, this, [this](std::optional<double> rate) {
        // A typed rate that doesn't read is no rate: the one before stays until Save says so.
        if (!customRateUnreadable())
            _taxPercent = rate;
    });
    layout->addWidget(_vat);
    // The VAT error is tied to the custom-rate field, the field checkFields focuses when the rate
    // doesn't read.
    _vatError = errorUnder(_vat->customField(), QStringLiteral("itemVatError"), form, layout);

    // 8. The variants of a stored parent item.
    if (item && item->id && !item->parentItemId) {
        auto *variants = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("manageVariants"))), form);
        variants->setObjectName(QStringLiteral("itemManageVariants"));
        variants->setIcon(appIcon(QStringLiteral("chevron")));
        variants->setLayoutDirection(Qt::RightToLeft); // the chevron at the end
        variants->setFlat(true);
        variants->setAutoDefault(false);
        variants->setMinimumHeight(44);
        variants->setStyleSheet(QStringLiteral("text-align: left; padding: 0 8px;"));
        // Closes with ManageVariants and writes nothing, so edits typed here are not saved.
        connect(variants, &QPushButton::clicked, this, [this] { finish(Outcome::ManageVariants); });
        layout->addSpacing(8);
        layout->addWidget(variants);
    }
    layout->addStretch();

    auto *buttons = new DialogButtons(this);
    // Delete is offered only when editing, and it only closes the dialog with Outcome::Delete; no
    // write happens here.
    if (item) {
        QPushButton *del = buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("delete"))),
                                              QDialogButtonBox::DestructiveRole);
        del->setObjectName(QStringLiteral("itemDelete"));
        del->setStyleSheet(theme::textStyle(theme::error));
        connect(del, &QPushButton::clicked, this, [this] { finish(Outcome::Delete); });
        offerOnlyWhenWritable(del, _db);
    }
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("itemCancel"));
    connect(cancel, &QPushButton::clicked, this, &ItemDialog::reject);
    _save = buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), QDialogButtonBox::ActionRole);
    _save->setObjectName(QStringLiteral("itemSave"));
    _save->setDefault(true);
    // The box's own accepted signal is not used: Save closes only after the write.
    connect(_save, &QPushButton::clicked, this, &ItemDialog::save);
    offerOnlyWhenWritable(_save, _db);

    resize(440, 640);
    // Runs once every widget exists, so the reorder box starts hidden for an item without stock
    // and the VAT field shows _taxPercent.
    redraw();
    if (!item)
        _name->setFocus();
}

// The texts come straight from the line edits, untrimmed and unchecked; the rate, photo and unit
// come from the members, so an unreadable custom rate yields the last rate that did read.
ItemFields ItemDialog::fields() const
{
    ItemFields f;
    f.name = _name->text();
    f.price = _price->text();
    f.inventory = _inventory->text();
    f.reorderThreshold = _reorder->text();
    f.barcode = _barcode->text();
    f.taxPercent = _taxPercent;
    f.photoBase64 = _photo;
    f.unit = _unit;
    return f;
}

// Reads state only, so it can run after any change. Example for the reorder box: stock blank or
// all spaces with no reorder error hides it; stock "3" shows it.
void ItemDialog::redraw()
{
    _photoPicker->setImageText(_photo);
    // A threshold that doesn't read stays in sight with its error, also once stock isn't tracked.
    _reorderBox->setVisible(!_inventory->text().trimmed().isEmpty() || !_reorderError->text().isEmpty());
    // A typed rate that doesn't read stays in sight instead of giving way to the stored rate.
    if (!customRateUnreadable())
        _vat->setValue(_taxPercent);
}

// Whitespace-only custom text does not count as unreadable, and nothing typed counts while a rate
// other than Custom… is selected.
bool ItemDialog::customRateUnreadable() const
{
    const QString text = _vat->customField()->text();
    return _vat->selectedKey() == kVatCustomKey && !text.trimmed().isEmpty() && !typedNumber(text);
}

// Cancel and Escape both come here; finish(None) skips this check by calling QDialog::reject
// directly.
void ItemDialog::reject()
{
    // A write under way finishes first: closing now would leave its outcome unknown.
    if (_saving)
        return;
    QDialog::reject();
}

// _saving is passed by value, so the check sees the flag as it is now; saveItemRecord clears it
// before calling back into this.
void ItemDialog::finish(Outcome outcome)
{
    finishItemDialog(this, _saving, _outcome, outcome);
}

void ItemDialog::save()
{
    // A second Save while a write runs is ignored.
    if (_saving)
        return;
    if (!checkFields())
        return;
    // The record is built from the texts and the current session; when itemFromFields gives
    // nothing, Save stops without a message and the dialog stays open.
    const std::optional<Item> record = itemFromFields(_item, fields(), _session.current());
    if (!record)
        return;
    saveItemRecord(_db, this, _save, _saving, *record, [this] { finish(Outcome::Saved); });
}

// Every check runs before any focus moves, so all wrong fields show their errors together; the
// focus then goes to the first in form order: name, price, stock, reorder, rate.
bool ItemDialog::checkFields()
{
    const bool named = !_name->text().trimmed().isEmpty();
    showFieldError(_nameError, named ? QString() : L10n::t(QStringLiteral("itemNameRequired")));
    const bool price = checkNumberField(_price, _priceError);
    const bool stock = checkNumberField(_inventory, _inventoryError);
    const bool reorder = checkNumberField(_reorder, _reorderError);
    const bool rate = !customRateUnreadable();
    showFieldError(_vatError, rate ? QString() : L10n::t(QStringLiteral("fieldNotANumber")));
    redraw(); // first, so a field that is to take the focus is shown
    return focusFirstError({{named, _name},
                            {price, _price},
                            {stock, _inventory},
                            {reorder, _reorder},
                            {rate, _vat->customField()}});
}

// Appends to `layout`, so the line lands under `field` only when called right after the field is
// added.
QLabel *errorUnder(QLineEdit *field, const QString &name, QWidget *parent, QBoxLayout *layout)
{
    QLabel *error = settingsform::errorLine(name, parent);
    layout->addWidget(error);
    hideErrorOnEdit(field, error);
    return error;
}

// The order of `checks` sets the priority; an empty list returns true.
bool focusFirstError(std::initializer_list<std::pair<bool, QWidget *>> checks)
{
    for (const auto &[ok, field] : checks) {
        if (!ok) {
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// The lambdas hold `saving` by reference, so the flag must live as long as the write; both dialogs
// pass their own _saving member.
void saveItemRecord(AppDb &db, QDialog *dialog, QPushButton *save, bool &saving, const Item &record,
                    std::function<void()> saved)
{
    saving = true;
    // Re-enabled only by the failure path below.
    save->setEnabled(false);
    auto failed = [dialog, save, &saving](const std::exception &e) {
        saving = false;
        save->setEnabled(true);
        showToast(dialog, errorText(e));
    };
    // `saving` is cleared before `saved` runs, because finishItemDialog does nothing while it is
    // set and the dialog would stay open.
    auto done = [&saving, saved = std::move(saved)] {
        saving = false;
        saved();
    };
    // An id means an update of that row, otherwise an insert, whose new id is dropped because
    // `saved` takes none.
    if (record.id)
        settle(db.updateItem(record), dialog, done, failed);
    else
        settle(
            db.insertItem(record), dialog, [done](qint64) { done(); }, failed);
}
