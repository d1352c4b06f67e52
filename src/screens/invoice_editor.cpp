/*
 * Edits a sale document (an invoice or a receipt), either new, stored, or read by id before it
 * opens. The constructor builds every widget once; `startNew` or `startStored` then fills
 * `_draft`, which holds the editor's state, while the line cards and payment rows mirror
 * `_draft.rows` and `_draft.payments` in the same order. Edits write straight into `_draft`, and
 * `refreshChrome` and `refreshTotals` redraw labels, totals, the customer display and the Save
 * buttons from it. Saving is a chain of answers: permission, then one item insert per kept
 * hand-typed row, then the document insert or update, then the screen closes; any failure goes to
 * `saveFailed`, which unlocks the form for another try.
 */
#include "screens/invoice_editor.h"

#include "business_country.h"
#include "customer_display/customer_display.h"
#include "db.h"
#include "format.h"
#include "l10n.h"
#include "promotion_summary.h"
#include "sales/sale_recording.h"
#include "screens/barcode_scanner_screen.h"
#include "screens/document_routes.h"
#include "screens/invoice_editor_parts.h"
#include "settings.h"
#include "staff_session.h"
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
#include "widgets/toast.h"
#include "widgets/vat_rate_field.h"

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

// Forwards to the `sales` function of the same name with the same arguments, so it gives the same
// answer at global scope.
bool isReverseChargeCandidate(const QString &vatId, const QString &homeCode)
{
    return sales::isReverseChargeCandidate(vatId, homeCode);
}

namespace {

// Method key compared against payment method keys in `methodsFor` and `paymentMethodChosen`;
// choosing it starts the gift-card lookup instead of just setting the method.
const QString kGiftCard = QStringLiteral("gift_card");

// Looks up a translation by a Latin-1 key literal through `L10n`.
QString t(const char *key)
{
    return L10n::t(QString::fromLatin1(key));
}

// `QString::replace` swaps every "{error}" in the translated text, so a text with the placeholder
// twice shows the message twice, and a text without it shows no message.
QString withError(const char *key, const QString &error)
{
    return t(key).replace(QStringLiteral("{error}"), error);
}

// The size is the parent's default font size times 1.1, so a 10 pt default gives an 11 pt bold
// title.
QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The button is made without a parent; the caller adds it to the header. The icon is fixed at 24
// by 24 pixels.
QToolButton *headerButton(const QString &name, EditorIcon icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(editorIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    return b;
}

// A styled-panel frame used for every grouped block of the form: no-tiles notice, reverse charge,
// totals and payments.
QFrame *card(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// The size comes from the application font, not the label's current font, so repeated calls never
// compound: with a 10 pt application font, on gives 12.5 pt bold and off gives 10 pt plain.
void emphasise(QLabel *label, bool on)
{
    QFont f = label->font();
    f.setBold(on);
    f.setPointSizeF(QApplication::font().pointSizeF() * (on ? 1.25 : 1.0));
    label->setFont(f);
}


} // namespace

// ---------------------------------------------------------------- opening

InvoiceEditorScreen::InvoiceEditorScreen(AppDb &db, ActiveStaffSession &session, const std::optional<Invoice> &doc,
                                         const InvoiceEditorOptions &options, QWidget *parent)
    : QWidget(parent), _db(db), _session(session),
      _settings(options.settings ? *options.settings : AppSettings::instance()),
      _display(options.display ? options.display : &CustomerDisplay::instance()), _clock(options.clock)
{
    // `build` must run first: both start functions write into widgets it creates, such as
    // `_header`, `_discount` and `_note`.
    build();
    if (doc)
        startStored(*doc);
    else
        startNew();
}

// Opens a document known only by its id: the form stays locked and Save stays off until the read
// answers.
InvoiceEditorScreen::InvoiceEditorScreen(AppDb &db, ActiveStaffSession &session, qint64 invoiceId,
                                         const InvoiceEditorOptions &options, QWidget *parent)
    : QWidget(parent), _db(db), _session(session),
      _settings(options.settings ? *options.settings : AppSettings::instance()),
      _display(options.display ? options.display : &CustomerDisplay::instance()), _clock(options.clock)
{
    build();
    // Checked by `save` and `refreshSaveEnabled`, so nothing can be saved over a document that is
    // not read yet.
    _loading = true;
    // A placeholder stored draft carrying the requested id until `startStored` replaces it with
    // the real document.
    _draft = sales::InvoiceDraft::fromStored(Invoice{});
    _draft.stored->id = invoiceId;
    _header->setTitle(t("editInvoice"));
    _editable->setEnabled(false);
    // With `_loading` set this turns both Save buttons off.
    refreshSaveEnabled();
    _db.invoice(invoiceId)
        .then(this,
              [this](const std::optional<Invoice> &doc) {
                  // Cleared before either branch, so a missing document also leaves nothing in a
                  // loading state while the screen closes.
                  _loading = false;
                  // A document that no longer exists gets a notice and the screen closes instead
                  // of showing an empty form.
                  if (!doc) {
                      showToast(this, t("editorDocumentMissing"));
                      closeScreen();
                      return;
                  }
                  _editable->setEnabled(true);
                  startStored(*doc);
              })
        .onFailed(this, [this] {
            // On a failed read `_loading` stays true, so the form stays disabled and both Save
            // buttons stay off; only the note explains why.
            _note->setText(withError("editorDocumentReadFailed", sales::errorMessage(std::current_exception())));
            _note->show();
        });
}

// `_display` is checked because the options may hand in no display object.
InvoiceEditorScreen::~InvoiceEditorScreen()
{
    // Whichever way the screen goes, the display thanks the customer.
    if (_display && displayOn())
        _display->pushTotals(0, 0, 0);
}

// Starts a blank sale dated by the screen's clock; the walk-in customer is filled in later from
// the database.
void InvoiceEditorScreen::startNew()
{
    // The rules are read from settings here, when the document starts, not at each recalculation.
    _rules = {_settings.businessCountryCode, _settings.loyaltyPointValueInCurrency, _settings.punchCardTarget};
    _defaultRate = sales::defaultTaxPercent(_rules.businessCountryCode);
    _draft = sales::InvoiceDraft{};
    // Taken from the injected clock rather than the system time directly, so the date follows
    // whatever clock the options supplied.
    _draft.date = nowFrom(_clock);
    _header->setTitle(t("newInvoice"));
    // The answer may come after the user has already picked a customer; the check below keeps that
    // pick.
    _db.defaultCustomer()
        .then(this,
              [this](const Customer &walkIn) {
                  // Only while nobody else was chosen meanwhile.
                  if (!_draft.customer) {
                      _draft.customer = walkIn;
                      refreshChrome();
                  }
              })
        .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
    // With no customer yet, `refreshLoyaltyAccount` clears the loyalty state; the rebuilds then
    // create no row cards (the draft is empty) and no payment rows unless the blank draft holds
    // some, and `refreshChrome` draws the totals for that state.
    loadQuickSaleItems();
    refreshLoyaltyAccount();
    rebuildRows();
    rebuildPayments();
    refreshChrome();
    // The customer display is opened in the configured currency only when the setting is on.
    if (displayOn())
        _display->ensureOpen(_settings.currency);
}

// Fills the editor from a stored document; returns open read-only, with the form, the quick-sale
// toggle and the scan toggle all disabled.
void InvoiceEditorScreen::startStored(const Invoice &doc)
{
    _rules = {_settings.businessCountryCode, _settings.loyaltyPointValueInCurrency, _settings.punchCardTarget};
    _defaultRate = sales::defaultTaxPercent(_rules.businessCountryCode);
    _draft = sales::InvoiceDraft::fromStored(doc);
    _header->setTitle(t("editInvoice"));
    // Every later edit entry point (`pickCustomer`, `pickDate`, `toggleScanMode`,
    // `addFromQuickSale`) checks this flag as well as the disabled widgets.
    _readOnly = _draft.isReturn();
    if (_readOnly) {
        _note->setText(t("editorReturnReadOnly"));
        _note->show();
        _editable->setEnabled(false);
        _quickToggle->setEnabled(false);
        _scanToggle->setEnabled(false);
    }
    // `setText` does not emit `textEdited`, so filling these fields does not write back into the
    // draft; the draft already holds the same text.
    _discount->setText(_draft.discount.text);
    _tip->setText(_draft.tip.text);
    // Only a document with a customer id waits for a read; one without keeps whatever customer
    // `fromStored` gave it and `_customerReady` is left as it was.
    if (doc.customerId) {
        // Save waits for the customer, so an early save can't lose it.
        _customerReady = false;
        // Copied before the asynchronous read so a deleted customer can still be shown under the
        // name the document stored.
        const QString storedName = doc.customerName;
        _db.customerById(*doc.customerId)
            .then(this,
                  [this, storedName](const std::optional<Customer> &c) {
                      if (c) {
                          _draft.customer = c;
                      } else {
                          // The row is gone: the document keeps its name, without an id.
                          Customer gone;
                          gone.name = storedName;
                          _draft.customer = gone;
                      }
                      // Setting this and then calling `refreshChrome` is what turns Save back on
                      // through `refreshSaveEnabled`.
                      _customerReady = true;
                      refreshChrome();
                  })
            .onFailed(this, [this] {
                // On failure `_customerReady` stays false, so Save stays off and the note says
                // why.
                _note->setText(
                    withError("editorCustomerReadFailed", sales::errorMessage(std::current_exception())));
                _note->show();
            });
    }
    // Cards are created before `loadLinePhotos`, which walks the cards and needs them to exist.
    rebuildRows();
    loadLinePhotos();
    rebuildPayments();
    loadQuickSaleItems();
    refreshChrome();
    if (displayOn())
        _display->ensureOpen(_settings.currency);
}

// Read from settings at each call, so the destructor and `refreshTotals` follow the setting as it
// stands then.
bool InvoiceEditorScreen::displayOn() const
{
    return _settings.customerDisplayEnabled;
}

// ---------------------------------------------------------------- building

void InvoiceEditorScreen::build()
{
    // The object names given throughout let code elsewhere find each widget by name.
    setObjectName(QStringLiteral("invoiceEditor"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 0);
    // The three header buttons are added in this order: quick sale, scan, save.
    _header = new ScreenHeader(t("newInvoice"), this, QStringLiteral("invoiceEditor"));
    _quickToggle = headerButton(QStringLiteral("editorQuickSaleToggle"), EditorIcon::GridOutlined, t("quickSale"));
    _scanToggle = headerButton(QStringLiteral("editorScanToggle"), EditorIcon::ScannerOutline, t("scanBarcode"));
    _saveAction = headerButton(QStringLiteral("editorSaveAction"), EditorIcon::Check, t("save"));
    _header->addAction(_quickToggle);
    _header->addAction(_scanToggle);
    _header->addAction(_saveAction);
    // Back goes through `closeScreen`, the same single exit as a finished save.
    _header->setOnBack([this] { closeScreen(); });
    outer->addWidget(_header);

    // Everything below the header scrolls; `setWidgetResizable` lets the content column take the
    // scroll area's width.
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("editorScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(10);

    // Hidden until a message needs showing: a return being read-only, or a failed read of the
    // document or its customer.
    _note = new QLabel(content);
    _note->setObjectName(QStringLiteral("editorNote"));
    _note->setWordWrap(true);
    _note->setStyleSheet(QStringLiteral("QLabel { background: #fff4e5; color: #5f370e; padding: 10px; "
                                        "border-radius: 6px; }"));
    _note->hide();
    column->addWidget(_note);

    // Wrapping every editable part in one widget lets a single `setEnabled` lock the whole form
    // during loading, saving and for returns, while the note and the bottom Save button stay
    // outside it.
    _editable = new QWidget(content);
    auto *body = new QVBoxLayout(_editable);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    column->addWidget(_editable);

    // 1. The quick-sale panel.
    _quickPanel = new QWidget(_editable);
    auto *quickLayout = new QVBoxLayout(_quickPanel);
    quickLayout->setContentsMargins(0, 0, 0, 0);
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
    // The order of these two calls fixes the page indices that `refreshQuickPanel` uses.
    _quickStack->addWidget(withTiles);
    _quickStack->addWidget(noTiles);
    quickLayout->addWidget(_quickStack);
    body->addWidget(_quickPanel);
    // Both edit buttons open the same tile editor, whichever page is showing.
    connect(editTiles, &QPushButton::clicked, this, &InvoiceEditorScreen::editQuickSale);
    connect(editEmpty, &QPushButton::clicked, this, &InvoiceEditorScreen::editQuickSale);
    connect(_tiles, &QuickSaleTileGrid::tileChosen, this, &InvoiceEditorScreen::addFromQuickSale);

    // 2. The type switch: two joined segments.
    auto *types = new QHBoxLayout;
    types->setSpacing(0);
    _typeInvoice = new QPushButton(mnemonicSafe(t("invoice")), _editable);
    _typeInvoice->setObjectName(QStringLiteral("editorTypeInvoice"));
    _typeReceipt = new QPushButton(mnemonicSafe(t("receipt")), _editable);
    _typeReceipt->setObjectName(QStringLiteral("editorTypeReceipt"));
    // The group is exclusive, so checking one segment unchecks the other; `refreshChrome` relies
    // on this and works around it for returns.
    _typeGroup = new QButtonGroup(this);
    for (QPushButton *b : {_typeInvoice, _typeReceipt}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _typeGroup->addButton(b);
        types->addWidget(b);
    }
    body->addLayout(types);
    // `clicked` fires only on user clicks, so the programmatic `setChecked` calls in
    // `refreshChrome` do not write `docType` back.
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
    // Plain text so a customer name containing markup characters is shown literally.
    _customerTitle->setTextFormat(Qt::PlainText);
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
    _scanField->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: 8px; "
                                             "padding: 6px; }"));
    _scanField->hide();
    body->addWidget(_scanField);
    // Enter sends the typed or scanner-typed text for lookup; `handleScannedCode` clears the field
    // itself.
    connect(_scanField, &QLineEdit::returnPressed, this, [this] { handleScannedCode(_scanField->text()); });
    // The camera scanner answers with no code when dismissed, and then nothing is added.
    connect(camera, &QAction::triggered, this, [this] {
        showBarcodeScanner(this).then(this, [this](const std::optional<QString> &code) {
            if (code)
                handleScannedCode(*code);
        });
    });

    // 6. The rows.
    body->addWidget(sectionTitle(t("navItems"), _editable));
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
    // `clicked` fires only on user clicks, so a redraw's `setChecked` never sets the override by
    // itself.
    connect(_reverseSwitch, &QCheckBox::clicked, this, [this](bool on) {
        // From now on the customer no longer decides for this screen.
        _draft.reverseChargeOverride = on;
        refreshChrome();
    });

    // 9. and 10. Totals and payments.
    buildTotals(body);
    buildPayments(body);

    // Parented to the content column rather than `_editable`, so locking the form does not by
    // itself disable it; `refreshSaveEnabled` decides its state.
    _save = new QPushButton(editorIcon(EditorIcon::Check), mnemonicSafe(t("save")), content);
    _save->setObjectName(QStringLiteral("editorSave"));
    _save->setMinimumHeight(44);
    // Enter on the focused button saves, like a click.
    _save->setAutoDefault(true);
    _save->setStyleSheet(QStringLiteral("QPushButton { background: palette(highlight); color: "
                                        "palette(highlighted-text); border-radius: 8px; font-weight: bold; } "
                                        "QPushButton:disabled { background: palette(mid); }"));
    column->addWidget(_save);
    column->addStretch(1);
    _scroll->setWidget(content);
    outer->addWidget(_scroll, 1);

    // Both Save buttons reach the same `save`, which ignores calls while saving, loading or
    // waiting for the customer.
    connect(_quickToggle, &QToolButton::clicked, this, &InvoiceEditorScreen::toggleQuickSale);
    connect(_scanToggle, &QToolButton::clicked, this, &InvoiceEditorScreen::toggleScanMode);
    connect(_saveAction, &QToolButton::clicked, this, &InvoiceEditorScreen::save);
    connect(_save, &QPushButton::clicked, this, &InvoiceEditorScreen::save);

    // The scan field comes first in scan mode. `_fromList` lives inside `_editable`, so it counts
    // as disabled whenever the form is locked, and focus then falls to Save.
    DefaultFocus::set(this, [this]() -> QWidget * {
        if (_scanMode && _scanField->isEnabled())
            return _scanField;
        return _fromList->isEnabled() ? static_cast<QWidget *>(_fromList) : _save;
    });
}

// Builds the totals card: subtotal, discount, promotion and loyalty choices, a grid of extra rows,
// total, tip and amount to collect.
void InvoiceEditorScreen::buildTotals(QVBoxLayout *into)
{
    auto *totals = card(_editable);
    totals->setObjectName(QStringLiteral("editorTotals"));
    auto *layout = new QVBoxLayout(totals);
    // Builds one label-value line with the label taking the spare width, so values line up on the
    // right.
    const auto pair = [totals](const QString &label, QWidget *value) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label, totals), 1);
        row->addWidget(value);
        return row;
    };
    _subtotal = new QLabel(totals);
    _subtotal->setObjectName(QStringLiteral("editorSubtotal"));
    layout->addLayout(pair(t("subtotal"), _subtotal));

    // The discount is kept as typed text in the draft; its value is worked out by the pricing code
    // at each refresh.
    _discount = new QLineEdit(totals);
    _discount->setObjectName(QStringLiteral("editorDiscount"));
    _discount->setPlaceholderText(QStringLiteral("0"));
    _discount->setAlignment(Qt::AlignRight);
    _discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _discount->setMaximumWidth(140);
    layout->addLayout(pair(t("discount"), _discount));
    // Only user edits reach the draft; `startStored` fills the field with `setText`, which does
    // not emit this.
    connect(_discount, &QLineEdit::textEdited, this, [this](const QString &text) {
        _draft.discount.text = text;
        refreshTotals();
    });

    // The choices of a new document.
    _promotionArea = new QWidget(totals);
    auto *promo = new QVBoxLayout(_promotionArea);
    promo->setContentsMargins(0, 0, 0, 0);
    _applyPromotion = new QPushButton(editorIcon(EditorIcon::Tag), mnemonicSafe(t("applyPromotion")), _promotionArea);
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
    // Its text, with the points balance and the discount it gives, is written in `refreshTotals`.
    _redeemPoints = new QCheckBox(_promotionArea);
    _redeemPoints->setObjectName(QStringLiteral("editorRedeemPoints"));
    promo->addWidget(_redeemPoints);
    _redeemPunchCard = new QCheckBox(mnemonicSafe(t("freeItemEarned")), _promotionArea);
    _redeemPunchCard->setObjectName(QStringLiteral("editorRedeemPunchCard"));
    promo->addWidget(_redeemPunchCard);
    layout->addWidget(_promotionArea);
    connect(_applyPromotion, &QPushButton::clicked, this, &InvoiceEditorScreen::applyPromotion);
    // Both the promotion and its eligible items are cleared together, so no item list is left from
    // a removed promotion.
    connect(clear, &QToolButton::clicked, this, [this] {
        _draft.promotion.reset();
        _draft.eligibleItemIds.clear();
        refreshChrome();
    });
    // The switch only records the choice; the loyalty discount itself comes out of the next
    // pricing pass.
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

    // The tip is added to the total only for the amount to collect and the payment status, not to
    // the total itself.
    _tip = new QLineEdit(totals);
    _tip->setObjectName(QStringLiteral("editorTip"));
    _tip->setPlaceholderText(QStringLiteral("0"));
    _tip->setAlignment(Qt::AlignRight);
    _tip->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _tip->setMaximumWidth(140);
    layout->addLayout(pair(t("tip"), _tip));
    connect(_tip, &QLineEdit::textEdited, this, [this](const QString &text) {
        _draft.tip.text = text;
        refreshTotals();
    });

    // Visible only while the tip is above zero, because only then does it differ from the total.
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

// Builds the payments card: the payment rows, an add button and a status line showing change due
// or the amount still to collect.
void InvoiceEditorScreen::buildPayments(QVBoxLayout *into)
{
    auto *payments = card(_editable);
    payments->setObjectName(QStringLiteral("editorPayments"));
    auto *layout = new QVBoxLayout(payments);
    layout->addWidget(sectionTitle(t("payment"), payments));
    // Filled by `rebuildPayments` in the same order as `_draft.payments`.
    _paymentsLayout = new QVBoxLayout;
    _paymentsLayout->setSpacing(8);
    layout->addLayout(_paymentsLayout);
    auto *add = new QPushButton(editorIcon(EditorIcon::Plus), mnemonicSafe(t("addPayment")), payments);
    add->setObjectName(QStringLiteral("editorAddPayment"));
    add->setFlat(true);
    add->setAutoDefault(false);
    layout->addWidget(add, 0, Qt::AlignLeft);
    connect(add, &QPushButton::clicked, this, &InvoiceEditorScreen::addPaymentRow);
    // Both labels are written in `refreshTotals`.
    auto *status = new QHBoxLayout;
    _statusLabel = new QLabel(payments);
    _statusLabel->setObjectName(QStringLiteral("editorPaymentStatusLabel"));
    _statusAmount = new QLabel(payments);
    _statusAmount->setObjectName(QStringLiteral("editorPaymentStatus"));
    status->addWidget(_statusLabel, 1);
    status->addWidget(_statusAmount);
    layout->addLayout(status);
    into->addWidget(payments);
}

// ---------------------------------------------------------------- rows

int InvoiceEditorScreen::indexOfCard(const EditorLineCard *card) const
{
    for (int i = 0; i < _cards.size(); ++i)
        if (_cards[i] == card)
            return i;
    return -1;
}

// The card is created inside `_editable`, so it is locked together with the rest of the form.
EditorLineCard *InvoiceEditorScreen::makeCard(const DraftRow &row)
{
    auto *c = new EditorLineCard(row, _settings, _editable);
    c->setAmountText(money(row.amount()));
    // The rate can be changed only without reverse charge; `refreshChrome` updates this for every
    // card later.
    c->setRate(row.taxPercent, !reverseCharge());
    // Each keystroke changes only this row's amount and the totals; no field is rebuilt.
    connect(c, &EditorLineCard::nameEdited, this, [this, c](const QString &text) {
        // A name edit changes no amount, so totals are not redrawn.
        const int i = indexOfCard(c);
        if (i >= 0)
            _draft.rows[i].name = text;
    });
    // Only this row's amount label and the totals change; the field being typed in is never
    // rebuilt, so the cursor stays put.
    connect(c, &EditorLineCard::qtyEdited, this, [this, c](const QString &text) {
        const int i = indexOfCard(c);
        if (i < 0)
            return;
        _draft.rows[i].qty.text = text;
        c->setAmountText(money(_draft.rows[i].amount()));
        refreshTotals();
    });
    connect(c, &EditorLineCard::priceEdited, this, [this, c](const QString &text) {
        const int i = indexOfCard(c);
        if (i < 0)
            return;
        _draft.rows[i].price.text = text;
        c->setAmountText(money(_draft.rows[i].amount()));
        refreshTotals();
    });
    // The index is looked up again here because other rows may have been removed since the card
    // was built.
    connect(c, &EditorLineCard::rateChosen, this, [this, c](std::optional<double> rate) {
        const int i = indexOfCard(c);
        // A choice without a value keeps the rate.
        if (i < 0 || !rate)
            return;
        _draft.rows[i].taxPercent = *rate;
        refreshTotals();
    });
    connect(c, &EditorLineCard::removeRequested, this, [this, c] { removeRow(c); });
    // Cards of a return get read-only fields, on top of the disabled form.
    if (_readOnly)
        c->setEditable(false);
    return c;
}

// The draft row and its card are appended in the same order so `indexOfCard` keeps mapping a card
// to its row.
void InvoiceEditorScreen::appendRow(const DraftRow &row)
{
    _draft.rows << row;
    auto *c = makeCard(row);
    _cards << c;
    _rowsLayout->addWidget(c);
    refreshTotals();
}

// Draft row and card are removed at the same index to keep the two lists aligned; a card already
// gone is ignored.
void InvoiceEditorScreen::removeRow(EditorLineCard *card)
{
    const int i = indexOfCard(card);
    if (i < 0)
        return;
    _draft.rows.removeAt(i);
    _cards.removeAt(i);
    // Hidden now so it leaves the layout at once; `deleteLater` frees it once control returns to
    // the event loop.
    card->hide();
    card->deleteLater();
    refreshTotals();
    // Focus may have been inside the removed card, so it is moved to the screen's default target.
    restoreDefaultFocus(this);
}

// Throws away every card and makes one per draft row; totals are not redrawn here, so callers
// follow with `refreshChrome` or `refreshTotals`.
void InvoiceEditorScreen::rebuildRows()
{
    for (EditorLineCard *c : _cards) {
        c->hide();
        c->deleteLater();
    }
    _cards.clear();
    for (const DraftRow &row : _draft.rows) {
        auto *c = makeCard(row);
        _cards << c;
        _rowsLayout->addWidget(c);
    }
}

// Items without an id are added as they are. For a stored item the database is asked whether it
// has variants; if so the user picks one, and dismissing the picker adds nothing.
void InvoiceEditorScreen::resolveSellable(const Item &item, std::function<void(const Item &)> add)
{
    if (!item.id) {
        add(item);
        return;
    }
    _db.hasVariants(*item.id)
        .then(this,
              [this, item, add](bool variants) {
                  if (!variants) {
                      add(item);
                      return;
                  }
                  showVariantPicker(this, _db, item)
                      .then(this,
                            [add](const std::optional<Item> &variant) {
                                if (variant)
                                    add(*variant);
                            })
                      .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
              })
        .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
}

// The list picker may be dismissed (no item); otherwise the picked item may still become one of
// its variants through `resolveSellable`.
void InvoiceEditorScreen::addFromList()
{
    showItemPicker(this, _db)
        .then(this,
              [this](const std::optional<Item> &item) {
                  if (!item)
                      return;
                  resolveSellable(*item, [this](const Item &i) { appendRow(DraftRow::catalog(i, _defaultRate)); });
              })
        .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
}

// Tiles can still be clicked on a return even though the panel's parent is disabled by other
// means, so read-only is checked here too.
void InvoiceEditorScreen::addFromQuickSale(const Item &item)
{
    if (_readOnly)
        return;
    resolveSellable(item, [this](const Item &i) { appendRow(DraftRow::catalog(i, _defaultRate)); });
}

// A blank row uses the country's default rate; focus goes to its name field when the card has one.
void InvoiceEditorScreen::addBlankRow()
{
    appendRow(DraftRow::blank(_defaultRate));
    if (_cards.last()->nameField())
        _cards.last()->nameField()->setFocus();
}

// Each call flips the mode; turning it on focuses the scan field, turning it off returns focus to
// the default target.
void InvoiceEditorScreen::toggleScanMode()
{
    if (_readOnly)
        return;
    _scanMode = !_scanMode;
    refreshChrome();
    if (_scanMode) {
        _scanField->setFocus();
    } else {
        restoreDefaultFocus(this);
    }
}

// The field is cleared before the lookup so the next scan starts empty even while this one is
// still being looked up.
void InvoiceEditorScreen::handleScannedCode(const QString &text)
{
    const QString code = text.trimmed();
    _scanField->clear();
    // An empty or blank code only puts focus back on the field in scan mode.
    if (code.isEmpty()) {
        if (_scanMode)
            _scanField->setFocus();
        return;
    }
    // An unknown code shows a notice and adds nothing; in both cases focus goes back to the scan
    // field while scan mode is on.
    _db.itemByBarcode(code)
        .then(this,
              [this](const std::optional<Item> &item) {
                  if (!item)
                      showToast(this, t("barcodeNotFound"));
                  else
                      // Exactly the item of the code: a parent item's code adds the parent itself.
                      appendRow(DraftRow::catalog(*item, _defaultRate));
                  if (_scanMode)
                      _scanField->setFocus();
              })
        .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
}

// Reads each catalogue row's item and shows its photo; items without a photo or failed reads leave
// the card unchanged, and failures are not reported.
void InvoiceEditorScreen::loadLinePhotos()
{
    // Each row present now, whatever is added or removed meanwhile.
    for (EditorLineCard *c : _cards) {
        const int i = indexOfCard(c);
        if (i < 0 || !_draft.rows[i].itemId)
            continue;
        // The card may be deleted before the answer comes; the guard then turns null and the
        // answer is dropped.
        QPointer<EditorLineCard> guard(c);
        _db.itemById(*_draft.rows[i].itemId)
            .then(this,
                  [this, guard](const std::optional<Item> &item) {
                      if (!guard || !item || item->photoBase64.isEmpty())
                          return;
                      // The row's index is looked up again because rows before it may have been
                      // removed or added since the request.
                      const int k = indexOfCard(guard);
                      if (k < 0)
                          return;
                      _draft.rows[k].photoBase64 = item->photoBase64;
                      guard->setPhoto(item->photoBase64);
                  })
            .onFailed(this, [] {});
    }
}

// ---------------------------------------------------------------- quick sale

void InvoiceEditorScreen::loadQuickSaleItems()
{
    _db.quickSaleItems()
        .then(this,
              [this](const QList<Item> &items) {
                  _quickSaleItems = items;
                  _showQuickSale = !items.isEmpty();
                  _tiles->setItems(items);
                  refreshQuickPanel();
              })
        .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
}

// Hides or shows the panel without reading the items again.
void InvoiceEditorScreen::toggleQuickSale()
{
    _showQuickSale = !_showQuickSale;
    refreshQuickPanel();
}

// The tile editor's answer is ignored; the tiles are read again in every case.
void InvoiceEditorScreen::editQuickSale()
{
    // Whatever the tile editor answers, the tiles are read again.
    showQuickSaleEditor(this, _db).then(this, [this](bool) { loadQuickSaleItems(); });
}

// Page 1 (the no-items notice) is shown for an empty list, page 0 (the tiles) otherwise; the
// toggle icon is filled while the panel shows.
void InvoiceEditorScreen::refreshQuickPanel()
{
    _quickPanel->setVisible(_showQuickSale);
    _quickStack->setCurrentIndex(_quickSaleItems.isEmpty() ? 1 : 0);
    _quickToggle->setIcon(editorIcon(_showQuickSale ? EditorIcon::GridFilled : EditorIcon::GridOutlined));
}

// ---------------------------------------------------------------- customer, date, promotion

void InvoiceEditorScreen::pickCustomer()
{
    if (_readOnly)
        return;
    _db.customers()
        .then(this,
              [this](const QList<Customer> &customers) {
                  showCustomerChoice(this, customers)
                      .then(this, [this](const std::optional<CustomerChoice> &choice) {
                          if (choice && choice->addNew) {
                              CustomerFormOptions form;
                              form.settings = &_settings;
                              form.session = &_session;
                              showCustomerForm(this, _db, std::nullopt, form)
                                  .then(this, [this](const std::optional<Customer> &saved) { customerChosen(saved); })
                                  .onFailed(this, [this] {
                                      showToast(this, sales::errorMessage(std::current_exception()));
                                  });
                              return;
                          }
                          // A dismissed choice passes no customer, which keeps the current one.
                          customerChosen(choice ? choice->customer : std::nullopt);
                      });
              })
        .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
}

// An empty choice leaves `_draft.customer` unchanged; a new document still re-reads the loyalty
// account.
void InvoiceEditorScreen::customerChosen(const std::optional<Customer> &customer)
{
    if (customer)
        _draft.customer = customer;
    // A new document reads the account again, also after a dismissal.
    if (_draft.isNew())
        refreshLoyaltyAccount();
    refreshChrome();
}

// Without a customer, a customer id, or with the default customer, the account and both redemption
// switches are cleared at once without a read.
void InvoiceEditorScreen::refreshLoyaltyAccount()
{
    const std::optional<Customer> &c = _draft.customer;
    if (!c || !c->id || c->isDefault) {
        _draft.loyaltyAccount.reset();
        _draft.redeemPoints = false;
        _draft.redeemPunchCard = false;
        refreshChrome();
        return;
    }
    // The id is captured so the answer can be matched to the customer still chosen.
    const qint64 id = *c->id;
    _db.loyaltyAccountFor(id)
        .then(this,
              [this, id](const std::optional<LoyaltyAccount> &account) {
                  // An answer for a customer no longer chosen is dropped.
                  if (!_draft.customer || _draft.customer->id != OptId(id))
                      return;
                  _draft.loyaltyAccount = account;
                  refreshChrome();
              })
        .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
}

// The picker starts at the draft's current day; a dismissed picker changes nothing.
void InvoiceEditorScreen::pickDate()
{
    if (_readOnly)
        return;
    showDatePicker(this, _draft.date.date()).then(this, [this](const std::optional<QDate> &day) {
        if (!day)
            return;
        // A picked day is stored at midnight, so the time of the original date is not kept.
        _draft.date = QDateTime(*day, QTime(0, 0));
        refreshChrome();
    });
}

// Only new documents take a promotion. The picker gets the ids of the catalogue rows; rows without
// an item id are left out.
void InvoiceEditorScreen::applyPromotion()
{
    if (!_draft.isNew())
        return;
    QSet<qint64> ids;
    for (const DraftRow &r : _draft.rows)
        if (r.itemId)
            ids.insert(*r.itemId);
    showPromotionPicker(this, _db, ids)
        .then(this,
              [this](const std::optional<Promotion> &promotion) {
                  // A dismissed picker, or a promotion without an id, changes nothing.
                  if (!promotion || !promotion->id)
                      return;
                  const Promotion chosen = *promotion;
                  _db.promotionItemIds(*chosen.id)
                      .then(this,
                            [this, chosen](const QList<qint64> &itemIds) {
                                // The promotion and its eligible items are set together only after
                                // the item ids have arrived, so pricing never sees a promotion
                                // without its item list.
                                _draft.promotion = chosen;
                                _draft.eligibleItemIds = itemIds;
                                refreshChrome();
                            })
                      .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
              })
        .onFailed(this, [this] { showToast(this, sales::errorMessage(std::current_exception())); });
}

// The walk-in and generic customer texts are passed in translated; the choice between them is made
// in `sales::customerLabelOf`.
QString InvoiceEditorScreen::customerLabel() const
{
    return sales::customerLabelOf(_draft.customer, t("walkingCustomer"), t("customer"));
}

// Decided from the draft and the rules, including any override set by the reverse-charge switch.
bool InvoiceEditorScreen::reverseCharge() const
{
    return sales::reverseChargeOf(_draft, _rules);
}

// ---------------------------------------------------------------- payments

QStringList InvoiceEditorScreen::methodsFor(const DraftPayment &payment) const
{
    if (_draft.isNew())
        return PaymentMethodField::saleMethods();
    // An edit charges no card: only a row carried over with its card keeps "gift_card".
    if (!_draft.isReturn() && payment.carriedGiftCard && payment.method == kGiftCard)
        return PaymentMethodField::saleMethods();
    return PaymentMethodField::refundMethods();
}

// Replaces every payment row with new ones made from the draft. Rows can be removed only when
// there are two or more, so the last payment row can't be deleted.
void InvoiceEditorScreen::rebuildPayments()
{
    for (EditorPaymentRow *r : _paymentRows) {
        r->hide();
        r->deleteLater();
    }
    _paymentRows.clear();
    const bool removable = _draft.payments.size() >= 2;
    for (const DraftPayment &p : _draft.payments) {
        auto *row = new EditorPaymentRow(methodsFor(p), p, removable, _editable);
        if (_readOnly)
            row->setEditable(false);
        // Each handler looks up the row's index when it fires, because removals shift the rows
        // after it.
        connect(row, &EditorPaymentRow::methodChosen, this,
                [this, row](const QString &key) { paymentMethodChosen(row, key); });
        connect(row, &EditorPaymentRow::amountEdited, this, [this, row](const QString &text) {
            const int i = int(_paymentRows.indexOf(row));
            if (i < 0)
                return;
            _draft.payments[i].amount.text = text;
            refreshTotals();
        });
        connect(row, &EditorPaymentRow::removeRequested, this, [this, row] {
            const int i = int(_paymentRows.indexOf(row));
            if (i < 0)
                return;
            // A removal rebuilds all rows because whether rows are removable depends on how many
            // remain.
            _draft.payments.removeAt(i);
            rebuildPayments();
            refreshTotals();
            restoreDefaultFocus(this);
        });
        _paymentRows << row;
        _paymentsLayout->addWidget(row);
    }
}

// A new row defaults to the "card" method. Its amount is prefilled from `_amounts` of the last
// refresh, taken before this row is added; without a suggested amount it starts empty.
void InvoiceEditorScreen::addPaymentRow()
{
    DraftPayment p;
    p.method = QStringLiteral("card");
    if (const auto left = sales::addPaymentAmount(_draft, _amounts))
        p.amount = NumberText::prefilled(*left);
    _draft.payments << p;
    rebuildPayments();
    refreshTotals();
    // Focus goes to the amount of the row just added, which `rebuildPayments` put last.
    _paymentRows.last()->amountField()->setFocus();
}

// Choosing a gift card on a new document opens the gift-card lookup; on an edit the choice is
// undone. Any other method drops the row's gift-card data.
void InvoiceEditorScreen::paymentMethodChosen(EditorPaymentRow *row, const QString &key)
{
    const int i = int(_paymentRows.indexOf(row));
    if (i < 0)
        return;
    // On an edit only a carried row shows the gift-card method, so picking it again just re-shows
    // the method the row already had.
    if (key == kGiftCard) {
        if (!_draft.isNew()) {
            // Only a carried row offers it, and it stays as it was.
            row->showMethod(_draft.payments[i].method);
            return;
        }
        // The lookup may outlive the row if payments are rebuilt meanwhile; the guard then turns
        // null and the answer is dropped.
        QPointer<EditorPaymentRow> guard(row);
        showGiftCardLookup(this, _db).then(this, [this, guard](const std::optional<GiftCard> &card) {
            if (!guard)
                return;
            const int k = int(_paymentRows.indexOf(guard.data()));
            if (k < 0)
                return;
            DraftPayment &p = _draft.payments[k];
            if (!card) {
                // Cancelled: the row keeps its method, amount and card.
                guard->showMethod(p.method);
                return;
            }
            // The prefill is worked out before the row changes, using the row's index and the
            // card; no value leaves the amount empty.
            const std::optional<double> amount = sales::giftCardPrefill(_draft, k, *card, _amounts);
            p.method = kGiftCard;
            p.giftCardId = card->id;
            p.giftCardBalance = card->balance;
            p.amount = amount ? NumberText::prefilled(*amount) : NumberText{};
            guard->setAmountText(p.amount.text);
            guard->setBalance(p.giftCardBalance);
            refreshTotals();
        });
        return;
    }
    // Switching to a plain method clears the card id, balance and the carried mark together.
    DraftPayment &p = _draft.payments[i];
    const bool wasCarried = p.carriedGiftCard;
    p.method = key;
    p.giftCardId.reset();
    p.giftCardBalance.reset();
    p.carriedGiftCard = false;
    // Once a carried row stops being a gift card, `methodsFor` offers it other methods, so the
    // rows are rebuilt; this is deferred through the event loop so the row that sent this signal
    // is replaced only after this handler returns.
    if (wasCarried) {
        // Once switched away, an edit offers it the methods without "gift_card".
        QMetaObject::invokeMethod(this, [this] { rebuildPayments(); }, Qt::QueuedConnection);
    } else {
        row->setBalance(std::nullopt);
    }
    refreshTotals();
}

// ---------------------------------------------------------------- redraws

void InvoiceEditorScreen::refreshChrome()
{
    _customerTitle->setText(customerLabel());
    _dateTitle->setText(dateStr(_draft.date));
    _typeInvoice->setChecked(_draft.docType == QLatin1String("invoice"));
    _typeReceipt->setChecked(_draft.docType == QLatin1String("receipt"));
    // An exclusive group does not allow unchecking its checked button, so exclusivity is lifted
    // for the moment both segments are cleared.
    if (_draft.docType != QLatin1String("invoice") && _draft.docType != QLatin1String("receipt")) {
        // A return matches neither segment.
        _typeGroup->setExclusive(false);
        _typeInvoice->setChecked(false);
        _typeReceipt->setChecked(false);
        _typeGroup->setExclusive(true);
    }

    _scanField->setVisible(_scanMode);
    _scanToggle->setIcon(editorIcon(_scanMode ? EditorIcon::BarcodeReader : EditorIcon::ScannerOutline));

    // Computed once and used for the switch, the tint and every card's rate field.
    const bool rc = reverseCharge();
    _reverseCard->setVisible(isEuCountry(_rules.businessCountryCode));
    _reverseSwitch->setChecked(rc);
    _reverseNote->setText(sales::reverseChargeDetected(_draft, _rules) ? t("reverseChargeDetected")
                                                                       : t("reverseChargeHint"));
    // With reverse charge on, the card's background takes a lightened highlight colour; otherwise
    // it gets the screen's normal palette back.
    QPalette highlight = palette();
    if (rc) {
        QColor container = palette().color(QPalette::Highlight);
        container = container.lighter(185);
        highlight.setColor(QPalette::Window, container);
    }
    _reverseCard->setPalette(highlight);
    // Relies on `_cards` and `_draft.rows` having the same length and order; rates are editable
    // only without reverse charge and outside read-only mode.
    for (int i = 0; i < _cards.size(); ++i)
        _cards[i]->setRate(_draft.rows[i].taxPercent, !rc && !_readOnly);

    // The apply button and the chosen-promotion line are mutually exclusive, depending on whether
    // a promotion is set.
    _promotionArea->setVisible(_draft.isNew());
    _applyPromotion->setVisible(!_draft.promotion);
    _promotionChosen->setVisible(_draft.promotion.has_value());
    if (_draft.promotion)
        _promotionLabel->setText(t("promotion") + QStringLiteral(": ") + _draft.promotion->name +
                                 QStringLiteral(" (") + promotionSummary(*_draft.promotion) + QStringLiteral(")"));
    // `refreshTotals` runs here too, so every chrome change also updates the totals and the
    // customer display.
    refreshQuickPanel();
    refreshTotals();
    refreshSaveEnabled();
}

// Grid rows are created on demand and kept for reuse: asking for index 2 when one row exists
// creates rows 1 and 2. Texts are set only when they differ, and the amount gets a name so the row
// can be found by it.
void InvoiceEditorScreen::setTotalRow(int index, const QString &name, const QString &label, const QString &amount)
{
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
    v->setObjectName(name);
    if (l->text() != label)
        l->setText(label);
    if (v->text() != amount)
        v->setText(amount);
    l->setVisible(true);
    v->setVisible(true);
}

// Recalculates the prices and caches them in `_amounts`, which `addPaymentRow` and the gift-card
// prefill read later.
void InvoiceEditorScreen::refreshTotals()
{
    _amounts = sales::pricingOf(_draft, _rules);
    const sales::PricingResult &a = _amounts;
    _subtotal->setText(money(a.subtotal));

    // The switches of a new document, shown as the loyalty state allows.
    const bool isNew = _draft.isNew();
    // Points redemption shows only on a new document with a loaded account, loyalty mode "points"
    // and a positive balance.
    const bool points = isNew && _draft.loyaltyAccount && _settings.loyaltyMode == QLatin1String("points") &&
                        _draft.loyaltyAccount->pointsBalance > 0;
    _redeemPoints->setVisible(points);
    if (points)
        _redeemPoints->setText(mnemonicSafe(t("redeemPoints") + QStringLiteral(" (") +
                                            qtyStr(_draft.loyaltyAccount->pointsBalance) + QStringLiteral(") — -") +
                                            money(a.maxLoyaltyDiscount)));
    _redeemPoints->setChecked(_draft.redeemPoints);
    // The punch-card switch shows only on a new document in punch-card mode when the pricing
    // reports the card ready.
    _redeemPunchCard->setVisible(isNew && _settings.loyaltyMode == QLatin1String("punchcard") && a.punchCardReady);
    _redeemPunchCard->setChecked(_draft.redeemPunchCard);

    // Rows fill from index 0 in a fixed order: promotion, loyalty, punch card, then taxes. With no
    // discounts and two tax rates only rows 0 and 1 are used.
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
    // Under reverse charge a single tax row of zero replaces the per-rate rows.
    if (reverseCharge()) {
        setTotalRow(n++, QStringLiteral("editorTaxReverseCharge"), t("reverseCharge"), money(0));
    } else {
        for (const auto &entry : a.taxByRate)
            setTotalRow(n++, QStringLiteral("editorTax_") + sales::rateText(entry.first),
                        t("tax") + QStringLiteral(" ") + sales::rateText(entry.first) + QStringLiteral("%"),
                        money(entry.second));
    }
    // Rows left over from a longer earlier list are hidden and lose their name, so a stale amount
    // cannot be found by name.
    for (int i = n; i < _extraLabels.size(); ++i) {
        _extraLabels[i].first->setVisible(false);
        _extraLabels[i].second->setVisible(false);
        _extraLabels[i].second->setObjectName(QString());
    }

    _total->setText(money(a.total));
    // The amount to collect is total plus tip: a total of 20 with a tip of 2 shows 22.
    const double tip = _draft.tip.value();
    _collectRow->setVisible(tip > 0);
    _collect->setText(money(a.total + tip));

    // The status shows change due when the payments exceed what is owed, otherwise the amount
    // still to collect.
    const QList<sales::PendingPayment> pending = sales::pendingPaymentsOf(_draft);
    const bool change = sales::showsChange(a.total, tip, pending);
    _statusLabel->setText(change ? t("changeDue") : t("remainingToCollect"));
    _statusAmount->setText(money(change ? sales::changeOf(a.total, tip, pending)
                                        : sales::remainingOf(a.total, tip, pending)));
    // Bold when change is due or the remaining amount exceeds the shown difference, with a tiny
    // margin against floating-point error; the font is changed only when that state flips.
    const bool strong = change || std::abs(sales::remainingOf(a.total, tip, pending)) > sales::kShownDifference + 1e-9;
    if (_statusAmount->font().bold() != strong) {
        emphasise(_statusLabel, strong);
        emphasise(_statusAmount, strong);
    }

    // Sends the row count, subtotal and total at every recalculation while the display is on.
    if (_display && displayOn())
        _display->pushTotals(_draft.rows.size(), a.subtotal, a.total);
}

// Save is on only when no save is running, the document has been read and the stored customer has
// been resolved.
void InvoiceEditorScreen::refreshSaveEnabled()
{
    const bool on = !_saving && !_loading && _customerReady;
    _save->setEnabled(on);
    _saveAction->setEnabled(on);
}

// ---------------------------------------------------------------- saving

void InvoiceEditorScreen::save()
{
    if (_saving || _loading || !_customerReady)
        return;
    switch (sales::saveRefusalOf(_draft)) {
    case sales::SaveRefusal::IsReturn:
        showToast(this, t("editorReturnReadOnly"));
        return;
    case sales::SaveRefusal::NoLine:
        showToast(this, t("needOneLine"));
        return;
    case sales::SaveRefusal::Unstorable:
        showToast(this, t("editorUnstorableRow"));
        return;
    case sales::SaveRefusal::None:
        break;
    }
    // Set before the permission prompt, so a second click or Enter during the prompt does nothing.
    _saving = true;
    // Nothing changes while the save runs, so what is written is what was shown.
    _editable->setEnabled(false);
    refreshSaveEnabled();
    // Asked for an edit too: rewriting a past sale and its payments is selling.
    requirePermission(this, QStringLiteral("sell"), _db, _session)
        .then(this,
              [this](bool allowed) {
                  // A denied permission just unlocks the form, without a notice.
                  if (!allowed) {
                      endSave();
                      return;
                  }
                  createItemsFrom(0);
              })
        .onFailed(this, [this] { saveFailed(sales::errorMessage(std::current_exception())); });
}

// Makes one catalogue item for each kept hand-typed row, one insert at a time: with such rows at 0
// and 2, row 0 is inserted, the call from 1 skips to 2, and the call from 3 writes the document.
void InvoiceEditorScreen::createItemsFrom(int index)
{
    for (int i = index; i < _draft.rows.size(); ++i) {
        const DraftRow &row = _draft.rows[i];
        if (!row.isCustom || !row.isKept())
            continue;
        _db.insertItem(sales::itemForCustomRow(row))
            .then(this,
                  [this, i](qint64 id) {
                      // The row now stands for that item, so a retry after a failed write does not
                      // make it again.
                      DraftRow &r = _draft.rows[i];
                      r.itemId = id;
                      r.isCustom = false;
                      r.name = r.name.trimmed();
                      createItemsFrom(i + 1);
                  })
            .onFailed(this, [this] { saveFailed(sales::errorMessage(std::current_exception())); });
        // Only one insert runs at once; its answer continues the loop from the next row.
        return;
    }
    writeDocument();
}

// A new document draws its number first and is inserted, after which its detail opens; a stored
// one is updated in place. Both emit `saved` with the id and close the screen.
void InvoiceEditorScreen::writeDocument()
{
    if (_draft.isNew()) {
        QString number;
        // Drawing a number can throw; the failure goes through `saveFailed` like a failed write.
        try {
            number = _settings.consumeNumber();
        } catch (...) {
            saveFailed(sales::errorMessage(std::current_exception()));
            return;
        }
        const Invoice doc = sales::composeInvoice(_draft, _rules, number, _session.current(), customerLabel());
        _db.insertInvoice(doc)
            .then(this,
                  [this](qint64 id) {
                      emit saved(id);
                      openDocumentDetail(this, _db, _session, id);
                      closeScreen();
                  })
            .onFailed(this, [this] { saveFailed(sales::errorMessage(std::current_exception())); });
        return;
    }
    const Invoice doc = sales::composeInvoice(_draft, _rules, QString(), _session.current(), customerLabel());
    // A draft without a stored id is reported as id 0.
    const qint64 id = doc.id.value_or(0);
    _db.updateInvoice(doc)
        .then(this,
              [this, id] {
                  emit saved(id);
                  closeScreen();
              })
        .onFailed(this, [this] { saveFailed(sales::errorMessage(std::current_exception())); });
}

// Unlocks the form with a notice. Rows whose items were made before the failure are rebuilt so
// they show as catalogue rows, and the next Save skips them.
void InvoiceEditorScreen::saveFailed(const QString &message)
{
    showToast(this, withError("editorSaveFailed", message));
    endSave();
    // Rows typed by hand whose items were made show as rows of those items now.
    rebuildRows();
    refreshChrome();
}

// The form stays disabled for returns even after a save ends.
void InvoiceEditorScreen::endSave()
{
    _saving = false;
    _editable->setEnabled(!_readOnly);
    refreshSaveEnabled();
    restoreDefaultFocus(this);
}

// Several paths can close the screen, such as Back during a save answer; the flag makes sure only
// one deletion is scheduled.
void InvoiceEditorScreen::closeScreen()
{
    if (_closing)
        return;
    _closing = true;
    deleteLater();
}
