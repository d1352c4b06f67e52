#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <memory>
#include <stdexcept>

class QDialog;
class QPrinter;
class QWidget;

// Printing finished PDFs. The functions below load the module "print" on their first call, so
// the rest of the program stays free of Qt PDF and Qt Print Support.

// A PDF that could not be read or printed; the message says why.
class PdfPrintError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The pages of a PDF as pictures of A4 paper at `dpi`, rendered off the interface thread.
QFuture<QList<QImage>> renderPdfPages(const QByteArray &pdf, int dpi = 300);

// Prints a finished PDF on `printer`, one printer page per PDF page, each page drawn over the
// whole of an A4 sheet: whatever paper the print dialog offered, the document keeps its own
// A4 format. The job name is the printer's. The pages are drawn off the interface thread, so
// `printer` is left alone until the future ends. Fails with PdfPrintError.
QFuture<void> printPdf(const QByteArray &pdf, std::shared_ptr<QPrinter> printer);

// The system's print dialog over `parent` for a new high-resolution printer whose job is named
// `jobName`, not yet opened; `printer` receives that printer, which must outlive the dialog.
// Throws PdfPrintError when printing can't be offered on this system.
QDialog *newPrintDialog(QWidget *parent, const QString &jobName, std::shared_ptr<QPrinter> &printer);
