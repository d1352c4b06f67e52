/*
 * Routes PDF rendering and printing to the "print" program module, fetched through programModule
 * on each call. A module that can't be loaded is turned into PdfPrintError. The two
 * future-returning calls hand that error back as a failed future, while newPrintDialog lets it
 * throw.
 */
#include "widgets/pdf_print.h"

#include "base/program_modules.h"
#include "widgets/pdf_print_module.h"

#include <QPromise>

namespace {

PdfPrintModule &module()
{
    try {
        return programModule<PdfPrintModule>("print");
    } catch (const ModuleUnavailable &e) {
        // One error type for callers, carrying the loading error's message.
        throw PdfPrintError(e.what());
    }
}

template <class T> QFuture<T> failed(const std::exception_ptr &error)
{
    // A future already finished with the exception, so a waiting caller sees it the same way as a
    // failed job.
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

} // namespace

QFuture<QList<QImage>> renderPdfPages(const QByteArray &pdf, int dpi)
{
    try {
        return module().renderPdfPages(pdf, dpi);
    } catch (const PdfPrintError &) {
        return failed<QList<QImage>>(std::current_exception());
    }
}

QFuture<void> printPdf(const QByteArray &pdf, std::shared_ptr<QPrinter> printer)
{
    try {
        return module().printPdf(pdf, std::move(printer));
    } catch (const PdfPrintError &) {
        return failed<void>(std::current_exception());
    }
}

QDialog *newPrintDialog(QWidget *parent, const QString &jobName, std::shared_ptr<QPrinter> &printer)
{
    return module().printDialog(parent, jobName, printer);
}
