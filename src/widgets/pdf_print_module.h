#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QString>
#include <QtPlugin>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;

// What the module "print" gives: the pages of a finished PDF (Qt PDF) and the system's print
// dialog and printers (Qt Print Support), which no screen needs before a document is printed.
// The functions of pdf_print.h load it and hand their calls to it.
class PdfPrintModule
{
public:
    virtual ~PdfPrintModule() = default;
    virtual QFuture<QList<QImage>> renderPdfPages(const QByteArray &pdf, int dpi) = 0;
    virtual QFuture<void> printPdf(const QByteArray &pdf, std::shared_ptr<QPrinter> printer) = 0;
    // The print dialog over `parent` for a new high-resolution printer whose job is named
    // `jobName`; `printer` receives the printer, which must outlive the dialog.
    virtual QDialog *printDialog(QWidget *parent, const QString &jobName,
                                 std::shared_ptr<QPrinter> &printer) = 0;
};

#define PdfPrintModule_iid "org.tillora.PdfPrintModule/1"
Q_DECLARE_INTERFACE(PdfPrintModule, PdfPrintModule_iid)
