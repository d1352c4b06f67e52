// The dashboard on a year of trading (the shared fixture: 100,000 documents of 5 lines and 2
// payments, here with 20,000 items, and 2,000 customers, about 1,500 of whom buy in a month,
// loyalty in points mode): first the month screen from the click on the shell's section to the
// drawn screen, and the memory it adds; then its "This month" load, its custom range over the
// whole year and over the first 36,000 documents, and the month statistics, with the indexes the
// database makes and again without them; then the reads and writes of one document that the
// indexes are for: invoice(id), a return's insertInvoice (its loyalty reversal) and
// deleteInvoice. The whole year is set beside a raw-SQLite floor measured in the same run: one
// pass over the year's lines and one over its documents, the least any way of working out the
// statistics must read (rawYearPass).
//
// Every figure is the median and 95th percentile of 10 runs after one warm-up run.
//
// Usage: bench_dashboard [folder]   (default: a temporary folder)

#include "reports/dashboard_data.h"
#include "db_support.h"
#include "sales_fixture.h"
#include "screens/back_office/dashboard_screen.h"
#include "screens/shell/home_shell.h"
#include "access/staff_session.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>

using namespace benchfixture;

namespace {

constexpr int kRuns = 10;
const FixtureSize kSize{20000, kCustomers};

// The last evening of the fixture's year: "This month" is December.
const QDateTime kNow(QDate(2025, 12, 31), QTime(21, 0));

Figures measure(const std::function<void(int run)> &fn)
{
    fn(-1); // warm-up
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i)
        ms.push_back(timeMs([&] { fn(i); }));
    return figures(ms);
}

void print(const char *name, const Figures &f, double target)
{
    const bool missed = target > 0 && (f.median >= target || f.p95 >= target);
    if (target > 0)
        std::printf("  %-30s median %8.2f ms   p95 %8.2f ms   (target < %.0f ms)%s\n", name, f.median, f.p95,
                    target, missed ? "   MISSED" : "");
    else
        std::printf("  %-30s median %8.2f ms   p95 %8.2f ms\n", name, f.median, f.p95);
}

struct Row
{
    const char *name;
    Figures withAll, withoutDate, without;
};

// The ids of sales to named customers that earned points, spread over the year.
std::vector<qint64> salesWithPoints(sqlite3 *raw, int n)
{
    std::vector<qint64> ids;
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(
              raw,
              "SELECT invoice_id FROM loyalty_ledger WHERE kind = 'earn_points' AND invoice_id % 997 = 0 "
              "ORDER BY invoice_id LIMIT ?",
              -1, &st, nullptr),
          raw, "prepare");
    sqlite3_bind_int(st, 1, n);
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return ids;
}

// Days of the fixture's year that hold 36,000 documents.
constexpr int kDays36k = 36000 * 365 / kDocuments + 1;

// What any way of working out the year's statistics must read, stepped through straight on
// SQLite the fastest way it offers: the year's documents by id from the date index, the lines of
// those ids in one run through the figures index (each line's name, quantity, price and rate),
// and the documents' customers, totals and staff. Every column is read as what it holds: the
// bytes of a text, the number of a number.
void rawYearPass(sqlite3 *raw, const AppDb::TextBounds &year)
{
    const QByteArray from = year.fromText->toUtf8(), to = year.toText->toUtf8();
    auto prepare = [raw](const char *sql) {
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(raw, sql, -1, &st, nullptr), raw, "prepare");
        return st;
    };
    auto bindYear = [&](sqlite3_stmt *st) {
        sqlite3_bind_text(st, 1, from.constData(), int(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, to.constData(), int(to.size()), SQLITE_TRANSIENT);
    };
    double sink = 0;
    std::vector<qint64> ids;
    sqlite3_stmt *st = prepare("SELECT id FROM invoices WHERE date >= ? AND date <= ?");
    bindYear(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    if (!ids.empty()) {
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        std::vector<bool> inYear(size_t(*hi - *lo + 1));
        for (qint64 id : ids)
            inYear[size_t(id - *lo)] = true;
        st = prepare("SELECT invoice_id, name, qty, price, tax_percent FROM invoice_lines "
                     "WHERE invoice_id BETWEEN ? AND ?");
        sqlite3_bind_int64(st, 1, *lo);
        sqlite3_bind_int64(st, 2, *hi);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(st, 0);
            if (id < *lo || id > *hi || !inYear[size_t(id - *lo)])
                continue;
            sink += sqlite3_column_bytes(st, 1) +
                    sqlite3_column_double(st, 2) * sqlite3_column_double(st, 3) +
                    sqlite3_column_double(st, 4);
        }
        sqlite3_finalize(st);
    }
    st = prepare("SELECT customer_id, customer_name, total, staff_id, staff_name FROM invoices "
                 "WHERE date >= ? AND date <= ?");
    bindYear(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        sink += double(sqlite3_column_int64(st, 0)) + sqlite3_column_bytes(st, 1) +
                sqlite3_column_double(st, 2) + double(sqlite3_column_int64(st, 3)) +
                sqlite3_column_bytes(st, 4);
    sqlite3_finalize(st);
    if (sink == 42)
        std::printf(" ");
}

// The month screen opened from the shell: the click on the section to the drawn screen, a fresh
// screen each run, and the resident memory the first one added to the process.
struct ScreenFigures
{
    Figures open;
    double first = 0;
    double addedMb = 0;
    double beforeMb = 0;
    qsizetype customers = 0;
};

ScreenFigures measureScreen(AppDb &db, AppSettings &settings, const Clock &clock)
{
    ActiveStaffSession session;
    Staff member;
    member.id = 1;
    member.name = QStringLiteral("Ada");
    member.permissions = permissionKeys();
    session.set(member);
    HomeShell shell(
        db, session, nullptr,
        [&settings, clock](int index, HomeShell *s) -> QWidget * {
            if (index != HomeShell::Dashboard)
                return nullptr;
            return new DashboardScreen({s->db(), s->session(), settings, clock});
        },
        &settings);
    shell.resize(1200, 800);
    shell.show();
    QCoreApplication::processEvents();
    auto click = [&](int section) {
        shell.findChild<QToolButton *>(QStringLiteral("navRail_%1").arg(section))->click();
    };
    DashboardScreen *screen = nullptr;
    auto open = [&] {
        click(HomeShell::Dashboard);
        // The permission's answer, then the load, arrive through the event loop.
        while (!(screen = shell.findChild<DashboardScreen *>()) || screen->loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        screen->repaint();
    };
    auto leave = [&] {
        click(HomeShell::Invoices);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    ScreenFigures f;
    f.beforeMb = residentMb();
    f.first = timeMs(open);
    f.addedMb = residentMb() - f.beforeMb;
    auto *list = screen->findChild<QWidget *>(QStringLiteral("customerRevenueList"));
    if (!list)
        throw std::runtime_error("the month screen shows no customers");
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        leave();
        ms.push_back(timeMs(open));
    }
    f.open = figures(ms);
    f.customers = loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Month, {}, clock)
                      .result()
                      .customers.size();
    leave();
    return f;
}

Invoice returnOf(const Invoice &sale)
{
    Invoice r = sale;
    r.id.reset();
    r.number = QStringLiteral("RET-") + sale.number;
    r.docType = QStringLiteral("return");
    r.relatedInvoiceId = sale.id;
    r.staffId.reset();
    r.staffName.clear();
    r.promotionId.reset();
    r.promotionDiscount = 0;
    r.date = kNow;
    for (InvoiceLine &l : r.lines)
        l.qty = -l.qty;
    for (InvoicePayment &p : r.payments)
        p.amount = -p.amount;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();

    try {
        std::mt19937 rng(20250101);
        FixtureDb fixture(folder, QStringLiteral("bench_dashboard.db"), rng, kSize);
        const QString &path = fixture.path;
        AppDb &db = fixture.db();

        sqlite3 *raw = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &raw), raw, "open");

        const Clock clock = [] {
            return kNow;
        };
        // The screen first, while the process holds nothing of the month yet.
        const ScreenFigures screen = measureScreen(db, fixture.settings, clock);

        const AppDb::TextBounds month = periodBounds(DashboardPeriod::Month, {}, kNow);
        const AppDb::TextBounds year =
            periodBounds(DashboardPeriod::Custom, DayRange{QDate(2025, 1, 1), QDate(2025, 12, 31)}, kNow);
        qsizetype monthDocs = 0;
        DashboardData last;

        struct Measured
        {
            const char *name;
            double target;
            std::function<void(int)> run;
        };
        const std::vector<Measured> reads = {
            {"This month load (loadDashboard)", 100,
             [&](int) {
                 last =
                     loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Month, {}, clock).result();
             }},
            {"Custom load: the whole year", 300,
             [&](int) {
                 loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Custom,
                               DayRange{QDate(2025, 1, 1), QDate(2025, 12, 31)}, clock)
                     .result();
             }},
            // A till that sells 100 times a day holds about 36,000 documents a year.
            {"Custom load: 36,000 documents", 300,
             [&](int) {
                 loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Custom,
                               DayRange{QDate(2025, 1, 1), kYearStart.date().addDays(kDays36k - 1)}, clock)
                     .result();
             }},
            // On the program's own worker and connection, as its reads run.
            {"year: raw SQLite floor", 0,
             [&](int) {
                 db.run([&year](SqlConn &c) { rawYearPass(c.handle(), year); }).waitForFinished();
             }},
            {"year: lineStatistics", 0,
             [&](int) {
                 db.lineStatistics(year).result();
             }},
            {"year: revenueStatistics", 0,
             [&](int) {
                 db.revenueStatistics(year).result();
             }},
            {"year: the smaller figures", 0,
             [&](int) {
                 db.promotionUsage(year).result();
                 db.loyaltySummary(year).result();
                 db.returnsSummary(year).result();
                 db.cashVarianceSummary(year).result();
             }},
            {"year: topItems + vatCollected", 0,
             [&](int) {
                 dbsupport::topItems(db, year).result();
                 dbsupport::vatCollected(db, year).result();
             }},
            {"year: revenueByCustomer + Staff", 0,
             [&](int) {
                 dbsupport::revenueByCustomer(db, year).result();
                 dbsupport::revenueByStaff(db, year).result();
             }},
            {"figures: totalsSince", 100,
             [&](int) {
                 const FigureStarts f = figureStarts(kNow);
                 db.totalsSince({isoText(f.today), isoText(f.monday), isoText(f.monthStart)}).result();
             }},
            // The documents the figures were first summed from, which that one statement replaced.
            {"(invoices since Monday or 1st)", 0,
             [&](int) {
                 AppDb::InvoiceQuery q;
                 q.fromText = isoText(std::min(figureStarts(kNow).monday, figureStarts(kNow).monthStart));
                 monthDocs = db.invoices(q).result().size();
             }},
            {"topItems", 100,
             [&](int) {
                 dbsupport::topItems(db, month).result();
             }},
            {"revenueByCustomer", 100,
             [&](int) {
                 dbsupport::revenueByCustomer(db, month).result();
             }},
            {"vatCollected", 100,
             [&](int) {
                 dbsupport::vatCollected(db, month).result();
             }},
            {"promotionUsage", 100,
             [&](int) {
                 db.promotionUsage(month).result();
             }},
            {"loyaltySummary", 100,
             [&](int) {
                 db.loyaltySummary(month).result();
             }},
            {"returnsSummary", 100,
             [&](int) {
                 db.returnsSummary(month).result();
             }},
            {"cashVarianceSummary", 100,
             [&](int) {
                 db.cashVarianceSummary(month).result();
             }},
            {"revenueByStaff", 100,
             [&](int) {
                 dbsupport::revenueByStaff(db, month).result();
             }},
            {"lowStockItems", 100,
             [&](int) {
                 db.lowStockItems().result();
             }},
        };

        // The sales whose returns are written and then deleted: a fresh set for each phase.
        const std::vector<qint64> sales = salesWithPoints(raw, 3 * (kRuns + 1));
        if (sales.size() < size_t(3 * (kRuns + 1)))
            throw std::runtime_error("the fixture has too few sales with points");
        std::uniform_int_distribution<qint64> anyDoc(1, kDocuments);

        struct Phase
        {
            const char *title;
            std::vector<Figures> reads, writes;
        };
        std::vector<Phase> phases;
        auto runPhase = [&](const char *title, int phase) {
            Phase p{title, {}, {}};
            for (const Measured &m : reads)
                p.reads.push_back(measure(m.run));
            std::vector<Invoice> returns;
            for (int i = 0; i <= kRuns; ++i)
                returns.push_back(returnOf(*db.invoice(sales[size_t(phase * (kRuns + 1) + i)]).result()));
            std::vector<qint64> written;
            p.writes.push_back(measure([&](int) { db.invoice(anyDoc(rng)).result(); }));
            p.writes.push_back(measure([&](int run) {
                written.push_back(
                    dbsupport::insertInvoice(db, returns[size_t(run + 1)], fixture.settings).result());
            }));
            p.writes.push_back(
                measure([&](int run) { db.deleteInvoice(written[size_t(run + 1)]).waitForFinished(); }));
            phases.push_back(p);
        };

        runPhase("with the indexes", 0);
        const double yearLoad = phases[0].reads[1].median;
        const Figures floor = phases[0].reads[3];
        exec(raw, "DROP INDEX idx_invoices_date");
        runPhase("without invoices(date)", 1);
        exec(raw, "DROP INDEX idx_invoice_payments_invoice; "
                  "DROP INDEX idx_loyalty_ledger_invoice; DROP INDEX idx_invoices_returns; "
                  "DROP INDEX idx_invoices_promotions; DROP INDEX idx_invoices_loyalty_discounts; "
                  "DROP INDEX idx_loyalty_ledger_created; DROP INDEX idx_invoice_lines_figures");
        runPhase("without any of them", 2);
        sqlite3_close(raw);

        std::printf(
            "\nthe month screen, from the click on the section to drawn (%lld customers in the month; "
            "median and p95 of %d runs, each a fresh screen):\n",
            qlonglong(screen.customers), kRuns);
        print("click to drawn", screen.open, 150);
        std::printf("  %-30s %8.2f ms\n", "the first open of the process", screen.first);
        std::printf("  %-30s %8.2f MB   (target: at most 15 MB; %.1f MB before)%s\n",
                    "resident memory it added", screen.addedMb, screen.beforeMb,
                    screen.addedMb > 15 ? "   MISSED" : "");

        std::printf("\n\"This month\" = from %s, no upper bound (%lld documents since Monday or the 1st)\n",
                    qPrintable(*month.fromText), qlonglong(monthDocs));
        std::printf(
            "figures of the last load: today %.2f, week %.2f, month %.2f; %lld customers, %lld top items\n",
            last.figures.today, last.figures.week, last.figures.month, qlonglong(last.customers.size()),
            qlonglong(last.topItems.size()));
        for (size_t k = 0; k < phases.size(); ++k) {
            const Phase &p = phases[k];
            std::printf("\n%s (median and p95 of %d runs after a warm-up):\n", p.title, kRuns);
            for (size_t i = 0; i < reads.size(); ++i)
                print(reads[i].name, p.reads[i], k == 0 ? reads[i].target : 0);
            print("invoice(id)", p.writes[0], 0);
            print("insertInvoice of a return", p.writes[1], 0);
            print("deleteInvoice", p.writes[2], 0);
        }
        std::printf("\nthe whole year beside its raw-SQLite floor (one pass over the lines, one over the "
                    "documents):\n");
        print("raw SQLite floor", floor, 0);
        std::printf("  %-30s %8.2f   (target: at most 2)%s\n", "whole-year load / floor",
                    yearLoad / floor.median, yearLoad > 2 * floor.median ? "   MISSED" : "");
        std::printf("\nratios, without any index / with them (medians):\n");
        const Phase &with = phases[0], &without = phases[2], &noDate = phases[1];
        std::printf("  This month load                %6.2f   (without invoices(date) only: %.2f)\n",
                    without.reads[0].median / with.reads[0].median,
                    noDate.reads[0].median / with.reads[0].median);
        std::printf("  invoice(id)                    %6.2f\n",
                    without.writes[0].median / with.writes[0].median);
        std::printf("  insertInvoice of a return      %6.2f\n",
                    without.writes[1].median / with.writes[1].median);
        std::printf("  deleteInvoice                  %6.2f\n",
                    without.writes[2].median / with.writes[2].median);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_dashboard: %s\n", e.what());
        return 1;
    }
    return 0;
}
