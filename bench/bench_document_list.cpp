// The document list on a year of trading (100,000 documents of the shared fixture): the time
// from InvoicesScreen's read to the drawn list, beside AppDb::invoices alone for the same read,
// unfiltered and for one month, and the longest the interface waited between two events
// meanwhile.
//
// Usage: bench_document_list [folder]   (default: a temporary folder)

#include "sales_fixture.h"

#include "format.h"
#include "screens/invoices_screen.h"
#include "staff_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

using namespace benchfixture;

namespace {

struct Measure
{
    double ms = 0;
    double stallMs = 0;
    qsizetype rows = 0;
};

// One read of the screen, from the call to the painted list, while a timer ticking every
// 2 ms notes the longest gap between its ticks.
Measure screenRead(InvoicesScreen &screen)
{
    auto *view = screen.findChild<QListView *>(QStringLiteral("documentList"));
    QEventLoop loop;
    QElapsedTimer gap;
    double worst = 0;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        worst = std::max(worst, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    bool painted = false;
    auto conn = QObject::connect(&screen, &InvoicesScreen::loaded, &loop, [&] {
        view->viewport()->repaint();
        painted = true;
        loop.quit();
    });
    QElapsedTimer t;
    gap.start();
    ticker.start();
    t.start();
    screen.load();
    if (!painted)
        loop.exec();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    worst = std::max(worst, double(gap.nsecsElapsed()) / 1e6);
    ticker.stop();
    QObject::disconnect(conn);
    return {ms, worst, qsizetype(screen.documents().size())};
}

Measure medianOf(InvoicesScreen &screen, int runs = 5)
{
    std::vector<double> ms;
    Measure last;
    double stall = 0;
    for (int i = 0; i < runs; ++i) {
        last = screenRead(screen);
        ms.push_back(last.ms);
        stall = std::max(stall, last.stallMs);
    }
    return {figures(ms).median, stall, last.rows};
}

void report(const char *name, double alone, const Measure &m)
{
    const double ratio = m.ms / alone;
    std::printf("  %-10s AppDb::invoices %8.1f ms   screen to drawn list %8.1f ms   (%lld documents)\n", name,
                alone, m.ms, qlonglong(m.rows));
    std::printf("  %-10s ratio %.2f (goal: at most 1.50)%s   longest stall %.1f ms (goal: at most 100)%s\n",
                "", ratio, ratio > 1.5 ? "   MISSED" : "", m.stallMs, m.stallMs > 100 ? "   MISSED" : "");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString path = folder + QStringLiteral("/bench_document_list.db");
    QFile::remove(path);

    try {
        AppSettings settings(folder + QStringLiteral("/bench_settings.ini"));
        AppDb db(path, &settings);
        db.invoices().waitForFinished(); // creates the schema
        std::mt19937 rng(20250101);
        const double buildMs = timeMs([&] { buildFixture(path, rng); });
        std::printf("fixture: %d documents built in %.1f s\n\n", kDocuments, buildMs / 1000);

        const DateRange june{QDate(2025, 6, 1), QDate(2025, 6, 30)};
        AppDb::InvoiceQuery all, month;
        month.fromText = dayStartText(june.first);
        month.toText = dayEndText(june.last);
        db.invoices(all).result(); // warms the file cache
        const double allAlone = readMs([&] { db.invoices(all).result(); });
        const double monthAlone = readMs([&] { db.invoices(month).result(); });

        ActiveStaffSession session;
        InvoicesScreen screen(db, session);
        screen.resize(1000, 700);
        screen.show();
        // The first read of the screen, started when it was built.
        QEventLoop first;
        QObject::connect(&screen, &InvoicesScreen::loaded, &first, &QEventLoop::quit);
        if (screen.loadCount() == 0)
            first.exec();

        std::printf("_load to the drawn list (median of 5; longest stall of all runs):\n");
        const Measure allScreen = medianOf(screen);
        report("unfiltered", allAlone, allScreen);
        QEventLoop set;
        QObject::connect(&screen, &InvoicesScreen::loaded, &set, &QEventLoop::quit);
        screen.setDateRange(june);
        set.exec();
        const Measure monthScreen = medianOf(screen);
        report("one month", monthAlone, monthScreen);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_document_list: %s\n", e.what());
        return 1;
    }
    return 0;
}
