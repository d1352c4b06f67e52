/*
 * Edits a sales document: either a new draft that starts with the walk-in customer, or a stored
 * invoice, given whole or read by id, where a return opens read-only. The draft's rows and the
 * on-screen line cards are two lists kept in the same order, so a card's position in _cards is its
 * row's index in _draft.rows, and every add or remove changes both together. Rows come from the
 * item list, the quick-sale tiles, the barcode field or a blank line, and a stored catalog item is
 * first resolved to a variant when it has any. Database reads answer later through settle, so each
 * answer checks again that the card, customer or document it belongs to is still current.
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
using namespace editorui;

// A free function that forwards to the sales module.
bool isReverseChargeCandidate(const QString &vatId, const QString &homeCode)
{
    return sales::isReverseChargeCandidate(vatId, homeCode);
}

// ---------------------------------------------------------------- opening

InvoiceEditorScreen::InvoiceEditorScreen(AppDb &db, ActiveStaffSession &session,
                                         const std::optional<Invoice> &doc,
                                         const InvoiceEditorOptions &options, QWidget *parent)
    : ScreenBase({db, session, options.settings ? *options.settings : AppSettings::instance(), options.clock},
                 Placement::OverShell, parent),
      _display(options.display ? options.display : &CustomerDisplay::instance())
{
    // The widgets must exist before either start fills them; which start runs depends on whether a
    // document was given.
    build();
    if (doc)
        startStored(*doc);
    else
        startNew();
}

InvoiceEditorScreen::InvoiceEditorScreen(AppDb &db, ActiveStaffSession &session, qint64 invoiceId,
                                         const InvoiceEditorOptions &options, QWidget *parent)
    : ScreenBase({db, session, options.settings ? *options.settings : AppSettings::instance(), options.clock},
                 Placement::OverShell, parent),
      _display(options.display ? options.display : &CustomerDisplay::instance())
{
    build();
    // Until the read answers, the draft carries an empty stored invoice with just the requested
    // id, editing is disabled and _loading is set.
    _loading = true;
    _draft = sales::InvoiceDraft::fromStored(Invoice{});
    _draft.stored->id = invoiceId;
    _header->setTitle(t("editInvoice"));
    _editable->setEnabled(false);
    refreshSaveEnabled();
    loadFrom(
        _db.invoice(invoiceId),
        [this](const std::optional<Invoice> &doc) {
            _loading = false;
            // A document that no longer exists closes the editor with a toast. A failed read only
            // shows the note: editing stays disabled and _loading stays set.
            if (!doc) {
                showToast(this, t("editorDocumentMissing"));
                closeScreen();
                return;
            }
            _editable->setEnabled(true);
            startStored(*doc);
        },
        [this](const QString &message) {
            _note->setText(withError(QStringLiteral("editorDocumentReadFailed"), message));
            _note->show();
        });
}

InvoiceEditorScreen::~InvoiceEditorScreen()
{
    // Whichever way the screen goes, the display thanks the customer.
    if (_display && displayOn())
        _display->pushTotals(0, 0, 0);
}

void InvoiceEditorScreen::startNew()
{
    // The country, loyalty point value and punch-card target are copied from the settings here, so
    // this draft keeps the rules in force when it opened; the default tax rate follows that
    // country.
    _rules = {_settings.businessCountryCode, _settings.loyaltyPointValueInCurrency,
              _settings.punchCardTarget};
    _defaultRate = sales::defaultTaxPercent(_rules.businessCountryCode);
    _draft = sales::InvoiceDraft{};
    // Taken from the screen's clock.
    _draft.date = nowFrom(_clock);
    _header->setTitle(t("newInvoice"));
    settle(
        _db.defaultCustomer(), this,
        [this](const Customer &walkIn) {
            // Only while nobody else was chosen meanwhile.
            if (!_draft.customer) {
                _draft.customer = walkIn;
                refreshChrome();
            }
        },
        [this](const QString &message) { failed(message); });
    // These run while the customer read is pending; the walk-in answer refreshes the chrome again
    // when it comes.
    loadQuickSaleItems();
    refreshLoyaltyAccount();
    rebuildRows();
    rebuildPayments();
    refreshChrome();
    if (displayOn())
        _display->ensureOpen(_settings.currency);
}

void InvoiceEditorScreen::startStored(const Invoice &doc)
{
    _rules = {_settings.businessCountryCode, _settings.loyaltyPointValueInCurrency,
              _settings.punchCardTarget};
    _defaultRate = sales::defaultTaxPercent(_rules.businessCountryCode);
    _draft = sales::InvoiceDraft::fromStored(doc);
    _header->setTitle(t("editInvoice"));
    // A return opens read-only: the editable area and both the quick-sale and scan toggles are
    // disabled, and the note says why.
    _readOnly = _draft.isReturn();
    if (_readOnly) {
        _note->setText(t("editorReturnReadOnly"));
        _note->show();
        _editable->setEnabled(false);
        _quickToggle->setEnabled(false);
        _scanToggle->setEnabled(false);
    }
    _discount->setText(_draft.discount.text);
    _tip->setText(_draft.tip.text);
    if (doc.customerId) {
        // Save waits for the customer, so an early save can't lose it.
        _customerReady = false;
        const QString storedName = doc.customerName;
        settle(
            _db.customerById(*doc.customerId), this,
            [this, storedName](const std::optional<Customer> &c) {
                if (c) {
                    _draft.customer = c;
                } else {
                    // The row is gone: the document keeps its name, without an id.
                    Customer gone;
                    gone.name = storedName;
                    _draft.customer = gone;
                }
                _customerReady = true;
                refreshChrome();
            },
            [this](const QString &message) {
                _note->setText(withError(QStringLiteral("editorCustomerReadFailed"), message));
                _note->show();
            });
    }
    rebuildRows();
    // Photos are requested after the cards exist, because loadLinePhotos walks _cards.
    loadLinePhotos();
    rebuildPayments();
    loadQuickSaleItems();
    refreshChrome();
    if (displayOn())
        _display->ensureOpen(_settings.currency);
}

bool InvoiceEditorScreen::displayOn() const
{
    return _settings.customerDisplayEnabled;
}

// ---------------------------------------------------------------- rows

int InvoiceEditorScreen::indexOfCard(const EditorLineCard *card) const
{
    // A linear search, where -1 means the card is no longer in the list. Cards leave _cards before
    // deleteLater destroys them, so every handler below checks for -1 to ignore a late signal from
    // such a card.
    for (int i = 0; i < _cards.size(); ++i)
        if (_cards[i] == card)
            return i;
    return -1;
}

EditorLineCard *InvoiceEditorScreen::makeCard(const DraftRow &row)
{
    // The card is a child of _editable, so disabling that area disables every card.
    auto *c = new EditorLineCard(row, _settings, _editable);
    c->setAmountText(money(row.amount()));
    c->setRate(row.taxPercent, !reverseCharge());
    // Each keystroke changes only this row's amount and the totals; no field is rebuilt.
    connect(c, &EditorLineCard::nameEdited, this, [this, c](const QString &text) {
        // A name changes no amount, so the totals are left alone.
        const int i = indexOfCard(c);
        if (i >= 0)
            _draft.rows[i].name = text;
    });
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
    connect(c, &EditorLineCard::rateChosen, this, [this, c](std::optional<double> rate) {
        const int i = indexOfCard(c);
        // A choice without a value keeps the rate.
        if (i < 0 || !rate)
            return;
        _draft.rows[i].taxPercent = *rate;
        refreshTotals();
    });
    connect(c, &EditorLineCard::removeRequested, this, [this, c] { removeRow(c); });
    // In a return every card is built locked.
    if (_readOnly)
        c->setEditable(false);
    return c;
}

void InvoiceEditorScreen::appendRow(const DraftRow &row)
{
    // The row and its card are appended together, keeping both lists in the same order.
    _draft.rows << row;
    auto *c = makeCard(row);
    _cards << c;
    _rowsLayout->addWidget(c);
    refreshTotals();
}

void InvoiceEditorScreen::removeRow(EditorLineCard *card)
{
    const int i = indexOfCard(card);
    if (i < 0)
        return;
    // Both lists lose the same index. The card is hidden at once because deleteLater destroys it
    // only later, and focus is restored because the removed card may have held it.
    _draft.rows.removeAt(i);
    _cards.removeAt(i);
    card->hide();
    card->deleteLater();
    refreshTotals();
    restoreDefaultFocus(this);
}

void InvoiceEditorScreen::rebuildRows()
{
    // Old cards are hidden and queued for deletion, then one card is built per draft row, in
    // order; totals are not recomputed here.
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

void InvoiceEditorScreen::resolveSellable(const Item &item, std::function<void(const Item &)> add)
{
    // An item without an id is added as it is. A stored item is checked for variants: without any
    // it is added itself, and with some the variant picker decides, where dismissing it adds
    // nothing. A failed read is reported and adds nothing.
    if (!item.id) {
        add(item);
        return;
    }
    auto fail = [this](const QString &message) {
        failed(message);
    };
    settle(
        _db.hasVariants(*item.id), this,
        [this, item, add, fail](bool variants) {
            if (!variants) {
                add(item);
                return;
            }
            settle(
                showVariantPicker(this, _db, item), this,
                [add](const std::optional<Item> &variant) {
                    if (variant)
                        add(*variant);
                },
                fail);
        },
        fail);
}

void InvoiceEditorScreen::addFromList()
{
    settle(
        showItemPicker(this, _db), this,
        [this](const std::optional<Item> &item) {
            if (!item)
                return;
            // A dismissed picker adds nothing; the row takes the item and the default tax rate.
            resolveSellable(*item, [this](const Item &i) { appendRow(DraftRow::catalog(i, _defaultRate)); });
        },
        [this](const QString &message) { failed(message); });
}

void InvoiceEditorScreen::addFromQuickSale(const Item &item)
{
    if (_readOnly)
        return;
    resolveSellable(item, [this](const Item &i) { appendRow(DraftRow::catalog(i, _defaultRate)); });
}

void InvoiceEditorScreen::addBlankRow()
{
    appendRow(DraftRow::blank(_defaultRate));
    // The new card is last in _cards, so its name field gets the focus when it has one.
    if (_cards.last()->nameField())
        _cards.last()->nameField()->setFocus();
}

void InvoiceEditorScreen::toggleScanMode()
{
    if (_readOnly)
        return;
    // Scan mode puts the focus in the scan field; leaving it returns focus to the screen's
    // default.
    _scanMode = !_scanMode;
    refreshChrome();
    if (_scanMode) {
        _scanField->setFocus();
    } else {
        restoreDefaultFocus(this);
    }
}

void InvoiceEditorScreen::handleScannedCode(const QString &text)
{
    // Whitespace around the code is dropped and the field is cleared at once, so the next scan
    // starts empty even while this lookup is pending.
    const QString code = text.trimmed();
    _scanField->clear();
    if (code.isEmpty()) {
        if (_scanMode)
            _scanField->setFocus();
        return;
    }
    settle(
        _db.itemByBarcode(code), this,
        [this](const std::optional<Item> &item) {
            if (!item)
                showToast(this, t("barcodeNotFound"));
            else
                // Exactly the item of the code: a parent item's code adds the parent itself.
                appendRow(DraftRow::catalog(*item, _defaultRate));
            // In scan mode the field gets the focus back after every answer, found or not, so
            // scanning can go on.
            if (_scanMode)
                _scanField->setFocus();
        },
        [this](const QString &message) { failed(message); });
}

void InvoiceEditorScreen::loadLinePhotos()
{
    // Each row present now, whatever is added or removed meanwhile.
    for (EditorLineCard *c : _cards) {
        // The index is taken before asking and again when the answer comes, since rows ahead of
        // this one may have been removed in between.
        const int i = indexOfCard(c);
        if (i < 0 || !_draft.rows[i].itemId)
            continue;
        // The guard turns null when the card is destroyed before the item answers; the answer is
        // then dropped.
        QPointer<EditorLineCard> guard(c);
        settle(_db.itemById(*_draft.rows[i].itemId), this, [this, guard](const std::optional<Item> &item) {
            if (!guard || !item || item->photoBase64.isEmpty())
                return;
            const int k = indexOfCard(guard);
            if (k < 0)
                return;
            // The photo is kept on the draft row as well as shown on the card.
            _draft.rows[k].photoBase64 = item->photoBase64;
            guard->setPhoto(item->photoBase64);
        });
    }
}

// ---------------------------------------------------------------- quick sale

void InvoiceEditorScreen::loadQuickSaleItems()
{
    settle(
        _db.quickSaleItems(), this,
        [this](const QList<Item> &items) {
            _quickSaleItems = items;
            // Each read sets the panel to show exactly when tiles exist, replacing an earlier
            // toggle; editing the tiles reads them again, so a closed panel reopens when some
            // tiles remain.
            _showQuickSale = !items.isEmpty();
            _tiles->setItems(items);
            refreshQuickPanel();
        },
        [this](const QString &message) { failed(message); });
}

void InvoiceEditorScreen::toggleQuickSale()
{
    _showQuickSale = !_showQuickSale;
    refreshQuickPanel();
}

void InvoiceEditorScreen::editQuickSale()
{
    // Whatever the tile editor answers, the tiles are read again.
    settle(showQuickSaleEditor(this, _db), this, [this](bool) { loadQuickSaleItems(); });
}

void InvoiceEditorScreen::refreshQuickPanel()
{
    _quickPanel->setVisible(_showQuickSale);
    // Page 1 of the stack is used while there are no tiles and page 0 otherwise; the toggle icon
    // is filled while the panel shows.
    _quickStack->setCurrentIndex(_quickSaleItems.isEmpty() ? 1 : 0);
    _quickToggle->setIcon(editorIcon(_showQuickSale ? EditorIcon::GridFilled : EditorIcon::GridOutlined));
}

// ---------------------------------------------------------------- customer, date, promotion

void InvoiceEditorScreen::pickCustomer()
{
    // The customer list is read first, then offered. Choosing to add a new customer opens the
    // form, and its saved customer, or nothing when the form is dismissed, goes to customerChosen.
    if (_readOnly)
        return;
    auto fail = [this](const QString &message) {
        failed(message);
    };
    settle(
        _db.customers(), this,
        [this, fail](const QList<Customer> &customers) {
            settle(showCustomerChoice(this, customers), this,
                   [this, fail](const std::optional<CustomerChoice> &choice) {
                       if (choice && choice->addNew) {
                           CustomerFormOptions form;
                           form.settings = &_settings;
                           form.session = &_session;
                           settle(
                               showCustomerForm(this, _db, std::nullopt, form), this,
                               [this](const std::optional<Customer> &saved) { customerChosen(saved); }, fail);
                           return;
                       }
                       customerChosen(choice ? choice->customer : std::nullopt);
                   });
        },
        fail);
}

void InvoiceEditorScreen::customerChosen(const std::optional<Customer> &customer)
{
    // A dismissal passes no customer, which keeps the current one.
    if (customer)
        _draft.customer = customer;
    // A new document reads the account again, also after a dismissal.
    if (_draft.isNew())
        refreshLoyaltyAccount();
    refreshChrome();
}

void InvoiceEditorScreen::refreshLoyaltyAccount()
{
    const std::optional<Customer> &c = _draft.customer;
    // Without a customer or an id, or with the default customer, there is no account: it is
    // cleared and both redemptions are turned off.
    if (!c || !c->id || c->isDefault) {
        _draft.loyaltyAccount.reset();
        _draft.redeemPoints = false;
        _draft.redeemPunchCard = false;
        refreshChrome();
        return;
    }
    const qint64 id = *c->id;
    settle(
        _db.loyaltyAccountFor(id), this,
        [this, id](const std::optional<LoyaltyAccount> &account) {
            // An answer for a customer no longer chosen is dropped.
            if (!_draft.customer || _draft.customer->id != OptId(id))
                return;
            _draft.loyaltyAccount = account;
            refreshChrome();
        },
        [this](const QString &message) { failed(message); });
}

void InvoiceEditorScreen::pickDate()
{
    if (_readOnly)
        return;
    settle(showDatePicker(this, _draft.date.date()), this, [this](const std::optional<QDate> &day) {
        if (!day)
            return;
        // Only the day is chosen, so the time becomes midnight: a document timed 14:30 is stored
        // at 00:00 of the picked day.
        _draft.date = QDateTime(*day, QTime(0, 0));
        refreshChrome();
    });
}

void InvoiceEditorScreen::applyPromotion()
{
    // Only a new document takes a promotion; for a stored one the press does nothing.
    if (!_draft.isNew())
        return;
    // A variant's row counts for a promotion on its parent, so the picker offers that one too.
    QSet<qint64> ids;
    for (const DraftRow &r : _draft.rows) {
        if (r.itemId)
            ids.insert(*r.itemId);
        if (r.parentItemId)
            ids.insert(*r.parentItemId);
    }
    auto fail = [this](const QString &message) {
        failed(message);
    };
    settle(
        showPromotionPicker(this, _db, ids), this,
        [this, fail](const std::optional<Promotion> &promotion) {
            // A dismissed picker, or a promotion without an id, changes nothing.
            if (!promotion || !promotion->id)
                return;
            const Promotion chosen = *promotion;
            settle(
                _db.promotionItemIds(*chosen.id), this,
                [this, chosen](const QList<qint64> &itemIds) {
                    // The promotion and its item ids are set together, only after the ids are
                    // read, so a failed read leaves the earlier promotion in place.
                    _draft.promotion = chosen;
                    _draft.eligibleItemIds = itemIds;
                    refreshChrome();
                },
                fail);
        },
        fail);
}

QString InvoiceEditorScreen::customerLabel() const
{
    // Both labels are translated here and passed in; sales::customerLabelOf chooses which one to
    // use.
    return sales::customerLabelOf(_draft.customer, t("walkingCustomer"), t("customer"));
}

bool InvoiceEditorScreen::reverseCharge() const
{
    // Reverse charge is judged from the draft and from the rules copied at start.
    return sales::reverseChargeOf(_draft, _rules);
}
