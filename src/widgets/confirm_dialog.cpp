/*
 * Builds the message box behind both confirmations and hands it to openForResult, which turns its
 * closing into a QFuture<bool>; confirmDelete is confirmQuestion with the cancel and delete texts.
 */
#include "widgets/confirm_dialog.h"

#include "text/l10n.h"
#include "widgets/dialog_future.h"
#include "widgets/mnemonic_text.h"

#include <QMessageBox>
#include <QPushButton>

QFuture<bool> confirmQuestion(QWidget *parent, const QString &question, const QString &noKey,
                              const QString &yesKey)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("confirmDialog"));
    box->setWindowTitle(question);
    box->setText(question);
    QPushButton *no = box->addButton(mnemonicSafe(L10n::t(noKey)), QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("confirmNo"));
    QPushButton *yes = box->addButton(mnemonicSafe(L10n::t(yesKey)), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("confirmYes"));
    // No is both the default and the escape button, so Enter without a choice and Escape both land
    // on No.
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    // The answer is true only when the button clicked was Yes; No, Escape or the window's close
    // button give false.
    return openForResult<bool>(
        box, [yes](QDialog *d, int) { return static_cast<QMessageBox *>(d)->clickedButton() == yes; }, false);
}

QFuture<bool> confirmDelete(QWidget *parent, const QString &question)
{
    return confirmQuestion(parent, question, QStringLiteral("cancel"), QStringLiteral("delete"));
}
