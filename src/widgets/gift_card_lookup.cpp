/*
 * Looks a gift card up by the typed code in a window-modal dialog and hands the found card back
 * through a future. A single action button does two jobs: it looks the code up until a card is
 * found, then accepts the dialog with that card. Enter in the field only ever looks up. The state
 * lives in _found, _errorText, _busy and _generation, and showState() redraws the labels and the
 * button from it after every change.
 */
#include "gift_card_lookup.h"

#include "data/db.h"
#include "dialog_answer.h"
#include "text/format.h"
#include "text/l10n.h"
#include "widgets/dialog_frame.h"
#include "widgets/settle.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QFuture<std::optional<GiftCard>> showGiftCardLookup(QWidget *screen, AppDb &db)
{
    auto *dialog = new GiftCardLookupDialog(db, screen);
    return dialogs::answerOf<GiftCard>(dialog, [dialog] { return dialog->found(); });
}

GiftCardLookupDialog::GiftCardLookupDialog(AppDb &db, QWidget *parent) : QDialog(parent), _db(db)
{
    setObjectName(QStringLiteral("giftCardLookupDialog"));
    setWindowTitle(L10n::t(QStringLiteral("giftCardCode")));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(360);

    QVBoxLayout *layout = fittedDialogBody(this);
    auto *title = new QLabel(L10n::t(QStringLiteral("giftCardCode")), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    layout->addWidget(title);

    // The code is kept exactly as typed: codes match letter for letter, case included.
    _code = new QLineEdit(this);
    _code->setObjectName(QStringLiteral("giftCardCodeField"));
    _code->setPlaceholderText(L10n::t(QStringLiteral("giftCardCode")));
    layout->addWidget(_code);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("giftCardError"));
    _error->setStyleSheet(theme::textStyle(theme::fieldError));
    layout->addWidget(_error);

    _balance = new QLabel(this);
    _balance->setObjectName(QStringLiteral("giftCardBalance"));
    QFont semi = _balance->font();
    semi.setWeight(QFont::DemiBold);
    _balance->setFont(semi);
    layout->addWidget(_balance);

    auto *actions = new DialogButtons(this);
    auto *cancel = actions->addButton(L10n::t(QStringLiteral("cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("giftCardCancel"));
    // Neither button is auto-default, so Enter in the field is handled only by returnPressed and
    // is not also taken as a button click.
    cancel->setAutoDefault(false);
    _action = actions->addButton({}, QDialogButtonBox::ActionRole);
    _action->setObjectName(QStringLiteral("giftCardAction"));
    _action->setAutoDefault(false);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_action, &QPushButton::clicked, this, &GiftCardLookupDialog::act);
    connect(_code, &QLineEdit::returnPressed, this, &GiftCardLookupDialog::lookUp);
    connect(_code, &QLineEdit::textChanged, this, &GiftCardLookupDialog::textEdited);

    showState();
    _code->setFocus();
}

void GiftCardLookupDialog::act()
{
    if (_found)
        accept();
    else
        lookUp();
}

void GiftCardLookupDialog::lookUp()
{
    // Only one lookup runs at a time; Enter or a click while one is pending is ignored.
    if (_busy)
        return;
    _busy = true;
    showState();
    // Captured so that an answer for text edited since then is recognised. textEdited() bumps
    // _generation, so such an answer only clears _busy. Example: type "A1" and press Enter
    // (generation 0), then type "2" (generation 1); the answer for "A1" is dropped.
    const quint64 generation = _generation;
    settle(
        _db.giftCardByCode(_code->text().trimmed()), this,
        [this, generation](const std::optional<GiftCard> &card) {
            _busy = false;
            if (generation == _generation) {
                _found = card;
                _errorText = card ? QString() : L10n::t(QStringLiteral("giftCardNotFound"));
            }
            showState();
        },
        [this](const QString &message) {
            _busy = false;
            _found.reset();
            _errorText = message;
            showState();
        });
}

void GiftCardLookupDialog::textEdited()
{
    ++_generation;
    // The dialog is redrawn only when a card or an error is on show. A keystroke with nothing
    // shown changes only the generation.
    if (_found || !_errorText.isEmpty()) {
        _found.reset();
        _errorText.clear();
        showState();
    }
}

void GiftCardLookupDialog::showState()
{
    _error->setText(_errorText);
    _error->setVisible(!_errorText.isEmpty());
    // With no card the old balance text stays in the label, which is hidden instead.
    if (_found)
        _balance->setText(L10n::t(QStringLiteral("balance")) + QStringLiteral(": ") + money(_found->balance));
    _balance->setVisible(_found.has_value());
    _action->setText(L10n::t(_found ? QStringLiteral("useThisCard") : QStringLiteral("lookUp")));
    // Disabled while busy, so the button cannot start a second lookup or accept during one.
    _action->setEnabled(!_busy);
}
