// Sale saving and the document reads on a year of trading: 100,000 documents of 5 lines and 2
// payments, 1,000 items, 2,000 customers, loyalty in points mode.
//
// Prints the median and 95th percentile of a sale's write (the program's sale-saving steps on
// one transaction, as the tests' insertInvoice runs them) over 1,000 sales beside a minimal raw
// sqlite3 transaction writing the same rows (the floor on this disk), then the same sales into
// two copies of the file, one with the lines index that earlier versions made beside the figures
// index, which serves its reads (the insert per line it cost), and AppDb::insertNumbered, which
// also takes the number inside the write, then the document list for one day and one month and
// every statistic for one month.
//
// Usage: bench_sales [folder]   (default: a temporary folder)

#include "db_support.h"
#include "data/numbered_documents.h"
#include "sales_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

using namespace benchfixture;

namespace {
constexpr int kNumbered = 200;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();

    try {
        std::mt19937 rng(20250101);
        FixtureDb fixture(folder, QStringLiteral("bench_sales.db"), rng);
        const QString &path = fixture.path;
        AppDb &db = fixture.db();

        // The measured sales fall on the last day of the year, after every fixture document.
        std::vector<Sale> sales;
        for (int i = 0; i < 2 * kSales; ++i)
            sales.push_back(makeSale(rng, QDateTime(QDate(2025, 12, 31), QTime(20, 0)).addMSecs(i)));
        std::vector<Invoice> docs;
        for (int i = 0; i < kSales; ++i) {
            Sale &s = sales[size_t(i)];
            if (!s.customer)
                s.customer = 2 + i % kCustomers; // every measured sale books loyalty
            docs.push_back(toInvoice(s, kDocuments + i + 1));
        }

        sqlite3 *raw = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &raw), raw, "open");
        std::vector<double> appMs, rawMs;
        {
            RawWriter w{raw};
            for (int block = 0; block < kSales / kBlock; ++block) {
                for (int i = block * kBlock; i < (block + 1) * kBlock; ++i)
                    appMs.push_back(timeMs(
                        [&] { dbsupport::insertInvoice(db, docs[size_t(i)], fixture.settings).result(); }));
                for (int i = block * kBlock; i < (block + 1) * kBlock; ++i) {
                    Sale s = sales[size_t(kSales + i)];
                    if (!s.customer)
                        s.customer = 2 + i % kCustomers;
                    rawMs.push_back(timeMs([&] {
                        exec(raw, "BEGIN IMMEDIATE");
                        w.write(s, 2 * kDocuments + i, true);
                        exec(raw, "COMMIT");
                    }));
                }
            }
        }
        // The same sales again on two compact copies of the file, one with the lines index of
        // earlier versions and one without, each sale into both in turn. On one file, taking the
        // index away and putting it back would leave its pages free, and a sale that reuses free
        // pages writes more than one that grows the file.
        std::vector<double> withOld, withoutOld;
        const QString oldPath = folder + QStringLiteral("/bench_sales_old_index.db");
        const QString nowPath = folder + QStringLiteral("/bench_sales_now.db");
        {
            for (const QString &copy : {oldPath, nowPath}) {
                QFile::remove(copy);
                Stmt(raw, "VACUUM INTO ?").t(1, copy.toUtf8()).run();
            }
            {
                sqlite3 *old = nullptr;
                check(sqlite3_open(oldPath.toUtf8().constData(), &old), old, "open");
                exec(old, "CREATE INDEX idx_invoice_lines_invoice ON invoice_lines(invoice_id)");
                sqlite3_close(old);
            }
            // The program drops that index only when asked to build its own, which is not done here.
            AppDb oldDb(oldPath), nowDb(nowPath);
            oldDb.invoices({}).waitForFinished();
            nowDb.invoices({}).waitForFinished();
            std::vector<Invoice> more;
            for (int i = 0; i < kSales; ++i) {
                Sale s = makeSale(rng, QDateTime(QDate(2025, 12, 31), QTime(21, 0)).addMSecs(i));
                if (!s.customer)
                    s.customer = 2 + i % kCustomers;
                more.push_back(toInvoice(s, 3 * kDocuments + i));
            }
            for (int i = 0; i < kSales; ++i) {
                const auto sell = [&](AppDb &into, std::vector<double> &times) {
                    times.push_back(timeMs(
                        [&] { dbsupport::insertInvoice(into, more[size_t(i)], fixture.settings).result(); }));
                };
                // Which file goes first turns with every sale.
                if (i % 2 == 0) {
                    sell(oldDb, withOld);
                    sell(nowDb, withoutOld);
                } else {
                    sell(nowDb, withoutOld);
                    sell(oldDb, withOld);
                }
            }
        }
        QFile::remove(oldPath);
        QFile::remove(nowPath);
        sqlite3_close(raw);
        const Figures app = figures(appMs), floor = figures(rawMs);
        std::printf("\ninsertInvoice (%d sales, 5 lines, 2 payments, points earned):\n", kSales);
        std::printf("  insertInvoice          median %7.3f ms   p95 %7.3f ms\n", app.median, app.p95);
        std::printf("  raw sqlite3 floor      median %7.3f ms   p95 %7.3f ms\n", floor.median, floor.p95);
        std::printf("  ratio (median)         %.2f   (goal: at most 1.50)\n", app.median / floor.median);
        std::printf("  ratio (p95)            %.2f\n", app.p95 / floor.p95);
        // The write of the register and the editors: the number taken inside it, from the counter
        // and the highest number of the prefix on file.
        std::vector<double> numberedMs;
        const DocumentNumbering numbering{QStringLiteral("INV"), 1};
        for (int i = 0; i < kNumbered; ++i)
            numberedMs.push_back(timeMs([&] {
                db.insertNumbered(docs[size_t(i)], numbering, loyaltyRulesOf(fixture.settings)).result();
            }));
        const Figures numbered = figures(numberedMs);
        std::printf("  AppDb::insertNumbered  median %7.3f ms   p95 %7.3f ms   (%d sales)\n", numbered.median,
                    numbered.p95, kNumbered);
        const Figures old = figures(withOld), now = figures(withoutOld);
        std::printf("\nthe lines index of earlier versions (invoice_lines(invoice_id)), the same %d sales "
                    "into two copies of the file:\n",
                    int(withOld.size()));
        std::printf("  with it                median %7.3f ms   p95 %7.3f ms\n", old.median, old.p95);
        std::printf("  without it (as now)    median %7.3f ms   p95 %7.3f ms\n", now.median, now.p95);
        // Each sale against itself in the other file: what the disk does at that moment weighs on both.
        std::vector<double> saved;
        for (size_t i = 0; i < withOld.size(); ++i)
            saved.push_back(withOld[i] - withoutOld[i]);
        const double savedMs = figures(saved).median;
        std::printf("  saved per sale         median %7.3f ms   (%.1f%%; the difference of each sale's two "
                    "writes)\n",
                    savedMs, 100 * savedMs / old.median);

        const QDateTime dayFrom(QDate(2025, 6, 15), QTime(0, 0)),
            dayTo(QDate(2025, 6, 15), QTime(23, 59, 59));
        const QDateTime monthFrom(QDate(2025, 6, 1), QTime(0, 0)),
            monthTo(QDate(2025, 6, 30), QTime(23, 59, 59));
        qsizetype dayCount = 0, monthCount = 0;
        const double dayMs =
            readMs([&] { dayCount = dbsupport::invoices(db, dayFrom, dayTo).result().size(); });
        const double monthMs =
            readMs([&] { monthCount = dbsupport::invoices(db, monthFrom, monthTo).result().size(); });
        std::printf("\ninvoices (median of 5):\n");
        std::printf("  one day     %7.2f ms  (%lld documents)\n", dayMs, qlonglong(dayCount));
        std::printf("  one month   %7.2f ms  (%lld documents)\n", monthMs, qlonglong(monthCount));

        const AppDb::OptDate f = monthFrom, t = monthTo;
        struct Stat
        {
            const char *name;
            std::function<void()> run;
        };
        const Stat stats[] = {
            {"topItems",
             [&] {
                 dbsupport::topItems(db, f, t).result();
             }},
            {"revenueByCustomer",
             [&] {
                 dbsupport::revenueByCustomer(db, f, t).result();
             }},
            {"vatCollected",
             [&] {
                 dbsupport::vatCollected(db, f, t).result();
             }},
            {"promotionUsage",
             [&] {
                 dbsupport::promotionUsage(db, f, t).result();
             }},
            {"loyaltySummary",
             [&] {
                 dbsupport::loyaltySummary(db, f, t).result();
             }},
            {"returnsSummary",
             [&] {
                 dbsupport::returnsSummary(db, f, t).result();
             }},
            {"cashVarianceSummary",
             [&] {
                 dbsupport::cashVarianceSummary(db, f, t).result();
             }},
            {"revenueByStaff",
             [&] {
                 dbsupport::revenueByStaff(db, f, t).result();
             }},
            {"paymentTotals",
             [&] {
                 db.paymentTotals(monthFrom, monthTo).result();
             }},
        };
        std::printf("\nstatistics for one month (median of 5; goal: each under 100 ms):\n");
        for (const Stat &s : stats) {
            const double ms = readMs(s.run);
            std::printf("  %-20s %7.2f ms%s\n", s.name, ms, ms < 100 ? "" : "   MISSED");
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_sales: %s\n", e.what());
        return 1;
    }
    return 0;
}
