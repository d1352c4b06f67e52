/*
 * Builds the "New tab" dialog in code and hands it to dialogs::answerOf, which turns the dialog's
 * closing into the future answer. The dialog holds a bold title, a label tied to the name field,
 * and Cancel and Open buttons. Open is the default button, so Enter accepts from the field.
 */
#include "widgets/tab_name_dialog.h"

#include "text/l10n.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"
#include "widgets/mnemonic_text.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QFuture<std::optional<QString>> promptTabName(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("tabNameDialog"));
    dialog->setWindowTitle(L10n::t(QStringLiteral("newTab")));
    dialog->setMinimumWidth(340);
    QVBoxLayout *layout = fittedDialogBody(dialog);
    auto *title = new QLabel(L10n::t(QStringLiteral("newTab")), dialog);
    QFont f = title->font();
    f.setBold(true);
    // The title is 1.2 times the dialog's font size, so a 10 pt font gives a 12 pt title.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    layout->addWidget(title);
    auto *label = new QLabel(L10n::t(QStringLiteral("tabName")), dialog);
    layout->addWidget(label);
    // Kept as typed: a desktop keyboard has no word-capitalising hint to pass on.
    auto *name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("tabNameField"));
    name->setPlaceholderText(L10n::t(QStringLiteral("tabNameHint")));
    // The label's mnemonic, if its text has one, moves the focus to the field.
    label->setBuddy(name);
    layout->addWidget(name);
    auto *buttons = new DialogButtons(dialog);
    QPushButton *cancel =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("cancel"))), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("tabNameCancel"));
    // Cancel takes no default role, so Enter in the field goes to Open and not to Cancel.
    cancel->setAutoDefault(false);
    QPushButton *open =
        buttons->addButton(mnemonicSafe(L10n::t(QStringLiteral("open"))), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("tabNameOpen"));
    open->setDefault(true);
    QObject::connect(buttons, &DialogButtons::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &DialogButtons::rejected, dialog, &QDialog::reject);
    setDefaultFocus(dialog, name);
    // The lambda returns the field's text untrimmed, so an empty or space-only name is passed on
    // as it stands and the caller decides what to do with it.
    return dialogs::answerOf<QString>(dialog, [name]() -> std::optional<QString> { return name->text(); });
}
