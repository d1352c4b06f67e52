/*
 * Builds the dialog that edits one cart line's notes and seat, and wraps it in a future of its
 * answer. The constructor lays out the title, the notes field, a seat stepper (minus, value, plus)
 * and Save and Cancel. plus and minus change only the dialog's own _seat, and after each change
 * showSeat redraws the value and enables or disables minus. value() returns the trimmed notes and
 * the seat, and showNotesAndSeat gives answerOf a reader that returns that value.
 */
#include "screens/register/pos_notes_dialog.h"

#include "text/l10n.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"
#include "widgets/mnemonic_text.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

NotesSeatDialog::NotesSeatDialog(const QString &itemName, const QString &notes, std::optional<qint64> seat,
                                 QWidget *parent)
    : QDialog(parent), _seat(seat)
{
    setObjectName(QStringLiteral("notesSeatDialog"));
    setWindowTitle(itemName);
    setMinimumWidth(360);
    QVBoxLayout *layout = fittedDialogBody(this);
    auto *title = new QLabel(itemName, this);
    title->setObjectName(QStringLiteral("notesSeatTitle"));
    // Plain text, so an item name that contains markup characters is shown exactly as typed.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    layout->addWidget(title);

    auto *notesLabel = new QLabel(L10n::t(QStringLiteral("itemNotes")), this);
    layout->addWidget(notesLabel);
    _notes = new QLineEdit(notes, this);
    _notes->setObjectName(QStringLiteral("notesSeatNotes"));
    _notes->setPlaceholderText(L10n::t(QStringLiteral("itemNotesHint")));
    notesLabel->setBuddy(_notes);
    layout->addWidget(_notes);

    auto *seatRow = new QHBoxLayout();
    seatRow->addWidget(new QLabel(L10n::t(QStringLiteral("seats")), this), 1);
    // Makes the two 36-pixel square stepper buttons alike: bold, with a font 1.3 times the
    // dialog's.
    auto stepper = [this](const QString &text, const QString &name) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setFixedSize(36, 36);
        QFont bf = b->font();
        bf.setBold(true);
        bf.setPointSizeF(bf.pointSizeF() * 1.3);
        b->setFont(bf);
        return b;
    };
    _minus = stepper(QStringLiteral("−"), QStringLiteral("notesSeatMinus"));
    // The button shows a minus sign rather than a hyphen; its accessible name is the plain hyphen.
    _minus->setAccessibleName(QStringLiteral("-"));
    seatRow->addWidget(_minus);
    _seatLabel = new QLabel(this);
    _seatLabel->setObjectName(QStringLiteral("notesSeatValue"));
    _seatLabel->setAlignment(Qt::AlignCenter);
    _seatLabel->setMinimumWidth(40);
    QFont sf = _seatLabel->font();
    sf.setBold(true);
    _seatLabel->setFont(sf);
    seatRow->addWidget(_seatLabel);
    QToolButton *plusButton = stepper(QStringLiteral("+"), QStringLiteral("notesSeatPlus"));
    seatRow->addWidget(plusButton);
    layout->addLayout(seatRow);

    auto *buttons = new DialogButtons(this);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("notesSeatCancel"));
    // Not auto-default, so Cancel does not become the default button when it takes the focus, and
    // Enter keeps going to Save.
    cancel->setAutoDefault(false);
    QPushButton *save =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("save"))), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("notesSeatSave"));
    save->setDefault(true);
    connect(buttons, &DialogButtons::accepted, this, &QDialog::accept);
    connect(buttons, &DialogButtons::rejected, this, &QDialog::reject);

    connect(_minus, &QToolButton::clicked, this, &NotesSeatDialog::minus);
    connect(plusButton, &QToolButton::clicked, this, &NotesSeatDialog::plus);
    // Draws the starting seat before the dialog shows: with no seat, the label reads "-" and minus
    // is disabled.
    showSeat();
    setDefaultFocus(this, _notes);
}

void NotesSeatDialog::plus()
{
    // With no seat, plus gives seat 1; seat 3 becomes 4.
    _seat = _seat ? *_seat + 1 : 1;
    showSeat();
}

void NotesSeatDialog::minus()
{
    if (!_seat)
        return;
    // A seat of 1 or less steps down to no seat, so minus never leaves a seat of 0; seat 4 steps
    // down to 3.
    if (*_seat <= 1)
        _seat.reset();
    else
        _seat = *_seat - 1;
    showSeat();
}

void NotesSeatDialog::showSeat()
{
    _seatLabel->setText(_seat ? QString::number(*_seat) : QStringLiteral("-"));
    // Minus is enabled exactly while there is a seat to take away.
    _minus->setEnabled(_seat.has_value());
}

NotesAndSeat NotesSeatDialog::value() const
{
    // Notes are trimmed here, so notes made only of spaces come back empty.
    return {_notes->text().trimmed(), _seat};
}

QFuture<std::optional<NotesAndSeat>> showNotesAndSeat(QWidget *parent, const QString &itemName,
                                                      const QString &notes, std::optional<qint64> seat)
{
    // The dialog takes `parent` as its parent; the reader returns its value().
    auto *dialog = new NotesSeatDialog(itemName, notes, seat, parent);
    return dialogs::answerOf<NotesAndSeat>(
        dialog, [dialog]() -> std::optional<NotesAndSeat> { return dialog->value(); });
}
