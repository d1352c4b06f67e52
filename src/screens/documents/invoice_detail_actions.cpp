// The actions of the document detail screen.

#include "screens/documents/invoice_detail.h"

#include "base/answer.h"
#include "base/program_modules.h"
#include "reference/business_country.h"
#include "data/db.h"
#include "base/document_file_name.h"
#include "einvoice/fatturapa_generator.h"
#include "einvoice/peppol_ubl_generator.h"
#include "base/file_write.h"
#include "text/l10n.h"
#include "documents/mushak_generator.h"
#include "documents/payment_qr_choice.h"
#include "documents/pdf_generator.h"
#include "pos/receipt_job.h"
#include "screens/shell/document_routes.h"
#include "data/settings.h"
#include "widgets/confirm_dialog.h"
#include "widgets/default_focus.h"
#include "widgets/dialog_answer.h"
#include "widgets/dialog_frame.h"
#include "widgets/mnemonic_text.h"
#include "widgets/payment_qr_dialog.h"
#include "widgets/pdf_print.h"
#include "widgets/save_location.h"
#include "widgets/settle.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The e-invoice formats the business may write, as (answer, label key).
QList<QPair<QString, QString>> eInvoiceFormats(const QString &country)
{
    // Lists the formats in button order. An EU country gets the Peppol entry, and the code "IT"
    // adds FatturaPA after whatever the EU check gave. Any other country gets an empty list; the
    // choice dialog then shows only its title, so dismissing it is the only answer.
    QList<QPair<QString, QString>> formats;
    if (isEuCountry(country))
        formats << qMakePair(QStringLiteral("peppol"), QStringLiteral("peppolUbl"));
    if (country == QStringLiteral("IT"))
        formats << qMakePair(QStringLiteral("fatturapa"), QStringLiteral("fatturaPa"));
    return formats;
}

// The choice of format: one button per format; dismissing it answers none.
QFuture<std::optional<QString>> chooseEInvoiceFormat(QWidget *screen,
                                                     const QList<QPair<QString, QString>> &formats)
{
    auto *dialog = new QDialog(screen);
    dialog->setObjectName(QStringLiteral("eInvoiceFormatDialog"));
    dialog->setWindowTitle(L10n::t(QStringLiteral("exportEInvoice")));
    dialog->setWindowModality(Qt::WindowModal);
    QVBoxLayout *layout = fittedDialogBody(dialog);
    auto *title = new QLabel(L10n::t(QStringLiteral("exportEInvoice")), dialog);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    // Shared between the button handlers and the answer reader, which run after this function
    // returns. It stays empty unless a button was pressed, and no format answer is empty, so an
    // empty value can only mean the dialog was closed another way.
    auto chosen = std::make_shared<QString>();
    QPushButton *first = nullptr;
    for (const auto &[answer, key] : formats) {
        auto *b = new QPushButton(mnemonicSafe(L10n::t(key)), dialog);
        b->setObjectName(QStringLiteral("eInvoiceFormat_") + answer);
        b->setMinimumHeight(40);
        // Keeps a focused format button from becoming the dialog's default, so Enter does not pick
        // a format just because that button has focus.
        b->setAutoDefault(false);
        // The init-capture copies the format's answer, so each button keeps its own after the loop
        // moves on.
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, chosen, answer = answer] {
            *chosen = answer;
            dialog->accept();
        });
        layout->addWidget(b);
        if (!first)
            first = b;
    }
    dialog->setMinimumWidth(320);
    if (first)
        setDefaultFocus(dialog, first);
    return dialogs::answerOf<QString>(dialog, [chosen]() -> std::optional<QString> {
        return chosen->isEmpty() ? std::nullopt : std::optional<QString>(*chosen);
    });
}

// Why the document can't be written in the chosen format, one reason per line.
QFuture<bool> showRefusal(QWidget *screen, const QStringList &reasonKeys)
{
    // Each reason key is translated onto its own line; plain text shows a translation that
    // contains markup exactly as written.
    QStringList lines;
    for (const QString &key : reasonKeys)
        lines << L10n::t(key);
    auto *box = new QMessageBox(screen);
    box->setObjectName(QStringLiteral("eInvoiceRefusedDialog"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(L10n::t(QStringLiteral("exportEInvoice")));
    box->setText(L10n::t(QStringLiteral("exportEInvoice")));
    box->setInformativeText(lines.join(QLatin1Char('\n')));
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    // The answer is always true; the caller only waits for the box to close.
    return openForResult<bool>(
        box, [](QDialog *, int) { return true; }, true);
}

} // namespace

void InvoiceDetailScreen::edit()
{
    if (!_doc)
        return;
    // The editor may not open, and then nothing is watched. When it does open, the screen reads
    // the document again once the editor is destroyed, however it closed, so saved edits show; if
    // this screen goes first, the connection goes with it.
    QWidget *editor = openInvoiceEditor(this, _db, _session, _id);
    if (editor)
        connect(editor, &QObject::destroyed, this, [this] { load(); });
}

void InvoiceDetailScreen::startReturn()
{
    // The document is checked only once the permission answers, and the screen reads again only
    // when the return editor reports that it wrote a return.
    whenPermitted(QStringLiteral("issueReturn"), [this] {
        if (!_doc)
            return;
        settle(openReturnEditor(this, _db, _session, *_doc), this, [this](bool wrote) {
            if (wrote)
                load();
        });
    });
}

void InvoiceDetailScreen::deleteDocument()
{
    // A second press while a deletion runs is ignored. Every ending that keeps the screen goes
    // through release, which ends the busy state and shows a message only when there is one: a
    // cancelled confirmation or a refused permission ends quietly, and a failed deletion shows
    // why.
    if (!beginBusy())
        return;
    auto release = [this](const QString &text) {
        endBusy();
        if (!text.isEmpty())
            toast(text);
    };
    whenPermitted(
        QStringLiteral("deleteInvoice"),
        [this, release] {
            settle(
                confirmDelete(this, L10n::t(QStringLiteral("deleteInvoiceQ"))), this,
                [this, release](bool yes) {
                    if (!yes) {
                        release({});
                        return;
                    }
                    // After a successful deletion the screen deletes itself instead of ending the
                    // busy state, so no further press can start another deletion.
                    settle(
                        _db.deleteInvoice(_id), this, [this] { deleteLater(); }, release);
                },
                release);
        },
        [release] { release({}); });
}

// Each path calls done exactly once: false when no path was chosen, when asking for it failed or
// when the write failed (the last two with a toast), and true only after the bytes are written.
// Callers rely on this to clear their busy flags.
void InvoiceDetailScreen::offerFile(const QString &titleKey, const QString &fileName,
                                    const QString &extension, const QByteArray &bytes,
                                    std::function<void(bool)> done)
{
    settle(
        askSaveLocation(this, L10n::t(titleKey), fileName, extension), this,
        [this, bytes, done](const std::optional<QString> &path) {
            if (!path) {
                done(false);
                return;
            }
            settle(
                writeFileWhole(*path, bytes), this, [done] { done(true); },
                [this, done](const QString &text) {
                    toast(text);
                    done(false);
                });
        },
        [this, done](const QString &text) {
            toast(text);
            done(false);
        });
}

void InvoiceDetailScreen::sharePdf()
{
    // _sharing blocks a second PDF while one is built or offered; it is cleared when offerFile
    // answers, whether saved or not, or when building fails.
    if (!_doc || _sharing)
        return;
    _sharing = true;
    const QString name = documentFileName(_doc->number, QStringLiteral(".pdf"));
    settle(
        buildInvoicePdf(*_doc, _customer, _settings), this,
        [this, name](const QByteArray &pdf) {
            offerFile(QStringLiteral("sharePdf"), name, QStringLiteral("pdf"), pdf,
                      [this](bool) { _sharing = false; });
        },
        [this](const QString &text) {
            _sharing = false;
            toast(text);
        });
}

void InvoiceDetailScreen::exportMushak()
{
    // The same run as sharePdf with its own flag, so a share and a Mushak export can run side by
    // side, but two Mushak exports cannot.
    if (!_doc || _exportingMushak)
        return;
    _exportingMushak = true;
    const QString name = documentFileName(_doc->number, QStringLiteral("-mushak6.3.pdf"));
    settle(
        buildMushakPdf(*_doc, _customer, _settings), this,
        [this, name](const QByteArray &pdf) {
            offerFile(QStringLiteral("exportMushak"), name, QStringLiteral("pdf"), pdf,
                      [this](bool) { _exportingMushak = false; });
        },
        [this](const QString &text) {
            _exportingMushak = false;
            toast(text);
        });
}

void InvoiceDetailScreen::print()
{
    if (!_doc)
        return;
    // newPrintDialog fills printer through its reference; if it throws, the error is shown and no
    // dialog opens.
    std::shared_ptr<QPrinter> printer;
    QDialog *dialog = nullptr;
    try {
        dialog = newPrintDialog(this, QStringLiteral("Document"), printer);
    } catch (const std::exception &e) {
        toast(errorText(e));
        return;
    }
    dialog->setObjectName(QStringLiteral("printDialog"));
    keepDialogOnScreen(dialog);
    dialog->setWindowModality(Qt::WindowModal);
    // The printer outlives the dialog that points to it.
    connect(dialog, &QObject::destroyed, qApp, [printer] {});
    // Only an accepted dialog counts. The PDF is built after that choice, and the document is
    // checked again because it may have been cleared meanwhile. The printer is captured so it
    // lives until printing ends. Success is silent; a failed build or print is shown.
    settle(openForResult<bool>(
               dialog, [](QDialog *, int code) { return code == QDialog::Accepted; }, false),
           this, [this, printer](bool accepted) {
               if (!accepted || !_doc)
                   return;
               auto failed = [this](const QString &text) {
                   toast(text);
               };
               settle(
                   buildInvoicePdf(*_doc, _customer, _settings), this,
                   [this, printer, failed](const QByteArray &pdf) {
                       settle(
                           printPdf(pdf, printer), this, [] {}, failed);
                   },
                   failed);
           });
}

void InvoiceDetailScreen::printReceipt()
{
    if (!_doc)
        return;
    // Every press is a run of its own; the button stays enabled, so two presses print twice.
    ReceiptPrintRun run;
    try {
        // Starting the run may throw before any printing begins; then one failure message is shown
        // and neither result is awaited.
        run = printDocumentReceipt(_db, _settings, *_doc, _customer);
    } catch (const std::exception &e) {
        toast(withError(QStringLiteral("printFailed"), errorText(e)));
        return;
    }
    // The kitchen's failure comes moments after the receipt's message and would replace it:
    // it is shown under that message, so both can be read.
    auto receiptText = std::make_shared<QString>();
    // The receipt's message is always shown and remembered. Example: the receipt prints and the
    // kitchen fails with error E, so the kitchen handler shows the printSucceeded text, a line
    // break, then the kotPrintFailed text with E. If the kitchen answers first, receiptText is
    // still empty and only the kitchen line appears.
    settle(run.receipt, this, [this, receiptText](const std::optional<QString> &error) {
        *receiptText = error ? L10n::t(QStringLiteral("printFailed")) + QStringLiteral(": ") + *error
                             : L10n::t(QStringLiteral("printSucceeded"));
        toast(*receiptText);
    });
    // A kitchen result without an error shows nothing.
    settle(run.kitchen, this, [this, receiptText](const std::optional<QString> &error) {
        if (!error)
            return;
        const QString kitchen = L10n::t(QStringLiteral("kotPrintFailed")) + QStringLiteral(": ") + *error;
        toast(receiptText->isEmpty() ? kitchen : *receiptText + QLatin1Char('\n') + kitchen);
    });
}

void InvoiceDetailScreen::showPaymentQr()
{
    if (!_doc)
        return;
    // Without a payload the press does nothing. A missing QR module is reported from its
    // exception, and a null image means the payload did not fit, which is reported as too long.
    const std::optional<QString> payload = paymentQrPayload(_settings, *_doc);
    if (!payload)
        return;
    QImage code;
    try {
        code = qrCodeImage(*payload);
    } catch (const ModuleUnavailable &e) {
        toast(errorText(e));
        return;
    }
    if (code.isNull()) {
        toast(L10n::t(QStringLiteral("paymentQrTooLong")));
        return;
    }
    showPaymentQrDialog(this, code);
}

void InvoiceDetailScreen::exportEInvoice()
{
    // The busy check comes first, so a second press during an export is silent rather than
    // repeating a refusal.
    if (_exportingEInvoice)
        return;
    if (!canExportEInvoice()) {
        // A receipt or a return is no invoice whoever its customer is: that is the reason to give.
        const QString type = _doc ? _doc->docType : QString();
        // Example: a loaded receipt gives eInvoiceReceipt and a return gives eInvoiceReturn, while
        // an invoice for the walk-in customer, or no loaded document at all, gives
        // eInvoiceNeedsRealCustomer.
        toast(L10n::t(type == QStringLiteral("receipt")  ? QStringLiteral("eInvoiceReceipt")
                      : type == QStringLiteral("return") ? QStringLiteral("eInvoiceReturn")
                                                         : QStringLiteral("eInvoiceNeedsRealCustomer")));
        return;
    }
    _exportingEInvoice = true;
    auto release = [this](const QString &text) {
        _exportingEInvoice = false;
        if (!text.isEmpty())
            toast(text);
    };
    settle(
        chooseEInvoiceFormat(this, eInvoiceFormats(_settings.businessCountryCode)), this,
        [this, release](const std::optional<QString> &format) {
            // A dismissed choice, or a document or customer that went away while the choice was
            // open, ends the run without a message.
            if (!format || !_doc || !_customer) {
                release({});
                return;
            }
            const bool fattura = *format == QStringLiteral("fatturapa");
            const EInvoiceOutcome out = fattura ? buildFatturaPaXml(*_doc, *_customer, _settings)
                                                : buildPeppolUblXml(*_doc, *_customer, _settings);
            if (!out.written()) {
                // The flag is cleared only after the refusal box closes, so no new export starts
                // while it is shown.
                settle(showRefusal(this, out.reasons), this, [release](bool) { release({}); });
                return;
            }
            const QString name = documentFileName(_doc->number, fattura ? QStringLiteral("-fatturapa.xml")
                                                                        : QStringLiteral("-peppol-ubl.xml"));
            // The XML is written as UTF-8. The flag is cleared before the saved message, and
            // nothing more is shown when saving was cancelled or failed.
            offerFile(QStringLiteral("exportEInvoice"), name, QStringLiteral("xml"), out.xml.toUtf8(),
                      [this, release](bool saved) {
                          release({});
                          if (saved)
                              toast(L10n::t(QStringLiteral("eInvoiceSaved")));
                      });
        },
        release);
}
