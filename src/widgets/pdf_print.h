#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QList>
#include <memory>
#include <stdexcept>

class QPrinter;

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
