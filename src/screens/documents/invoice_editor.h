#pragma once

#include "base/clock.h"
#include "data/models.h"
#include "sales/invoice_draft.h"
#include "sales/pricing.h"
#include "widgets/screen_base.h"

#include <QList>
#include <QPointer>
#include <optional>

class ClickableCard;
class CustomerDisplay;
class EditorLineCard;
class EditorPaymentRow;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QuickSaleTileGrid;
class ScreenHeader;

// Whether a customer's VAT id makes a sale of a business in `homeCode` a reverse-charge sale:
// the id's two-letter prefix and the home country are both EU members and differ.
bool isReverseChargeCandidate(const QString &vatId, const QString &homeCode);

struct InvoiceEditorOptions
{
    AppSettings *settings = nullptr;    // the program's own when null
    CustomerDisplay *display = nullptr; // the program's own when null
    Clock clock;                        // the date of a new document
};

// The invoice editor: composes a new invoice or receipt, or corrects a stored document, over the
// whole window. Rows come from the item list, the quick-sale tiles, a scanned code or are typed
// by hand; the totals follow every keystroke (and feed the customer display when it is on);
// Save asks for "sell" (an edit for "deleteInvoice"), then writes the document in one
// transaction. A new document is then replaced by its detail screen; an edited one returns to
// the screen below. A stored return opens read-only: a return is changed by recording a new
// return.
class InvoiceEditorScreen : public ScreenBase
{
    Q_OBJECT
public:
    // A new document without `doc`, else the stored document given.
    InvoiceEditorScreen(AppDb &db, ActiveStaffSession &session, const std::optional<Invoice> &doc,
                        const InvoiceEditorOptions &options = {}, QWidget *parent = nullptr);
    // The stored document of `invoiceId`, read first.
    InvoiceEditorScreen(AppDb &db, ActiveStaffSession &session, qint64 invoiceId,
                        const InvoiceEditorOptions &options = {}, QWidget *parent = nullptr);
    ~InvoiceEditorScreen() override;

    const sales::InvoiceDraft &draft() const { return _draft; }
    const sales::PricingResult &amounts() const { return _amounts; }
    bool isSaving() const { return busy(); }
    bool readOnly() const { return _readOnly; }
    QList<EditorLineCard *> lineCards() const { return _cards; }
    QList<EditorPaymentRow *> paymentRows() const { return _paymentRows; }

    // The actions of the screen, also reached through its buttons.
    void addFromList();
    void addBlankRow();
    void toggleScanMode();
    void toggleQuickSale();
    void handleScannedCode(const QString &text);
    void addFromQuickSale(const Item &item);
    void editQuickSale();
    void pickCustomer();
    void pickDate();
    void applyPromotion();
    void addPaymentRow();
    void save();
    // Back: drops every change without a question; waits while a save runs.
    void closeScreen();

signals:
    // The document was written (its id); the screen closes right after.
    void saved(qint64 invoiceId);

private:
    void build();
    void buildTotals(QVBoxLayout *into);
    void buildPayments(QVBoxLayout *into);
    void startNew();
    void startStored(const Invoice &doc);
    void loadQuickSaleItems();
    void refreshLoyaltyAccount();
    void loadLinePhotos();
    void customerChosen(const std::optional<Customer> &customer);
    void resolveSellable(const Item &item, std::function<void(const Item &)> add);
    void appendRow(const sales::DraftRow &row);
    void removeRow(EditorLineCard *card);
    void rebuildRows();
    EditorLineCard *makeCard(const sales::DraftRow &row);
    void rebuildPayments();
    void paymentMethodChosen(EditorPaymentRow *row, const QString &key);
    QStringList methodsFor(const sales::DraftPayment &payment) const;
    int indexOfCard(const EditorLineCard *card) const;

    // The redraws: refreshChrome after a change of customer, type, date, mode or reverse charge;
    // refreshTotals after every change, a keystroke included. Neither rebuilds a field.
    void refreshChrome();
    void refreshTotals();
    void refreshSaveEnabled();
    void refreshQuickPanel();
    void setTotalRow(int index, const QString &name, const QString &label, const QString &amount);

    QString customerLabel() const;
    bool reverseCharge() const;
    bool displayOn() const;

    // The messages under the quantity and price fields that Save refused, and the focus on the
    // first of them.
    void showNumberProblems();
    // The steps of a save.
    void createItemsFrom(int index);
    void writeDocument();
    void saveFailed(const QString &message);
    void endSave();
    void finish();

    QPointer<CustomerDisplay> _display;
    sales::DraftRules _rules;
    double _defaultRate = 0;

    sales::InvoiceDraft _draft;
    sales::PricingResult _amounts;
    QList<Item> _quickSaleItems;
    bool _showQuickSale = false;
    bool _scanMode = false;
    bool _readOnly = false;
    bool _loading = false;
    bool _customerReady = true;
    bool _closing = false;

    ScreenHeader *_header;
    QToolButton *_quickToggle;
    QToolButton *_scanToggle;
    QToolButton *_saveAction;
    QScrollArea *_scroll;
    QWidget *_editable;
    QLabel *_note;
    QWidget *_quickPanel;
    QStackedWidget *_quickStack;
    QuickSaleTileGrid *_tiles;
    QPushButton *_typeInvoice;
    QPushButton *_typeReceipt;
    QButtonGroup *_typeGroup;
    ClickableCard *_customerCard;
    QLabel *_customerTitle;
    ClickableCard *_dateCard;
    QLabel *_dateTitle;
    QLineEdit *_scanField;
    QVBoxLayout *_rowsLayout;
    QPushButton *_fromList;
    QFrame *_reverseCard;
    QCheckBox *_reverseSwitch;
    QLabel *_reverseNote;
    QLabel *_subtotal;
    QLineEdit *_discount;
    QLabel *_discountNote;
    QWidget *_promotionArea;
    QPushButton *_applyPromotion;
    QWidget *_promotionChosen;
    QLabel *_promotionLabel;
    QCheckBox *_redeemPoints;
    QCheckBox *_redeemPunchCard;
    QGridLayout *_extraRows;
    QList<QPair<QLabel *, QLabel *>> _extraLabels;
    QLabel *_total;
    QLineEdit *_tip;
    QLabel *_tipNote;
    QWidget *_collectRow;
    QLabel *_collect;
    QVBoxLayout *_paymentsLayout;
    QLabel *_statusLabel;
    QLabel *_statusAmount;
    QPushButton *_save;

    QList<EditorLineCard *> _cards;
    QList<EditorPaymentRow *> _paymentRows;
};
