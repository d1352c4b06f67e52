/*
 * Builds one customer's page in four stages. A chain of futures reads the customer, its loyalty
 * account, that account's ledger and the customer's documents into one shared Page. present then
 * replaces the scroll area's content with a contact card, an optional loyalty card and the
 * purchase list. AdjustPointsDialog sends its write while it is still open and reports through
 * adjusted() whether a change was made. Editing the customer, adjusting points and leaving an
 * opened document each call load again, so the page shows what those actions changed.
 */
#include "screens/back_office/customer_detail_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "screens/shell/document_routes.h"
#include "data/settings.h"
#include "widgets/app_icons.h"
#include "widgets/customer_form.h"
#include "widgets/dialog_frame.h"
#include "widgets/dialog_future.h"
#include "widgets/mnemonic_text.h"
#include "widgets/screen_header.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives the style rule a QFrame#name selector, so the background, border and radius apply only to
// this frame and not to frames nested inside it.
QFrame *card(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setStyleSheet(
        theme::sheet(QStringLiteral("QFrame#%1 { background: palette(base); border: 1px solid @divider; "
                                    "border-radius: 10px; }"))
            .arg(name));
    return f;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.15);
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Uses plain-text format, so customer-entered text that looks like markup is shown literally; the
// text is selectable so staff can copy a phone number or address.
QLabel *plain(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(shownText(text), parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Makes a muted caption at 0.9 times the label's font size, used for section labels and
// empty-state notes.
QLabel *small(const QString &text, const QString &name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    l->setStyleSheet(theme::textStyle(theme::muted));
    return l;
}

// A text cut with an ellipsis when its room is too narrow.
class ElidedLabel : public QLabel
{
public:
    // The Ignored horizontal policy and zero minimum width let the layout squeeze the label below
    // its text width; paintEvent then shortens the text to whatever width it receives.
    ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    // Paints the text itself instead of using QLabel's painting. QLabel alignment, word wrap and
    // rich-text settings therefore have no effect here: the text is always one left-aligned,
    // vertically centred line cut at the right.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// A row of the purchase history: number and date on the left, the amount at the end; a return
// is marked as in the document list, with the return mark in front and the amount over "Return /
// Refund", both red. Painted by itself, so a regular customer's hundreds of documents build
// quickly.
class PurchaseRow : public QAbstractButton
{
public:
    // The amount shown is total plus tip. _type is filled only when docType is "return", and
    // isReturn() relies on that. A document without an id gets object name suffix 0.
    PurchaseRow(const Invoice &doc, bool divider, QWidget *parent)
        : QAbstractButton(parent), _number(doc.number), _date(dateStr(doc.date)),
          _amount(money(doc.total + doc.tipAmount)),
          _type(doc.docType == QLatin1String("return") ? L10n::t(QStringLiteral("returnRefund")) : QString()),
          _divider(divider)
    {
        setObjectName(QStringLiteral("purchaseRow_%1").arg(doc.id.value_or(0)));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(_number + QLatin1Char(' ') + _date + QLatin1Char(' ') + _amount +
                          (_type.isEmpty() ? QString() : QString(QLatin1Char(' ') + _type)));
    }
    bool isReturn() const { return !_type.isEmpty(); }
    QString typeText() const { return _type; }
    QString amountText() const { return _amount; }
    QString dateText() const { return _date; }
    QString numberText() const { return _number; }
    // The row is at least 52 px tall, or two text lines plus 16 px when that is taller; a font
    // height of 20 gives 56.
    QSize sizeHint() const override { return {300, std::max(52, fontMetrics().height() * 2 + 16)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Insets the row's content by 16 px on each side. dividerLeft is taken before a return
        // icon moves the left edge, so the divider line still starts under the icon.
        QRect r = rect().adjusted(16, 0, -16, 0);
        const int dividerLeft = r.left();
        if (underMouse() || hasFocus())
            p.fillRect(rect(), palette().color(QPalette::AlternateBase));
        if (isReturn()) {
            // Centres a 24×24 icon vertically; the text starts 16 px after it. With r.left() = 16
            // the icon spans 16..39 and the text starts at 56.
            const QRect icon(r.left(), r.center().y() - 12, 24, 24);
            appIcon(QStringLiteral("return")).paint(&p, icon);
            r.setLeft(icon.right() + 16);
        }
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics bm(bold);
        QFont typeFont = font();
        typeFont.setPointSizeF(font().pointSizeF() * 0.85);
        const QFontMetrics sm(typeFont);
        // The amount column is as wide as the wider of the bold amount and the smaller type text,
        // so both right-aligned lines share the same right edge and the same left edge for the
        // number column.
        const int amountWidth = std::max(bm.horizontalAdvance(_amount), sm.horizontalAdvance(_type));
        // Measures the two-line block (bold line, 2 px gap, normal line) and centres it; for a 52
        // px row with line heights 18 and 16, lines = 36 and top = 8.
        const int lines = bm.height() + fontMetrics().height() + 2;
        const int top = r.top() + (r.height() - lines) / 2;
        p.setFont(bold);
        p.setPen(isReturn() ? theme::error : palette().color(QPalette::Text));
        // For a return, the amount sits on the first line and the type text on the second, both in
        // the error colour. The pen and font are then reset so the number on the left is drawn in
        // the normal text colour.
        if (isReturn()) {
            p.drawText(QRect(r.right() - amountWidth, top, amountWidth, bm.height()), Qt::AlignRight,
                       _amount);
            p.setFont(typeFont);
            p.drawText(QRect(r.right() - amountWidth, top + bm.height() + 2, amountWidth, sm.height()),
                       Qt::AlignRight, _type);
            p.setFont(bold);
            p.setPen(palette().color(QPalette::Text));
        } else {
            // For other documents, the single amount line is centred over the whole row height
            // rather than aligned with the number line.
            p.drawText(QRect(r.right() - amountWidth, r.top(), amountWidth, r.height()),
                       Qt::AlignVCenter | Qt::AlignRight, _amount);
        }
        // The number gets the width left after the amount column and a 16 px gap, clamped at 0,
        // and is elided to fit.
        const int textWidth = std::max(0, r.width() - amountWidth - 16);
        p.drawText(QRect(r.left(), top, textWidth, bm.height()), Qt::AlignLeft,
                   bm.elidedText(_number, Qt::ElideRight, textWidth));
        p.setFont(font());
        p.setPen(theme::muted);
        p.drawText(QRect(r.left(), top + bm.height() + 2, textWidth, fontMetrics().height()), Qt::AlignLeft,
                   _date);
        // Rows get a one-pixel divider on their bottom line, except the last row, where
        // purchaseCards passes false.
        if (_divider) {
            p.setPen(theme::divider);
            p.drawLine(dividerLeft, height() - 1, r.right(), height() - 1);
        }
    }
    // Return and Enter open the document like a click; all other keys, including Space, go to
    // QAbstractButton's own handling.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }

private:
    QString _number, _date, _amount, _type;
    bool _divider;
};

} // namespace

// The lookup table is built once. A kind not in it, including an empty string, maps to the manual
// adjustment key before translation.
QString ledgerKindLabel(const QString &kind)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("earn_points"), QStringLiteral("kindEarnPoints")},
        {QStringLiteral("redeem_points"), QStringLiteral("kindRedeemPoints")},
        {QStringLiteral("punch"), QStringLiteral("kindPunch")},
        {QStringLiteral("redeem_punch_card"), QStringLiteral("kindRedeemPunchCard")},
        {QStringLiteral("return_reversal"), QStringLiteral("kindReturnReversal")},
    };
    return L10n::t(keys.value(kind, QStringLiteral("kindManualAdjustment")));
}

double ledgerAmount(const LoyaltyLedgerEntry &entry)
{
    // Points take precedence over punches: pointsDelta -50 gives -50, while pointsDelta 0 with
    // punchDelta 1 gives 1. When both are zero the result is 0.
    return entry.pointsDelta != 0 ? entry.pointsDelta : static_cast<double>(entry.punchDelta);
}

QString ledgerAmountText(const LoyaltyLedgerEntry &entry)
{
    const double amount = ledgerAmount(entry);
    // The "+" is added only above zero, so 12 becomes "+12" and 0 gets no sign.
    return (amount > 0 ? QStringLiteral("+") : QString()) + qtyStr(amount);
}

// ---------------------------------------------------------------- points adjustment

AdjustPointsDialog::AdjustPointsDialog(AppDb &db, qint64 customerId, QWidget *parent)
    : QDialog(parent), _db(db), _customerId(customerId)
{
    setObjectName(QStringLiteral("adjustPointsDialog"));
    setWindowTitle(L10n::t(QStringLiteral("adjustPoints")));
    QVBoxLayout *layout = fittedDialogBody(this);
    layout->addWidget(heading(L10n::t(QStringLiteral("adjustPoints")), this));
    layout->addWidget(new QLabel(L10n::t(QStringLiteral("pointsToAdd")), this));
    _points = new QLineEdit(this);
    _points->setObjectName(QStringLiteral("pointsToAdd"));
    _points->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_points);
    layout->addWidget(new QLabel(L10n::t(QStringLiteral("reasonOptional")), this));
    _reason = new QLineEdit(this);
    _reason->setObjectName(QStringLiteral("pointsReason"));
    layout->addWidget(_reason);
    auto *buttons = new DialogButtons(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("pointsCancel"));
    connect(cancel, &QPushButton::clicked, this, &AdjustPointsDialog::reject);
    // Save is the default button, so Enter in either line edit triggers save rather than closing
    // the dialog.
    _save = buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), QDialogButtonBox::ActionRole);
    _save->setObjectName(QStringLiteral("pointsSave"));
    _save->setDefault(true);
    connect(_save, &QPushButton::clicked, this, &AdjustPointsDialog::save);
    offerOnlyWhenWritable(_save, _db);
    setMinimumWidth(360);
    // Starts with the cursor in the points field.
    _points->setFocus();
}

QString AdjustPointsDialog::reason() const
{
    return _reason->text().trimmed();
}

void AdjustPointsDialog::reject()
{
    // While a write is pending, Cancel and Escape do nothing, so the dialog cannot close before
    // settle reports success or failure.
    if (_saving)
        return;
    QDialog::reject();
}

void AdjustPointsDialog::save()
{
    if (_saving)
        return;
    // The text is trimmed before parsing. An empty or unreadable value, or exactly 0, leaves
    // _adjusted false, so the caller does not reload.
    const std::optional<double> value = parsePointNum(_points->text().trimmed());
    if (!value || *value == 0) {
        QDialog::reject(); // nothing to add, and nothing said
        return;
    }
    // Together with the disabled button, this flag stops a second click or Enter from sending
    // another write while the first is pending.
    _saving = true;
    _save->setEnabled(false);
    settle(
        _db.adjustLoyaltyPoints(_customerId, *value), this,
        [this] {
            // _adjusted is set before accept(), so the opener reads true from adjusted() once the
            // dialog has closed.
            _saving = false;
            _adjusted = true;
            accept();
        },
        [this](const QString &text) {
            // On failure the dialog stays open with the user's input intact and the button enabled
            // again, so the save can be retried after the toast.
            _saving = false;
            _save->setEnabled(true);
            showToast(this, text);
        });
}

// ---------------------------------------------------------------- the page

CustomerDetailScreen::CustomerDetailScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                           qint64 customerId, QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent), _customerId(customerId)
{
    setObjectName(QStringLiteral("customerDetailScreen"));
    auto *layout = new QVBoxLayout(this);
    // The bottom margin is 0 so the scroll area reaches the window's bottom edge.
    layout->setContentsMargins(16, 12, 16, 0);
    _header = addHeader(layout, L10n::t(QStringLiteral("customerDetails")), QStringLiteral("customer"));
    _edit = new QToolButton(this);
    _edit->setObjectName(QStringLiteral("customerEdit"));
    _edit->setIcon(appIcon(QStringLiteral("edit")));
    _edit->setIconSize(QSize(22, 22));
    _edit->setAutoRaise(true);
    _edit->setToolTip(L10n::t(QStringLiteral("editCustomer")));
    // The edit button stays hidden until present has a customer to edit; a customer that is never
    // found never shows it.
    _edit->hide();
    _header->addAction(_edit);

    // Page 0 of the stack is the loading view and page 1 the scroll area. Since the loading view
    // is added first, the stack shows it until present switches to the scroll area.
    _stack = new QStackedWidget(this);
    auto *loading = new QWidget(_stack);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new QProgressBar(loading);
    progress->setObjectName(QStringLiteral("customerLoading"));
    // A 0..0 range makes the progress bar run as a busy indicator with no percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);
    loadingLayout->addStretch();
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    _stack->addWidget(loading);
    _scroll = new QScrollArea(_stack);
    _scroll->setObjectName(QStringLiteral("customerScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _stack->addWidget(_scroll);
    layout->addWidget(_stack, 1);

    connect(_edit, &QToolButton::clicked, this, &CustomerDetailScreen::editCustomer);
    offerOnlyWhenWritable(_edit, _db);
    // Focus goes to the scroll area only once a customer has been presented; until then the target
    // is null.
    setFocusTarget([this]() -> QWidget * { return _customer ? static_cast<QWidget *>(_scroll) : nullptr; });
    load();
}

void CustomerDetailScreen::load()
{
    // One read after the other: the customer, the account, its ledger, the documents.
    auto page = std::make_shared<Page>();
    // Reused as the last step of both branches below. It fills page->documents and resolves to a
    // copy of the whole Page.
    auto documents = [this, page] {
        AppDb::InvoiceQuery q;
        q.customerId = _customerId;
        return answerThen(_db.invoices(q), this, [page](const QList<Invoice> &docs) {
            page->documents = docs;
            return *page;
        });
    };
    // Each callback captures the shared page and fills its own part of it, so one Page object
    // outlives the separate reads and is copied out only at the end.
    QFuture<Page> read = answerThen(
        _db.customerById(_customerId), this, [this, page, documents](const std::optional<Customer> &c) {
            // Gone: a future that answers nothing, so the page stays in its loading view.
            if (!c)
                return QFuture<Page>();
            page->customer = *c;
            return answerThen(_db.loyaltyAccountFor(_customerId), this,
                              [this, page, documents](const std::optional<LoyaltyAccount> &account) {
                                  page->account = account;
                                  // With no account, or an account without an id, the ledger read
                                  // is skipped and page->ledger stays empty.
                                  if (!account || !account->id)
                                      return documents();
                                  return answerThen(
                                      _db.loyaltyLedgerFor(*account->id), this,
                                      [page, documents](const QList<LoyaltyLedgerEntry> &ledger) {
                                          page->ledger = ledger;
                                          return documents();
                                      });
                              });
        });
    // present receives the finished Page only when the chain delivers a value.
    loadFrom(read, [this](const Page &loadedPage) { present(loadedPage); });
}

void CustomerDetailScreen::present(const Page &page)
{
    // Counts the partly read records: one per document and per ledger entry, plus one each for the
    // customer and the account. Two such documents and a partly read customer give 3.
    _unread.note(this, partlyReadCount(page.documents) + partlyReadCount(page.ledger) +
                           (page.customer.partlyRead ? 1 : 0) +
                           (page.account && page.account->partlyRead ? 1 : 0));
    _customer = page.customer;
    // displayName gets the translated word "customer" as its fallback text.
    _header->setTitle(page.customer.displayName(L10n::t(QStringLiteral("customer"))));
    _edit->show();

    auto *content = new QWidget(_scroll);
    content->setObjectName(QStringLiteral("customerContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 8, 8, 16);
    layout->setSpacing(12);
    layout->addWidget(contactCard(page.customer, content));
    // The default customer never gets a loyalty card, and neither does any customer while
    // loyaltyMode is "none".
    if (!page.customer.isDefault && _settings.loyaltyMode != QLatin1String("none"))
        layout->addWidget(loyaltyCard(page, content));
    layout->addWidget(purchaseCards(page.documents, content));
    layout->addStretch();
    // The old content goes with its rows; the scroll position is kept where it can be.
    const int position = _scroll->verticalScrollBar()->value();
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(content);
    // The old content is deleted on a later event-loop pass, not at once.
    if (old)
        old->deleteLater();
    _scroll->verticalScrollBar()->setValue(position);
    _stack->setCurrentWidget(_scroll);
}

// Adds a line only for each non-empty field; the tax id is prefixed with its translated label, and
// notes get a small muted caption above them.
QWidget *CustomerDetailScreen::contactCard(const Customer &c, QWidget *parent)
{
    QFrame *box = card(parent, QStringLiteral("contactCard"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(heading(L10n::t(QStringLiteral("contactInfo")), box));
    if (!c.fullPhone().isEmpty())
        layout->addWidget(plain(c.fullPhone(), QStringLiteral("contactPhone"), box));
    if (!c.email.isEmpty())
        layout->addWidget(plain(c.email, QStringLiteral("contactEmail"), box));
    if (!c.address.isEmpty())
        layout->addWidget(plain(c.address, QStringLiteral("contactAddress"), box));
    if (!c.vatId.isEmpty())
        layout->addWidget(plain(L10n::t(QStringLiteral("taxId")) + QStringLiteral(": ") + c.vatId,
                                QStringLiteral("contactTaxId"), box));
    if (!c.notes.isEmpty()) {
        layout->addSpacing(4);
        layout->addWidget(small(L10n::t(QStringLiteral("notes")), QStringLiteral("contactNotesLabel"), box));
        layout->addWidget(plain(c.notes, QStringLiteral("contactNotes"), box));
    }
    return box;
}

// The add button opens adjustPoints for this customer. The balance shows points in "points" mode;
// every other mode that reaches here shows punches against punchCardTarget.
QWidget *CustomerDetailScreen::loyaltyCard(const Page &page, QWidget *parent)
{
    QFrame *box = card(parent, QStringLiteral("loyaltyCard"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *top = new QHBoxLayout();
    top->addWidget(heading(L10n::t(QStringLiteral("loyaltyBalance")), box), 1);
    auto *add = new QPushButton(appIcon(QStringLiteral("add")),
                                mnemonicSafe(L10n::t(QStringLiteral("addPoints"))), box);
    add->setObjectName(QStringLiteral("addPoints"));
    add->setFlat(true);
    add->setStyleSheet(theme::sheet(QStringLiteral("QPushButton { color: @primary; padding: 4px 8px; }")));
    connect(add, &QPushButton::clicked, this, &CustomerDetailScreen::adjustPoints);
    offerOnlyWhenWritable(add, _db);
    top->addWidget(add);
    layout->addLayout(top);

    QString balance;
    if (_settings.loyaltyMode == QLatin1String("points")) {
        balance = qtyStr(page.account ? page.account->pointsBalance : 0) + QLatin1Char(' ') +
                  L10n::t(QStringLiteral("points"));
    } else {
        // No account counts as zero; for example, 3 punches with a target of 10 read "3 / 10
        // punches".
        balance = QString::number(page.account ? page.account->punchCount : 0) + QStringLiteral(" / ") +
                  QString::number(_settings.punchCardTarget) + QLatin1Char(' ') +
                  L10n::t(QStringLiteral("punches"));
    }
    auto *value = new QLabel(balance, box);
    value->setObjectName(QStringLiteral("loyaltyBalanceValue"));
    QFont big = value->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    value->setFont(big);
    layout->addWidget(value);

    layout->addSpacing(4);
    layout->addWidget(
        small(L10n::t(QStringLiteral("ledgerHistory")), QStringLiteral("ledgerHistoryLabel"), box));
    if (page.ledger.isEmpty()) {
        layout->addWidget(
            small(L10n::t(QStringLiteral("noLedgerEntries")), QStringLiteral("noLedgerEntries"), box));
        return box;
    }
    // Lists at most kLedgerLines entries, in the order the ledger read returned them; with 35
    // entries only indices 0..19 are shown.
    const int lines = std::min<int>(kLedgerLines, page.ledger.size());
    for (int i = 0; i < lines; ++i) {
        const LoyaltyLedgerEntry &e = page.ledger[i];
        auto *row = new QHBoxLayout();
        auto *kind = new ElidedLabel(ledgerKindLabel(e.kind), box);
        kind->setObjectName(QStringLiteral("ledgerKind_%1").arg(i));
        row->addWidget(kind, 1);
        auto *amount = new QLabel(ledgerAmountText(e), box);
        amount->setObjectName(QStringLiteral("ledgerAmount_%1").arg(i));
        // Zero counts as positive, so only amounts below 0 are coloured as negative.
        amount->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                                  .arg((ledgerAmount(e) >= 0 ? theme::positive : theme::negative).name()));
        row->addWidget(amount);
        layout->addLayout(row);
    }
    return box;
}

// The heading card is always shown. With no documents, a muted note replaces the list card;
// otherwise each document becomes a PurchaseRow.
QWidget *CustomerDetailScreen::purchaseCards(const QList<Invoice> &documents, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QFrame *head = card(holder, QStringLiteral("purchaseHistoryCard"));
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(16, 12, 16, 12);
    headLayout->addWidget(heading(L10n::t(QStringLiteral("purchaseHistory")), head));
    layout->addWidget(head);
    if (documents.isEmpty()) {
        auto *none = small(L10n::t(QStringLiteral("noPurchases")), QStringLiteral("noPurchases"), holder);
        none->setContentsMargins(16, 4, 16, 4);
        layout->addWidget(none);
        return holder;
    }
    QFrame *list = card(holder, QStringLiteral("purchaseList"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 4, 0, 4);
    listLayout->setSpacing(0);
    for (int i = 0; i < documents.size(); ++i) {
        const Invoice &doc = documents[i];
        auto *row = new PurchaseRow(doc, i < documents.size() - 1, list);
        // A document without an id passes 0 to openDocument. The id is captured by value, so the
        // connection does not refer to the Invoice in the list.
        const qint64 id = doc.id.value_or(0);
        connect(row, &QAbstractButton::clicked, this, [this, id] { openDocument(id); });
        listLayout->addWidget(row);
    }
    layout->addWidget(list);
    return holder;
}

void CustomerDetailScreen::openDocument(qint64 id)
{
    // Clicks are ignored while an edit or points adjustment holds the screen busy.
    if (busy())
        return;
    // When a detail screen opens, the page reloads once that screen is destroyed, so changes made
    // there show up here.
    QWidget *screen = openDocumentDetail(this, _db, _session, id);
    if (screen)
        connect(screen, &QObject::destroyed, this, &CustomerDetailScreen::load);
}

void CustomerDetailScreen::editCustomer()
{
    // Returns without doing anything when no customer has been presented yet, or when beginBusy
    // refuses.
    if (!_customer || !beginBusy())
        return;
    CustomerFormOptions options;
    options.settings = &_settings;
    options.session = &_session;
    settle(showCustomerForm(this, _db, _customer, options), this,
           [this](const std::optional<Customer> &saved) {
               // endBusy runs whether or not the form saved; the page is reloaded only when a
               // customer came back.
               endBusy();
               if (saved)
                   load();
           });
}

void CustomerDetailScreen::adjustPoints()
{
    // The busy state is held through the permission check and the whole dialog, and both outcomes
    // release it.
    if (!_customer || !beginBusy())
        return;
    whenPermitted(
        QStringLiteral("manageLoyaltySettings"),
        [this] {
            // The dialog's exit code is ignored: the result is read from adjusted(), and false is
            // used when no result arrives, so only a successful non-zero adjustment triggers a
            // reload.
            auto *dialog = new AdjustPointsDialog(_db, _customerId, this);
            settle(openForResult<bool>(
                       dialog,
                       [](QDialog *d, int) { return static_cast<AdjustPointsDialog *>(d)->adjusted(); },
                       false),
                   this, [this](bool adjusted) {
                       endBusy();
                       if (adjusted)
                           load();
                   });
        },
        [this] { endBusy(); });
}
