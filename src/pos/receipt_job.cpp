#include "pos/receipt_job.h"

#include "base/answer.h"
#include "data/db.h"
#include "pos/printer_transport_io.h"
#include "pos/receipt_builder.h"
#include "data/settings.h"

#include <QCoreApplication>
#include <QPromise>
#include <functional>
#include <memory>

namespace {

using Done = std::function<void(std::exception_ptr)>;

// Calls `done` on the interface thread once `f` is over, with its error or null, from the event
// loop (the answer path): never inside the transport's own signal that ended the step. The
// application as receiver: a run goes on whatever screen started it. A step that ends
// cancelled counts as failed, so a run always reaches its end.
void whenOver(QFuture<void> f, Done done)
{
    whenAnswered(f, qApp, [done](QFuture<void> r) {
        std::exception_ptr error;
        try {
            r.waitForFinished();
            if (r.isCanceled())
                error = std::make_exception_ptr(PosTransportError("Cancelled"));
        } catch (...) {
            error = std::current_exception();
        }
        done(error);
    });
}

struct Run
{
    AppDb *db = nullptr;
    qint64 documentId = 0;
    PosPrinter receiptPrinter;
    QByteArray receiptBytes;
    QByteArray drawerBytes; // empty: no pulse
    bool kitchenDue = false;
    PosPrinter kitchenPrinter;
    QByteArray kitchenBytes;
    QPromise<std::optional<QString>> receiptDone;
    QPromise<std::optional<QString>> kitchenDone;
};

void answer(QPromise<std::optional<QString>> &p, std::optional<QString> value)
{
    p.addResult(std::move(value));
    p.finish();
}

std::optional<QString> errorOf(const std::exception_ptr &e)
{
    return e ? std::optional<QString>(printerErrorText(e)) : std::nullopt;
}

// One printer's part of a run: what is left to write and who hears the end.
struct Sending
{
    PosTransport *transport = nullptr;
    QList<QByteArray> writes;
    Done done;
};

void step(const std::shared_ptr<Run> &run, const std::shared_ptr<Sending> &s, std::exception_ptr error)
{
    if (error || s->writes.isEmpty()) {
        whenOver(s->transport->disconnect(), [run, s, error](std::exception_ptr) { s->done(error); });
        return;
    }
    const QByteArray bytes = s->writes.takeFirst();
    whenOver(s->transport->write(bytes), [run, s](std::exception_ptr e) { step(run, s, e); });
}

// Connect, the writes in order, and disconnect in every case; `done` gets the first error.
void sendAll(const std::shared_ptr<Run> &run, PosTransport *t, const QList<QByteArray> &writes, Done done)
{
    auto s = std::make_shared<Sending>(Sending{t, writes, std::move(done)});
    whenOver(t->connect(), [run, s](std::exception_ptr e) { step(run, s, e); });
}

void printKitchen(const std::shared_ptr<Run> &run)
{
    if (!run->kitchenDue) {
        answer(run->kitchenDone, std::nullopt);
        return;
    }
    whenAnswered(run->db->tabForInvoice(run->documentId), qApp, [run](QFuture<std::optional<SaleTab>> f) {
        std::optional<SaleTab> tab;
        try {
            f.waitForFinished();
            if (f.isCanceled()) {
                answer(run->kitchenDone, QStringLiteral("Cancelled"));
                return;
            }
            tab = f.result();
        } catch (...) {
            answer(run->kitchenDone, printerErrorText(std::current_exception()));
            return;
        }
        if (!tab) {
            answer(run->kitchenDone, std::nullopt);
            return;
        }
        sendAll(run, run->kitchenPrinter.transport.get(), {run->kitchenBytes},
                [run](std::exception_ptr e) { answer(run->kitchenDone, errorOf(e)); });
    });
}

} // namespace

QString printerErrorText(const std::exception &error)
{
    if (dynamic_cast<const PosStateError *>(&error))
        return QStringLiteral("Bad state: ") + errorText(error);
    return errorText(error);
}

QString printerErrorText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return printerErrorText(e);
    } catch (...) {
    }
    return errorText(error);
}

ReceiptPrintRun printDocumentReceipt(AppDb &db, const AppSettings &settings, const Invoice &doc,
                                     const std::optional<Customer> &customer)
{
    auto run = std::make_shared<Run>();
    run->db = &db;
    run->documentId = doc.id.value_or(0);
    run->receiptPrinter = receiptPrinterFrom(settings);
    run->receiptBytes = buildReceiptBytes(doc, customer, run->receiptPrinter.paperWidth, settings);
    if (settings.autoOpenDrawer)
        run->drawerBytes = buildDrawerKickBytes();
    run->kitchenDue = settings.businessType == QStringLiteral("restaurant") && settings.kotEnabled && doc.id;
    if (run->kitchenDue) {
        run->kitchenPrinter = kitchenPrinterFrom(settings);
        run->kitchenBytes = buildKotBytes(doc, run->kitchenPrinter.paperWidth);
    }
    run->receiptDone.start();
    run->kitchenDone.start();
    ReceiptPrintRun out{run->receiptDone.future(), run->kitchenDone.future()};

    QList<QByteArray> writes{run->receiptBytes};
    if (!run->drawerBytes.isEmpty())
        writes << run->drawerBytes;
    sendAll(run, run->receiptPrinter.transport.get(), writes, [run](std::exception_ptr e) {
        answer(run->receiptDone, errorOf(e));
        printKitchen(run);
    });
    return out;
}
