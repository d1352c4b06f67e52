/*
 * Lists one parent item's variants and edits them in a small dialog that shares the item dialog's
 * error lines, focus check and write. ItemVariantsScreen keeps _variants in the same order as the
 * list rows, so a chosen row index picks its variant. edit() opens a VariantDialog while holding
 * the screen busy; on Saved it reloads, on Delete it removes the variant and then reloads. The
 * dialog writes only on Save; Delete and a blank label close it without writing, and Cancel or
 * Escape do nothing while a write runs.
 */
#include "screens/back_office/item_variants_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "reference/item_forms.h"
#include "text/l10n.h"
#include "screens/back_office/item_dialog.h"
#include "screens/back_office/row_list.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/field_check.h"
#include "widgets/floating_add_button.h"
#include "widgets/mnemonic_text.h"
#include "widgets/theme.h"
#include "widgets/write_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The Item `parent` takes that name, so the widget parent is `parent_`; a new variant's price
// starts at the parent's price.
VariantDialog::VariantDialog(AppDb &db, const Item &parent, const std::optional<Item> &variant,
                             QWidget *parent_)
    : QDialog(parent_), _db(db), _parent(parent), _variant(variant)
{
    setObjectName(QStringLiteral("variantDialog"));
    const QString title = L10n::t(variant ? QStringLiteral("editVariant") : QStringLiteral("addVariant"));
    setWindowTitle(title);
    QVBoxLayout *layout = fittedDialogBody(this);
    auto *heading = new QLabel(title, this);
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("variantLabel")), this));
    _label = new QLineEdit(variant ? variant->variantLabel : QString(), this);
    _label->setObjectName(QStringLiteral("variantLabel"));
    _label->setPlaceholderText(QStringLiteral("Red / L"));
    layout->addWidget(_label);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("price")), this));
    _price = new QLineEdit(prefillStr(variant ? variant->price : parent.price), this);
    _price->setObjectName(QStringLiteral("variantPrice"));
    _price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_price);
    _priceError = errorUnder(_price, QStringLiteral("variantPriceError"), this, layout);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("inventory")), this));
    // Blank both for a new variant and for a stored one without a stock count.
    _inventory = new QLineEdit(variant && variant->inventory ? qtyStr(*variant->inventory) : QString(), this);
    _inventory->setObjectName(QStringLiteral("variantInventory"));
    _inventory->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_inventory);
    _inventoryError = errorUnder(_inventory, QStringLiteral("variantInventoryError"), this, layout);
    auto *hint = new QLabel(L10n::t(QStringLiteral("inventoryHint")), this);
    hint->setStyleSheet(theme::textStyle(theme::muted));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("barcode")), this));
    _barcode = new QLineEdit(variant ? variant->barcode : QString(), this);
    _barcode->setObjectName(QStringLiteral("variantBarcode"));
    layout->addWidget(_barcode);
    layout->addStretch();

    auto *buttons = new DialogButtons(this);
    // Offered only for an existing variant; it closes with Outcome::Delete and the screen's edit()
    // does the delete.
    if (variant) {
        QPushButton *del = buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("delete"))),
                                              QDialogButtonBox::DestructiveRole);
        del->setObjectName(QStringLiteral("variantDelete"));
        del->setStyleSheet(theme::textStyle(theme::error));
        connect(del, &QPushButton::clicked, this, [this] { finish(Outcome::Delete); });
        offerOnlyWhenWritable(del, _db);
    }
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("variantCancel"));
    connect(cancel, &QPushButton::clicked, this, &VariantDialog::reject);
    _save = buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), QDialogButtonBox::ActionRole);
    _save->setObjectName(QStringLiteral("variantSave"));
    _save->setDefault(true);
    connect(_save, &QPushButton::clicked, this, &VariantDialog::save);
    offerOnlyWhenWritable(_save, _db);
    // A fixed width of 400 with the height the laid-out fields ask for.
    resize(400, sizeHint().height());
    if (!variant)
        _label->setFocus();
}

// As in ItemDialog: Cancel and Escape wait for a running write, while finish(None) goes to
// QDialog::reject directly.
void VariantDialog::reject()
{
    if (_saving)
        return;
    QDialog::reject();
}

void VariantDialog::finish(Outcome outcome)
{
    finishItemDialog(this, _saving, _outcome, outcome);
}

void VariantDialog::save()
{
    if (_saving)
        return;
    // Both checks run before focusFirstError, so both errors show at once; the label has no check
    // or error line of its own.
    const bool price = checkNumberField(_price, _priceError);
    const bool stock = checkNumberField(_inventory, _inventoryError);
    if (!focusFirstError({{price, _price}, {stock, _inventory}}))
        return;
    const std::optional<Item> record = variantFromFields(_parent, _variant, _label->text(), _price->text(),
                                                         _inventory->text(), _barcode->text());
    if (!record) {
        // Closing as a cancel means the screen neither reloads nor deletes.
        finish(Outcome::None); // a blank label saves nothing, without a word
        return;
    }
    saveItemRecord(_db, this, _save, _saving, *record, [this] { finish(Outcome::Saved); });
}

// Opens over the shell with the parent's name in the header; the list starts on its empty page
// until load() fills it.
ItemVariantsScreen::ItemVariantsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                       const Item &parent, QWidget *parentWidget)
    : ScreenBase({db, session, settings}, Placement::OverShell, parentWidget), _parent(parent)
{
    setObjectName(QStringLiteral("itemVariantsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    addHeader(layout, L10n::t(QStringLiteral("variants")) + QStringLiteral(": ") + parent.name,
              QStringLiteral("variants"));

    const RowListArea parts =
        addRowListArea(this, layout, QStringLiteral("variantsList"), L10n::t(QStringLiteral("noVariants")),
                       QStringLiteral("variantsEmpty"), QStringLiteral("plus"), QStringLiteral("variantsAdd"),
                       L10n::t(QStringLiteral("addVariant")));
    _stack = parts.stack;
    _list = parts.list;
    _empty = parts.empty;
    // The empty page stays up until the first load answers, and for good when the parent has no
    // id.
    _stack->setCurrentWidget(_empty);
    connect(parts.add, &QToolButton::clicked, this, [this] { edit(std::nullopt); });
    offerRowWritesOnlyWhenWritable(parts, _db);
    // `row` indexes _variants because present() adds rows in the same order; an index out of range
    // is ignored.
    connect(_list, &RowList::rowChosen, this, [this](int row) {
        if (row >= 0 && row < _variants.size())
            edit(_variants[row]);
    });
    setFocusTarget(_list);
    load();
}

void ItemVariantsScreen::load()
{
    // A parent without an id has no stored variants to ask for.
    if (!_parent.id)
        return;
    loadFrom(_db.itemVariants(*_parent.id), [this](const QList<Item> &variants) { present(variants); });
}

void ItemVariantsScreen::present(const QList<Item> &variants)
{
    // Kept in step with the rows for rowChosen; a variant without an id gets 0 in IdRole.
    _variants = variants;
    _list->beginRows();
    for (const Item &v : variants) {
        QListWidgetItem *row = _list->addRow(v.variantLabel, money(v.price));
        row->setData(RowList::IdRole, QVariant::fromValue<qlonglong>(v.id.value_or(0)));
    }
    _list->endRows();
    // The cast gives both branches the type QWidget*, which the conditional operator needs.
    _stack->setCurrentWidget(variants.isEmpty() ? static_cast<QWidget *>(_empty) : _list);
}

void ItemVariantsScreen::edit(const std::optional<Item> &variant)
{
    // Refused while the screen is busy, so a second tap cannot open another dialog.
    if (!beginBusy())
        return;
    auto *dialog = new VariantDialog(_db, _parent, variant, this);
    // The dialog's result code is ignored; outcome() decides, with None as the default.
    settle(openForResult<VariantDialog::Outcome>(
               dialog, [](QDialog *d, int) { return static_cast<VariantDialog *>(d)->outcome(); },
               VariantDialog::Outcome::None),
           this, [this, variant](VariantDialog::Outcome outcome) {
               // Busy ends first, before the follow-up load or delete starts.
               endBusy();
               if (outcome == VariantDialog::Outcome::Saved)
                   load();
               else if (outcome == VariantDialog::Outcome::Delete && variant)
                   remove(*variant);
           });
}

void ItemVariantsScreen::remove(const Item &variant)
{
    // A variant without an id was never stored, so there is nothing to delete.
    if (!variant.id)
        return;
    // The id is copied so the delete lambda does not depend on `variant`; a successful delete
    // reloads the list.
    const qint64 id = *variant.id;
    // No confirmation: a variant is quickly made again.
    deleteListed(
        this, _db, _session, QStringLiteral("deleteItem"), QString(), busyFlag(),
        [this, id] { return _db.deleteItem(id); }, [this] { load(); });
}
