/*
 * Records a return against one stored invoice, and optionally an exchange that sells replacement
 * items in the same step. Loading fetches the invoice's earlier returns so only what is still
 * returnable is offered, then builds one scrolling page: reason, exchange switch, a card per
 * returnable line, refund payments, the replacement section and the totals. Every edit passes
 * through draft(), which snapshots the widgets into a ReturnDraft; updateFigures() totals that
 * snapshot, and save() validates it, composes the documents and stores them. The busy flag from
 * beginBusy() to endBusy() or deletion locks all fields through updateState(). The future from
 * result() resolves in the destructor, true only if a return was stored.
 */
#include "screens/documents/return_editor.h"
#include "widgets/app_icons.h"

#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "data/numbered_documents.h"
#include "reference/return_reasons.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "reference/vat_rates.h"
#include "widgets/default_focus.h"
#include "widgets/field_check.h"
#include "widgets/item_picker.h"
#include "widgets/mnemonic_text.h"
#include "widgets/payment_method_field.h"
#include "widgets/screen_header.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Built once, at static initialisation; shared by the secondary labels and the "nothing left"
// page.
const QString kGrey = theme::textStyle(theme::muted);

// The check mark of the save actions, drawn here so it looks the same on every machine.
QIcon checkIcon(const QColor &color)
{
    // Drawn at 48 px and scaled down by the buttons' icon sizes (24 in the header, 20 on the
    // bottom button); the transparent fill leaves only the stroke visible.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(10, 25);
    path.lineTo(20, 35);
    path.lineTo(38, 14);
    p.drawPath(path);
    return QIcon(pm);
}

// Localised, bold and 10% larger, with 8 px above so each section sits apart from the one before.
QLabel *sectionTitle(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(L10n::t(key), parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    f.setBold(true);
    label->setFont(f);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

// The property is what the constructor's style sheet matches to give the frame its border and
// background.
QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("returnCard", true);
    // As tall as its content: spare height goes below the last section, not into the cards.
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return frame;
}

// Plain text, so an item name or number in the text is never read as rich text.
QLabel *smallGrey(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label->setFont(f);
    label->setStyleSheet(kGrey);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Wraps by default; the callers that show amounts turn wrapping off so a figure stays on one line.
QLabel *semiBold(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A field with its label above it.
QVBoxLayout *labelled(const QString &key, QWidget *field, QWidget *parent)
{
    auto *box = new QVBoxLayout();
    box->setSpacing(2);
    auto *label = new QLabel(L10n::t(key), parent);
    label->setBuddy(field);
    box->addWidget(label);
    box->addWidget(field);
    return box;
}

// A field that can no longer change looks so: the style sheet reads the property only when
// the field is polished.
void setLocked(QLineEdit *field, bool locked)
{
    // updateState() calls this for every field on each state change, so a field already in the
    // wanted state skips the costly re-polish.
    if (field->isReadOnly() == locked)
        return;
    field->setReadOnly(locked);
    field->style()->unpolish(field);
    field->style()->polish(field);
}

// As wide as two number fields at most: a message wraps rather than pushing its field aside.
constexpr int kErrorWidth = 220;

// The red line under a number field that says what to type, hidden until a save finds fault and
// again once the field is edited.
QLabel *errorLine(QLineEdit *field, QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label->setFont(f);
    label->setStyleSheet(theme::textStyle(theme::error));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->hide();
    hideErrorOnEdit(field, label);
    return label;
}

// The message of `problem` under its field; none hides the line.
void showProblem(QLabel *error, sales::NumberProblem problem)
{
    // An empty key is passed on as an empty message rather than looked up.
    const QString key = sales::problemTextKey(problem);
    showFieldError(error, key.isEmpty() ? QString() : L10n::t(key));
}

// Flat until hovered, so a row's delete button does not compete with its fields.
QToolButton *removeButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(appIcon(QStringLiteral("trash")));
    b->setToolTip(L10n::t(QStringLiteral("delete")));
    b->setAutoRaise(true);
    return b;
}

} // namespace

// The promise is created here so result() can hand out its future before any save is attempted.
ReturnEditorScreen::ReturnEditorScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                       const Invoice &related, Clock clock, QWidget *parent)
    : ScreenBase({db, session, settings, std::move(clock)}, Placement::OverShell, parent), _related(related),
      _result(std::make_shared<QPromise<bool>>())
{
    // Started now and finished only in the destructor, so the future stays pending for as long as
    // the screen exists.
    _result->start();
    setObjectName(QStringLiteral("returnEditorScreen"));
    // The last rule is why setLocked() re-polishes: read-only fields turn grey only when the style
    // re-reads the property.
    setStyleSheet(theme::sheet(
        QStringLiteral("QFrame[returnCard=\"true\"] { border: 1px solid @divider; border-radius: 8px; "
                       "background: palette(base); }"
                       "QFrame[returnCard=\"true\"] QLabel { border: none; background: transparent; }"
                       "QLineEdit[readOnly=\"true\"] { background: palette(window); color: @muted; }")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    ScreenHeader *header =
        addHeader(layout, L10n::t(QStringLiteral("returnRefund")), QStringLiteral("returnEditor"));
    // The header button exists from the start, unlike the bottom one, which exists only once the
    // list page is built; updateState() therefore touches this one without a null check.
    _saveTop = new QToolButton(header);
    _saveTop->setObjectName(QStringLiteral("returnSaveTop"));
    _saveTop->setIcon(checkIcon(theme::primary));
    _saveTop->setIconSize(QSize(24, 24));
    _saveTop->setAutoRaise(true);
    _saveTop->setToolTip(L10n::t(QStringLiteral("save")));
    header->addAction(_saveTop);
    // A save that runs keeps the screen open: its answer must arrive.
    header->setOnBack([this] {
        if (!busy())
            deleteLater();
    });

    // Page 0 is the busy page; showRows() adds either the list page or the "nothing left" label
    // and switches to it.
    _pages = new QStackedWidget(this);
    auto *busyPage = new QWidget(_pages);
    auto *busyLayout = new QVBoxLayout(busyPage);
    _loadingBar = new QProgressBar(busyPage);
    _loadingBar->setObjectName(QStringLiteral("returnBusy"));
    // A range of 0 to 0 makes the bar an endless busy indicator instead of a percentage.
    _loadingBar->setRange(0, 0);
    _loadingBar->setTextVisible(false);
    _loadingBar->setMaximumWidth(240);
    _loadError = new QLabel(busyPage);
    _loadError->setObjectName(QStringLiteral("returnLoadError"));
    _loadError->setStyleSheet(theme::textStyle(theme::error));
    _loadError->setWordWrap(true);
    _loadError->setAlignment(Qt::AlignCenter);
    _loadError->setTextFormat(Qt::PlainText);
    // Stays hidden unless loading fails; the failure then hides the bar and shows this text on the
    // same page.
    _loadError->hide();
    busyLayout->addStretch();
    busyLayout->addWidget(_loadingBar, 0, Qt::AlignCenter);
    busyLayout->addWidget(_loadError);
    busyLayout->addStretch();
    _pages->addWidget(busyPage);
    layout->addWidget(_pages, 1);

    connect(_saveTop, &QToolButton::clicked, this, &ReturnEditorScreen::save);
    // save() checks whether this button is enabled, so whatever this call decides for it also
    // governs saving with Enter.
    offerOnlyWhenWritable(_saveTop, _db);
    setFocusTarget([this] { return defaultFocusTarget(); });
    // Runs last, once the busy page is in place to show progress or an error.
    load();
}

ReturnEditorScreen::~ReturnEditorScreen()
{
    // True only when a save stored a return and recorded its id; leaving with Back or after a
    // failed save reports false.
    _result->addResult(_returnId.has_value());
    _result->finish();
}

QFuture<bool> ReturnEditorScreen::result() const
{
    return _result->future();
}

void ReturnEditorScreen::load()
{
    // Without an id nothing can point back to the document, so nothing can be returned.
    if (!_related.id) {
        showRows({});
        markLoaded();
        return;
    }
    // The earlier returns of the same invoice let returnableRows() subtract what has already come
    // back from each line.
    loadFrom(
        _db.returnsFor(*_related.id),
        [this](const QList<Invoice> &earlier) { showRows(returnableRows(_related, earlier)); },
        [this](const QString &error) {
            _loadingBar->hide();
            _loadError->setText(error);
            _loadError->show();
            markLoaded();
        });
}

void ReturnEditorScreen::showRows(const QList<ReturnLineDraft> &rows)
{
    // Kept as the base that draft() copies; the quantity fields built later are indexed in the
    // same order.
    _lines = rows;
    if (_lines.isEmpty()) {
        // On this path the list page is never built, so _reason, _refundTotal and _saveBottom stay
        // null, and updateState() and updateFigures() return early on those checks.
        auto *empty = new QLabel(L10n::t(QStringLiteral("nothingLeftToReturn")), _pages);
        empty->setObjectName(QStringLiteral("returnNothingLeft"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setStyleSheet(kGrey);
        _pages->addWidget(empty);
        _pages->setCurrentWidget(empty);
    } else {
        buildList();
        _pages->setCurrentWidget(_listPage);
    }
    // Buttons first, then totals, so focus is restored onto a screen whose enabled state is
    // already current.
    updateState();
    updateFigures();
    restoreDefaultFocus(this);
}

// Each edit recomputes the totals at once, and Enter goes to save(), which applies its own busy
// and enabled checks.
QLineEdit *ReturnEditorScreen::numberField(const QString &name, const QString &text, QWidget *parent)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(name);
    // Only a hint to on-screen keyboards; any text can still be typed, and it is checked when the
    // user saves.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setFixedWidth(110);
    connect(field, &QLineEdit::textChanged, this, &ReturnEditorScreen::updateFigures);
    connect(field, &QLineEdit::returnPressed, this, &ReturnEditorScreen::save);
    return field;
}

void ReturnEditorScreen::buildList()
{
    auto *scroll = new QScrollArea(_pages);
    scroll->setObjectName(QStringLiteral("returnScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget(content);
    // The column is capped at 760 px and centred by the two stretches on either side (1:100:1).
    columnWidget->setMaximumWidth(760);
    outer->addStretch(1);
    outer->addWidget(columnWidget, 100);
    outer->addStretch(1);
    auto *col = new QVBoxLayout(columnWidget);
    col->setContentsMargins(0, 0, 8, 0);
    col->setSpacing(8);

    // 1. The reason.
    col->addWidget(sectionTitle(QStringLiteral("returnReason"), columnWidget));
    _reason = new QComboBox(columnWidget);
    _reason->setObjectName(QStringLiteral("returnReason"));
    // Each reason's code is stored as item data; draft() reads that code, so the label is for
    // display only.
    for (const ReturnReasonEntry &r : returnReasons())
        _reason->addItem(returnReasonLabel(r.code), r.code);
    // With at least one reason listed, one is always selected, so the draft never lacks a reason.
    _reason->setCurrentIndex(0);
    col->addWidget(_reason);

    // 2. The exchange switch.
    _exchange = new QCheckBox(mnemonicSafe(L10n::t(QStringLiteral("exchange"))), columnWidget);
    _exchange->setObjectName(QStringLiteral("returnExchange"));
    col->addWidget(_exchange, 0, Qt::AlignLeft);
    auto *hint = smallGrey(L10n::t(QStringLiteral("exchangeHint")), columnWidget);
    hint->setObjectName(QStringLiteral("returnExchangeHint"));
    hint->setWordWrap(true);
    col->addWidget(hint);
    // The switch shows or hides the replacement section through updateState() and recomputes the
    // figures.
    connect(_exchange, &QCheckBox::toggled, this, [this] {
        updateState();
        updateFigures();
    });

    // 3. The lines that can come back.
    col->addWidget(sectionTitle(QStringLiteral("itemsToReturn"), columnWidget));
    // buildReturnCard() appends to _lineQty and _lineQtyError in this order, so index i in those
    // lists and in _lines names the same invoice line.
    for (int i = 0; i < _lines.size(); ++i)
        col->addWidget(buildReturnCard(i, _lines[i], columnWidget));

    // 4. How the money goes back.
    col->addWidget(sectionTitle(QStringLiteral("refundPayment"), columnWidget));
    // A layout separate from the add button, so new payment rows land above the button.
    _refundRowsLayout = new QVBoxLayout();
    col->addLayout(_refundRowsLayout);
    _refundAdd = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("addPayment"))), columnWidget);
    _refundAdd->setObjectName(QStringLiteral("refundAddPayment"));
    _refundAdd->setAutoDefault(false);
    col->addWidget(_refundAdd, 0, Qt::AlignLeft);
    connect(_refundAdd, &QPushButton::clicked, this, [this] { addPaymentRow(true); });

    // 5. The replacement of an exchange.
    _replacementSection = new QWidget(columnWidget);
    _replacementSection->setObjectName(QStringLiteral("replacementSection"));
    auto *rep = new QVBoxLayout(_replacementSection);
    rep->setContentsMargins(0, 0, 0, 0);
    rep->setSpacing(8);
    rep->addWidget(sectionTitle(QStringLiteral("replacementItems"), _replacementSection));
    _replacementRowsLayout = new QVBoxLayout();
    rep->addLayout(_replacementRowsLayout);
    _replacementAddItem =
        new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("addItem"))), _replacementSection);
    _replacementAddItem->setObjectName(QStringLiteral("replacementAddItem"));
    _replacementAddItem->setAutoDefault(false);
    rep->addWidget(_replacementAddItem, 0, Qt::AlignLeft);
    connect(_replacementAddItem, &QPushButton::clicked, this, &ReturnEditorScreen::addReplacementItem);

    // Nested inside the replacement section, so it also hides when the exchange switch is off;
    // updateState() hides it too while no replacement item is listed.
    _replacementPaySection = new QWidget(_replacementSection);
    _replacementPaySection->setObjectName(QStringLiteral("replacementPaySection"));
    auto *pay = new QVBoxLayout(_replacementPaySection);
    pay->setContentsMargins(0, 0, 0, 0);
    pay->setSpacing(8);
    pay->addWidget(sectionTitle(QStringLiteral("paymentForReplacement"), _replacementPaySection));
    _replacementPayLayout = new QVBoxLayout();
    pay->addLayout(_replacementPayLayout);
    auto *payAdd =
        new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("addPayment"))), _replacementPaySection);
    payAdd->setObjectName(QStringLiteral("replacementAddPayment"));
    payAdd->setAutoDefault(false);
    pay->addWidget(payAdd, 0, Qt::AlignLeft);
    connect(payAdd, &QPushButton::clicked, this, [this] { addPaymentRow(false); });
    rep->addWidget(_replacementPaySection);

    // The label is chosen by the sign of the net amount and the amount is shown unsigned (see
    // updateFigures()).
    auto *summary = card(_replacementSection);
    summary->setObjectName(QStringLiteral("exchangeSummary"));
    auto *summaryLayout = new QHBoxLayout(summary);
    _summaryLabel = semiBold(QString(), summary);
    _summaryLabel->setObjectName(QStringLiteral("exchangeSummaryLabel"));
    _summaryAmount = semiBold(QString(), summary);
    _summaryAmount->setObjectName(QStringLiteral("exchangeSummaryAmount"));
    _summaryAmount->setWordWrap(false);
    summaryLayout->addWidget(_summaryLabel, 1);
    summaryLayout->addWidget(_summaryAmount);
    rep->addWidget(summary);
    col->addWidget(_replacementSection);

    // 6. The refund total.
    auto *total = card(columnWidget);
    total->setObjectName(QStringLiteral("refundTotalCard"));
    auto *totalLayout = new QHBoxLayout(total);
    totalLayout->addWidget(semiBold(L10n::t(QStringLiteral("refundTotal")), total), 1);
    _refundTotal = semiBold(QString(), total);
    _refundTotal->setObjectName(QStringLiteral("refundTotalAmount"));
    _refundTotal->setWordWrap(false);
    QFont big = _refundTotal->font();
    // The refund total is 30% larger than its label.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    _refundTotal->setFont(big);
    totalLayout->addWidget(_refundTotal);
    col->addWidget(total);

    // 7. Save.
    _saveBottom = new QPushButton(checkIcon(theme::onPrimary), mnemonicSafe(L10n::t(QStringLiteral("save"))),
                                  columnWidget);
    _saveBottom->setObjectName(QStringLiteral("returnSave"));
    _saveBottom->setAutoDefault(false);
    _saveBottom->setMinimumHeight(48);
    _saveBottom->setIconSize(QSize(20, 20));
    _saveBottom->setStyleSheet(theme::sheet(
        QStringLiteral("QPushButton { background: @primary; color: @onPrimary; border-radius: 6px; "
                       "font-weight: 600; } QPushButton:disabled { background: @disabled; }")));
    connect(_saveBottom, &QPushButton::clicked, this, &ReturnEditorScreen::save);
    offerOnlyWhenWritable(_saveBottom, _db);
    col->addWidget(_saveBottom);
    keepClearOfToasts(_saveBottom);
    col->addStretch();

    scroll->setWidget(content);
    // _scroll is what bringIntoView() scrolls, and _listPage is what showRows() switches to.
    _scroll = scroll;
    _listPage = scroll;
    _pages->addWidget(scroll);

    // Each list starts with one row; with one row, addPaymentRow() neither moves focus nor
    // scrolls, and updateState() hides the remove button.
    addPaymentRow(true);
    addPaymentRow(false);
}

QWidget *ReturnEditorScreen::buildReturnCard(int index, const ReturnLineDraft &row, QWidget *parent)
{
    auto *c = card(parent);
    c->setObjectName(QStringLiteral("returnLine_%1").arg(index));
    auto *h = new QHBoxLayout(c);
    auto *texts = new QVBoxLayout();
    auto *name = semiBold(row.line.name, c);
    name->setObjectName(QStringLiteral("returnLineName_%1").arg(index));
    // Reads like "Qty: 3 • price", with the amount already returned added only when it is above
    // zero.
    QString info = L10n::t(QStringLiteral("qty")) + QStringLiteral(": ") + qtyStr(row.line.qty) +
                   QStringLiteral(" • ") + money(row.line.price, _settings.currency);
    if (row.alreadyReturned > 0)
        info += QStringLiteral(" • ") + L10n::t(QStringLiteral("alreadyReturned")) + QStringLiteral(": ") +
                qtyStr(row.alreadyReturned);
    auto *infoLabel = smallGrey(info, c);
    infoLabel->setObjectName(QStringLiteral("returnLineInfo_%1").arg(index));
    texts->addWidget(name);
    texts->addWidget(infoLabel);
    texts->addStretch();
    h->addLayout(texts, 1);

    // Starts empty: a line counts as returned only once a quantity is typed, and save() requires
    // at least one such line.
    QLineEdit *qty = numberField(QStringLiteral("returnQty_%1").arg(index), QString(), c);
    qty->setAlignment(Qt::AlignRight);
    QVBoxLayout *field = labelled(QStringLiteral("returnQty"), qty, c);
    // The maximum shown is row.returnable(), which is what is left after earlier returns.
    auto *max = smallGrey(L10n::t(QStringLiteral("max")) + QLatin1Char(' ') + qtyStr(row.returnable()), c);
    max->setObjectName(QStringLiteral("returnMax_%1").arg(index));
    field->addWidget(max);
    QLabel *error = errorLine(qty, c);
    error->setObjectName(QStringLiteral("returnQtyError_%1").arg(index));
    error->setMaximumWidth(kErrorWidth);
    field->addWidget(error);
    h->addLayout(field);
    _lineQty << qty;
    _lineQtyError << error;
    return c;
}

// The flag chooses both the layout and the list, so refund and replacement payments share one
// builder.
void ReturnEditorScreen::addPaymentRow(bool refund)
{
    QVBoxLayout *into = refund ? _refundRowsLayout : _replacementPayLayout;
    QList<PaymentRow> &rows = refund ? _refundRows : _replacementPays;
    // Rows are parented to the widget holding the layout, or to the screen when that layout has no
    // widget.
    QWidget *owner = into->parentWidget() ? into->parentWidget() : this;
    PaymentRow r;
    r.row = new QWidget(owner);
    auto *h = new QHBoxLayout(r.row);
    h->setContentsMargins(0, 0, 0, 0);
    // Both kinds of payment offer the refund methods, with the first one preselected.
    r.method = new PaymentMethodField(PaymentMethodField::refundMethods(),
                                      PaymentMethodField::refundMethods().first(), r.row);
    h->addWidget(r.method, 1);
    r.amount = numberField(QString(), QString(), r.row);
    r.amount->setAlignment(Qt::AlignRight);
    h->addLayout(labelled(QStringLiteral("amount"), r.amount, r.row));
    r.remove = removeButton(r.row);
    h->addWidget(r.remove, 0, Qt::AlignBottom);
    QWidget *rowWidget = r.row;
    // Captures the row widget rather than an index, because removals shift indexes;
    // removePaymentRow() looks the row up by pointer.
    connect(r.remove, &QToolButton::clicked, this,
            [this, refund, rowWidget] { removePaymentRow(refund, rowWidget); });
    into->addWidget(r.row);
    r.row->show();
    rows << r;
    // Positional names are reassigned and the remove buttons are re-evaluated, since their
    // visibility depends on how many rows there are.
    renumber();
    updateState();
    // A row added by hand is typed into next; the first rows are built with the page.
    if (rows.size() > 1) {
        r.amount->setFocus();
        bringIntoView(r.row);
    }
}

void ReturnEditorScreen::bringIntoView(QWidget *w)
{
    // Once the layout has placed the new row.
    QPointer<QWidget> target(w);
    // A zero-delay timer runs after the layout has placed the row; the QPointer skips a widget
    // that was deleted in the meantime.
    QTimer::singleShot(0, this, [this, target] {
        if (target && _scroll)
            _scroll->ensureWidgetVisible(target);
    });
}

void ReturnEditorScreen::removePaymentRow(bool refund, QWidget *row)
{
    QList<PaymentRow> &rows = refund ? _refundRows : _replacementPays;
    // Each payment list keeps at least one row, matching updateState(), which hides remove buttons
    // on a single row.
    if (busy() || rows.size() < 2)
        return;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].row == row) {
            rows.removeAt(i);
            // Out of the screen at once, so nothing finds its fields while it waits to be deleted.
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
            break;
        }
    }
    renumber();
    updateState();
    updateFigures();
    restoreDefaultFocus(this);
}

void ReturnEditorScreen::addReplacementItem()
{
    // The flag prevents a second picker chain from opening while the first still waits for an
    // answer.
    if (_picking || busy())
        return;
    _picking = true;
    auto fail = [this](const QString &message) {
        _picking = false;
        failed(message);
    };
    settle(
        showItemPicker(this, _db), this,
        [this, fail](const std::optional<Item> &item) {
            // No item means the picker was cancelled; an item without an id cannot be checked for
            // variants, so it is added as it is.
            if (!item || !item->id) {
                _picking = false;
                if (item)
                    appendReplacement(*item);
                return;
            }
            // Copied so the nested callbacks own the item after the outer optional is gone.
            const Item picked = *item;
            settle(
                _db.hasVariants(*picked.id), this,
                [this, fail, picked](bool variants) {
                    if (!variants) {
                        _picking = false;
                        appendReplacement(picked);
                        return;
                    }
                    // Cancelling the variant picker adds nothing; a failure at any step clears
                    // _picking through fail.
                    settle(
                        showVariantPicker(this, _db, picked), this,
                        [this](const std::optional<Item> &variant) {
                            _picking = false;
                            if (variant)
                                appendReplacement(*variant);
                        },
                        fail);
                },
                fail);
        },
        fail);
}

void ReturnEditorScreen::appendReplacement(const Item &item)
{
    // Does nothing when the list page was never built.
    if (!_replacementRowsLayout)
        return;
    const QList<VatRate> rates = ratesFor(_settings.businessCountryCode);
    ReplacementRow r;
    // The default VAT rate is the first rate listed for the business country, or 0 when that
    // country has none.
    r.base = ReplacementLineDraft::fromItem(item, rates.isEmpty() ? 0.0 : rates.first().rate);
    r.card = card(_replacementRowsLayout->parentWidget());
    auto *h = new QHBoxLayout(r.card);
    auto *texts = new QVBoxLayout();
    r.name = semiBold(r.base.name, r.card);
    texts->addWidget(r.name);
    r.variant = smallGrey(r.base.variantLabel, r.card);
    r.variant->setVisible(!r.base.variantLabel.isEmpty());
    texts->addWidget(r.variant);
    texts->addStretch();
    h->addLayout(texts, 1);
    r.qty = numberField(QString(), r.base.qtyText, r.card);
    r.qty->setAlignment(Qt::AlignRight);
    QVBoxLayout *qtyBox = labelled(QStringLiteral("qty"), r.qty, r.card);
    r.qtyError = errorLine(r.qty, r.card);
    r.qtyError->setMaximumWidth(kErrorWidth);
    qtyBox->addWidget(r.qtyError);
    qtyBox->addStretch();
    h->addLayout(qtyBox);
    r.price = numberField(QString(), r.base.priceText, r.card);
    r.price->setAlignment(Qt::AlignRight);
    QVBoxLayout *priceBox = labelled(QStringLiteral("price"), r.price, r.card);
    r.priceError = errorLine(r.price, r.card);
    r.priceError->setMaximumWidth(kErrorWidth);
    priceBox->addWidget(r.priceError);
    priceBox->addStretch();
    h->addLayout(priceBox);
    r.remove = removeButton(r.card);
    h->addWidget(r.remove, 0, Qt::AlignBottom);
    QWidget *cardWidget = r.card;
    connect(r.remove, &QToolButton::clicked, this, [this, cardWidget] { removeReplacement(cardWidget); });
    _replacementRowsLayout->addWidget(r.card);
    r.card->show();
    _replacements << r;
    // Makes defaultFocusTarget() choose the new quantity field, so restoreDefaultFocus() puts the
    // cursor there.
    _focusHint = r.qty;
    renumber();
    updateState();
    updateFigures();
    restoreDefaultFocus(this);
    bringIntoView(r.card);
}

void ReturnEditorScreen::removeReplacement(QWidget *cardWidget)
{
    // Unlike payment rows, replacements have no minimum; an empty list hides the replacement
    // payment section through updateState().
    if (busy())
        return;
    for (int i = 0; i < _replacements.size(); ++i) {
        if (_replacements[i].card == cardWidget) {
            _replacements.removeAt(i);
            // Detached and hidden at once, like payment rows, so no later lookup finds the card
            // while it waits to be deleted.
            cardWidget->hide();
            cardWidget->setParent(nullptr);
            cardWidget->deleteLater();
            break;
        }
    }
    renumber();
    updateState();
    updateFigures();
    restoreDefaultFocus(this);
}

void ReturnEditorScreen::renumber()
{
    // Names are positional and are recomputed after each change: removing refundRow_0 out of two
    // rows turns the old refundRow_1 into refundRow_0. Null widgets are skipped.
    auto name = [](QWidget *w, const char *prefix, int i) {
        if (w)
            w->setObjectName(QString::fromLatin1(prefix) + QString::number(i));
    };
    for (int i = 0; i < _refundRows.size(); ++i) {
        name(_refundRows[i].row, "refundRow_", i);
        name(_refundRows[i].method, "refundMethod_", i);
        name(_refundRows[i].amount, "refundAmount_", i);
        name(_refundRows[i].remove, "refundRemove_", i);
    }
    for (int i = 0; i < _replacementPays.size(); ++i) {
        name(_replacementPays[i].row, "replacementPayRow_", i);
        name(_replacementPays[i].method, "replacementMethod_", i);
        name(_replacementPays[i].amount, "replacementAmount_", i);
        name(_replacementPays[i].remove, "replacementPayRemove_", i);
    }
    for (int i = 0; i < _replacements.size(); ++i) {
        name(_replacements[i].card, "replacementLine_", i);
        name(_replacements[i].name, "replacementName_", i);
        name(_replacements[i].variant, "replacementVariant_", i);
        name(_replacements[i].qty, "replacementQty_", i);
        name(_replacements[i].price, "replacementPrice_", i);
        name(_replacements[i].qtyError, "replacementQtyError_", i);
        name(_replacements[i].priceError, "replacementPriceError_", i);
        name(_replacements[i].remove, "replacementRemove_", i);
    }
}

void ReturnEditorScreen::updateState()
{
    // These run before the list page exists as well; a null _reason means there is no list page,
    // and everything after it belongs to that page.
    _saveTop->setEnabled(!busy());
    if (_saveBottom)
        _saveBottom->setEnabled(!busy());
    if (!_reason)
        return;
    // A running save freezes what it is writing.
    const bool frozen = busy();
    for (QLineEdit *qty : _lineQty)
        setLocked(qty, frozen);
    _reason->setEnabled(!frozen);
    _exchange->setEnabled(!frozen);
    auto paymentRows = [](QList<PaymentRow> &rows, bool locked) {
        for (PaymentRow &r : rows) {
            r.method->setEnabled(!locked);
            setLocked(r.amount, locked);
            // Shown only with two or more rows, the same limit removePaymentRow() enforces.
            r.remove->setVisible(rows.size() >= 2);
            r.remove->setEnabled(!locked);
        }
    };
    paymentRows(_refundRows, frozen);
    _refundAdd->setEnabled(!frozen);
    _replacementSection->setVisible(_exchange->isChecked());
    _replacementPaySection->setVisible(!_replacements.isEmpty());
    for (ReplacementRow &r : _replacements) {
        setLocked(r.qty, frozen);
        setLocked(r.price, frozen);
        r.remove->setEnabled(!frozen);
    }
    _replacementAddItem->setEnabled(!frozen);
    paymentRows(_replacementPays, frozen);
    // No member holds this add button, so it is found by its object name.
    for (QPushButton *b :
         _replacementPaySection->findChildren<QPushButton *>(QStringLiteral("replacementAddPayment")))
        b->setEnabled(!frozen);
}

void ReturnEditorScreen::updateFigures()
{
    if (!_refundTotal)
        return;
    // Totals come from the same draft() snapshot that save() validates, so the figures follow
    // exactly what has been typed.
    const ReturnDraft d = draft();
    const ReturnTotals t = returnTotals(d.lines, d.replacements);
    _refundTotal->setText(money(t.refundTotal, _settings.currency));
    _summaryLabel->setText(L10n::t(exchangeSummaryKey(t.net)));
    // The sign of net chooses the summary text and the amount is shown unsigned: a net of -12.50
    // shows the text for that sign next to 12.50.
    _summaryAmount->setText(money(std::abs(t.net), _settings.currency));
}

// Only reads the widgets and validates nothing: quantities, prices and amounts stay as typed text,
// for the checks in save().
ReturnDraft ReturnEditorScreen::draft() const
{
    ReturnDraft d;
    d.lines = _lines;
    // Bounded by both sizes, so it also works on the empty page, where no quantity field exists.
    for (int i = 0; i < d.lines.size() && i < _lineQty.size(); ++i)
        d.lines[i].qtyText = _lineQty[i]->text();
    if (_reason)
        d.reason = _reason->currentData().toString();
    // Null-checked because draft() also runs when no list page was built.
    d.exchange = _exchange && _exchange->isChecked();
    auto payments = [](const QList<PaymentRow> &rows) {
        QList<PaymentDraft> out;
        for (const PaymentRow &r : rows)
            out << PaymentDraft{r.method->value(), r.amount->text()};
        return out;
    };
    d.refundPayments = payments(_refundRows);
    d.replacementPayments = payments(_replacementPays);
    // Every replacement row is included whether or not the exchange switch is on; hasReplacement()
    // and the problem checks decide how they count.
    for (const ReplacementRow &r : _replacements) {
        ReplacementLineDraft line = r.base;
        line.qtyText = r.qty->text();
        line.priceText = r.price->text();
        d.replacements << line;
    }
    return d;
}

QWidget *ReturnEditorScreen::defaultFocusTarget() const
{
    // Tried in this order: the field just added, the first return quantity, the last replacement
    // quantity, the bottom save button, and finally the header save button, which always exists.
    auto usable = [](QWidget *w) {
        return w && w->isVisible() && w->isEnabled();
    };
    if (usable(_focusHint))
        return _focusHint;
    if (!_lineQty.isEmpty() && usable(_lineQty.first()))
        return _lineQty.first();
    if (!_replacements.isEmpty() && usable(_replacements.last().qty))
        return _replacements.last().qty;
    if (usable(_saveBottom))
        return _saveBottom;
    return _saveTop;
}

void ReturnEditorScreen::save()
{
    // Enter in a number field saves too, but only what the save buttons offer: not while the
    // file takes no write.
    if (busy() || !_saveTop->isEnabled())
        return;
    // The draft is taken once, so the checks and the composed documents all come from the same
    // snapshot.
    const ReturnDraft d = draft();
    // Before "no line": a quantity that reads as no number is a line the user has to mend.
    if (hasNumberProblem(d)) {
        showNumberProblems(d);
        return;
    }
    if (!hasReturnLine(d)) {
        showToast(this, L10n::t(QStringLiteral("needOneLine")));
        return;
    }
    // If beginBusy() refuses, nothing is written and the fields stay editable.
    if (!beginBusy())
        return;
    // Locks every field before the asynchronous write starts, so what is written cannot change
    // underneath it.
    updateState();
    // Each numbered inside the write that stores it, the return's the lower number; the return
    // and its replacement in one transaction, so neither stands without the other, and a write
    // that fails uses no number.
    const QDateTime now = nowFrom(_clock);
    const Invoice returned = composeReturn(_related, d, QString(), now);
    auto fail = [this](const QString &message) {
        saveFailed(message);
    };
    // Without a replacement, one numbered insert stores only the return.
    if (!hasReplacement(d)) {
        settle(
            insertNumbered(_db, _settings, returned), this,
            [this](const NumberedDocument &done) {
                // Recorded before finish(), so the destructor reports true.
                _returnId = done.id;
                finish();
            },
            fail);
        return;
    }
    // The replacement also takes the staff member currently signed in.
    const Invoice replacement = composeReplacement(_related, d, QString(), now, _session.current());
    settle(
        insertNumberedExchange(_db, _settings, returned, replacement), this,
        [this](const NumberedExchange &done) {
            _returnId = done.ids.returnId;
            finish();
        },
        fail);
}

void ReturnEditorScreen::showNumberProblems(const ReturnDraft &d)
{
    QLineEdit *first = nullptr;
    // Each check both shows a message and clears an old one, and it remembers the first field that
    // has a problem.
    const auto check = [&first](QLineEdit *field, QLabel *error, sales::NumberProblem problem) {
        showProblem(error, problem);
        if (!first && problem != sales::NumberProblem::None)
            first = field;
    };
    for (int i = 0; i < d.lines.size() && i < _lineQty.size(); ++i)
        check(_lineQty[i], _lineQtyError[i], d.lines[i].qtyProblem());
    // Hidden replacement rows are not saved, so they refuse nothing.
    for (int i = 0; i < d.replacements.size() && i < _replacements.size(); ++i) {
        const ReplacementLineDraft &r = d.replacements[i];
        const auto none = sales::NumberProblem::None;
        check(_replacements[i].qty, _replacements[i].qtyError, d.exchange ? r.qtyProblem() : none);
        check(_replacements[i].price, _replacements[i].priceError, d.exchange ? r.priceProblem() : none);
    }
    if (!first)
        return;
    // The first faulty field receives the cursor with its text selected, ready to be retyped, and
    // is scrolled into view.
    first->setFocus();
    first->selectAll();
    bringIntoView(first);
}

void ReturnEditorScreen::saveFailed(const QString &message)
{
    // The busy flag is cleared before updateState(), which unlocks the fields so the user can
    // correct them and save again.
    endBusy();
    updateState();
    failed(message);
    restoreDefaultFocus(this);
}

void ReturnEditorScreen::finish()
{
    // Stays "saving" until it is gone, so nothing else runs meanwhile.
    deleteLater();
}
