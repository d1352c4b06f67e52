/*
 * Provides the gift-card list, a dialog for issuing a card, and a sheet showing one card's
 * movements with a way to deactivate it. load reads every card and showCards rebuilds the rows,
 * keeping the list in _cards. Issuing asks for the manageGiftCards permission, opens the dialog,
 * checks the typed code against _cards and then stores it; when the database refuses the code
 * through a constraint, codeRefused reads the list again to give the reason. Clicking a row reads
 * that card's ledger into a sheet, and the sheet's deactivate button asks for the same permission
 * again. beginBusy and endBusy bracket each of these flows, so only one runs at a time.
 */
#include "screens/back_office/gift_cards_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "access/staff_session.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"
#include "widgets/floating_add_button.h"
#include "widgets/list_rows.h"
#include "widgets/mnemonic_text.h"
#include "widgets/number_fields.h"
#include "widgets/scrolled_rows.h"
#include "widgets/settings_form.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// SQLite's primary result code for a refused constraint (a unique index among them).
constexpr int kSqliteConstraint = 19;

QString grey()
{
    return theme::textStyle(theme::muted);
}

} // namespace

QString giftCardLedgerKindLabel(const QString &kind)
{
    // Only the three known kinds get their own label; any other kind, an empty one included, is
    // shown as a manual adjustment.
    if (kind == QLatin1String("issue"))
        return L10n::t(QStringLiteral("giftCardIssued"));
    if (kind == QLatin1String("redeem"))
        return L10n::t(QStringLiteral("giftCardRedeemed"));
    if (kind == QLatin1String("return_reversal"))
        return L10n::t(QStringLiteral("giftCardReturnReversal"));
    return L10n::t(QStringLiteral("giftCardManualAdjustment"));
}

// ---------------------------------------------------------------- issue dialog

GiftCardIssueDialog::GiftCardIssueDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("issueGiftCardDialog"));
    setWindowTitle(L10n::t(QStringLiteral("issueGiftCard")));
    setMinimumWidth(360);
    QVBoxLayout *layout = fittedDialogBody(this);
    auto *title = new QLabel(L10n::t(QStringLiteral("issueGiftCard")), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("giftCardCode")), this));
    // Kept exactly as typed: a card is found later letter for letter, case included.
    _code = new QLineEdit(this);
    _code->setObjectName(QStringLiteral("issueCode"));
    // Only a hint to the keyboard; the typed text is not changed.
    _code->setInputMethodHints(Qt::ImhPreferUppercase);
    layout->addWidget(_code);

    layout->addWidget(new QLabel(L10n::t(QStringLiteral("amount")), this));
    _amount = new QLineEdit(this);
    _amount->setObjectName(QStringLiteral("issueAmount"));
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(_amount);
    // The error line stays empty until the amount check fills it.
    _amountError = settingsform::errorLine(QStringLiteral("issueAmountError"), this);
    layout->addWidget(_amountError);

    auto *buttons = new DialogButtons(this);
    auto *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("issueCancel"));
    cancel->setAutoDefault(false);
    auto *save =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("issueSave"));
    // Enter in either field saves, as a form does.
    save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &GiftCardIssueDialog::save);
    // The dialog opens with focus in the code field.
    setDefaultFocus(this, _code);
}

void GiftCardIssueDialog::save()
{
    // A card with nothing on it is never issued; saying why keeps the code typed so far.
    if (numberfields::readAboveZero(_amount, _amountError, QStringLiteral("amountNotAboveZero")))
        accept();
    else
        _amount->setFocus();
}

QString GiftCardIssueDialog::code() const
{
    // Returned untrimmed; issue trims the code before it is checked or stored.
    return _code->text();
}
QString GiftCardIssueDialog::amountText() const
{
    return _amount->text();
}

// ---------------------------------------------------------------- movements sheet

GiftCardLedgerSheet::GiftCardLedgerSheet(const GiftCard &card, const QList<GiftCardLedgerEntry> &entries,
                                         QWidget *parent)
    : BottomSheet(parent, 0.7)
{
    setObjectName(QStringLiteral("giftCardLedgerSheet"));
    // The sheet's window title is the card code.
    setWindowTitle(card.code);
    auto *code = plainLabel(card.code, this, QStringLiteral("ledgerCode"));
    QFont big = code->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    code->setFont(big);
    body()->addWidget(code);
    auto *balance =
        plainLabel(L10n::t(QStringLiteral("balance")) + QStringLiteral(": ") + money(card.balance), this,
                   QStringLiteral("ledgerBalance"));
    balance->setStyleSheet(grey());
    body()->addWidget(balance);
    // The divider separates the card's code and balance from its movements below.
    body()->addWidget(divider(this));

    QWidget *focus = nullptr;
    if (entries.isEmpty()) {
        auto *empty = plainLabel(L10n::t(QStringLiteral("noActivity")), this, QStringLiteral("ledgerEmpty"));
        empty->setStyleSheet(grey());
        empty->setAlignment(Qt::AlignCenter);
        body()->addWidget(empty, 1);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ledgerScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *rows = new QWidget(scroll);
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(0);
        // Dividers go between rows only, so none appears above the first row or below the last.
        for (int i = 0; i < entries.size(); ++i) {
            const GiftCardLedgerEntry &e = entries[i];
            if (i > 0)
                rowsLayout->addWidget(divider(rows));
            auto *row = new QWidget(rows);
            row->setObjectName(QStringLiteral("ledgerRow_%1").arg(i));
            row->setMinimumHeight(52);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(4, 6, 4, 6);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(plainLabel(giftCardLedgerKindLabel(e.kind), row, QStringLiteral("ledgerKind")));
            auto *date = plainLabel(dateStr(e.createdAt), row, QStringLiteral("ledgerDate"));
            date->setStyleSheet(grey());
            texts->addWidget(date);
            rowLayout->addLayout(texts, 1);
            // A zero movement counts as up, so it gets a "+" prefix and the positive colour; only
            // negative amounts use the negative colour.
            const bool up = e.amountDelta >= 0;
            auto *amount = plainLabel((up ? QStringLiteral("+") : QString()) + money(e.amountDelta), row,
                                      QStringLiteral("ledgerAmount"));
            QFont semi = amount->font();
            semi.setWeight(QFont::DemiBold);
            amount->setFont(semi);
            amount->setStyleSheet(theme::textStyle(up ? theme::positive : theme::negative));
            rowLayout->addWidget(amount);
            rowsLayout->addWidget(row);
        }
        rowsLayout->addStretch();
        scroll->setWidget(rows);
        body()->addWidget(scroll, 1);
        focus = scroll;
    }

    // Only an active card gets the button; viewLedger connects one only when deactivateButton
    // returns a widget.
    if (card.active) {
        _deactivate = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("deactivateStaff"))), this);
        _deactivate->setObjectName(QStringLiteral("ledgerDeactivate"));
        _deactivate->setStyleSheet(theme::textStyle(theme::negative));
        _deactivate->setMinimumHeight(40);
        // There is no way back from it, so a stray Enter never presses it.
        _deactivate->setAutoDefault(false);
        body()->addWidget(_deactivate);
    }
    // Default focus goes to the scroll area only when there are movements to scroll.
    if (focus)
        setDefaultFocus(this, focus);
}

// ---------------------------------------------------------------- the screen

GiftCardsScreen::GiftCardsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                 QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("giftCardsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    addHeader(layout, L10n::t(QStringLiteral("giftCards")), QStringLiteral("giftCards"));

    // The shared rows area creates the empty notice, the scroll area with its rows and the
    // floating add button.
    const ScrolledRows parts =
        addScrolledRows(this, layout, L10n::t(QStringLiteral("noGiftCards")),
                        QStringLiteral("giftCardsEmpty"), QStringLiteral("giftCardsScroll"),
                        QStringLiteral("giftCardsAdd"), L10n::t(QStringLiteral("issueGiftCard")));
    _empty = parts.empty;
    _rows = parts.rows;
    _rowsLayout = parts.rowsLayout;
    _scroll = parts.scroll;
    _add = parts.add;
    offerOnlyWhenWritable(_add, _db);
    connect(_add, &QToolButton::clicked, this, &GiftCardsScreen::issue);
    // Focus goes to the add button when the screen receives it.
    setFocusTarget(_add);
    load();
}

void GiftCardsScreen::load()
{
    // No failure handler is passed here.
    loadFrom(_db.giftCards(), [this](const QList<GiftCard> &cards) { showCards(cards); });
}

void GiftCardsScreen::showCards(const QList<GiftCard> &cards)
{
    _unread.note(this, cards);
    _cards = cards;
    // The rows are cleared and rebuilt from scratch on every call; the empty notice and the scroll
    // area are then shown one at a time.
    clearLayout(_rowsLayout);
    _empty->setVisible(cards.isEmpty());
    _scroll->setVisible(!cards.isEmpty());
    for (int i = 0; i < cards.size(); ++i) {
        const GiftCard &card = cards[i];
        if (i > 0) {
            QFrame *line = divider(_rows);
            _rowsLayout->addWidget(line);
            // A divider added to rows that are already on screen stays hidden until shown.
            line->show();
        }
        // The row's name is built from the card id, with 0 for a card without one.
        const ListRow listRow = beginListRow(_rows, QStringLiteral("giftCardRow_%1").arg(card.id.value_or(0)),
                                             QStringLiteral("gift_card"));
        QPushButton *row = listRow.button;
        QVBoxLayout *texts = listRow.texts;
        auto *code = plainLabel(card.code, row, QStringLiteral("giftCardCode"));
        // An inactive card is greyed out, and its date line adds the word for inactive.
        if (!card.active)
            code->setStyleSheet(grey());
        texts->addWidget(code);
        QString when = dateStr(card.issuedAt);
        if (!card.active)
            when += QStringLiteral(" • ") + L10n::t(QStringLiteral("inactive"));
        auto *date = plainLabel(when, row, QStringLiteral("giftCardDate"));
        date->setStyleSheet(grey());
        texts->addWidget(date);
        auto *balance = plainLabel(money(card.balance), row, QStringLiteral("giftCardBalance"));
        QFont bold = balance->font();
        bold.setBold(true);
        balance->setFont(bold);
        listRow.layout->addWidget(balance);
        // The card is captured by value, so the click still opens the right card after _cards has
        // been replaced.
        connect(row, &QPushButton::clicked, this, [this, card] { viewLedger(card); });
        endListRow(_rowsLayout, row);
    }
    _rowsLayout->addStretch();
    // The rows are rebuilt underneath the floating add button, so it is raised back on top.
    _add->raise();
}

void GiftCardsScreen::issue()
{
    if (!beginBusy())
        return;
    // Holds the raw dialog texts; they are trimmed and parsed only after the dialog closes.
    struct Typed
    {
        QString code, amount;
    };
    // Denied or abandoned permission ends the busy state and opens no dialog.
    whenPermitted(
        QStringLiteral("manageGiftCards"),
        [this] {
            // The permission may be granted after the screen has left view; in that case the
            // dialog is skipped.
            if (!isVisible()) {
                endBusy();
                return;
            }
            auto *dialog = new GiftCardIssueDialog(this);
            settle(dialogs::answerOf<Typed>(
                       dialog,
                       [dialog] {
                           return std::optional<Typed>(Typed{dialog->code(), dialog->amountText()});
                       }),
                   this, [this](const std::optional<Typed> &typed) {
                       if (!typed) {
                           endBusy();
                           return;
                       }
                       // The dialog checks only the amount, so an empty or all-blank code is
                       // caught here and ends the flow without a message; the amount is parsed
                       // again from its text.
                       const QString code = typed->code.trimmed();
                       const double amount = parseNum(typed->amount);
                       if (code.isEmpty() || !(amount > 0)) {
                           endBusy();
                           return;
                       }
                       // The list holds deactivated cards too, and codes never come back.
                       for (const GiftCard &card : std::as_const(_cards)) {
                           if (card.code == code) {
                               endBusy();
                               failed(L10n::t(QStringLiteral("giftCardCodeTaken")));
                               return;
                           }
                       }
                       store(code, amount);
                   });
        },
        [this] { endBusy(); });
}

void GiftCardsScreen::store(const QString &code, double amount)
{
    // Without a signed-in staff member the card is stored with no staff id and an empty name.
    const std::optional<Staff> &member = _session.current();
    settle(
        _db.issueGiftCard(code, member ? member->id : std::nullopt, member ? member->name : QString(),
                          amount),
        this,
        [this](qint64) {
            // The result id is ignored; the list is simply read again.
            endBusy();
            load();
        },
        [this, code](const std::exception &e) {
            const auto *db = dynamic_cast<const DbError *>(&e);
            // The mask keeps the primary code of an extended SQLite result: for example, 2067 (a
            // unique constraint) & 0xff gives 19.
            if (db && (db->code() & 0xff) == kSqliteConstraint) {
                // The busy state stays set until codeRefused has read the list again.
                codeRefused(code, errorText(e));
                return;
            }
            endBusy();
            failed(errorText(e));
        });
}

void GiftCardsScreen::codeRefused(const QString &code, const QString &error)
{
    // A card stored since the list was read (another till, an import) holds the code: the
    // fresh list says whether that was the reason.
    loadFrom(
        _db.giftCards(),
        [this, code, error](const QList<GiftCard> &cards) {
            endBusy();
            // The code is looked up in the fresh list to decide whether the refusal came from a
            // duplicate.
            const bool taken =
                std::any_of(cards.begin(), cards.end(), [&](const GiftCard &c) { return c.code == code; });
            // The fresh list is shown either way, so a card stored from elsewhere appears.
            showCards(cards);
            failed(taken ? L10n::t(QStringLiteral("giftCardCodeTaken")) : error);
        },
        [this, error](const QString &) {
            endBusy();
            failed(error);
        });
}

void GiftCardsScreen::viewLedger(const GiftCard &card)
{
    // A card without an id has no ledger to read; a busy screen ignores the click.
    if (!card.id || !beginBusy())
        return;
    settle(
        _db.giftCardLedger(*card.id), this,
        [this, card](const QList<GiftCardLedgerEntry> &entries) {
            endBusy();
            // The busy state ends even when the screen has gone, but then no sheet is opened.
            if (!isVisible())
                return;
            auto *sheet = new GiftCardLedgerSheet(card, entries, this);
            if (QPushButton *b = sheet->deactivateButton()) {
                connect(b, &QPushButton::clicked, this, [this, card, sheet] { deactivate(card, sheet); });
                offerOnlyWhenWritable(b, _db);
            }
            // The sheet's result is not used; deactivation reloads the list through its own
            // handler.
            openForResult<int>(sheet, [](QDialog *, int result) { return result; });
        },
        [this](const QString &text) {
            endBusy();
            failed(text);
        });
}

void GiftCardsScreen::deactivate(const GiftCard &card, GiftCardLedgerSheet *sheet)
{
    if (!card.id || !beginBusy())
        return;
    // The sheet may close while the permission prompt or the database answer is pending; the
    // QPointer turns null instead of dangling.
    QPointer<GiftCardLedgerSheet> guard(sheet);
    const qint64 id = *card.id;
    // Asked over the sheet, which stays open below the prompt.
    whenPermitted(
        QStringLiteral("manageGiftCards"),
        [this, guard, id] {
            if (!isVisible()) {
                endBusy();
                return;
            }
            settle(
                _db.deactivateGiftCard(id), this,
                [this, guard] {
                    endBusy();
                    // Deactivating closes the sheet when it is still open, then reads the list
                    // again to show the card as inactive.
                    if (guard)
                        guard->accept();
                    load();
                },
                [this, guard](const QString &text) {
                    endBusy();
                    // The error toast appears over the sheet while it is open and over the screen
                    // once it has closed.
                    showToast(guard ? static_cast<QWidget *>(guard.data()) : this, text);
                });
        },
        [this] { endBusy(); }, sheet);
}
