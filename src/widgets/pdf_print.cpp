#include "widgets/pdf_print.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QtConcurrent>

namespace {

QSize a4Pixels(int dpi)
{
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi));
}

} // namespace

QFuture<QList<QImage>> renderPdfPages(const QByteArray &pdf, int dpi)
{
    // Errors go into the future as they are (a plain throw would arrive as QUnhandledException).
    return QtConcurrent::run([pdf, dpi](QPromise<QList<QImage>> &promise) {
        auto fail = [&promise](const char *why) {
            promise.setException(std::make_exception_ptr(PdfPrintError(why)));
        };
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument doc;
        doc.load(&buffer);
        if (doc.status() != QPdfDocument::Status::Ready || doc.pageCount() < 1)
            return fail("The PDF could not be read");
        const QSize size = a4Pixels(dpi);
        QList<QImage> pages;
        for (int i = 0; i < doc.pageCount(); ++i) {
            QImage page = doc.render(i, size);
            if (page.isNull())
                return fail("A page of the PDF could not be drawn");
            // Paper is white: a transparent page would print as whatever the driver assumes.
            QImage sheet(page.size(), QImage::Format_RGB32);
            sheet.fill(Qt::white);
            QPainter p(&sheet);
            p.drawImage(0, 0, page);
            p.end();
            pages << sheet;
        }
        promise.addResult(pages);
    });
}

QFuture<void> printPdf(const QByteArray &pdf, std::shared_ptr<QPrinter> printer)
{
    return renderPdfPages(pdf).then(qApp, [printer](const QList<QImage> &pages) {
        printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        printer->setFullPage(true);
        QPainter painter;
        if (!painter.begin(printer.get()))
            throw PdfPrintError("The printer could not be started");
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0 && !printer->newPage()) {
                painter.end();
                throw PdfPrintError("The printer could not start a new page");
            }
            painter.drawImage(QRect(QPoint(0, 0), painter.viewport().size()), pages.at(i));
        }
        if (!painter.end())
            throw PdfPrintError("The printer could not finish the job");
    });
}
