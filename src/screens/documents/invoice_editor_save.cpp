#include "screens/documents/invoice_editor.h"

#include "base/answer.h"
#include "reference/business_country.h"
#include "customer_display/customer_display.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "data/numbered_documents.h"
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

// The payment rows and the save.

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
            _draft.payments.removeAt(i);
            rebuildPayments();
            refreshTotals();
            restoreDefaultFocus(this);
        });
        _paymentRows << row;
        _paymentsLayout->addWidget(row);
    }
}

void InvoiceEditorScreen::addPaymentRow()
{
    DraftPayment p;
    p.method = QStringLiteral("card");
    if (const auto left = sales::addPaymentAmount(_draft, _amounts))
        p.amount = NumberText::prefilled(*left);
    _draft.payments << p;
    rebuildPayments();
    refreshTotals();
    _paymentRows.last()->amountField()->setFocus();
}

void InvoiceEditorScreen::paymentMethodChosen(EditorPaymentRow *row, const QString &key)
{
    const int i = int(_paymentRows.indexOf(row));
    if (i < 0)
        return;
    if (key == kGiftCard) {
        if (!_draft.isNew()) {
            // Only a carried row offers it, and it stays as it was.
            row->showMethod(_draft.payments[i].method);
            return;
        }
        QPointer<EditorPaymentRow> guard(row);
        settle(showGiftCardLookup(this, _db), this, [this, guard](const std::optional<GiftCard> &card) {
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
    DraftPayment &p = _draft.payments[i];
    const bool wasCarried = p.carriedGiftCard;
    p.method = key;
    p.giftCardId.reset();
    p.giftCardBalance.reset();
    p.carriedGiftCard = false;
    if (wasCarried) {
        // Once switched away, an edit offers it the methods without "gift_card".
        QMetaObject::invokeMethod(
            this, [this] { rebuildPayments(); }, Qt::QueuedConnection);
    } else {
        row->setBalance(std::nullopt);
    }
    refreshTotals();
}

// ---------------------------------------------------------------- saving

void InvoiceEditorScreen::save()
{
    if (busy() || _loading || !_customerReady)
        return;
    switch (sales::saveRefusalOf(_draft)) {
    case sales::SaveRefusal::IsReturn:
        showToast(this, t("editorReturnReadOnly"));
        return;
    case sales::SaveRefusal::NumberField:
        showNumberProblems();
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
    beginBusy();
    // Nothing changes while the save runs, so what is written is what was shown.
    _editable->setEnabled(false);
    refreshSaveEnabled();
    // Rewriting a stored sale's prices and payments undoes it as much as removing it does, so an
    // edit asks the right that guards removing it; a new document is a sale.
    const QString permission = _draft.isNew() ? QStringLiteral("sell") : QStringLiteral("deleteInvoice");
    whenPermitted(
        permission, [this] { createItemsFrom(0); }, [this] { endSave(); });
}

void InvoiceEditorScreen::showNumberProblems()
{
    QLineEdit *first = nullptr;
    for (int i = 0; i < _cards.size() && i < _draft.rows.size(); ++i) {
        const DraftRow &row = _draft.rows[i];
        EditorLineCard *c = _cards[i];
        const QString qtyKey = sales::problemTextKey(row.qtyProblem());
        const QString priceKey = sales::problemTextKey(row.priceProblem());
        c->showQtyError(qtyKey.isEmpty() ? QString() : L10n::t(qtyKey));
        c->showPriceError(priceKey.isEmpty() ? QString() : L10n::t(priceKey));
        if (!first && !qtyKey.isEmpty())
            first = c->qtyField();
        if (!first && !priceKey.isEmpty())
            first = c->priceField();
    }
    // The first field to mend may be far down a long document.
    if (first) {
        first->setFocus();
        first->selectAll();
        QPointer<QLineEdit> target(first);
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                if (target)
                    _scroll->ensureWidgetVisible(target);
            },
            Qt::QueuedConnection);
    }
}

void InvoiceEditorScreen::createItemsFrom(int index)
{
    for (int i = index; i < _draft.rows.size(); ++i) {
        const DraftRow &row = _draft.rows[i];
        if (!row.isCustom || !row.isKept())
            continue;
        settle(
            _db.insertItem(sales::itemForCustomRow(row)), this,
            [this, i](qint64 id) {
                // The row now stands for that item, so a retry after a failed write does not
                // make it again.
                DraftRow &r = _draft.rows[i];
                r.itemId = id;
                r.isCustom = false;
                r.name = r.name.trimmed();
                createItemsFrom(i + 1);
            },
            [this](const QString &message) { saveFailed(message); });
        return;
    }
    writeDocument();
}

void InvoiceEditorScreen::writeDocument()
{
    if (_draft.isNew()) {
        // Numbered inside the write that stores it: a write that fails uses no number.
        const Invoice doc =
            sales::composeInvoice(_draft, _rules, QString(), _session.current(), customerLabel());
        settle(
            insertNumbered(_db, _settings, doc), this,
            [this](const NumberedDocument &done) {
                emit saved(done.id);
                openDocumentDetail(this, _db, _session, done.id);
                finish();
            },
            [this](const QString &message) { saveFailed(message); });
        return;
    }
    const Invoice doc = sales::composeInvoice(_draft, _rules, QString(), _session.current(), customerLabel());
    const qint64 id = doc.id.value_or(0);
    settle(
        _db.updateInvoice(doc), this,
        [this, id] {
            emit saved(id);
            finish();
        },
        [this](const QString &message) { saveFailed(message); });
}

void InvoiceEditorScreen::saveFailed(const QString &message)
{
    failed(withError(QStringLiteral("editorSaveFailed"), message));
    endSave();
    // Rows typed by hand whose items were made show as rows of those items now.
    rebuildRows();
    refreshChrome();
}

void InvoiceEditorScreen::endSave()
{
    endBusy();
    _editable->setEnabled(!_readOnly);
    refreshSaveEnabled();
    restoreDefaultFocus(this);
}

void InvoiceEditorScreen::closeScreen()
{
    // A save that runs keeps the screen open: its answers must arrive, or typed rows could stay
    // behind as items of no document.
    if (busy())
        return;
    finish();
}

void InvoiceEditorScreen::finish()
{
    if (_closing)
        return;
    _closing = true;
    deleteLater();
}
