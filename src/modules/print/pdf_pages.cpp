// The module "print": a finished PDF's pages drawn with Qt PDF, onto pictures or onto a printer
// of Qt Print Support, and the system's print dialog.

#include "widgets/pdf_print.h"
#include "widgets/pdf_print_module.h"

#include <QBuffer>
#include <QObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QtConcurrent>
#include <optional>

namespace {

QSize a4Pixels(int dpi)
{
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi));
}

// Opens `pdf`; a reason when it can't be read.
std::optional<const char *> openPdf(QPdfDocument &doc, QBuffer &buffer, const QByteArray &pdf)
{
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    doc.load(&buffer);
    if (doc.status() != QPdfDocument::Status::Ready || doc.pageCount() < 1)
        return "The PDF could not be read";
    return std::nullopt;
}

// Page `i` as a white sheet: a transparent page would print as whatever the driver assumes.
QImage sheet(QPdfDocument &doc, int i, const QSize &size)
{
    const QImage page = doc.render(i, size);
    if (page.isNull())
        return {};
    QImage out(page.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, page);
    p.end();
    return out;
}

} // namespace

class PdfPrint : public QObject, public PdfPrintModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PdfPrintModule_iid)
    Q_INTERFACES(PdfPrintModule)

public:
    QFuture<QList<QImage>> renderPdfPages(const QByteArray &pdf, int dpi) override
    {
        // Errors go into the future as they are (a plain throw would arrive as QUnhandledException).
        return QtConcurrent::run([pdf, dpi](QPromise<QList<QImage>> &promise) {
            QBuffer buffer;
            QPdfDocument doc;
            if (auto why = openPdf(doc, buffer, pdf))
                return promise.setException(std::make_exception_ptr(PdfPrintError(*why)));
            QList<QImage> pages;
            for (int i = 0; i < doc.pageCount(); ++i) {
                const QImage page = sheet(doc, i, a4Pixels(dpi));
                if (page.isNull())
                    return promise.setException(
                        std::make_exception_ptr(PdfPrintError("A page of the PDF could not be drawn")));
                pages << page;
            }
            promise.addResult(pages);
        });
    }

    QFuture<void> printPdf(const QByteArray &pdf, std::shared_ptr<QPrinter> printer) override
    {
        // Drawing onto a printer may happen on another thread; the pages are big pictures whose
        // drawing and compression would hold the interface for seconds.
        return QtConcurrent::run([pdf, printer](QPromise<void> &promise) {
            auto fail = [&promise](const char *why) {
                promise.setException(std::make_exception_ptr(PdfPrintError(why)));
            };
            QBuffer buffer;
            QPdfDocument doc;
            if (auto why = openPdf(doc, buffer, pdf))
                return fail(*why);
            const int dpi = qBound(72, printer->resolution(), 300);
            printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            printer->setFullPage(true);
            QPainter painter;
            if (!painter.begin(printer.get()))
                return fail("The printer could not be started");
            for (int i = 0; i < doc.pageCount(); ++i) {
                if (i > 0 && !printer->newPage()) {
                    painter.end();
                    return fail("The printer could not start a new page");
                }
                const QImage page = sheet(doc, i, a4Pixels(dpi));
                if (page.isNull()) {
                    painter.end();
                    return fail("A page of the PDF could not be drawn");
                }
                painter.drawImage(QRect(QPoint(0, 0), painter.viewport().size()), page);
            }
            if (!painter.end())
                return fail("The printer could not finish the job");
        });
    }

    QDialog *printDialog(QWidget *parent, const QString &jobName, std::shared_ptr<QPrinter> &printer) override
    {
        printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(jobName);
        return new QPrintDialog(printer.get(), parent);
    }
};

#include "pdf_pages.moc"
