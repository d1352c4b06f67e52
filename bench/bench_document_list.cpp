// The document list on a year of trading (100,000 documents of the shared fixture), read page by
// page: the time from the click on the shell's section to its first page drawn, the program's read of one
// page beside the same query run straight on SQLite, one month and one item filtered, the
// longest the interface waits while the view scrolls to the very end, and the memory the open
// list holds.
//
// Usage: bench_document_list [folder]   (default: a temporary folder)

#include "sales_fixture.h"

#include "text/format.h"
#include "screens/documents/invoices_screen.h"
#include "screens/shell/home_shell.h"
#include "access/staff_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <unistd.h>

using namespace benchfixture;

namespace {

constexpr int kRuns = 7;

// Notes the longest gap between the ticks of a timer due every 2 ms while it runs.
class StallMeter
{
public:
    StallMeter()
    {
        _ticker.setInterval(2);
        QObject::connect(&_ticker, &QTimer::timeout, &_ticker, [this] { tick(); });
    }
    void start()
    {
        _worst = 0;
        _gap.start();
        _ticker.start();
    }
    double stop()
    {
        tick();
        _ticker.stop();
        return _worst;
    }

private:
    void tick()
    {
        _worst = std::max(_worst, double(_gap.nsecsElapsed()) / 1e6);
        _gap.restart();
    }
    QTimer _ticker;
    QElapsedTimer _gap;
    double _worst = 0;
};

// Runs the event loop until the screen's next read has answered, then paints the list.
void waitDrawn(InvoicesScreen &screen, int loadsBefore)
{
    if (screen.loadCount() <= loadsBefore) {
        QEventLoop loop;
        QObject::connect(&screen, &InvoicesScreen::loaded, &loop, &QEventLoop::quit);
        loop.exec();
    }
    auto *view = screen.findChild<QListView *>(QStringLiteral("documentList"));
    view->viewport()->repaint();
}

// Clicks the shell's documents section and runs the event loop until its first page is in and
// the whole screen has been drawn; answers the screen.
InvoicesScreen *openFromShell(HomeShell &shell)
{
    shell.findChild<QToolButton *>(QStringLiteral("navRail_%1").arg(HomeShell::Invoices))->click();
    auto *screen = shell.findChild<InvoicesScreen *>();
    if (!screen)
        throw std::runtime_error("the documents section did not open");
    waitDrawn(*screen, 0);
    screen->repaint();
    return screen;
}

// Leaves the documents section for a blank one, and lets the list go.
void leaveSection(HomeShell &shell)
{
    shell.findChild<QToolButton *>(QStringLiteral("navRail_%1").arg(HomeShell::Items))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// From a change of the screen's filters to the list drawn.
double timeToDrawn(InvoicesScreen &screen, const std::function<void()> &change)
{
    const int before = screen.loadCount();
    return timeMs([&] {
        change();
        waitDrawn(screen, before);
    });
}

// The list's page query straight on SQLite: the same statement, its rows stepped through and
// every column read, timed inside one operation of the program's worker. So it runs on the
// thread and the connection the program's own reads run on: on a shared machine, threads on
// different processors ran the same query up to 1.7 times apart.
double rawPageMs(AppDb &db, int limit)
{
    return db
        .run([limit](SqlConn &c) {
            sqlite3 *raw = c.handle();
            sqlite3_stmt *st = nullptr;
            check(sqlite3_prepare_v2(raw,
                                     "SELECT id, number, date, customer_name, total, doc_type FROM invoices "
                                     "ORDER BY id DESC LIMIT ?",
                                     -1, &st, nullptr),
                  raw, "prepare");
            qint64 sink = 0;
            const double ms = timeMs([&] {
                sqlite3_bind_int(st, 1, limit + 1);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    sink += sqlite3_column_int64(st, 0);
                    sink += sqlite3_column_bytes(st, 1) + sqlite3_column_bytes(st, 2) +
                            sqlite3_column_bytes(st, 3);
                    sink += qint64(sqlite3_column_double(st, 4));
                    sink += sqlite3_column_bytes(st, 5);
                }
            });
            sqlite3_finalize(st);
            if (sink == 42)
                std::printf(" ");
            return ms;
        })
        .result();
}

void line(const char *name, double value, const char *unit, double target, const char *goal)
{
    const bool missed = value >= target;
    std::printf("  %-44s %8.2f %s   (target: %s)%s\n", name, value, unit, goal, missed ? "   MISSED" : "");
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
        AppDb db(path);
        db.items().waitForFinished(); // creates the schema and the indexes
        std::mt19937 rng(20250101);
        const double buildMs = timeMs([&] { buildFixture(path, rng); });
        std::printf("fixture: %d documents built in %.1f s; %d entries a page\n\n", kDocuments, buildMs / 1000,
                    InvoicesScreen::kPageSize);
        sqlite3 *raw = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &raw), raw, "open");
        // Warms the file cache, as a till that has been selling all day has it.
        exec(raw, "SELECT COUNT(*), SUM(total) FROM invoices");
        db.documentPage({}, {}, InvoicesScreen::kPageSize).result();

        // The shell with the documents section, the others blank, as a signed-in member sees it.
        ActiveStaffSession session;
        Staff member;
        member.id = 1;
        member.name = QStringLiteral("Ada");
        member.permissions = {QStringLiteral("sell")};
        session.set(member);
        HomeShell shell(
            db, session, nullptr,
            [](int index, HomeShell *s) -> QWidget * {
                return index == HomeShell::Invoices ? new InvoicesScreen(s->db(), s->session(), s->settings())
                                                    : nullptr;
            },
            &settings);
        shell.resize(1000, 700);
        shell.show();
        QCoreApplication::processEvents();

        // Memory: the open list against the same process before it.
        const double before = residentMb();
        InvoicesScreen *screen = nullptr;
        const double firstMs = timeMs([&] { screen = openFromShell(shell); });
        const double after = residentMb();
        const qsizetype held = screen->documents().size();

        // Opening: a fresh screen each run, from the click.
        std::vector<double> opens{firstMs};
        for (int i = 1; i < kRuns; ++i) {
            leaveSection(shell);
            opens.push_back(timeMs([&] { screen = openFromShell(shell); }));
        }

        // One page read by the program and straight on SQLite, one after the other, so both
        // meet the machine in the same state.
        std::vector<double> pageMs, rawMs;
        for (int i = 0; i < 50; ++i) {
            pageMs.push_back(timeMs([&] { db.documentPage({}, {}, InvoicesScreen::kPageSize).result(); }));
            rawMs.push_back(rawPageMs(db, InvoicesScreen::kPageSize));
        }
        const double programPage = figures(pageMs).median;
        const double rawPage = figures(rawMs).median;

        // Filters, each from the unfiltered list.
        const DateRange june{QDate(2025, 6, 1), QDate(2025, 6, 30)};
        Item item;
        item.id = 348;
        item.name = QStringLiteral("Item 348");
        std::vector<double> month, byItem;
        for (int i = 0; i < kRuns; ++i) {
            month.push_back(timeToDrawn(*screen, [&] { screen->setDateRange(june); }));
            timeToDrawn(*screen, [&] { screen->clearFilters(); });
            byItem.push_back(timeToDrawn(*screen, [&] { screen->setItemFilter(item); }));
            timeToDrawn(*screen, [&] { screen->clearFilters(); });
        }
        const qsizetype itemEntries = screen->documents().size();

        // Scrolling to the end: the view is put at its bottom again and again, as a user holding
        // the End key would, until every page is read.
        auto *view = screen->findChild<QListView *>(QStringLiteral("documentList"));
        StallMeter stall;
        int pages = 1;
        QElapsedTimer scrolled;
        stall.start();
        scrolled.start();
        while (view->model()->canFetchMore({}) || screen->documents().size() < kDocuments) {
            const qsizetype had = screen->documents().size();
            QElapsedTimer wait;
            wait.start();
            while (screen->documents().size() == had && wait.elapsed() < 5000) {
                // Lays out the entries that came and moves the view to its new bottom.
                view->scrollToBottom();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            if (screen->documents().size() == had)
                break;
            ++pages;
        }
        const double worstStall = stall.stop();
        const double scrollS = double(scrolled.nsecsElapsed()) / 1e9;
        const qsizetype seen = screen->documents().size();

        std::printf("the list (median of %d runs; the page reads of 50):\n", kRuns);
        line("click on the section to first page drawn", figures(opens).median, "ms", 100, "< 100 ms");
        std::printf("  %-44s %8.3f ms   raw SQLite %.3f ms   ratio %.2f (target: at most 3)%s\n",
                    "program's read of one page", programPage, rawPage, programPage / rawPage,
                    programPage > 3 * rawPage ? "   MISSED" : "");
        line("one month filtered, to drawn", figures(month).median, "ms", 100, "< 100 ms");
        std::printf("  %-44s %8.2f ms   (target: < 150 ms; %lld entries)%s\n", "item filter, to drawn",
                    figures(byItem).median, qlonglong(itemEntries), figures(byItem).median >= 150 ? "   MISSED" : "");
        std::printf("  %-44s %8.2f ms   (target: at most 50 ms; %d pages, %lld entries, %.1f s)%s\n",
                    "scrolling to the end, longest stall", worstStall, pages, qlonglong(seen), scrollS,
                    worstStall > 50 ? "   MISSED" : "");
        std::printf("  %-44s %8.2f MB   (target: < 20 MB; %.1f MB before, %lld entries held)%s\n",
                    "resident memory, list open against before", after - before, before, qlonglong(held),
                    after - before >= 20 ? "   MISSED" : "");
        if (seen != kDocuments)
            std::printf("  the scroll reached %lld of %d documents   MISSED\n", qlonglong(seen), kDocuments);
        sqlite3_close(raw);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_document_list: %s\n", e.what());
        return 1;
    }
    return 0;
}
