#pragma once

// The shared fixture of the benchmarks: a year of trading written straight with sqlite3 into a
// database file that AppDb created (100,000 documents of 5 lines and 2 payments, 1,000 items,
// 2,000 customers with loyalty accounts, 365 closed cash sessions, loyalty in points mode; a
// benchmark may ask for more items or fewer customers), and the timing helpers. Each benchmark
// is one source file that includes this once.

#include "data/db.h"
#include "data/settings.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace benchfixture {

constexpr int kDocuments = 100000;
constexpr int kItems = 1000;
constexpr int kCustomers = 2000; // named ones; the walk-in customer comes with the schema
constexpr int kLines = 5;
constexpr int kSales = 1000;
constexpr int kBlock = 100; // measured sales alternate between the two writers in blocks

// How many items and named customers the year is traded with.
struct FixtureSize
{
    int items = kItems;
    int customers = kCustomers;
};

const QDateTime kYearStart(QDate(2025, 1, 1), QTime(0, 0));

void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A prepared statement of the raw writer.
class Stmt
{
public:
    Stmt(sqlite3 *db, const char *sql) : _db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &_st, nullptr), db, sql);
    }
    ~Stmt() { sqlite3_finalize(_st); }
    Stmt &i(int n, qint64 v) { return bindCheck(sqlite3_bind_int64(_st, n, v)); }
    Stmt &d(int n, double v) { return bindCheck(sqlite3_bind_double(_st, n, v)); }
    Stmt &t(int n, const QByteArray &v)
    {
        return bindCheck(sqlite3_bind_text(_st, n, v.constData(), int(v.size()), SQLITE_TRANSIENT));
    }
    Stmt &null(int n) { return bindCheck(sqlite3_bind_null(_st, n)); }
    void run()
    {
        check(sqlite3_step(_st), _db, sqlite3_sql(_st));
        sqlite3_reset(_st);
    }

private:
    Stmt &bindCheck(int rc)
    {
        check(rc, _db, "bind");
        return *this;
    }
    sqlite3 *_db;
    sqlite3_stmt *_st = nullptr;
};

void exec(sqlite3 *db, const char *sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

struct Sale
{
    QByteArray date;
    qint64 customer; // 0: the walk-in customer (stored without a customer)
    qint64 staff;
    qint64 items[kLines];
    double qty[kLines];
    double price[kLines];
    double total;
};

// The writes of one sale as the program books it: document, lines with their stock, payments,
// and the points earned.
struct RawWriter
{
    sqlite3 *db;
    Stmt invoice{
        db,
        "INSERT INTO invoices (number, doc_type, customer_id, customer_name, date, discount, tax_percent, "
        "subtotal, total, reverse_charge, tip_amount, related_invoice_id, return_reason, promotion_id, "
        "promotion_discount, loyalty_points_redeemed, loyalty_discount_amount, punch_card_redeemed, "
        "staff_id, staff_name, updated_by_staff_id, updated_by_staff_name) "
        "VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?, 0, 0, ?, '', ?, ?, 0, 0, 0, ?, ?, NULL, '')"};
    Stmt line{
        db,
        "INSERT INTO invoice_lines (invoice_id, item_id, name, qty, price, tax_percent, unit, variant_label, "
        "notes) VALUES (?, ?, ?, ?, ?, ?, 'pc', '', '')"};
    Stmt stock{db, "UPDATE items SET inventory = inventory - ? WHERE id = ? AND inventory IS NOT NULL"};
    Stmt payment{
        db, "INSERT INTO invoice_payments (invoice_id, method, amount, gift_card_id) VALUES (?, ?, ?, NULL)"};
    Stmt account{db, "UPDATE loyalty_accounts SET points_balance = points_balance + ? WHERE customer_id = ?"};
    Stmt ledger{
        db, "INSERT INTO loyalty_ledger (loyalty_account_id, invoice_id, kind, points_delta, punch_delta, "
            "created_at) VALUES (?, ?, 'earn_points', ?, 0, ?)"};

    // Writes one document; `relatedId` makes it a return of that document (negative lines and
    // payments, positive total, no points).
    qint64 write(const Sale &s, qint64 n, bool updateAccount, qint64 relatedId = 0, qint64 promotion = 0)
    {
        const bool isReturn = relatedId != 0;
        const double sign = isReturn ? -1 : 1;
        invoice.t(1, QByteArray("INV-") + QByteArray::number(n))
            .t(2, isReturn ? QByteArray("return") : QByteArray("receipt"))
            .t(5, s.date)
            .d(6, s.total)
            .d(7, s.total);
        if (s.customer) {
            invoice.i(3, s.customer).t(4, QByteArray("Customer ") + QByteArray::number(s.customer));
        } else {
            invoice.null(3).t(4, QByteArray());
        }
        if (isReturn)
            invoice.i(8, relatedId);
        else
            invoice.null(8);
        if (promotion)
            invoice.i(9, promotion).d(10, 1.5);
        else
            invoice.null(9).d(10, 0);
        if (isReturn)
            invoice.null(11).t(12, QByteArray());
        else
            invoice.i(11, s.staff).t(12, QByteArray("Staff ") + QByteArray::number(s.staff));
        invoice.run();
        const qint64 id = sqlite3_last_insert_rowid(db);
        for (int k = 0; k < kLines; ++k) {
            line.i(1, id)
                .i(2, s.items[k])
                .t(3, QByteArray("Item ") + QByteArray::number(s.items[k]))
                .d(4, sign * s.qty[k])
                .d(5, s.price[k])
                .d(6, s.items[k] % 3 == 0 ? 10 : 22)
                .run();
            stock.d(1, sign * s.qty[k]).i(2, s.items[k]).run();
        }
        payment.i(1, id).t(2, QByteArray("cash")).d(3, sign * s.total * 0.6).run();
        payment.i(1, id).t(2, QByteArray("card")).d(3, sign * s.total * 0.4).run();
        if (s.customer && !isReturn) {
            if (updateAccount)
                account.d(1, s.total).i(2, s.customer).run();
            // Accounts are created in customer order, so the account id is the customer's rank.
            ledger.i(1, s.customer - 1).i(2, id).d(3, s.total).t(4, s.date).run();
        }
        return id;
    }
};

Sale makeSale(std::mt19937 &rng, const QDateTime &when, const FixtureSize &size = {})
{
    std::uniform_int_distribution<int> item(1, size.items), customer(1, size.customers + 1), staff(1, 5),
        qty(1, 3);
    Sale s;
    s.date = isoText(when).toUtf8();
    const int c = customer(rng);
    s.customer = c == 1 || c % 4 == 0 ? 0 : c; // about a quarter go to the walk-in customer
    s.staff = staff(rng);
    s.total = 0;
    for (int k = 0; k < kLines; ++k) {
        s.items[k] = item(rng);
        s.qty[k] = qty(rng);
        s.price[k] = 1 + s.items[k] % 50;
        s.total += s.qty[k] * s.price[k];
    }
    return s;
}

void buildFixture(const QString &path, std::mt19937 &rng, const FixtureSize &size = {})
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // This connection only: the fixture need not survive a power cut.
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "BEGIN IMMEDIATE");
    {
        Stmt item(db, "INSERT INTO items (id, name, price, inventory, tax_percent) VALUES (?, ?, ?, ?, ?)");
        for (int i = 1; i <= size.items; ++i)
            item.i(1, i)
                .t(2, QByteArray("Item ") + QByteArray::number(i))
                .d(3, 1 + i % 50)
                .d(4, 1e9)
                .d(5, i % 3 == 0 ? 10 : 22)
                .run();
        Stmt customer(db, "INSERT INTO customers (id, name) VALUES (?, ?)");
        Stmt account(db, "INSERT INTO loyalty_accounts (customer_id) VALUES (?)");
        for (int c = 2; c <= size.customers + 1; ++c) {
            customer.i(1, c).t(2, QByteArray("Customer ") + QByteArray::number(c)).run();
            account.i(1, c).run();
        }
        Stmt promo(db, "INSERT INTO promotions (id, name, kind, value) VALUES (?, ?, 'percent_off', 5)");
        for (int p = 1; p <= 5; ++p)
            promo.i(1, p).t(2, QByteArray("Promotion ") + QByteArray::number(p)).run();
        Stmt session(
            db, "INSERT INTO cash_sessions (opened_at, closed_at, opening_amount, expected_closing_amount, "
                "actual_closing_amount) VALUES (?, ?, 100, ?, ?)");
        std::uniform_real_distribution<double> drift(-5, 5);
        for (int day = 0; day < 365; ++day) {
            const QDateTime open = kYearStart.addDays(day).addSecs(8 * 3600);
            session.t(1, isoText(open).toUtf8())
                .t(2, isoText(open.addSecs(12 * 3600)).toUtf8())
                .d(3, 1000)
                .d(4, 1000 + drift(rng))
                .run();
        }

        RawWriter w{db};
        const qint64 yearMs = kYearStart.msecsTo(kYearStart.addYears(1));
        std::vector<Sale> recent;
        for (int n = 1; n <= kDocuments; ++n) {
            const QDateTime when = kYearStart.addMSecs(yearMs * (n - 1) / kDocuments);
            Sale s = makeSale(rng, when, size);
            // One document in 50 returns a sale of a little earlier.
            if (n % 50 == 0 && !recent.empty()) {
                Sale ret = recent.back();
                ret.date = s.date;
                w.write(ret, n, false, n - 10);
            } else {
                w.write(s, n, false, 0, n % 10 == 0 ? 1 + (n / 10) % 5 : 0);
                recent.assign(1, s);
            }
        }
        exec(db, "UPDATE loyalty_accounts SET points_balance = (SELECT COALESCE(SUM(points_delta), 0) FROM "
                 "loyalty_ledger WHERE loyalty_account_id = loyalty_accounts.id)");
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

struct Figures
{
    double median, p95;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

double timeMs(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    return double(t.nsecsElapsed()) / 1e6;
}

// A benchmark's database: `fileName` in `folder`, made afresh by AppDb with loyalty in points
// mode, with the year of trading written into it (where it is and how long that took printed).
class FixtureDb
{
public:
    FixtureDb(const QString &folder, const QString &fileName, std::mt19937 &rng, const FixtureSize &size = {})
        : path(folder + QLatin1Char('/') + fileName), settings(folder + QStringLiteral("/bench_settings.ini"))
    {
        QFile::remove(path);
        settings.loyaltyMode = QStringLiteral("points");
        settings.loyaltyPointsPerCurrency = 1.0;
        _db = std::make_unique<AppDb>(path);
        _db->invoices({}).waitForFinished(); // creates the schema and the indexes
        const double buildMs = timeMs([&] { buildFixture(path, rng, size); });
        std::printf("database: %s\n", qPrintable(path));
        std::printf("fixture: %d documents, %d lines, %d payments, %d items, %d customers built in %.1f s\n",
                    kDocuments, kDocuments * kLines, kDocuments * 2, size.items, size.customers,
                    buildMs / 1000);
    }
    AppDb &db() { return *_db; }

    const QString path;
    AppSettings settings;

private:
    std::unique_ptr<AppDb> _db;
};

// The process's resident memory now, in MB.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024)
                             : 0;
}

// Median of a few runs of a read.
double readMs(const std::function<void()> &fn, int runs = 5)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i)
        ms.push_back(timeMs(fn));
    return figures(ms).median;
}

Invoice toInvoice(const Sale &s, qint64 n)
{
    Invoice d;
    d.number = QStringLiteral("INV-%1").arg(n);
    d.docType = QStringLiteral("receipt");
    if (s.customer) {
        d.customerId = s.customer;
        d.customerName = QStringLiteral("Customer %1").arg(s.customer);
    }
    d.date = parseIsoText(QString::fromUtf8(s.date));
    d.subtotal = s.total;
    d.total = s.total;
    d.staffId = s.staff;
    d.staffName = QStringLiteral("Staff %1").arg(s.staff);
    for (int k = 0; k < kLines; ++k) {
        InvoiceLine l;
        l.itemId = s.items[k];
        l.name = QStringLiteral("Item %1").arg(s.items[k]);
        l.qty = s.qty[k];
        l.price = s.price[k];
        l.taxPercent = s.items[k] % 3 == 0 ? 10 : 22;
        l.unit = QStringLiteral("pc");
        d.lines << l;
    }
    InvoicePayment cash, card;
    cash.method = QStringLiteral("cash");
    cash.amount = s.total * 0.6;
    card.method = QStringLiteral("card");
    card.amount = s.total * 0.4;
    d.payments = {cash, card};
    return d;
}

} // namespace benchfixture
