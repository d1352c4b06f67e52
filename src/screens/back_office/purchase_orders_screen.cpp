/*
 * Purchase orders: a list of all orders, a form that builds a new one, a dialog that takes a
 * quantity to receive, and a screen for one order. The list pushes the form or the order screen
 * and reloads when an order is saved or the order screen is destroyed. The form keeps _drafts and
 * _cards in the same order, so one index names one line in both; save checks every field, drops
 * lines without a quantity above zero and inserts the rest. On the order screen, receiving a line
 * and cancelling the order first pass a permission check while the screen is busy, then write and
 * reload.
 */
#include "screens/back_office/purchase_orders_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "data/line_amount.h"
#include "access/staff_session.h"
#include "widgets/app_icons.h"
#include "widgets/confirm_dialog.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"
#include "widgets/field_check.h"
#include "widgets/floating_add_button.h"
#include "widgets/item_picker.h"
#include "widgets/list_rows.h"
#include "widgets/mnemonic_text.h"
#include "widgets/number_fields.h"
#include "widgets/screen_header.h"
#include "widgets/scrolled_rows.h"
#include "widgets/settings_form.h"
#include "widgets/theme.h"
#include "widgets/write_actions.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString grey()
{
    return theme::textStyle(theme::muted);
}

// QColor::name gives the #rrggbb form that a style sheet accepts.
QString colourCss(const QColor &c)
{
    return QStringLiteral("color: %1;").arg(c.name());
}

// The selector names this frame by object name, so the border doesn't spread to frames nested
// inside it.
QFrame *card(QWidget *parent, const QString &name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setStyleSheet(
        theme::sheet(QStringLiteral("QFrame#%1 { border: 1px solid @divider; border-radius: 8px; }"))
            .arg(name));
    return f;
}

// Only a blank or all-space supplier falls back to the generic title; otherwise the name is shown
// untrimmed.
QString orderTitle(const PurchaseOrder &order)
{
    const QString supplier = order.supplierName.trimmed();
    return supplier.isEmpty() ? L10n::t(QStringLiteral("purchaseOrder")) : order.supplierName;
}

} // namespace

// Any status other than received or cancelled, unknown text included, reads as ordered.
QString statusLabel(const QString &status)
{
    if (status == QLatin1String("received"))
        return L10n::t(QStringLiteral("poReceived"));
    if (status == QLatin1String("cancelled"))
        return L10n::t(QStringLiteral("poCancelled"));
    return L10n::t(QStringLiteral("poOrdered"));
}

// Uses the same fallback as statusLabel, so an unknown status gets the pending colour.
QColor statusColor(const QString &status)
{
    if (status == QLatin1String("received"))
        return theme::positive;
    if (status == QLatin1String("cancelled"))
        return theme::neutral;
    return theme::pending;
}

// The total is built from ordered quantities and unit costs, so receiving stock doesn't change it.
double purchaseOrderTotal(const PurchaseOrder &order)
{
    double total = 0;
    for (const PurchaseOrderLine &l : order.lines)
        total += lineAmount(l.qtyOrdered, l.unitCost);
    return total;
}

PoLineDraft PoLineDraft::fromItem(const Item &item)
{
    PoLineDraft d;
    d.itemId = item.id;
    d.name = item.name;
    // The draft cost starts from the item's price with two decimals, e.g. 4.5 becomes "4.50"; the
    // quantity keeps the draft's default.
    d.unitCost = QString::number(item.price, 'f', 2);
    return d;
}

// ---------------------------------------------------------------- the list

PurchaseOrdersScreen::PurchaseOrdersScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                           Clock clock, QWidget *parent)
    : ScreenBase({db, session, settings, std::move(clock)}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("purchaseOrdersScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    addHeader(layout, L10n::t(QStringLiteral("purchaseOrders")), QStringLiteral("purchaseOrders"));

    const ScrolledRows parts =
        addScrolledRows(this, layout, L10n::t(QStringLiteral("noPurchaseOrders")),
                        QStringLiteral("purchaseOrdersEmpty"), QStringLiteral("purchaseOrdersScroll"),
                        QStringLiteral("purchaseOrdersAdd"), L10n::t(QStringLiteral("newPurchaseOrder")));
    _empty = parts.empty;
    _rows = parts.rows;
    _rowsLayout = parts.rowsLayout;
    _scroll = parts.scroll;
    _add = parts.add;
    offerOnlyWhenWritable(_add, _db);
    connect(_add, &QToolButton::clicked, this, &PurchaseOrdersScreen::newOrder);
    setFocusTarget(_add);
    load();
}

void PurchaseOrdersScreen::load()
{
    loadFrom(_db.purchaseOrders(), [this](const QList<PurchaseOrder> &orders) { showOrders(orders); });
}

void PurchaseOrdersScreen::showOrders(const QList<PurchaseOrder> &orders)
{
    _orders = orders;
    // Rows are rebuilt from scratch on every load.
    clearLayout(_rowsLayout);
    _empty->setVisible(orders.isEmpty());
    _scroll->setVisible(!orders.isEmpty());
    for (int i = 0; i < orders.size(); ++i) {
        const PurchaseOrder &order = orders[i];
        // A divider goes between rows, never before the first.
        if (i > 0) {
            QFrame *line = divider(_rows);
            _rowsLayout->addWidget(line);
            line->show();
        }
        // An order without an id uses 0 both in the row's object name and as the id the row opens.
        const qint64 id = order.id.value_or(0);
        const ListRow listRow =
            beginListRow(_rows, QStringLiteral("purchaseOrderRow_%1").arg(id), QStringLiteral("van"));
        QPushButton *row = listRow.button;
        QVBoxLayout *texts = listRow.texts;
        const QString title =
            order.supplierName.trimmed().isEmpty()
                ? L10n::t(QStringLiteral("purchaseOrder")) + QStringLiteral(" #") + QString::number(id)
                : order.supplierName;
        texts->addWidget(plainLabel(title, row, QStringLiteral("purchaseOrderTitle")));
        auto *subtitle = plainLabel(dateStr(order.createdAt) + QStringLiteral(" • ") +
                                        QString::number(order.lines.size()) + QLatin1Char(' ') +
                                        L10n::t(QStringLiteral("navItems")),
                                    row, QStringLiteral("purchaseOrderSubtitle"));
        subtitle->setStyleSheet(grey());
        texts->addWidget(subtitle);
        auto *right = new QVBoxLayout;
        right->setSpacing(2);
        auto *total = plainLabel(money(purchaseOrderTotal(order)), row, QStringLiteral("purchaseOrderTotal"));
        QFont bold = total->font();
        bold.setBold(true);
        total->setFont(bold);
        total->setAlignment(Qt::AlignRight);
        right->addWidget(total);
        auto *status = plainLabel(statusLabel(order.status), row, QStringLiteral("purchaseOrderStatus"));
        QFont small = status->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        status->setFont(small);
        status->setStyleSheet(colourCss(statusColor(order.status)));
        status->setAlignment(Qt::AlignRight);
        right->addWidget(status);
        listRow.layout->addLayout(right);
        connect(row, &QPushButton::clicked, this, [this, id] { openDetail(id); });
        endListRow(_rowsLayout, row);
    }
    _rowsLayout->addStretch();
    // Raising the add button keeps it above the rows that were just added.
    _add->raise();
}

void PurchaseOrdersScreen::newOrder()
{
    // Busy is held while the permission check runs, and both answers end it.
    if (!beginBusy())
        return;
    whenPermitted(
        QStringLiteral("managePurchaseOrders"),
        [this] {
            endBusy();
            // The screen may have been left during the check; then nothing is pushed.
            if (!isVisible())
                return;
            auto *screen = new NewPurchaseOrderScreen(_db, _session, _settings, _clock);
            // The list reloads only when an order is saved, not when the form is just left.
            connect(screen, &NewPurchaseOrderScreen::saved, this, &PurchaseOrdersScreen::load);
            push(screen);
        },
        [this] { endBusy(); });
}

void PurchaseOrdersScreen::openDetail(qint64 id)
{
    auto *screen = new PurchaseOrderDetailScreen(_db, _session, _settings, id);
    // Whatever happened there, the list shows it afterwards.
    connect(screen, &QObject::destroyed, this, &PurchaseOrdersScreen::load);
    push(screen);
}

// ---------------------------------------------------------------- the new order

NewPurchaseOrderScreen::NewPurchaseOrderScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                               Clock clock, QWidget *parent)
    : ScreenBase({db, session, settings, std::move(clock)}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("newPurchaseOrderScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    ScreenHeader *header =
        addHeader(layout, L10n::t(QStringLiteral("newPurchaseOrder")), QStringLiteral("newPurchaseOrder"));
    // The header's check button saves, just as the Save button at the foot of the form does.
    auto *check = new QToolButton;
    check->setObjectName(QStringLiteral("newPurchaseOrderCheck"));
    check->setIcon(appIcon(QStringLiteral("check")));
    check->setIconSize(QSize(24, 24));
    check->setAutoRaise(true);
    check->setToolTip(L10n::t(QStringLiteral("save")));
    header->addAction(check);
    _check = check;
    // Leaving while the order is being written would leave the list without it.
    header->setOnBack([this] {
        if (!busy())
            deleteLater();
    });

    auto *form = new QWidget;
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 8, 8, 8);
    formLayout->addWidget(new QLabel(L10n::t(QStringLiteral("supplierName")), form));
    _supplier = new QLineEdit(form);
    _supplier->setObjectName(QStringLiteral("poSupplier"));
    formLayout->addWidget(_supplier);
    formLayout->addWidget(new QLabel(L10n::t(QStringLiteral("note")), form));
    _note = new QLineEdit(form);
    _note->setObjectName(QStringLiteral("poNote"));
    formLayout->addWidget(_note);
    formLayout->addSpacing(8);
    auto *heading = new QLabel(L10n::t(QStringLiteral("purchaseOrderLines")), form);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    heading->setFont(f);
    formLayout->addWidget(heading);
    _linesLayout = new QVBoxLayout;
    _linesLayout->setSpacing(8);
    formLayout->addLayout(_linesLayout);
    _addItem = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("addItem"))), form);
    _addItem->setObjectName(QStringLiteral("poAddItem"));
    _addItem->setMinimumHeight(40);
    formLayout->addWidget(_addItem);
    _save = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), form);
    _save->setObjectName(QStringLiteral("poSave"));
    _save->setMinimumHeight(40);
    _save->setStyleSheet(theme::sheet(
        QStringLiteral("QPushButton { background: @primary; color: @onPrimary; border-radius: 6px; } "
                       "QPushButton:disabled { background: @disabled; }")));
    formLayout->addWidget(_save);
    formLayout->addStretch();
    layout->addWidget(scrollOver(this, form, QStringLiteral("newPurchaseOrderScroll")), 1);

    connect(_addItem, &QPushButton::clicked, this, &NewPurchaseOrderScreen::addItem);
    connect(_save, &QPushButton::clicked, this, &NewPurchaseOrderScreen::save);
    connect(check, &QToolButton::clicked, this, &NewPurchaseOrderScreen::save);
    offerOnlyWhenWritable(_save, _db);
    offerOnlyWhenWritable(check, _db);
    setFocusTarget(_supplier);
}

// Goes from the item picker to the variant picker when the chosen item has variants. Busy is held
// from the first picker to the last answer, every ending releases it, and an error at any stage
// goes through pickFailed.
void NewPurchaseOrderScreen::addItem()
{
    if (!beginBusy())
        return;
    auto pickFailed = [this](const QString &text) {
        endBusy();
        failed(text);
    };
    settle(
        showItemPicker(this, _db), this,
        [this, pickFailed](const std::optional<Item> &item) {
            // The picker was closed without a choice.
            if (!item) {
                endBusy();
                return;
            }
            // An item without an id can't be asked about variants, so it is added as it is.
            if (!item->id) {
                endBusy();
                addLine(*item);
                return;
            }
            // A copy is kept because the next callback runs after this one has returned.
            const Item chosen = *item;
            settle(
                _db.hasVariants(*chosen.id), this,
                [this, chosen, pickFailed](bool variants) {
                    if (!variants) {
                        endBusy();
                        addLine(chosen);
                        return;
                    }
                    settle(
                        showVariantPicker(this, _db, chosen), this,
                        [this](const std::optional<Item> &variant) {
                            endBusy();
                            // Dismissing the variant picker adds nothing.
                            if (variant)
                                addLine(*variant);
                        },
                        pickFailed);
                },
                pickFailed);
        },
        pickFailed);
}

void NewPurchaseOrderScreen::addLine(const Item &item)
{
    const PoLineDraft draft = PoLineDraft::fromItem(item);
    // _serial only counts up, so a removed card's object name is never reused.
    auto *box = card(this, QStringLiteral("poDraft_%1").arg(_serial++));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(12, 8, 8, 8);
    auto *name = plainLabel(draft.name, box, QStringLiteral("poDraftName"));
    QFont semi = name->font();
    semi.setWeight(QFont::DemiBold);
    name->setFont(semi);
    grid->addWidget(name, 0, 0, 1, 2);
    auto *remove = new QToolButton(box);
    remove->setObjectName(QStringLiteral("poDraftRemove"));
    remove->setText(QStringLiteral("✕"));
    remove->setToolTip(L10n::t(QStringLiteral("delete")));
    remove->setAutoRaise(true);
    grid->addWidget(remove, 0, 2, 2, 1, Qt::AlignTop);
    // Puts each field's label in row 1, the edit in row 2 and the message in row 3 of its column;
    // the message's name is the field's name plus "Error", which is how linesRead finds it.
    auto field = [box, grid](const QString &labelKey, const QString &name, const QString &text, int column) {
        auto *l = new QLabel(L10n::t(labelKey), box);
        l->setStyleSheet(grey());
        grid->addWidget(l, 1, column);
        auto *e = new QLineEdit(text, box);
        e->setObjectName(name);
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        grid->addWidget(e, 2, column);
        QLabel *error = settingsform::errorLine(name + QStringLiteral("Error"), box);
        grid->addWidget(error, 3, column);
        // A message under a field that is being mended would say what is no longer so.
        hideErrorOnEdit(e, error);
        return e;
    };
    QLineEdit *qty = field(QStringLiteral("qty"), QStringLiteral("poDraftQty"), draft.qty, 0);
    QLineEdit *cost = field(QStringLiteral("unitCost"), QStringLiteral("poDraftCost"), draft.unitCost, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Draft and card are appended together, keeping index i the same line in both lists.
    _drafts << draft;
    _cards << box;
    _linesLayout->addWidget(box);
    connect(qty, &QLineEdit::textChanged, this, [this, box](const QString &t) {
        // The index is looked up at each edit, not captured, because removing an earlier line
        // shifts it.
        const int i = _cards.indexOf(box);
        if (i >= 0)
            _drafts[i].qty = t;
    });
    connect(cost, &QLineEdit::textChanged, this, [this, box](const QString &t) {
        const int i = _cards.indexOf(box);
        if (i >= 0)
            _drafts[i].unitCost = t;
    });
    connect(remove, &QToolButton::clicked, this, [this, box] { removeLine(box); });
    box->show();
}

void NewPurchaseOrderScreen::removeLine(QWidget *box)
{
    // No line is removed while the screen is busy, e.g. while the order is being written.
    if (busy())
        return;
    const int i = _cards.indexOf(box);
    if (i < 0)
        return;
    // Both lists drop the same index so they stay aligned.
    _cards.removeAt(i);
    _drafts.removeAt(i);
    _linesLayout->removeWidget(box);
    // Hidden at once; deleteLater frees it once control is back in the event loop.
    box->hide();
    box->deleteLater();
    // The remove button that had focus is gone, so focus is put back on the screen's target.
    restoreFocus();
}

// Saving switches off Save, the check button and Add item; the cards' remove buttons are held back
// by the busy check in removeLine instead.
void NewPurchaseOrderScreen::setSaving(bool saving)
{
    if (saving)
        beginBusy();
    else
        endBusy();
    _save->setEnabled(!saving);
    _check->setEnabled(!saving);
    _addItem->setEnabled(!saving);
}

bool NewPurchaseOrderScreen::linesRead()
{
    // Every line is checked, so all that needs mending shows at once; the first is focused.
    QLineEdit *first = nullptr;
    // Finds a card's field and message by object name, and keeps the first field that fails.
    auto check = [&first](QWidget *box, const QString &name, std::optional<double> whenEmpty) {
        auto *field = box->findChild<QLineEdit *>(name);
        auto *error = box->findChild<QLabel *>(name + QStringLiteral("Error"));
        // readNumber runs for every field, even after a failure, so each message is shown or
        // cleared.
        if (!numberfields::readNumber(field, error, whenEmpty) && !first)
            first = field;
    };
    for (QWidget *box : std::as_const(_cards)) {
        check(box, QStringLiteral("poDraftQty"), std::nullopt);
        // Without a cost the line costs nothing, as a cost of 0 would.
        check(box, QStringLiteral("poDraftCost"), 0.0);
    }
    if (!first)
        return true;
    first->setFocus();
    // The focused field is scrolled into view, since it may sit below the visible part of the
    // form.
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("newPurchaseOrderScroll")))
        scroll->ensureWidgetVisible(first);
    return false;
}

void NewPurchaseOrderScreen::save()
{
    // A failed check leaves its messages shown and writes nothing.
    if (busy() || !linesRead())
        return;
    PurchaseOrder order;
    for (const PoLineDraft &d : std::as_const(_drafts)) {
        const double qty = parseNum(d.qty);
        // A line whose quantity isn't above zero is dropped rather than refused; the negated
        // comparison also drops NaN, for which every comparison is false.
        if (!(qty > 0))
            continue;
        PurchaseOrderLine line;
        line.itemId = d.itemId;
        line.name = d.name;
        line.qtyOrdered = qty;
        line.qtyReceived = 0;
        line.unitCost = parseNum(d.unitCost);
        order.lines << line;
    }
    // Reached with no lines at all, or when every line was dropped, e.g. all quantities 0.
    if (order.lines.isEmpty()) {
        failed(L10n::t(QStringLiteral("needOneLine")));
        return;
    }
    const std::optional<Staff> &member = _session.current();
    order.supplierName = _supplier->text().trimmed();
    order.note = _note->text().trimmed();
    // With no staff member signed in, the creator is left empty.
    order.createdByStaffId = member ? member->id : std::nullopt;
    order.createdByStaffName = member ? member->name : QString();
    // A new order starts as ordered, with nothing received on any line and no receipt time.
    order.status = QStringLiteral("ordered");
    order.createdAt = nowFrom(_clock);
    order.receivedAt.reset();
    // Busy is taken before the write so Back, Add item and remove are held off until it answers.
    setSaving(true);
    settle(
        _db.insertPurchaseOrder(order), this,
        [this](qint64 id) {
            // saved is emitted before the screen goes, so the list reloads to show the new order.
            emit saved(id);
            deleteLater();
        },
        [this](const QString &text) {
            // Everything typed stays, so the order can be saved again.
            setSaving(false);
            failed(text);
        });
}

// ---------------------------------------------------------------- receiving

ReceiveQtyDialog::ReceiveQtyDialog(const PurchaseOrderLine &line, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("receiveQtyDialog"));
    setWindowTitle(line.name);
    setMinimumWidth(340);
    QVBoxLayout *layout = fittedDialogBody(this);
    auto *title = plainLabel(line.name, this, QStringLiteral("receiveQtyTitle"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addWidget(new QLabel(L10n::t(QStringLiteral("receiveQty")), this));
    // The field starts with the remaining quantity, selected so typing replaces it; the hint shows
    // the same figure as the limit.
    const QString remaining = qtyStr(line.remaining());
    _qty = new QLineEdit(remaining, this);
    _qty->setObjectName(QStringLiteral("receiveQtyField"));
    _qty->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _qty->selectAll();
    layout->addWidget(_qty);
    auto *hint = new QLabel(L10n::t(QStringLiteral("max")) + QLatin1Char(' ') + remaining, this);
    hint->setObjectName(QStringLiteral("receiveQtyHint"));
    hint->setStyleSheet(grey());
    layout->addWidget(hint);
    _error = settingsform::errorLine(QStringLiteral("receiveQtyError"), this);
    layout->addWidget(_error);

    auto *buttons = new DialogButtons(this);
    auto *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("receiveQtyCancel"));
    auto *receive =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("receive"))), QDialogButtonBox::ActionRole);
    receive->setObjectName(QStringLiteral("receiveQtyConfirm"));
    // Only a click confirms: Enter in the field must not book stock by accident.
    for (QPushButton *b : {cancel, receive}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(receive, &QPushButton::clicked, this, &ReceiveQtyDialog::confirm);
    setDefaultFocus(this, _qty);
}

// Returns the raw text; the caller reads the number from it.
QString ReceiveQtyDialog::text() const
{
    return _qty->text();
}

// Blank, unreadable, zero and negative text each keep the dialog open, with their message under
// the field.
void ReceiveQtyDialog::confirm()
{
    // Nothing would be received; the dialog stays open to say so.
    if (numberfields::readAboveZero(_qty, _error, QStringLiteral("qtyNotAboveZero")))
        accept();
    else
        _qty->setFocus();
}

// ---------------------------------------------------------------- the order

PurchaseOrderDetailScreen::PurchaseOrderDetailScreen(AppDb &db, ActiveStaffSession &session,
                                                     AppSettings &settings, qint64 orderId, QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent), _orderId(orderId)
{
    setObjectName(QStringLiteral("purchaseOrderDetailScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    _header = addHeader(layout, L10n::t(QStringLiteral("purchaseOrder")), QStringLiteral("poDetail"));

    // Stack pages are, in order, progress, scrolled content and missing; showOrder relies on
    // content being index 1.
    _stack = new QStackedWidget(this);
    auto *progressPage = new QWidget(_stack);
    auto *progressLayout = new QVBoxLayout(progressPage);
    auto *progress = new QProgressBar(progressPage);
    progress->setObjectName(QStringLiteral("poDetailProgress"));
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumWidth(240);
    progressLayout->addStretch();
    progressLayout->addWidget(progress, 0, Qt::AlignHCenter);
    progressLayout->addStretch();
    _stack->addWidget(progressPage);

    _content = new QWidget;
    _contentLayout = new QVBoxLayout(_content);
    _contentLayout->setContentsMargins(0, 8, 8, 8);
    _contentLayout->setSpacing(8);
    _stack->addWidget(scrollOver(_stack, _content, QStringLiteral("poDetailScroll")));

    _missing = plainLabel(L10n::t(QStringLiteral("purchaseOrderMissing")), _stack,
                          QStringLiteral("poDetailMissing"));
    _missing->setAlignment(Qt::AlignCenter);
    _missing->setStyleSheet(grey());
    _stack->addWidget(_missing);
    layout->addWidget(_stack, 1);

    // The first line still to receive, else the back button.
    setFocusTarget([this]() -> QWidget * {
        // Only receive buttons inside the content are searched, so a disabled one on a cancelled
        // order is passed over.
        for (QPushButton *b : _content->findChildren<QPushButton *>(QStringLiteral("poLineReceive")))
            if (b->isEnabled() && b->isVisible())
                return b;
        return _header->backButton();
    });
    load();
}

void PurchaseOrderDetailScreen::load()
{
    // Without a matching order the answer is nullopt, and showOrder then shows the missing page.
    loadFrom(_db.purchaseOrder(_orderId), [this](const std::optional<PurchaseOrder> &order) {
        _order = order;
        showOrder();
    });
}

void PurchaseOrderDetailScreen::showOrder()
{
    if (!_order) {
        _stack->setCurrentWidget(_missing);
        return;
    }
    const PurchaseOrder &order = *_order;
    _header->setTitle(orderTitle(order));
    // Content is rebuilt on each load, so after a write it shows the quantities just stored.
    clearLayout(_contentLayout);

    auto *top = new QHBoxLayout;
    auto *date = plainLabel(dateStr(order.createdAt), _content, QStringLiteral("poDetailDate"));
    date->setStyleSheet(grey());
    top->addWidget(date, 1);
    auto *status = plainLabel(statusLabel(order.status), _content, QStringLiteral("poDetailStatus"));
    QFont bold = status->font();
    bold.setBold(true);
    status->setFont(bold);
    status->setStyleSheet(colourCss(statusColor(order.status)));
    top->addWidget(status);
    auto *topRow = new QWidget(_content);
    topRow->setLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    _contentLayout->addWidget(topRow);
    if (!order.note.isEmpty()) {
        auto *note = plainLabel(order.note, _content, QStringLiteral("poDetailNote"));
        note->setWordWrap(true);
        _contentLayout->addWidget(note);
    }

    // A cancelled order still lists receive buttons for open lines, but they are disabled.
    const bool cancelled = order.status == QLatin1String("cancelled");
    // A received quantity on any line makes the order touched, which hides the cancel button.
    bool untouched = true;
    for (const PurchaseOrderLine &line : order.lines) {
        if (line.qtyReceived != 0)
            untouched = false;
        auto *box = card(_content, QStringLiteral("poLine_%1").arg(line.id.value_or(0)));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 8, 8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainLabel(line.name, box, QStringLiteral("poLineName"));
        QFont semi = name->font();
        semi.setWeight(QFont::DemiBold);
        name->setFont(semi);
        texts->addWidget(name);
        auto *subtitle =
            plainLabel(L10n::t(QStringLiteral("ordered")) + QStringLiteral(": ") + qtyStr(line.qtyOrdered) +
                           QStringLiteral(" • ") + L10n::t(QStringLiteral("received")) +
                           QStringLiteral(": ") + qtyStr(line.qtyReceived) + QStringLiteral(" • ") +
                           money(line.unitCost) + QLatin1Char('/') + L10n::t(QStringLiteral("unit")),
                       box, QStringLiteral("poLineSubtitle"));
        subtitle->setStyleSheet(grey());
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        // A line received in full, or beyond, shows a check mark instead of a button.
        if (line.qtyReceived >= line.qtyOrdered) {
            auto *done = new QLabel(box);
            done->setObjectName(QStringLiteral("poLineDone"));
            done->setPixmap(appIcon(QStringLiteral("check_circle")).pixmap(24, 24));
            row->addWidget(done);
        } else {
            auto *button = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("receive"))), box);
            button->setObjectName(QStringLiteral("poLineReceive"));
            button->setFlat(true);
            button->setStyleSheet(theme::sheet(
                QStringLiteral("QPushButton { color: @primary; font-weight: 600; padding: 6px 12px; } "
                               "QPushButton:disabled { color: @disabled; }")));
            button->setEnabled(!cancelled);
            // The line is captured by value, as it read at the last load.
            connect(button, &QPushButton::clicked, this, [this, line] { receive(line); });
            offerOnlyWhenWritable(button, _db);
            row->addWidget(button);
        }
        _contentLayout->addWidget(box);
    }
    // Cancel is offered only for an order still marked ordered with nothing received on any line.
    if (order.status == QLatin1String("ordered") && untouched) {
        auto *cancel = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("cancelOrder"))), _content);
        cancel->setObjectName(QStringLiteral("poCancelOrder"));
        cancel->setMinimumHeight(40);
        cancel->setStyleSheet(theme::textStyle(theme::negative));
        connect(cancel, &QPushButton::clicked, this, &PurchaseOrderDetailScreen::cancelOrder);
        offerOnlyWhenWritable(cancel, _db);
        _contentLayout->addWidget(cancel);
    }
    _contentLayout->addStretch();
    _stack->setCurrentIndex(1);
    // Focus moves to the first enabled receive button, or to Back when there is none.
    restoreFocus();
}

void PurchaseOrderDetailScreen::receive(const PurchaseOrderLine &line)
{
    // A line without an id can't be written, and a busy screen takes no second action.
    if (!line.id || !beginBusy())
        return;
    const qint64 lineId = *line.id;
    auto writeFailed = [this](const QString &text) {
        endBusy();
        failed(text);
    };
    whenPermitted(
        QStringLiteral("managePurchaseOrders"),
        [this, line, lineId, writeFailed] {
            // The screen may have been left during the permission check; then no dialog opens.
            if (!isVisible()) {
                endBusy();
                return;
            }
            auto *dialog = new ReceiveQtyDialog(line, this);
            settle(dialogs::answerOf<QString>(dialog,
                                              [dialog] { return std::optional<QString>(dialog->text()); }),
                   this,
                   [this, lineId, writeFailed,
                    remaining = line.remaining()](const std::optional<QString> &text) {
                       // The fill shows the remaining quantity rounded; left as it is, it takes all of it.
                       const double qty = text ? unchangedOr(*text, remaining) : 0;
                       // A dialog closed without a quantity gives no text and so 0; that, like
                       // NaN, ends without a write.
                       if (!(qty > 0)) {
                           endBusy();
                           return;
                       }
                       // The database takes no more than is still to come.
                       settle(
                           _db.receivePurchaseOrderLine(lineId, qty), this,
                           [this] {
                               // Reloading shows the new received quantity and the check mark once
                               // the line is full.
                               endBusy();
                               load();
                           },
                           writeFailed);
                   });
        },
        [this] { endBusy(); });
}

void PurchaseOrderDetailScreen::cancelOrder()
{
    // Follows the same busy, permission and visibility steps as receive before it asks.
    if (!beginBusy())
        return;
    auto writeFailed = [this](const QString &text) {
        endBusy();
        failed(text);
    };
    whenPermitted(
        QStringLiteral("managePurchaseOrders"),
        [this, writeFailed] {
            if (!isVisible()) {
                endBusy();
                return;
            }
            // The answers name what happens to the order: "Cancel" beside "Delete" reads
            // both ways.
            settle(confirmQuestion(this, L10n::t(QStringLiteral("cancelOrderQ")), QStringLiteral("keepOrder"),
                                   QStringLiteral("confirmCancelOrder")),
                   this, [this, writeFailed](bool yes) {
                       // Choosing to keep the order ends busy and writes nothing.
                       if (!yes) {
                           endBusy();
                           return;
                       }
                       settle(
                           _db.cancelPurchaseOrder(_orderId), this,
                           [this] {
                               // The reload shows the cancelled status, with the receive buttons
                               // disabled and no cancel button.
                               endBusy();
                               load();
                           },
                           writeFailed);
                   });
        },
        [this] { endBusy(); });
}
