// The register's two hot paths, without a window.
//
// 1. Adding an item to a cart of 200 lines at mixed rates (a percent promotion on 50 items,
//    points and punch card redeemed) and computing every amount: a new line, then a merge.
// 2. From a search text to the catalog model holding the answer, over 20,000 parent items
//    (every tenth with a 20 KB photo) and 2,000 variants: two letters matching a tenth, a word
//    matching 50, no match, the empty text; and a barcode looked up.
//
// Usage: bench_register [folder]   (default: a temporary folder)

#include "data/db.h"
#include "sales/cart.h"
#include "sales/catalog_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kParents = 20000;
constexpr int kVariants = 2000;
constexpr int kPhotoBytes = 20 * 1024;
// An odd run count, so median() returns one real run: of 31 sorted times, the one at index 15.
constexpr int kRuns = 31;

// Also used around sqlite3_step, so SQLITE_DONE and SQLITE_ROW pass too; any other code throws
// with the connection's message, which main prints before returning 1.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Takes a copy so the sort leaves the caller's order alone; every caller passes a non-empty,
// odd-sized vector (1001 or 31 times).
double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double nowMs(const QElapsedTimer &t)
{
    // Fractional milliseconds from nanoseconds: 1,500,000 ns gives 1.5 ms.
    return double(t.nsecsElapsed()) / 1e6;
}

void line(const char *what, double ms, double goal)
{
    // A time equal to the goal is reported as MISSED.
    std::printf("  %-34s median %8.3f ms   (goal: under %g ms)%s\n", what, ms, goal,
                ms < goal ? "" : "   MISSED");
}

// ---------------------------------------------------------------- cart

void benchCart()
{
    sales::Cart cart;
    cart.setLoyaltyRules(0.01, 10);
    const double rates[] = {22, 10, 5, 4, 0};
    for (int i = 1; i <= 200; ++i) {
        Item item;
        item.id = i;
        item.name = QStringLiteral("Item %1").arg(i);
        item.price = 1.25 + i % 17;
        item.taxPercent = rates[i % 5];
        // Each item has its own id, so each add appends a line, and index i - 1 is the line just
        // added; its quantity cycles through 1 to 3.
        cart.addItem(item, 22);
        cart.setQty(i - 1, 1 + i % 3);
    }
    Promotion promo;
    promo.id = 1;
    promo.kind = QStringLiteral("percent_off");
    promo.value = 10;
    QList<qint64> eligible;
    // Ids 4, 8, ... 200: every fourth cart item, 50 in all.
    for (int i = 1; i <= 50; ++i)
        eligible << i * 4;
    cart.setPromotion(promo, eligible);
    LoyaltyAccount account;
    account.id = 1;
    account.pointsBalance = 12345;
    account.punchCount = 12;
    cart.setLoyaltyAccount(account);
    cart.setRedeemPoints(true);
    cart.setRedeemPunchCard(true);

    Item extra;
    extra.id = 201;
    extra.name = QStringLiteral("Extra");
    extra.price = 3.5;
    std::vector<double> added, merged;
    double sink = 0;
    // The first add of id 201 makes a new line and the second merges into it; removing the last
    // line then returns the cart to 200 lines, so every run starts from the same cart.
    for (int run = 0; run < 1001; ++run) {
        QElapsedTimer t;
        t.start();
        cart.addItem(extra, 22);
        // Summing the totals and printing them only when negative keeps the pricing results in
        // use.
        sink += cart.pricing().total;
        added.push_back(nowMs(t));
        t.restart();
        cart.addItem(extra, 22);
        sink += cart.pricing().total;
        merged.push_back(nowMs(t));
        cart.removeLine(cart.lineCount() - 1);
    }
    std::printf("cart of 200 lines, percent promotion on 50 items, points and punch card (%zu runs):\n",
                added.size());
    line("add a new line, every amount", median(added), 1);
    line("merge into a line, every amount", median(merged), 1);
    if (sink < 0)
        std::printf("%f\n", sink);
}

// ---------------------------------------------------------------- catalog

// Two letters that only the token of every tenth item holds: "xa" to "xj".
QString tokenOf(int i)
{
    // The letter is i % 10, so item 23 gets "xd" and "xc" is held only by items whose i % 10 is 2.
    return QStringLiteral("x") + QChar(QLatin1Char(char('a' + i % 10)));
}

void buildCatalog(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // One transaction around all 22,000 inserts.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(
              db,
              "INSERT INTO items (name, price, inventory, barcode, tax_percent, photo_base64, unit, "
              "parent_item_id, variant_label) VALUES (?, ?, ?, ?, ?, ?, 'pc', ?, ?)",
              -1, &st, nullptr),
          db, "prepare");
    std::mt19937 rng(13);
    // Base64 writes 4 characters per 3 bytes, so 15,360 random bytes become 20,480 characters; the
    // fixed seed gives the same photo on every build.
    QByteArray raw(kPhotoBytes * 3 / 4, Qt::Uninitialized);
    for (char &c : raw)
        c = char(rng() & 0xff);
    const QByteArray photo = raw.toBase64(); // about 20 KB of text
    auto text = [&](int n, const QByteArray &v) {
        // SQLITE_TRANSIENT makes SQLite copy the text, since the QByteArray from toUtf8 is gone
        // after the call.
        check(sqlite3_bind_text(st, n, v.constData(), int(v.size()), SQLITE_TRANSIENT), db, "bind");
    };
    for (int i = 1; i <= kParents + kVariants; ++i) {
        const bool variant = i > kParents;
        // "Walnut" in 50 names, the two-letter token in each, digits for the rest.
        QString name = QStringLiteral("Item %1 %2").arg(i, 5, 10, QLatin1Char('0')).arg(tokenOf(i));
        // Every 400th of 20,000 parents: 50 names.
        if (!variant && i % 400 == 0)
            name += QStringLiteral(" Walnut");
        text(1, name.toUtf8());
        check(sqlite3_bind_double(st, 2, 1 + i % 50), db, "bind");
        // Every seventh item gets an inventory of i % 3; the rest stay NULL.
        if (i % 7 == 0)
            check(sqlite3_bind_double(st, 3, i % 3), db, "bind");
        else
            check(sqlite3_bind_null(st, 3), db, "bind");
        // Zero-padded to eight digits: item 9000 gets "BC00009000", which the barcode loop below
        // looks up.
        text(4, QStringLiteral("BC%1").arg(i, 8, 10, QLatin1Char('0')).toUtf8());
        check(sqlite3_bind_null(st, 5), db, "bind");
        // Only parents with i % 10 == 0 carry the photo, 2,000 of them; all others get empty text.
        text(6, !variant && i % 10 == 0 ? photo : QByteArray());
        if (variant)
            check(sqlite3_bind_int64(st, 7, 1 + (i - kParents) % 500), db, "bind");
        else
            check(sqlite3_bind_null(st, 7), db, "bind");
        text(8, variant ? QByteArray("Large") : QByteArray());
        check(sqlite3_step(st), db, "insert");
        // Reset so the statement can run again; every parameter is bound afresh on the next pass.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// From asking the model to the model holding the answer, the event loop running as at the till.
double searchMs(sales::CatalogModel &model, const QString &text, int *rows)
{
    QElapsedTimer t;
    t.start();
    model.search(text);
    // search() returns before the answer; the loop runs events in 5 ms slices until the model
    // reports it is current, so the time includes that delivery.
    while (!model.isCurrent())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = nowMs(t);
    *rows = model.rowCount();
    return ms;
}

void benchCatalog(const QString &folder)
{
    const QString path = folder + QStringLiteral("/bench_register.db");
    // A fresh file, so the rows built below are the only items.
    QFile::remove(path);
    AppDb db(path);
    // Waiting here makes sure the schema exists before the raw connection inserts into it.
    db.items().waitForFinished(); // creates the schema
    QElapsedTimer build;
    build.start();
    buildCatalog(path);
    std::printf("\ncatalog: %d parent items (every tenth with a %d KB photo), %d variants, built in %.1f s\n",
                kParents, kPhotoBytes / 1024, kVariants, nowMs(build) / 1000);

    sales::CatalogModel model(db);
    const struct
    {
        const char *what;
        QString text;
        double goal;
    } cases[] = {
        {"two letters matching a tenth", QStringLiteral("xc"), 30},
        {"a word matching 50", QStringLiteral("Walnut"), 30},
        {"no match", QStringLiteral("qqqq"), 30},
        {"the empty text", QString(), 200},
    };
    std::printf("search text to catalog model (median of %d):\n", kRuns);
    for (const auto &c : cases) {
        std::vector<double> ms;
        int rows = 0;
        // The warm-up time is discarded.
        searchMs(model, c.text, &rows); // warm the cache
        for (int i = 0; i < kRuns; ++i)
            ms.push_back(searchMs(model, c.text, &rows));
        // The row count is that of the last run.
        const QString label = QStringLiteral("%1 (%2 rows)").arg(QString::fromLatin1(c.what)).arg(rows);
        line(label.toUtf8().constData(), median(ms), c.goal);
    }

    std::vector<double> ms;
    bool found = true;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        // Barcodes BC00009000 to BC00009030, all of parents built above.
        auto f = db.itemByBarcode(QStringLiteral("BC%1").arg(9000 + i, 8, 10, QLatin1Char('0')));
        while (!f.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Stays true only if each of the 31 lookups found an item.
        found = found && f.result().has_value();
        ms.push_back(nowMs(t));
    }
    line(found ? "a barcode (found)" : "a barcode (NOT FOUND)", median(ms), 30);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    try {
        // The cart runs first and needs no database file.
        benchCart();
        benchCatalog(folder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_register: %s\n", e.what());
        return 1;
    }
    return 0;
}
