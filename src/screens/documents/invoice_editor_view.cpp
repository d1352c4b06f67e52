/*
 * Lays out the invoice editor screen and redraws it from `_draft`. `build` creates the header
 * actions and a scroll area. The area holds a warning note, then `_editable` with every input
 * (quick-sale panel, type switch, customer and date cards, scan field, rows, reverse charge,
 * totals, payments), then the save button. Each handler writes into `_draft` first and then calls
 * `refreshChrome` or the cheaper `refreshTotals`. `refreshChrome` redraws what depends on type,
 * scan mode, reverse charge and promotion, then runs `refreshQuickPanel`, `refreshTotals` and
 * `refreshSaveEnabled` in that order. `refreshTotals` stores the pricing in `_amounts`, which the
 * payment code also reads for its prefilled amounts.
 */
#include "screens/documents/invoice_editor.h"

#include "base/answer.h"
#include "reference/business_country.h"
#include "customer_display/customer_display.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "reports/promotion_summary.h"
#include "sales/sale_recording.h"
#include "screens/documents/invoice_editor_parts.h"
#include "screens/documents/invoice_editor_support.h"
#include "screens/shell/document_routes.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "reference/vat_rate_choice.h"
#include "widgets/barcode_scanner_screen.h"
#include "widgets/customer_form.h"
#include "widgets/default_focus.h"
#include "widgets/editor_icons.h"
#include "widgets/gift_card_lookup.h"
#include "widgets/item_picker.h"
#include "widgets/mnemonic_text.h"
#include "widgets/payment_method_field.h"
#include "widgets/permission_prompt.h"
#include "widgets/quick_sale_editor.h"
#include "widgets/quick_sale_tiles.h"
#include "widgets/screen_header.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/vat_rate_field.h"
#include "widgets/write_actions.h"
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using sales::DraftPayment;
using sales::DraftRow;
using sales::NumberText;
using namespace editorui;

// The layout of the editor and its redraws.

// ---------------------------------------------------------------- building

void InvoiceEditorScreen::build()
{
    setObjectName(QStringLiteral("invoiceEditor"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 0);
    // The header's back arrow goes through `closeScreen`, which does nothing while a save is busy,
    // so the write's answers still reach this screen.
    _header = addHeader(outer, t("newInvoice"), QStringLiteral("invoiceEditor"));
    _quickToggle =
        headerButton(QStringLiteral("editorQuickSaleToggle"), EditorIcon::GridOutlined, t("quickSale"));
    _scanToggle =
        headerButton(QStringLiteral("editorScanToggle"), EditorIcon::ScannerOutline, t("scanBarcode"));
    _saveAction = headerButton(QStringLiteral("editorSaveAction"), EditorIcon::Check, t("save"));
    _header->addAction(_quickToggle);
    _header->addAction(_scanToggle);
    _header->addAction(_saveAction);
    _header->setOnBack([this] { closeScreen(); });

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("editorScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    // The column is filled first and handed to the scroll area at the end; with
    // `setWidgetResizable` the scroll area resizes it to its viewport.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(10);

    // The note sits outside `_editable`, so it is not greyed out when a save disables the inputs;
    // it starts hidden.
    _note = new QLabel(content);
    _note->setObjectName(QStringLiteral("editorNote"));
    _note->setWordWrap(true);
    _note->setStyleSheet(theme::sheet(
        QStringLiteral("QLabel { background: @warningContainer; color: @onWarningContainer; padding: 10px; "
                       "border-radius: 6px; }")));
    _note->hide();
    column->addWidget(_note);

    // Every input lives under `_editable`: `save` disables this one widget for the whole write,
    // and `endSave` enables it again unless `_readOnly`.
    _editable = new QWidget(content);
    auto *body = new QVBoxLayout(_editable);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    column->addWidget(_editable);

    // 1. The quick-sale panel.
    _quickPanel = new QWidget(_editable);
    auto *quickLayout = new QVBoxLayout(_quickPanel);
    quickLayout->setContentsMargins(0, 0, 0, 0);
    // The order of `addWidget` below makes page 0 the tile grid and page 1 the card shown when
    // there are no tiles.
    _quickStack = new QStackedWidget(_quickPanel);
    auto *withTiles = new QWidget(_quickStack);
    auto *withTilesLayout = new QVBoxLayout(withTiles);
    withTilesLayout->setContentsMargins(0, 0, 0, 0);
    auto *quickHeader = new QHBoxLayout;
    quickHeader->addWidget(sectionTitle(t("quickSale"), withTiles), 1);
    auto *editTiles = new QPushButton(editorIcon(EditorIcon::Edit), mnemonicSafe(t("edit")), withTiles);
    editTiles->setObjectName(QStringLiteral("quickSaleEdit"));
    editTiles->setFlat(true);
    quickHeader->addWidget(editTiles);
    withTilesLayout->addLayout(quickHeader);
    _tiles = new QuickSaleTileGrid(withTiles);
    withTilesLayout->addWidget(_tiles);
    auto *noTiles = card(_quickStack);
    auto *noTilesLayout = new QHBoxLayout(noTiles);
    auto *gridIcon = new QLabel(noTiles);
    gridIcon->setPixmap(editorIcon(EditorIcon::GridOutlined).pixmap(24, 24));
    noTilesLayout->addWidget(gridIcon);
    auto *noTilesText = new QLabel(t("noQuickSaleItems"), noTiles);
    noTilesText->setObjectName(QStringLiteral("quickSaleNone"));
    noTilesText->setWordWrap(true);
    noTilesLayout->addWidget(noTilesText, 1);
    auto *editEmpty = new QPushButton(editorIcon(EditorIcon::Edit), mnemonicSafe(t("edit")), noTiles);
    editEmpty->setObjectName(QStringLiteral("quickSaleEditEmpty"));
    editEmpty->setFlat(true);
    noTilesLayout->addWidget(editEmpty);
    _quickStack->addWidget(withTiles);
    _quickStack->addWidget(noTiles);
    quickLayout->addWidget(_quickStack);
    body->addWidget(_quickPanel);
    // Both edit buttons, the one above the tiles and the one in the empty card, open the same
    // quick-sale editor.
    connect(editTiles, &QPushButton::clicked, this, &InvoiceEditorScreen::editQuickSale);
    connect(editEmpty, &QPushButton::clicked, this, &InvoiceEditorScreen::editQuickSale);
    offerOnlyWhenWritable(editTiles, _db);
    offerOnlyWhenWritable(editEmpty, _db);
    connect(_tiles, &QuickSaleTileGrid::tileChosen, this, &InvoiceEditorScreen::addFromQuickSale);

    // 2. The type switch: two joined segments.
    auto *types = new QHBoxLayout;
    types->setSpacing(0);
    _typeInvoice = new QPushButton(mnemonicSafe(t("invoice")), _editable);
    _typeInvoice->setObjectName(QStringLiteral("editorTypeInvoice"));
    _typeReceipt = new QPushButton(mnemonicSafe(t("receipt")), _editable);
    _typeReceipt->setObjectName(QStringLiteral("editorTypeReceipt"));
    // The group is exclusive, so one click unchecks the other segment; `refreshChrome` briefly
    // lifts this to show a return with neither checked.
    _typeGroup = new QButtonGroup(this);
    for (QPushButton *b : {_typeInvoice, _typeReceipt}) {
        b->setCheckable(true);
        // Without autoDefault, Enter on a focused segment does not click it; only the save button
        // answers Enter.
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _typeGroup->addButton(b);
        types->addWidget(b);
    }
    body->addLayout(types);
    // The click writes `docType` and then redraws from the draft, so the checked state always
    // follows `_draft` rather than the button alone.
    connect(_typeInvoice, &QPushButton::clicked, this, [this] {
        _draft.docType = QStringLiteral("invoice");
        refreshChrome();
    });
    connect(_typeReceipt, &QPushButton::clicked, this, [this] {
        _draft.docType = QStringLiteral("receipt");
        refreshChrome();
    });

    // 3. The customer card.
    _customerCard = new ClickableCard(_editable);
    _customerCard->setObjectName(QStringLiteral("editorCustomerCard"));
    auto *customerLayout = new QHBoxLayout(_customerCard);
    auto *personIcon = new QLabel(_customerCard);
    personIcon->setPixmap(editorIcon(EditorIcon::Person).pixmap(24, 24));
    customerLayout->addWidget(personIcon);
    auto *customerTexts = new QVBoxLayout;
    customerTexts->setSpacing(0);
    _customerTitle = new QLabel(_customerCard);
    _customerTitle->setObjectName(QStringLiteral("editorCustomerName"));
    // Plain text, so a customer name with markup characters shows exactly as stored.
    _customerTitle->setTextFormat(Qt::PlainText);
    // The same demi-bold font is reused for the date title below.
    QFont semi = _customerTitle->font();
    semi.setWeight(QFont::DemiBold);
    _customerTitle->setFont(semi);
    customerTexts->addWidget(_customerTitle);
    customerTexts->addWidget(new QLabel(t("customer"), _customerCard));
    customerLayout->addLayout(customerTexts, 1);
    auto *change = new QPushButton(mnemonicSafe(t("change")), _customerCard);
    change->setObjectName(QStringLiteral("editorCustomerChange"));
    change->setFlat(true);
    change->setAutoDefault(false);
    customerLayout->addWidget(change);
    body->addWidget(_customerCard);
    _customerCard->setOnClick([this] { pickCustomer(); });
    connect(change, &QPushButton::clicked, this, &InvoiceEditorScreen::pickCustomer);

    // 4. The date card.
    _dateCard = new ClickableCard(_editable);
    _dateCard->setObjectName(QStringLiteral("editorDateCard"));
    auto *dateLayout = new QHBoxLayout(_dateCard);
    auto *calendarIcon = new QLabel(_dateCard);
    calendarIcon->setPixmap(editorIcon(EditorIcon::Calendar).pixmap(24, 24));
    dateLayout->addWidget(calendarIcon);
    auto *dateTexts = new QVBoxLayout;
    dateTexts->setSpacing(0);
    _dateTitle = new QLabel(_dateCard);
    _dateTitle->setObjectName(QStringLiteral("editorDate"));
    _dateTitle->setFont(semi);
    dateTexts->addWidget(_dateTitle);
    dateTexts->addWidget(new QLabel(t("date"), _dateCard));
    dateLayout->addLayout(dateTexts, 1);
    body->addWidget(_dateCard);
    _dateCard->setOnClick([this] { pickDate(); });

    // 5. The scan field.
    _scanField = new QLineEdit(_editable);
    _scanField->setObjectName(QStringLiteral("editorScanField"));
    _scanField->setPlaceholderText(t("scanBarcode"));
    _scanField->addAction(editorIcon(EditorIcon::ScannerOutline), QLineEdit::LeadingPosition);
    QAction *camera = _scanField->addAction(editorIcon(EditorIcon::Camera), QLineEdit::TrailingPosition);
    camera->setObjectName(QStringLiteral("editorScanCamera"));
    camera->setToolTip(t("scanBarcode"));
    _scanField->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: 8px; "
                       "padding: 6px; }"));
    _scanField->hide();
    body->addWidget(_scanField);
    // Return passes the whole field text as one scanned code.
    connect(_scanField, &QLineEdit::returnPressed, this, [this] { handleScannedCode(_scanField->text()); });
    connect(camera, &QAction::triggered, this, [this] {
        // A dismissed camera scanner answers none, and then nothing is added.
        settle(showBarcodeScanner(this), this, [this](const std::optional<QString> &code) {
            if (code)
                handleScannedCode(*code);
        });
    });

    // 6. The rows.
    body->addWidget(sectionTitle(t("navItems"), _editable));
    // Holds the line cards; it starts empty here.
    _rowsLayout = new QVBoxLayout;
    _rowsLayout->setSpacing(8);
    body->addLayout(_rowsLayout);

    // 7. New row, from the item list.
    auto *adders = new QHBoxLayout;
    auto *newRow = new QPushButton(editorIcon(EditorIcon::Plus), mnemonicSafe(t("newItemRow")), _editable);
    newRow->setObjectName(QStringLiteral("editorNewRow"));
    newRow->setAutoDefault(false);
    _fromList = new QPushButton(editorIcon(EditorIcon::List), mnemonicSafe(t("pickFromList")), _editable);
    _fromList->setObjectName(QStringLiteral("editorFromList"));
    _fromList->setAutoDefault(false);
    adders->addWidget(newRow);
    adders->addWidget(_fromList);
    body->addLayout(adders);
    connect(newRow, &QPushButton::clicked, this, &InvoiceEditorScreen::addBlankRow);
    connect(_fromList, &QPushButton::clicked, this, &InvoiceEditorScreen::addFromList);

    // 8. The reverse charge.
    _reverseCard = card(_editable);
    _reverseCard->setObjectName(QStringLiteral("editorReverseCard"));
    // Needed so the Window colour that `refreshChrome` puts in this card's palette is actually
    // painted.
    _reverseCard->setAutoFillBackground(true);
    auto *reverseLayout = new QVBoxLayout(_reverseCard);
    _reverseSwitch = new QCheckBox(mnemonicSafe(t("reverseCharge")), _reverseCard);
    _reverseSwitch->setObjectName(QStringLiteral("editorReverseCharge"));
    reverseLayout->addWidget(_reverseSwitch);
    _reverseNote = new QLabel(_reverseCard);
    _reverseNote->setObjectName(QStringLiteral("editorReverseChargeNote"));
    _reverseNote->setWordWrap(true);
    reverseLayout->addWidget(_reverseNote);
    body->addWidget(_reverseCard);
    // `clicked` fires only on a user click, not on the `setChecked` in `refreshChrome`, so redraws
    // never write an override into the draft.
    connect(_reverseSwitch, &QCheckBox::clicked, this, [this](bool on) {
        // From now on the customer no longer decides for this screen.
        _draft.reverseChargeOverride = on;
        refreshChrome();
    });

    // 9. and 10. Totals and payments.
    buildTotals(body);
    buildPayments(body);

    // The save button is a child of `content`, not `_editable`, so disabling the inputs leaves it
    // alone; `refreshSaveEnabled` alone decides its state.
    _save = new QPushButton(editorIcon(EditorIcon::Check), mnemonicSafe(t("save")), content);
    _save->setObjectName(QStringLiteral("editorSave"));
    offerOnlyWhenWritable(_save, _db);
    offerOnlyWhenWritable(_saveAction, _db);
    _save->setMinimumHeight(44);
    // Enter on the focused button saves, like a click.
    _save->setAutoDefault(true);
    _save->setStyleSheet(QStringLiteral("QPushButton { background: palette(highlight); color: "
                                        "palette(highlighted-text); border-radius: 8px; font-weight: bold; } "
                                        "QPushButton:disabled { background: palette(mid); }"));
    column->addWidget(_save);
    keepClearOfToasts(_save);
    column->addStretch(1);
    _scroll->setWidget(content);
    outer->addWidget(_scroll, 1);

    connect(_quickToggle, &QToolButton::clicked, this, &InvoiceEditorScreen::toggleQuickSale);
    connect(_scanToggle, &QToolButton::clicked, this, &InvoiceEditorScreen::toggleScanMode);
    connect(_saveAction, &QToolButton::clicked, this, &InvoiceEditorScreen::save);
    connect(_save, &QPushButton::clicked, this, &InvoiceEditorScreen::save);

    // Decides where focus returns: the scan field in scan mode while it is enabled, otherwise
    // "pick from list" while the inputs are enabled, otherwise the save button.
    setFocusTarget([this]() -> QWidget * {
        if (_scanMode && _scanField->isEnabled())
            return _scanField;
        return _fromList->isEnabled() ? static_cast<QWidget *>(_fromList) : _save;
    });
}

namespace {

// The line under an amount field that says why it counts otherwise than typed.
QLabel *fieldNote(const QString &name, QWidget *parent)
{
    // Hidden until `showNote` gives it text; plain text so a message or amount is never read as
    // markup, and red through the palette's WindowText.
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette warn = l->palette();
    warn.setColor(QPalette::WindowText, theme::error);
    l->setPalette(warn);
    l->hide();
    return l;
}

void showNote(QLabel *note, const QString &text)
{
    // Comparing first skips a `setText` and its relayout when a keystroke leaves the message
    // unchanged; an empty text hides the note.
    if (note->text() != text)
        note->setText(text);
    note->setVisible(!text.isEmpty());
}

} // namespace

void InvoiceEditorScreen::buildTotals(QVBoxLayout *into)
{
    auto *totals = card(_editable);
    totals->setObjectName(QStringLiteral("editorTotals"));
    auto *layout = new QVBoxLayout(totals);
    // Builds one label-and-value line of the totals card, the label taking the spare width.
    const auto pair = [totals](const QString &label, QWidget *value) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label, totals), 1);
        row->addWidget(value);
        return row;
    };
    _subtotal = new QLabel(totals);
    _subtotal->setObjectName(QStringLiteral("editorSubtotal"));
    layout->addLayout(pair(t("subtotal"), _subtotal));

    _discount = new QLineEdit(totals);
    _discount->setObjectName(QStringLiteral("editorDiscount"));
    _discount->setPlaceholderText(QStringLiteral("0"));
    _discount->setAlignment(Qt::AlignRight);
    // Only a hint for on-screen keyboards; any typed text still reaches `_draft.discount.text`,
    // and the note below explains what counts.
    _discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _discount->setMaximumWidth(140);
    layout->addLayout(pair(t("discount"), _discount));
    _discountNote = fieldNote(QStringLiteral("editorDiscountNote"), totals);
    layout->addWidget(_discountNote);
    // `textEdited` comes only from typing, not from `setText`, so a redraw that sets the field
    // cannot loop back into the draft.
    connect(_discount, &QLineEdit::textEdited, this, [this](const QString &text) {
        _draft.discount.text = text;
        refreshTotals();
    });

    // The choices of a new document.
    _promotionArea = new QWidget(totals);
    auto *promo = new QVBoxLayout(_promotionArea);
    promo->setContentsMargins(0, 0, 0, 0);
    _applyPromotion =
        new QPushButton(editorIcon(EditorIcon::Tag), mnemonicSafe(t("applyPromotion")), _promotionArea);
    _applyPromotion->setObjectName(QStringLiteral("editorApplyPromotion"));
    _applyPromotion->setFlat(true);
    _applyPromotion->setAutoDefault(false);
    promo->addWidget(_applyPromotion, 0, Qt::AlignLeft);
    _promotionChosen = new QWidget(_promotionArea);
    auto *chosen = new QHBoxLayout(_promotionChosen);
    chosen->setContentsMargins(0, 0, 0, 0);
    _promotionLabel = new QLabel(_promotionChosen);
    _promotionLabel->setObjectName(QStringLiteral("editorPromotionLabel"));
    _promotionLabel->setTextFormat(Qt::PlainText);
    _promotionLabel->setWordWrap(true);
    chosen->addWidget(_promotionLabel, 1);
    auto *clear = new QToolButton(_promotionChosen);
    clear->setObjectName(QStringLiteral("editorClearPromotion"));
    clear->setIcon(editorIcon(EditorIcon::Close));
    clear->setAutoRaise(true);
    chosen->addWidget(clear);
    promo->addWidget(_promotionChosen);
    _redeemPoints = new QCheckBox(_promotionArea);
    _redeemPoints->setObjectName(QStringLiteral("editorRedeemPoints"));
    promo->addWidget(_redeemPoints);
    _redeemPunchCard = new QCheckBox(mnemonicSafe(t("freeItemEarned")), _promotionArea);
    _redeemPunchCard->setObjectName(QStringLiteral("editorRedeemPunchCard"));
    promo->addWidget(_redeemPunchCard);
    layout->addWidget(_promotionArea);
    connect(_applyPromotion, &QPushButton::clicked, this, &InvoiceEditorScreen::applyPromotion);
    // Clearing drops the promotion and its eligible items together, then needs the full
    // `refreshChrome` so the apply button comes back.
    connect(clear, &QToolButton::clicked, this, [this] {
        _draft.promotion.reset();
        _draft.eligibleItemIds.clear();
        refreshChrome();
    });
    // The box's checked state is set back from the draft by `refreshTotals`, so the draft stays
    // the one source of truth.
    connect(_redeemPoints, &QCheckBox::clicked, this, [this](bool on) {
        _draft.redeemPoints = on;
        refreshTotals();
    });
    connect(_redeemPunchCard, &QCheckBox::clicked, this, [this](bool on) {
        _draft.redeemPunchCard = on;
        refreshTotals();
    });

    // Rewards and tax rows, as many as the amounts call for.
    _extraRows = new QGridLayout;
    _extraRows->setColumnStretch(0, 1);
    layout->addLayout(_extraRows);

    auto *divider = new QFrame(totals);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    _total = new QLabel(totals);
    _total->setObjectName(QStringLiteral("editorTotal"));
    auto *totalLabel = new QLabel(t("total"), totals);
    emphasise(totalLabel, true);
    emphasise(_total, true);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(totalLabel, 1);
    totalRow->addWidget(_total);
    layout->addLayout(totalRow);

    _tip = new QLineEdit(totals);
    _tip->setObjectName(QStringLiteral("editorTip"));
    _tip->setPlaceholderText(QStringLiteral("0"));
    _tip->setAlignment(Qt::AlignRight);
    _tip->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _tip->setMaximumWidth(140);
    layout->addLayout(pair(t("tip"), _tip));
    _tipNote = fieldNote(QStringLiteral("editorTipNote"), totals);
    layout->addWidget(_tipNote);
    connect(_tip, &QLineEdit::textEdited, this, [this](const QString &text) {
        _draft.tip.text = text;
        refreshTotals();
    });

    // Shown only when the tip is above zero; it then shows total plus tip.
    _collectRow = new QWidget(totals);
    auto *collectLayout = new QVBoxLayout(_collectRow);
    collectLayout->setContentsMargins(0, 0, 0, 0);
    auto *divider2 = new QFrame(_collectRow);
    divider2->setFrameShape(QFrame::HLine);
    collectLayout->addWidget(divider2);
    auto *collectLine = new QHBoxLayout;
    auto *collectLabel = new QLabel(t("amountToCollect"), _collectRow);
    emphasise(collectLabel, true);
    _collect = new QLabel(_collectRow);
    _collect->setObjectName(QStringLiteral("editorAmountToCollect"));
    emphasise(_collect, true);
    collectLine->addWidget(collectLabel, 1);
    collectLine->addWidget(_collect);
    collectLayout->addLayout(collectLine);
    layout->addWidget(_collectRow);
    into->addWidget(totals);
}

void InvoiceEditorScreen::buildPayments(QVBoxLayout *into)
{
    auto *payments = card(_editable);
    payments->setObjectName(QStringLiteral("editorPayments"));
    auto *layout = new QVBoxLayout(payments);
    layout->addWidget(sectionTitle(t("payment"), payments));
    // Filled by `rebuildPayments`, which replaces all payment rows at once.
    _paymentsLayout = new QVBoxLayout;
    _paymentsLayout->setSpacing(8);
    layout->addLayout(_paymentsLayout);
    auto *add = new QPushButton(editorIcon(EditorIcon::Plus), mnemonicSafe(t("addPayment")), payments);
    add->setObjectName(QStringLiteral("editorAddPayment"));
    add->setFlat(true);
    add->setAutoDefault(false);
    layout->addWidget(add, 0, Qt::AlignLeft);
    connect(add, &QPushButton::clicked, this, &InvoiceEditorScreen::addPaymentRow);
    auto *status = new QHBoxLayout;
    // `refreshTotals` sets this label to either change due or remaining to collect.
    _statusLabel = new QLabel(payments);
    _statusLabel->setObjectName(QStringLiteral("editorPaymentStatusLabel"));
    _statusAmount = new QLabel(payments);
    _statusAmount->setObjectName(QStringLiteral("editorPaymentStatus"));
    status->addWidget(_statusLabel, 1);
    status->addWidget(_statusAmount);
    layout->addLayout(status);
    into->addWidget(payments);
}

// ---------------------------------------------------------------- redraws

void InvoiceEditorScreen::refreshChrome()
{
    _customerTitle->setText(customerLabel());
    _dateTitle->setText(dateStr(_draft.date));
    _typeInvoice->setChecked(_draft.docType == QLatin1String("invoice"));
    _typeReceipt->setChecked(_draft.docType == QLatin1String("receipt"));
    // A return matches neither segment, and an exclusive group refuses to uncheck its checked
    // button, so exclusivity is off just long enough to clear both.
    if (_draft.docType != QLatin1String("invoice") && _draft.docType != QLatin1String("receipt")) {
        // A return matches neither segment.
        _typeGroup->setExclusive(false);
        _typeInvoice->setChecked(false);
        _typeReceipt->setChecked(false);
        _typeGroup->setExclusive(true);
    }

    _scanField->setVisible(_scanMode);
    _scanToggle->setIcon(editorIcon(_scanMode ? EditorIcon::BarcodeReader : EditorIcon::ScannerOutline));

    // The card shows only for a business country in the EU; the note says whether the draft's data
    // triggered the reverse charge or just gives the hint.
    const bool rc = reverseCharge();
    _reverseCard->setVisible(isEuCountry(_rules.businessCountryCode));
    _reverseSwitch->setChecked(rc);
    _reverseNote->setText(sales::reverseChargeDetected(_draft, _rules) ? t("reverseChargeDetected")
                                                                       : t("reverseChargeHint"));
    // Starts from the screen palette each time, so turning the reverse charge off brings back the
    // plain background; when on, Window becomes the Highlight colour lightened to 185 %.
    QPalette highlight = palette();
    if (rc) {
        QColor container = palette().color(QPalette::Highlight);
        container = container.lighter(185);
        highlight.setColor(QPalette::Window, container);
    }
    _reverseCard->setPalette(highlight);
    // Card i shows row i; rates can be chosen only without the reverse charge and outside
    // read-only mode.
    for (int i = 0; i < _cards.size(); ++i)
        _cards[i]->setRate(_draft.rows[i].taxPercent, !rc && !_readOnly);

    _promotionArea->setVisible(_draft.isNew());
    _applyPromotion->setVisible(!_draft.promotion);
    _promotionChosen->setVisible(_draft.promotion.has_value());
    // Reads as "Promotion: name (summary)" from the localised word, the promotion's name and its
    // summary.
    if (_draft.promotion)
        _promotionLabel->setText(t("promotion") + QStringLiteral(": ") + _draft.promotion->name +
                                 QStringLiteral(" (") + promotionSummary(*_draft.promotion) +
                                 QStringLiteral(")"));
    // Totals come after the chrome so they use the reverse charge and promotion just drawn; the
    // save state comes last.
    refreshQuickPanel();
    refreshTotals();
    refreshSaveEnabled();
}

// Label pairs are made on demand and never removed; rows past the last one used are hidden by
// `refreshTotals`. Example: a promotion and two tax rates fill indexes 0 to 2; a later redraw with
// one rate uses index 0 only, and 1 and 2 are hidden.
void InvoiceEditorScreen::setTotalRow(int index, const QString &name, const QString &label,
                                      const QString &amount)
{
    // Pairs are appended in order, so grid row and list index are always equal.
    while (_extraLabels.size() <= index) {
        auto *l = new QLabel(_editable);
        auto *v = new QLabel(_editable);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int row = int(_extraLabels.size());
        _extraRows->addWidget(l, row, 0);
        _extraRows->addWidget(v, row, 1);
        _extraLabels << qMakePair(l, v);
    }
    QLabel *l = _extraLabels[index].first;
    QLabel *v = _extraLabels[index].second;
    // The object name is set on every call because a slot may hold a different kind of row on each
    // redraw; hidden slots get an empty name.
    v->setObjectName(name);
    // Unchanged texts are not set again, sparing a relayout on each keystroke.
    if (l->text() != label)
        l->setText(label);
    if (v->text() != amount)
        v->setText(amount);
    l->setVisible(true);
    v->setVisible(true);
}

void InvoiceEditorScreen::refreshTotals()
{
    // Kept in `_amounts` so the payment code prefills new and gift-card rows from the latest
    // pricing.
    _amounts = sales::pricingOf(_draft, _rules);
    const sales::PricingResult &a = _amounts;
    // Every redraw shows each row's rate: a "Custom…" left without a typed rate goes back to the
    // rate the row counts, and a typed rate of the country's list becomes its entry. Only a field
    // on "Custom…" can differ from its row (any other entry is the rate it set), so only those
    // are redrawn on a keystroke; refreshChrome redraws them all.
    const bool ratesOpen = !reverseCharge() && !_readOnly;
    for (int i = 0; i < _cards.size(); ++i)
        if (_cards[i]->rateField()->selectedKey() == kVatCustomKey)
            _cards[i]->setRate(_draft.rows[i].taxPercent, ratesOpen);
    _subtotal->setText(money(a.subtotal));

    // The switches of a new document, shown as the loyalty state allows.
    const bool isNew = _draft.isNew();
    // Points can be redeemed only on a new document, with a loyalty account, in "points" mode and
    // a balance above zero; the text shows the balance and the largest discount it allows.
    const bool points = isNew && _draft.loyaltyAccount && _settings.loyaltyMode == QLatin1String("points") &&
                        _draft.loyaltyAccount->pointsBalance > 0;
    _redeemPoints->setVisible(points);
    if (points)
        _redeemPoints->setText(mnemonicSafe(t("redeemPoints") + QStringLiteral(" (") +
                                            qtyStr(_draft.loyaltyAccount->pointsBalance) +
                                            QStringLiteral(") — -") + money(a.maxLoyaltyDiscount)));
    // The checked state follows the draft even while the box is hidden.
    _redeemPoints->setChecked(_draft.redeemPoints);
    _redeemPunchCard->setVisible(isNew && _settings.loyaltyMode == QLatin1String("punchcard") &&
                                 a.punchCardReady);
    _redeemPunchCard->setChecked(_draft.redeemPunchCard);

    // `n` counts the extra rows shown, in a fixed order: promotion, loyalty, punch card, then
    // either one reverse-charge tax row at zero or one row per rate.
    int n = 0;
    if (a.promotionDiscount > 0)
        setTotalRow(n++, QStringLiteral("editorPromotionDiscount"), t("promotion"),
                    QStringLiteral("- ") + money(a.promotionDiscount));
    if (a.loyaltyDiscount > 0)
        setTotalRow(n++, QStringLiteral("editorLoyaltyDiscount"), t("loyaltyDiscount"),
                    QStringLiteral("- ") + money(a.loyaltyDiscount));
    if (a.punchCardDiscount > 0)
        setTotalRow(n++, QStringLiteral("editorPunchCardDiscount"), t("freeItemEarned"),
                    QStringLiteral("- ") + money(a.punchCardDiscount));
    if (reverseCharge()) {
        setTotalRow(n++, QStringLiteral("editorTaxReverseCharge"), t("reverseCharge"), money(0));
    } else {
        for (const auto &entry : a.taxByRate)
            setTotalRow(n++, QStringLiteral("editorTax_") + sales::rateText(entry.first),
                        t("tax") + QStringLiteral(" ") + sales::rateText(entry.first) + QStringLiteral("%"),
                        money(entry.second));
    }
    // Slots left over from an earlier, longer redraw are hidden and lose their names.
    for (int i = n; i < _extraLabels.size(); ++i) {
        _extraLabels[i].first->setVisible(false);
        _extraLabels[i].second->setVisible(false);
        _extraLabels[i].second->setObjectName(QString());
    }

    // A typed amount that counts otherwise says why, as it is typed.
    const double typedDiscount = _draft.discount.value();
    showNote(_discountNote, typedDiscount < 0 ? t("discountBelowZero")
                            : typedDiscount > a.manualDiscount
                                ? withError(QStringLiteral("discountCapped"), money(a.manualDiscount))
                                : QString());
    showNote(_tipNote, _draft.tip.value() < 0 ? t("tipBelowZero") : QString());

    _total->setText(money(a.total));
    const double tip = _draft.tipAmount();
    // The amount to collect adds the tip to the total, using `tipAmount` rather than the raw typed
    // value.
    _collectRow->setVisible(tip > 0);
    _collect->setText(money(a.total + tip));

    // The payment rows decide between change and remaining: `showsChange` compares them with total
    // and tip, and the matching amount is shown.
    const QList<sales::PendingPayment> pending = sales::pendingPaymentsOf(_draft);
    const bool change = sales::showsChange(a.total, tip, pending);
    _statusLabel->setText(change ? t("changeDue") : t("remainingToCollect"));
    _statusAmount->setText(
        money(change ? sales::changeOf(a.total, tip, pending) : sales::remainingOf(a.total, tip, pending)));
    // Emphasised when change is due or the remaining amount exceeds `kShownDifference`; the extra
    // 1e-9 keeps float noise at exactly that difference from counting.
    const bool strong =
        change || std::abs(sales::remainingOf(a.total, tip, pending)) > sales::kShownDifference + 1e-9;
    // The fonts are only reset when the emphasis flips, not on every keystroke.
    if (_statusAmount->font().bold() != strong) {
        emphasise(_statusLabel, strong);
        emphasise(_statusAmount, strong);
    }

    // The customer display gets row count, subtotal and total only when one is attached and turned
    // on.
    if (_display && displayOn())
        _display->pushTotals(_draft.rows.size(), a.subtotal, a.total);
}

void InvoiceEditorScreen::refreshSaveEnabled()
{
    // Both save buttons share one rule, the same one `save` checks first, so they are greyed while
    // a save runs, the draft loads or the customer is not ready.
    const bool on = !busy() && !_loading && _customerReady;
    _save->setEnabled(on);
    _saveAction->setEnabled(on);
}
