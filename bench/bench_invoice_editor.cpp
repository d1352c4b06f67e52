// The invoice editor's keystroke: a stored document of 200 rows open in the editor (offscreen),
// the customer display on; one key typed into a row's price field until the totals show and the
// display's line has been written to it. Also prints how long the document takes to open.
//
// The display is this program itself started as "bench_invoice_editor 1 €": it reads its input
// until the end, as the real display does, without a window.
//
// Usage: bench_invoice_editor [folder]   (default: a temporary folder)

#include "customer_display/customer_display.h"
#include "data/db.h"
#include "db_support.h"
#include "text/format.h"
#include "sales_fixture.h"
#include "screens/documents/invoice_editor.h"
#include "screens/documents/invoice_editor_parts.h"
#include "data/settings.h"
#include "access/staff_session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr int kRows = 200;
constexpr int kKeystrokes = 400;
constexpr double kGoalMs = 16;

template <class T> T await(QFuture<T> f)
{
    while (!f.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return f.result();
}

bool waitUntil(const std::function<bool()> &cond, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return cond();
}

void key(QWidget *target, int code, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void report(const char *what, const benchfixture::Figures &f, double goal)
{
    std::printf("  %-44s median %7.3f ms   p95 %7.3f ms   (goal: p95 under %g ms)%s\n", what, f.median, f.p95,
                goal, f.p95 < goal ? "" : "   MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    // Started as the display: take the lines until the input ends.
    if (argc > 1 && std::string(argv[1]) == "1") {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();

    AppSettings settings(folder + QStringLiteral("/bench_settings.ini"));
    settings.customerDisplayEnabled = true;
    AppDb db(folder + QStringLiteral("/bench_editor.db"));
    ActiveStaffSession session;
    CustomerDisplay display(QCoreApplication::applicationFilePath());

    // 200 rows of 200 items at three rates, with two payments.
    Invoice doc;
    doc.number = QStringLiteral("INV-0001");
    doc.date = QDateTime::currentDateTime();
    double total = 0;
    for (int i = 0; i < kRows; ++i) {
        Item item;
        item.name = QStringLiteral("Item %1").arg(i);
        item.price = 1 + i % 37;
        item.taxPercent = i % 3 == 0 ? 10 : (i % 3 == 1 ? 22 : 4);
        InvoiceLine l;
        l.itemId = await(db.insertItem(item));
        l.name = item.name;
        l.qty = 1 + i % 4;
        l.price = item.price;
        l.taxPercent = *item.taxPercent;
        l.unit = QStringLiteral("pc");
        total += l.qty * l.price * (1 + l.taxPercent / 100);
        doc.lines << l;
    }
    doc.subtotal = total;
    doc.total = total;
    doc.payments = {InvoicePayment{QStringLiteral("cash"), total / 2, {}},
                    InvoicePayment{QStringLiteral("card"), total / 2, {}}};
    const qint64 id = await(dbsupport::insertInvoice(db, doc, settings));

    std::printf("Invoice editor: a stored document of %d rows, customer display on\n", kRows);
    InvoiceEditorScreen *editor = nullptr;
    const double openMs = benchfixture::timeMs([&] {
        editor = new InvoiceEditorScreen(db, session, id, {&settings, &display, {}});
        editor->resize(1000, 800);
        editor->show();
        waitUntil([&] { return editor->lineCards().size() == kRows; });
    });
    if (editor->lineCards().size() != kRows || !display.process() ||
        !display.process()->waitForStarted(10000)) {
        std::fprintf(stderr, "the editor or the display did not open\n");
        return 1;
    }
    waitUntil([&] { return display.process()->bytesToWrite() == 0; });
    std::printf("  %-44s %7.1f ms   (no goal)\n", "opening the document", openMs);

    auto *totalLabel = editor->findChild<QLabel *>(QStringLiteral("editorTotal"));
    int sentLines = 0;
    QObject::connect(&display, &CustomerDisplay::sent, &display, [&] { ++sentLines; });
    std::vector<double> ms;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> rowOf(0, 9); // rows near the top, so the change is painted
    for (int n = 0; n < kKeystrokes; ++n) {
        // A digit typed in front of the price, then its removal: the field never grows.
        const bool add = n % 2 == 0;
        static QLineEdit *price = nullptr;
        if (add)
            price = editor->lineCards().at(rowOf(rng))->priceField();
        price->setFocus();
        price->setCursorPosition(add ? 0 : 1);
        const QString before = totalLabel->text();
        const int sentBefore = sentLines;
        ms.push_back(benchfixture::timeMs([&] {
            if (add)
                key(price, Qt::Key_7, QStringLiteral("7"));
            else
                key(price, Qt::Key_Backspace, QString());
            // The totals redrawn and painted, the display's line written to its pipe.
            QCoreApplication::sendPostedEvents();
            editor->repaint();
            waitUntil([&] { return sentLines > sentBefore && display.process()->bytesToWrite() == 0; });
        }));
        if (totalLabel->text() == before) {
            std::fprintf(stderr, "the total did not follow the keystroke\n");
            return 1;
        }
    }
    report("keystroke in a price field to totals and display", benchfixture::figures(ms), kGoalMs);

    delete editor;
    display.process()->closeWriteChannel();
    display.process()->waitForFinished(5000);
    return 0;
}
