// The first start on a file written by an older version, without the speed indexes (and with the
// lines index that the figures index made needless), beside a start on the same year of trading
// with them (the shared fixture: 100,000 documents of 5 lines and 2 payments):
// - the start to the drawn login, each a fresh process: the whole process as its starter sees
//   it, from starting it to the line it prints once the login is drawn, and inside it, from
//   building the application root;
// - the build of the indexes that follows the login, while a user works: the longest any
//   operation waits meanwhile (reads of the register, the document list, a document, and sales);
// - the memory the process holds once the indexes stand, beside a start on the file with them.
//
// Usage: bench_first_start [folder]   (default: a temporary folder)
//        bench_first_start --child <database> <settings> login|memory   (one start, run by the above)

#include "db_support.h"
#include "sales_fixture.h"

#include "app/app_root.h"
#include "screens/shell/staff_login_screen.h"
#include "access/staff_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

using namespace benchfixture;

namespace {

constexpr int kStarts = 7;
// How long the user works while the indexes are built, at the most.
constexpr qint64 kMostWorkMs = 30000;

const char *const kSpeedIndexes[] = {
    "idx_invoice_lines_figures", "idx_invoice_payments_invoice",   "idx_loyalty_ledger_invoice",
    "idx_invoices_date",         "idx_invoice_lines_item",         "idx_invoices_returns",
    "idx_invoices_promotions",   "idx_invoices_loyalty_discounts", "idx_loyalty_ledger_created"};

// How many of the speed indexes the file holds, and whether it holds the lines index of earlier
// versions.
struct Indexes
{
    int speed = 0;
    bool needless = false;
};

Indexes indexesOf(const QString &path)
{
    sqlite3 *raw = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &raw), raw, "open");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(raw, "SELECT name FROM sqlite_master WHERE type = 'index'", -1, &st, nullptr),
          raw, "prepare");
    Indexes found;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        for (const char *speed : kSpeedIndexes)
            if (name == speed)
                ++found.speed;
        if (name == "idx_invoice_lines_invoice")
            found.needless = true;
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return found;
}

// Runs the event loop until the login shows its members and has been drawn.
void waitForLogin(InvoiceApp &root)
{
    StaffLoginScreen *login = nullptr;
    while (!(login = qobject_cast<StaffLoginScreen *>(root.gate()->screen())) || login->loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    root.repaint();
}

// One start of the program's window on `database`, as the program itself makes it. "login": prints
// the time from building the root to the drawn login and ends at once. "memory": also waits for the
// index build, lets the process settle and prints its resident memory at the login and afterwards.
int child(const QString &database, const QString &settingsPath, const QString &mode)
{
    QElapsedTimer t;
    t.start();
    AppSettings settings(settingsPath);
    AppDb db(database);
    ActiveStaffSession session;
    InvoiceApp root(db, settings, session);
    root.resize(1200, 800);
    root.show();
    waitForLogin(root);
    const double loginMs = double(t.nsecsElapsed()) / 1e6;
    std::printf("drawn %.3f\n", loginMs);
    std::fflush(stdout);
    if (mode == QLatin1String("memory")) {
        const double atLogin = residentMb();
        QFuture<void> build = db.buildSpeedIndexes();
        while (!build.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::printf("memory %.2f %.2f\n", atLogin, residentMb());
        std::fflush(stdout);
    }
    return 0;
}

struct Start
{
    double processMs = 0; // from starting the process to its "drawn" line
    double insideMs = 0;  // from building the root to the drawn login
    double loginMb = 0, afterMb = 0;
};

Start startChild(const QString &database, const QString &settings, const char *mode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), database, settings, QString::fromLatin1(mode)});
    Start s;
    if (!p.waitForStarted(10000))
        throw std::runtime_error("the start could not be run");
    QByteArray out;
    while (!out.contains("drawn ") || !out.contains('\n')) {
        if (!p.waitForReadyRead(60000))
            throw std::runtime_error("the start drew no login");
        out += p.readAllStandardOutput();
    }
    s.processMs = double(t.nsecsElapsed()) / 1e6;
    p.waitForFinished(600000);
    out += p.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.value(0) == "drawn")
            s.insideMs = f.value(1).toDouble();
        if (f.value(0) == "memory") {
            s.loginMb = f.value(1).toDouble();
            s.afterMb = f.value(2).toDouble();
        }
    }
    return s;
}

// A user at work while the indexes are built: an operation every 20 to 300 ms, each timed from
// asking to its answer, until `until` holds (and at least `atLeast` of them).
struct Waits
{
    std::vector<double> ms;
    double longest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

Waits work(AppDb &db, std::mt19937 &rng, const std::function<bool()> &until, int atLeast)
{
    std::uniform_int_distribution<int> pause(20, 300), kind(0, 4), anyDoc(1, kDocuments);
    Waits w;
    qint64 n = 3 * kDocuments;
    while (!until() || int(w.ms.size()) < atLeast) {
        const int k = kind(rng);
        w.ms.push_back(timeMs([&] {
            switch (k) {
            case 0:
                db.staffList(true).result();
                break;
            case 1:
                db.documentPage({}, {}, 50).result();
                break;
            case 2:
                db.invoice(anyDoc(rng)).result();
                break;
            case 3:
                db.catalogItems(QStringLiteral("Item 1")).result();
                break;
            default:
                dbsupport::insertInvoice(db, toInvoice(makeSale(rng, kYearStart.addDays(364)), ++n)).result();
                break;
            }
        }));
        QElapsedTimer t;
        t.start();
        const int ms = pause(rng);
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return w;
}

void addStaff(const QString &path)
{
    sqlite3 *raw = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &raw), raw, "open");
    exec(raw, "INSERT INTO staff (name, pin_hash, pin_salt, permissions) VALUES ('Ada', 'x', 'y', 'sell')");
    sqlite3_close(raw);
}

// The file as a version without the speed indexes left it: the lines index it made instead.
void makeOld(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("the file could not be copied");
    sqlite3 *raw = nullptr;
    check(sqlite3_open(to.toUtf8().constData(), &raw), raw, "open");
    for (const char *name : kSpeedIndexes)
        exec(raw, (QByteArray("DROP INDEX ") + name).constData());
    exec(raw, "CREATE INDEX idx_invoice_lines_invoice ON invoice_lines(invoice_id)");
    exec(raw, "VACUUM");
    sqlite3_close(raw);
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw std::runtime_error("the file could not be copied");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child"))
        return child(args[2], args[3], args[4]);

    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString current = folder + QStringLiteral("/bench_start_current.db");
    const QString old = folder + QStringLiteral("/bench_start_old.db");
    const QString settings = folder + QStringLiteral("/bench_settings.ini");

    try {
        std::mt19937 rng(20250101);
        QFile::remove(current);
        {
            AppDb db(current);
            db.items().waitForFinished(); // creates the schema and the indexes
        }
        const double buildMs = timeMs([&] { buildFixture(current, rng); });
        addStaff(current);
        makeOld(current, old);
        std::printf(
            "fixture: %d documents, %d lines built in %.1f s; %d speed indexes with them, %d without\n",
            kDocuments, kDocuments * kLines, buildMs / 1000, indexesOf(current).speed, indexesOf(old).speed);

        // Starts, alternating, each a fresh process. A start ends before the build begins, so the
        // file without the indexes stays so.
        std::vector<double> withProcess, withoutProcess, withInside, withoutInside;
        for (int i = 0; i <= kStarts; ++i) {
            const Start a = startChild(current, settings, "login");
            const Start b = startChild(old, settings, "login");
            if (i == 0)
                continue; // warm-up
            withProcess.push_back(a.processMs);
            withInside.push_back(a.insideMs);
            withoutProcess.push_back(b.processMs);
            withoutInside.push_back(b.insideMs);
        }
        const Indexes leftOver = indexesOf(old);

        // The build while a user works, on a copy of the old file, beside the same work on the
        // file with the indexes.
        const QString building = folder + QStringLiteral("/bench_start_building.db");
        copyFile(old, building);
        Waits during, baseline;
        double buildTotal = 0;
        bool builtWhileWorking = false;
        {
            AppSettings s(settings);
            AppDb db(building);
            ActiveStaffSession session;
            InvoiceApp root(db, s, session);
            root.resize(1200, 800);
            root.show();
            waitForLogin(root);
            QElapsedTimer t;
            t.start();
            QFuture<void> build = db.buildSpeedIndexes(); // the one the login started, or it
            // An index is built whole between two operations or not at all: one that takes longer
            // than this user ever pauses waits for a longer pause, which comes once the work stops.
            QElapsedTimer working;
            working.start();
            during = work(
                db, rng, [&] { return build.isFinished() || working.elapsed() > kMostWorkMs; }, 20);
            builtWhileWorking = build.isFinished();
            build.waitForFinished();
            buildTotal = double(t.nsecsElapsed()) / 1e6;
        }
        const Indexes built = indexesOf(building);
        {
            const QString again = folder + QStringLiteral("/bench_start_again.db");
            copyFile(current, again);
            AppSettings s(settings);
            AppDb db(again);
            int n = 0;
            baseline = work(
                db, rng, [&] { return ++n > int(during.ms.size()); }, 20);
        }

        // Memory once the build is over, beside a start on the file with the indexes.
        const QString memWith = folder + QStringLiteral("/bench_start_mem_current.db");
        const QString memWithout = folder + QStringLiteral("/bench_start_mem_old.db");
        copyFile(current, memWith);
        copyFile(old, memWithout);
        const Start memA = startChild(memWith, settings, "memory");
        const Start memB = startChild(memWithout, settings, "memory");

        const Figures pw = figures(withProcess), pwo = figures(withoutProcess);
        const Figures iw = figures(withInside), iwo = figures(withoutInside);
        std::printf(
            "\nstart to the drawn login (median and p95 of %d fresh processes each, after a warm-up):\n",
            kStarts);
        std::printf("  %-44s median %8.2f ms   p95 %8.2f ms\n", "whole process, file with the indexes",
                    pw.median, pw.p95);
        std::printf("  %-44s median %8.2f ms   p95 %8.2f ms\n", "whole process, file without them",
                    pwo.median, pwo.p95);
        std::printf("  %-44s %8.2f   (target: as fast as with them, at most 1.2)%s\n", "ratio without / with",
                    pwo.median / pw.median, pwo.median > 1.2 * pw.median ? "   MISSED" : "");
        std::printf("  %-44s median %8.2f ms   p95 %8.2f ms\n", "root built to login drawn, with", iw.median,
                    iw.p95);
        std::printf("  %-44s median %8.2f ms   p95 %8.2f ms\n", "root built to login drawn, without",
                    iwo.median, iwo.p95);
        if (leftOver.speed != 0 || !leftOver.needless)
            std::printf("  the starts changed the old file's indexes   MISSED\n");

        const Figures fd = figures(during.ms), fb = figures(baseline.ms);
        std::printf("\nthe build after the login, while a user works (an operation every 20 to 300 ms):\n");
        std::printf("  %-44s %8.2f ms   (%d of %d speed indexes afterwards%s)%s\n",
                    "build, from the login to the last index", buildTotal, built.speed,
                    int(std::size(kSpeedIndexes)), built.needless ? ", the needless one left" : "",
                    built.speed != int(std::size(kSpeedIndexes)) || built.needless ? "   MISSED" : "");
        std::printf("  %-44s %s%s\n", "every index built while the user worked",
                    builtWhileWorking ? "yes" : "no: the rest once the work stopped",
                    builtWhileWorking ? "" : "   MISSED");
        std::printf("  %-44s %8.2f ms   (target: at most 250 ms; median %.2f ms, %lld operations)%s\n",
                    "longest wait of an operation meanwhile", during.longest(), fd.median,
                    qlonglong(during.ms.size()), during.longest() > 250 ? "   MISSED" : "");
        std::printf("  %-44s %8.2f ms   (median %.2f ms)\n", "the same work on the file with them, longest",
                    baseline.longest(), fb.median);

        std::printf("\nresident memory of a start, at the login and once the build is over (+0.5 s):\n");
        std::printf("  %-44s %8.2f MB at the login, %8.2f MB after\n", "file with the indexes", memA.loginMb,
                    memA.afterMb);
        std::printf("  %-44s %8.2f MB at the login, %8.2f MB after\n", "file without them (built meanwhile)",
                    memB.loginMb, memB.afterMb);
        std::printf("  %-44s %8.2f MB   (target: what the build touched is not kept, at most 5 MB)%s\n",
                    "kept after the build, against the other start", memB.afterMb - memA.afterMb,
                    memB.afterMb - memA.afterMb > 5 ? "   MISSED" : "");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_first_start: %s\n", e.what());
        return 1;
    }
    return 0;
}
