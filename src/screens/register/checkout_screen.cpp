/*
 * Builds the register's checkout page and drives it from button presses to one answer. The
 * constructor lays out a centred column (grand total, tip and split buttons, one button per
 * payment method, the entered payments, change and remaining lines) with Confirm fixed below the
 * scroll area. Each action opens a numpad, sheet or lookup and, through settle, applies the answer
 * to the shared state `_tip` and `_pending`, then calls redraw, which rebuilds the payment rows
 * and labels from that state. `_answered` is set by confirm or the destructor, whichever comes
 * first, so the promise gets one result, and every late answer is ignored.
 */
#include "screens/register/checkout_screen.h"

#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "reference/payment_method.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"
#include "widgets/focused_button.h"
#include "widgets/gift_card_lookup.h"
#include "widgets/mnemonic_text.h"
#include "widgets/numpad.h"
#include "widgets/screen_header.h"
#include "widgets/screen_stack.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The method buttons are laid out left to right in this order. The function-local static builds
// the list once, on first use.
const QStringList &methodKeys()
{
    static const QStringList keys = {PaymentMethod::Cash, PaymentMethod::Card, PaymentMethod::MobileWallet,
                                     PaymentMethod::GiftCard, PaymentMethod::Other};
    return keys;
}

// A row of a sheet: a label on the left, an amount (or nothing) on the right.
QPushButton *sheetRow(const QString &label, const QString &amount, const QString &name, QWidget *parent)
{
    // A flat button whose content is a horizontal layout of labels, so one press target spans the
    // whole row.
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFlat(true);
    b->setMinimumHeight(44);
    // Not auto-default, so a focused row never becomes the sheet's default button for Enter.
    b->setAutoDefault(false);
    auto *layout = new QHBoxLayout(b);
    layout->setContentsMargins(12, 0, 12, 0);
    auto *left = new QLabel(label, b);
    // The labels let mouse events through, so a press on the text still reaches the button
    // underneath.
    left->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(left, 1);
    // An empty amount adds no right-hand label; the Custom tip row relies on this.
    if (!amount.isEmpty()) {
        auto *right = new QLabel(amount, b);
        right->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(right);
    }
    return b;
}

// The tip choices: no tip, 10 %, 15 %, 20 % (rows 0 to 3) and Custom (row 4).
class TipSheet : public BottomSheet
{
public:
    TipSheet(double total, QWidget *parent) : BottomSheet(parent, 0)
    {
        setObjectName(QStringLiteral("tipSheet"));
        setWindowTitle(L10n::t(QStringLiteral("tip")));
        // Indexes 0 to 3 of these amounts line up with the four labels below and are read again in
        // pickTip for the same choice.
        const QList<double> amounts = sales::tipAmounts(total);
        const QStringList labels = {L10n::t(QStringLiteral("noTip")), QStringLiteral("10%"),
                                    QStringLiteral("15%"), QStringLiteral("20%")};
        for (int i = 0; i < 4; ++i)
            add(sheetRow(labels[i], money(amounts[i]), QStringLiteral("tipOption_%1").arg(i), this), i);
        // Choice 4 has no amount; pickTip answers it with a numpad.
        add(sheetRow(L10n::t(QStringLiteral("customTip")), {}, QStringLiteral("tipCustom"), this), 4);
        setMinimumWidth(320);
    }
    int choice() const { return _choice; }

private:
    // A click records the row's choice and closes the sheet as accepted, so choice() is read only
    // after a row was pressed.
    void add(QPushButton *row, int choice)
    {
        body()->addWidget(row);
        connect(row, &QPushButton::clicked, this, [this, choice] {
            _choice = choice;
            accept();
        });
    }
    // -1 means the sheet closed without a row being pressed; pickTip turns that into no answer.
    int _choice = -1;
};

// Evenly (0) or by seat (1).
class SplitDialog : public QDialog
{
public:
    explicit SplitDialog(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("splitDialog"));
        setWindowTitle(L10n::t(QStringLiteral("splitBill")));
        setWindowModality(Qt::WindowModal);
        QVBoxLayout *layout = fittedDialogBody(this);
        auto *title = new QLabel(L10n::t(QStringLiteral("splitBill")), this);
        QFont f = title->font();
        f.setBold(true);
        // The title is drawn 1.2 times the default size, e.g. 10 pt becomes 12 pt.
        f.setPointSizeF(f.pointSizeF() * 1.2);
        title->setFont(f);
        layout->addWidget(title);
        const QStringList keys = {QStringLiteral("splitEvenly"), QStringLiteral("splitBySeat")};
        for (int i = 0; i < keys.size(); ++i) {
            auto *b = new QPushButton(mnemonicSafe(L10n::t(keys[i])), this);
            b->setObjectName(keys[i]);
            b->setMinimumHeight(44);
            b->setAutoDefault(false);
            // The button's index is the choice, so the key order here must match splitBill: 0
            // splits evenly, 1 splits by seat.
            connect(b, &QPushButton::clicked, this, [this, i] {
                _choice = i;
                accept();
            });
            layout->addWidget(b);
        }
        setMinimumWidth(300);
    }
    int choice() const { return _choice; }

private:
    // Stays -1 when the dialog closes without a button, which splitBill treats as no answer.
    int _choice = -1;
};

} // namespace

QFuture<std::optional<sales::CheckoutResult>> openCheckout(QWidget *from, AppDb &db,
                                                           ActiveStaffSession &session, AppSettings &settings,
                                                           double total, bool isTab,
                                                           const QMap<qint64, double> &seatTotals)
{
    auto *screen = new CheckoutScreen(db, session, settings, total, isTab, seatTotals);
    // The future is taken before the screen is pushed. It shares its state with the promise, so it
    // still delivers the answer after the screen deletes itself.
    const auto future = screen->result();
    pushScreen(from, screen);
    return future;
}

CheckoutScreen::CheckoutScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, double total,
                               bool isTab, const QMap<qint64, double> &seatTotals, QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent), _total(total), _isTab(isTab),
      _seatTotals(seatTotals), _promise(std::make_shared<QPromise<std::optional<sales::CheckoutResult>>>())
{
    // The promise is started before anything can add a result to it: the destructor or confirm.
    _promise->start();
    setObjectName(QStringLiteral("checkoutScreen"));
    // Strong focus lets the screen itself hold the keyboard when the focus target below falls back
    // to it.
    setFocusPolicy(Qt::StrongFocus);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 16);
    _header = addHeader(outer, L10n::t(QStringLiteral("confirmPayment")), QStringLiteral("checkout"));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *page = new QWidget(scroll);
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget(page);
    columnWidget->setMaximumWidth(640);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);
    // Stretches of 1, 4 and 1 centre the column, which is also capped at 640 pixels wide.
    pageLayout->addStretch(1);
    pageLayout->addWidget(columnWidget, 4);
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    auto *totalLabel = new QLabel(L10n::t(QStringLiteral("total")), columnWidget);
    totalLabel->setAlignment(Qt::AlignCenter);
    totalLabel->setStyleSheet(theme::textStyle(theme::muted));
    column->addWidget(totalLabel);
    _grand = new QLabel(columnWidget);
    _grand->setObjectName(QStringLiteral("checkoutGrandTotal"));
    _grand->setAlignment(Qt::AlignCenter);
    QFont big = _grand->font();
    big.setPointSize(40);
    big.setBold(true);
    _grand->setFont(big);
    column->addWidget(_grand);

    auto *tipRow = new QHBoxLayout;
    tipRow->addStretch(1);
    _tipButton = new QPushButton(columnWidget);
    _tipButton->setObjectName(QStringLiteral("checkoutTip"));
    _tipButton->setMinimumHeight(40);
    // Tab focus only: a click does not move the keyboard focus onto the button, so the focus stays
    // where the focus target put it.
    _tipButton->setFocusPolicy(Qt::TabFocus);
    connect(_tipButton, &QPushButton::clicked, this, &CheckoutScreen::pickTip);
    tipRow->addWidget(_tipButton);
    // The split button exists only for a tab. Otherwise `_splitButton` stays null and splitBill
    // returns at once.
    if (_isTab) {
        _splitButton = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("splitBill"))), columnWidget);
        _splitButton->setObjectName(QStringLiteral("checkoutSplit"));
        _splitButton->setMinimumHeight(40);
        _splitButton->setFocusPolicy(Qt::TabFocus);
        connect(_splitButton, &QPushButton::clicked, this, &CheckoutScreen::splitBill);
        tipRow->addWidget(_splitButton);
    }
    tipRow->addStretch(1);
    column->addLayout(tipRow);

    auto *methods = new QGridLayout;
    methods->setSpacing(8);
    for (int i = 0; i < methodKeys().size(); ++i) {
        const QString key = methodKeys().at(i);
        auto *b = new QPushButton(mnemonicSafe(paymentMethodLabel(key)), columnWidget);
        b->setObjectName(QStringLiteral("checkoutMethod_") + key);
        b->setFixedHeight(72);
        b->setFocusPolicy(Qt::TabFocus);
        // With the width policy Ignored and equal column stretch, the five buttons share the row
        // evenly whatever their labels' lengths.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The method key is captured by value, so each button adds a payment of its own method.
        connect(b, &QPushButton::clicked, this, [this, key] { addPayment(key); });
        methods->addWidget(b, 0, i);
        methods->setColumnStretch(i, 1);
    }
    column->addLayout(methods);

    // The rows inside this box are thrown away and rebuilt by every redraw.
    _pendingBox = new QWidget(columnWidget);
    _pendingBox->setObjectName(QStringLiteral("checkoutPending"));
    _pendingLayout = new QVBoxLayout(_pendingBox);
    _pendingLayout->setContentsMargins(0, 0, 0, 0);
    _pendingLayout->setSpacing(4);
    column->addWidget(_pendingBox);
    _noPayment = new QLabel(L10n::t(QStringLiteral("payment")), columnWidget);
    _noPayment->setObjectName(QStringLiteral("checkoutNoPayment"));
    _noPayment->setAlignment(Qt::AlignCenter);
    _noPayment->setStyleSheet(theme::textStyle(theme::muted));
    column->addWidget(_noPayment);

    _change = new QLabel(columnWidget);
    _change->setObjectName(QStringLiteral("checkoutChange"));
    _change->setAlignment(Qt::AlignCenter);
    _change->setStyleSheet(
        theme::sheet(QStringLiteral("color: @success; font-size: 18pt; font-weight: bold;")));
    column->addWidget(_change);
    _remaining = new QLabel(columnWidget);
    _remaining->setObjectName(QStringLiteral("checkoutRemaining"));
    _remaining->setAlignment(Qt::AlignCenter);
    _remaining->setStyleSheet(theme::textStyle(theme::warning));
    column->addWidget(_remaining);
    column->addStretch(1);

    // Confirm sits in the outer layout under the scroll area, so it stays in view however long the
    // column grows.
    _confirm = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("confirmPayment"))), this);
    _confirm->setObjectName(QStringLiteral("checkoutConfirm"));
    _confirm->setFixedHeight(56);
    _confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: palette(highlight); color: "
                       "palette(highlighted-text); font-weight: bold; border-radius: 8px; }"
                       "QPushButton:disabled { background: palette(midlight); color: "
                       "palette(mid); }"
                       "QPushButton:focus { border: 3px solid palette(text); }"));
    connect(_confirm, &QPushButton::clicked, this, &CheckoutScreen::confirm);
    outer->addWidget(_confirm);
    keepClearOfToasts(_confirm);

    // Confirm stores the sale, so the keyboard never lands on it by itself: a sheet closed
    // hands the focus back to the control that opened it, and otherwise it rests on the screen,
    // where Enter presses nothing and Escape goes back. Confirm is reached only by moving to it.
    setFocusTarget([this]() -> QWidget * {
        // `_opener` is a guarded pointer, so a deleted opener reads as null. A hidden or disabled
        // opener is skipped as well, and the screen takes the focus instead.
        if (_opener && _opener->isVisible() && _opener->isEnabled())
            return _opener.data();
        return this;
    });
    redraw();
}

CheckoutScreen::~CheckoutScreen()
{
    // Leaving without Confirm, through back or Escape, still answers the caller: with none. After
    // confirm this is skipped, so no second result is added.
    if (!_answered) {
        _answered = true;
        _promise->addResult(std::nullopt);
        _promise->finish();
    }
}

void CheckoutScreen::addPayment(const QString &method)
{
    if (_answered)
        return;
    // Recorded so the keyboard returns to this method's button when its numpad or lookup closes.
    _opener = findChild<QPushButton *>(QStringLiteral("checkoutMethod_") + method);
    if (method == PaymentMethod::GiftCard) {
        addGiftCard();
        return;
    }
    // The suggestion is rounded to cents. For example, 12.3456 gives 1234.56, rounded to 1235,
    // giving 12.35.
    const double d = std::round(sales::suggestedAmount(_total, _tip, _pending) * 100) / 100;
    settle(showNumpad(this, paymentMethodLabel(method), d, sales::quickAmounts(d)), this,
           [this, method](std::optional<double> amount) {
               // A cancelled numpad, zero, a negative amount or NaN (which fails `> 0`) adds
               // nothing. So does an answer that arrives after the sale was confirmed.
               if (!amount || !(*amount > 0) || _answered)
                   return;
               sales::PendingPayment p;
               p.method = method;
               p.amount = *amount;
               _pending << p;
               redraw();
           });
}

void CheckoutScreen::addGiftCard()
{
    // The suggestion is computed now, from the payments entered before the lookup, not when the
    // card comes back.
    const double suggested = sales::suggestedAmount(_total, _tip, _pending);
    settle(
        showGiftCardLookup(this, _db), this,
        [this, suggested](std::optional<GiftCard> card) {
            // A card without an id cannot be tied to a payment, so it is dropped like a cancelled
            // lookup.
            if (!card || !card->id || _answered)
                return;
            // What the card has left once the payments of it already entered are counted.
            const double room = sales::giftCardRoom(*card->id, card->balance, _pending);
            const QString title =
                paymentMethodLabel(PaymentMethod::GiftCard) + QStringLiteral(" — ") + card->code;
            // The numpad starts at the smaller of the two amounts. For example, 30 still due on a
            // card with 20 of room starts at 20.
            settle(showNumpad(this, title, std::min(suggested, room)), this,
                   [this, card, room](std::optional<double> amount) {
                       if (!amount || !(*amount > 0) || _answered)
                           return;
                       sales::PendingPayment p;
                       p.method = PaymentMethod::GiftCard;
                       // The typed amount is clamped to the card's room again: typing 25 with 20
                       // of room adds 20.
                       p.amount = std::min(*amount, room);
                       p.giftCardId = card->id;
                       p.label = card->code;
                       // The balance seen at lookup is kept with the payment, next to the card's
                       // id and its code as the row's label.
                       p.giftCardBalance = card->balance;
                       _pending << p;
                       redraw();
                   });
        },
        [this](const QString &message) { failed(message); });
}

void CheckoutScreen::pickTip()
{
    if (_answered)
        return;
    _opener = _tipButton;
    auto *sheet = new TipSheet(_total, this);
    // answerOf turns the sheet's close into an optional choice; the -1 of a sheet closed without a
    // row becomes none.
    const auto chosen = dialogs::answerOf<int>(sheet, [sheet]() -> std::optional<int> {
        return sheet->choice() >= 0 ? std::optional<int>(sheet->choice()) : std::nullopt;
    });
    settle(chosen, this, [this](std::optional<int> choice) {
        if (!choice || _answered)
            return;
        // Choices 0 to 3 take the preset amount, recomputed from the same total. Choice 4 opens a
        // numpad that starts at the current tip.
        if (*choice < 4) {
            _tip = sales::tipAmounts(_total).at(*choice);
            redraw();
            return;
        }
        settle(showNumpad(this, L10n::t(QStringLiteral("tip")), _tip), this,
               [this](std::optional<double> tip) {
                   if (!tip || _answered)
                       return;
                   // A negative custom tip is stored as 0; a cancelled numpad leaves the tip
                   // unchanged.
                   _tip = std::max(0.0, *tip);
                   redraw();
               });
    });
}

void CheckoutScreen::splitBill()
{
    if (!_isTab || _answered)
        return;
    // Null when this is not a tab, but that case has already returned above.
    _opener = _splitButton;
    auto *dialog = new SplitDialog(this);
    const auto chosen = dialogs::answerOf<int>(dialog, [dialog]() -> std::optional<int> {
        return dialog->choice() >= 0 ? std::optional<int>(dialog->choice()) : std::nullopt;
    });
    settle(chosen, this, [this](std::optional<int> choice) {
        if (!choice || _answered)
            return;
        if (*choice == 0)
            splitEvenly();
        else
            splitBySeat();
    });
}

void CheckoutScreen::splitEvenly()
{
    // The numpad asks for the number of ways, starting at 2.
    settle(showNumpad(this, L10n::t(QStringLiteral("numberOfWays")), 2), this,
           [this](std::optional<double> ways) {
               if (!ways || _answered)
                   return;
               // When splitEvenly answers none for that count, the entered payments stay as they
               // were.
               if (const auto split = sales::splitEvenly(_total, _tip, *ways)) {
                   // A split replaces every payment entered so far; it does not add to them.
                   _pending = *split;
                   redraw();
               }
           });
}

void CheckoutScreen::splitBySeat()
{
    // With no usable seat totals, the split answers none and the cashier is told to assign seats
    // first.
    const auto split = sales::splitBySeat(_total, _tip, _seatTotals);
    if (!split) {
        showToast(this, L10n::t(QStringLiteral("assignSeatsFirst")));
        return;
    }
    _pending = *split;
    redraw();
}

void CheckoutScreen::removePending(int index)
{
    // The index was captured when the row was built. The bounds check guards a stale index, and
    // `_answered` guards a press after confirming.
    if (index < 0 || index >= _pending.size() || _answered)
        return;
    _pending.removeAt(index);
    redraw();
}

void CheckoutScreen::confirm()
{
    // Once: a second Confirm or Enter while the screen closes must not record a second sale.
    if (_answered || _pending.isEmpty())
        return;
    _answered = true;
    _confirm->setEnabled(false);
    sales::CheckoutResult r;
    // The payments entered are passed through capPayments against the grand total of total plus
    // tip.
    r.payments = sales::capPayments(sales::grandTotal(_total, _tip), _pending);
    r.tip = _tip;
    _promise->addResult(std::optional<sales::CheckoutResult>(r));
    _promise->finish();
    // The screen deletes itself later. Its destructor then finds `_answered` set and adds no
    // second result.
    deleteLater();
}

void CheckoutScreen::keyPressEvent(QKeyEvent *event)
{
    // Both Return and the keypad's Enter are taken here and never passed on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Only the confirm button confirms: Enter on a tip, method or remove button presses
        // that button, and Enter with no button focused does nothing.
        pressFocusedButton(this);
        return;
    }
    // Every other key, Escape included, goes to the default handling.
    QWidget::keyPressEvent(event);
}

void CheckoutScreen::redraw()
{
    // The grand total and the tip button's text are refreshed first. The button shows the amount
    // only when a tip above 0 is set.
    _grand->setText(money(sales::grandTotal(_total, _tip)));
    _tipButton->setText(mnemonicSafe(_tip > 0
                                         ? L10n::t(QStringLiteral("tip")) + QStringLiteral(": ") + money(_tip)
                                         : L10n::t(QStringLiteral("tip"))));

    // Later, not now: this may run inside a click of a row's own remove button.
    while (QLayoutItem *item = _pendingLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden and unparented now, so the old row leaves the screen at once. deleteLater
            // frees it after the current click handler returns.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // The layout item is owned by the layout, so it is deleted here; the widget it held is
        // freed separately.
        delete item;
    }
    for (int i = 0; i < _pending.size(); ++i) {
        const sales::PendingPayment &p = _pending.at(i);
        auto *row = new QFrame(_pendingBox);
        row->setObjectName(QStringLiteral("checkoutPendingRow_%1").arg(i));
        row->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 4, 12, 4);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("checkoutRemove_%1").arg(i));
        remove->setIcon(appIcon(QStringLiteral("close")));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::TabFocus);
        // The row's index is captured as a number. This is safe because any change to `_pending`
        // rebuilds every row with fresh indexes.
        connect(remove, &QToolButton::clicked, this, [this, i] { removePending(i); });
        layout->addWidget(remove);
        auto *text = new QVBoxLayout;
        text->setSpacing(0);
        auto *method = new QLabel(paymentMethodLabel(p.method), row);
        text->addWidget(method);
        if (!p.label.isEmpty()) {
            auto *label = new QLabel(p.label, row);
            label->setStyleSheet(theme::sheet(QStringLiteral("color: @muted; font-size: 8pt;")));
            text->addWidget(label);
        }
        layout->addLayout(text, 1);
        auto *amount = new QLabel(money(p.amount), row);
        amount->setObjectName(QStringLiteral("checkoutAmount_%1").arg(i));
        layout->addWidget(amount);
        _pendingLayout->addWidget(row);
        row->show();
    }
    _noPayment->setVisible(_pending.isEmpty());

    // Which of the change and remaining lines shows is decided by the sales helpers. Both texts
    // are set every time, even when hidden.
    const bool change = sales::showsChange(_total, _tip, _pending);
    const bool remaining = sales::showsRemaining(_total, _tip, _pending);
    _change->setVisible(change);
    _change->setText(L10n::t(QStringLiteral("changeDue")) + QStringLiteral(": ") +
                     money(sales::changeOf(_total, _tip, _pending)));
    _remaining->setVisible(remaining);
    _remaining->setText(L10n::t(QStringLiteral("remainingToCollect")) + QStringLiteral(": ") +
                        money(sales::remainingOf(_total, _tip, _pending)));
    // Confirm is enabled only while at least one payment is entered and the sale has not been
    // confirmed.
    _confirm->setEnabled(!_pending.isEmpty() && !_answered);
}
