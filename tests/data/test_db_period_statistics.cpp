// The dashboard's one-pass statistics against the statements they stand in for, on one file of a
// few thousand documents with the awkward rows a real file collects.

#include "data/db.h"
#include "data/settings.h"
#include "db_support.h"
#include "reports/dashboard_data.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <random>

using testsupport::await;

namespace {

class PeriodStatistics : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    AppSettings settings{tmp.path(QStringLiteral("settings.ini"))};
    QString path = tmp.path(QStringLiteral("year.db"));
    AppDb db{path};

    // A year of documents written straight into the file: sales and returns, customers stored
    // under two names, lines of one item under two names, lines typed by hand, documents without
    // staff, rates of 0, 5.5, 10 and 22, and null names, quantities and rates, text in quantities
    // and rates, and bytes in prices, such as older files or other tools leave.
    void fill(int documents)
    {
        await(db.run([documents](SqlConn &c) {
            Transaction tx(c);
            std::mt19937 rng(27);
            std::uniform_int_distribution<int> day(0, 364), minute(0, 24 * 60 - 1), customer(0, 40),
                staff(0, 6), item(1, 60), lines(1, 6), cents(1, 9999), qty(1, 4);
            const double rates[] = {0, 5.5, 10, 22};
            const QDateTime start(QDate(2025, 1, 1), QTime(0, 0));
            for (int n = 0; n < documents; ++n) {
                const QDateTime when = start.addDays(day(rng)).addSecs(60 * minute(rng));
                const bool ret = n % 17 == 0;
                const int cust = customer(rng);
                const int who = staff(rng);
                QVariant customerName =
                    cust == 0 ? QVariant(QString()) : QVariant(QStringLiteral("Customer %1").arg(cust));
                if (cust == 7 && n % 2 == 0)
                    customerName = QStringLiteral("Customer seven"); // the same customer, renamed
                if (cust == 9)
                    customerName = QVariant(); // a null name
                const double total = cents(rng) / 100.0;
                const qint64 id = c.insert(
                    QStringLiteral("invoices"),
                    {{QStringLiteral("number"), QStringLiteral("N-%1").arg(n)},
                     {QStringLiteral("doc_type"), ret ? QStringLiteral("return") : QStringLiteral("receipt")},
                     {QStringLiteral("customer_id"), cust == 0 ? QVariant() : QVariant(cust)},
                     {QStringLiteral("customer_name"), customerName},
                     {QStringLiteral("date"), isoText(when)},
                     {QStringLiteral("subtotal"), total},
                     {QStringLiteral("total"), total},
                     {QStringLiteral("staff_id"), ret || who == 0 ? QVariant() : QVariant(who)},
                     {QStringLiteral("staff_name"),
                      who == 3 ? QStringLiteral("Staff three") : QStringLiteral("Staff %1").arg(who)}});
                const int count = lines(rng);
                for (int k = 0; k < count; ++k) {
                    const int it = item(rng);
                    QVariant name = QStringLiteral("Item %1").arg(it);
                    if (it == 5 && k % 2 == 1)
                        name = QStringLiteral("Item five"); // one item sold under two names
                    if (it == 11)
                        name = QVariant();
                    if (it == 12)
                        name = QString(); // an empty name, apart from the null one
                    QVariant q = (ret ? -1 : 1) * qty(rng);
                    if (it == 13)
                        q = QVariant();
                    if (it == 19)
                        q = k % 2 ? QStringLiteral("abc") : QStringLiteral("2.5 pieces"); // text, not numbers
                    QVariant rate = rates[it % 4];
                    if (it == 17)
                        rate = QVariant();
                    if (it == 21)
                        rate = QStringLiteral("10%"); // a rate typed with its sign
                    QVariant price = cents(rng) / 100.0;
                    if (it == 23)
                        price = QByteArray("\x01\x02", 2); // bytes
                    c.insert(QStringLiteral("invoice_lines"),
                             {{QStringLiteral("invoice_id"), id},
                              {QStringLiteral("item_id"), it == 20 ? QVariant() : QVariant(it)},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("qty"), q},
                              {QStringLiteral("price"), price},
                              {QStringLiteral("tax_percent"), rate}});
                }
            }
            tx.commit();
        }));
    }

    static void expectNear(double a, double b)
    {
        if (a == b)
            return; // infinities too
        EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::abs(b)));
    }
    template <class Stat> static void expectSameRevenue(const QList<Stat> &got, const QList<Stat> &want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].name, want[i].name);
            expectNear(got[i].revenue, want[i].revenue);
        }
    }
    static void expectSameVat(const QList<VatByRateStat> &got, const QList<VatByRateStat> &want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].rate, want[i].rate);
            expectNear(got[i].vat, want[i].vat);
        }
    }
};

} // namespace

TEST_F(PeriodStatistics, OnePassGivesTheFiguresOfTheStatementsPerStatistic)
{
    fill(3000);
    const QDateTime now(QDate(2025, 12, 31), QTime(20, 0));
    const struct
    {
        const char *name;
        AppDb::TextBounds bounds;
    } periods[] = {
        {"the whole year",
         periodBounds(DashboardPeriod::Custom, DayRange{QDate(2025, 1, 1), QDate(2025, 12, 31)}, now)},
        {"one day",
         periodBounds(DashboardPeriod::Custom, DayRange{QDate(2025, 6, 3), QDate(2025, 6, 3)}, now)},
        {"this month", periodBounds(DashboardPeriod::Month, {}, now)},
        {"no bounds", {}},
        {"nothing in it",
         periodBounds(DashboardPeriod::Custom, DayRange{QDate(2024, 1, 1), QDate(2024, 1, 31)}, now)},
    };
    for (const auto &p : periods) {
        SCOPED_TRACE(p.name);
        const AppDb::LineStatistics lines = await(db.lineStatistics(p.bounds));
        const QList<TopItemStat> top = await(dbsupport::topItems(db, p.bounds));
        expectSameRevenue(lines.topItems, top);
        expectSameVat(lines.vat, await(dbsupport::vatCollected(db, p.bounds)));
        const AppDb::RevenueStatistics revenue = await(db.revenueStatistics(p.bounds));
        expectSameRevenue(revenue.customers, await(dbsupport::revenueByCustomer(db, p.bounds)));
        expectSameRevenue(revenue.staff, await(dbsupport::revenueByStaff(db, p.bounds)));
        if (QString::fromLatin1(p.name) == QLatin1String("the whole year")) {
            EXPECT_EQ(top.size(), 5);
            // A text compares above every number in SQLite, so "10%" counts as a rate of its own.
            EXPECT_EQ(lines.vat.size(), 4) << "5.5, 10, 22 and \"10%\"";
            EXPECT_GT(revenue.customers.size(), 40) << "a renamed customer counts under each name";
        }
    }

    // The dashboard's load of the year: every figure as the statements per statistic give it.
    const DayRange year{QDate(2025, 1, 1), QDate(2025, 12, 31)};
    const AppDb::TextBounds bounds = periodBounds(DashboardPeriod::Custom, year, now);
    const DashboardData d = await(
        loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Custom, year, [now] { return now; }));
    expectSameRevenue(d.topItems, await(dbsupport::topItems(db, bounds)));
    expectSameRevenue(d.customers, await(dbsupport::revenueByCustomer(db, bounds)));
    expectSameRevenue(d.staff, await(dbsupport::revenueByStaff(db, bounds)));
    expectSameVat(d.vat, await(dbsupport::vatCollected(db, bounds)));
    const ReturnsSummaryStat returns = await(db.returnsSummary(bounds));
    EXPECT_EQ(d.returns.count, returns.count);
    expectNear(d.returns.total, returns.total);
    EXPECT_GT(d.returns.count, 0);
}

// The loyalty figures are grouped by kind in the program: on movements of every kind, odd stored
// values among them, they must be what the statement grouped by kind gives.
TEST_F(PeriodStatistics, LoyaltyFiguresAreThoseOfTheMovementsGroupedByKind)
{
    await(db.run([](SqlConn &c) {
        const char *rows[] = {
            // 'earn_points' as bytes, booked before the text.
            "X'6561726E5F706F696E7473', 1000, 0, '2025-02-01T10:00:00.000'",
            "'earn_points', 12.5, 0, '2025-03-01T10:00:00.000'",
            "'earn_points', 30, 0, '2025-03-02T10:00:00.000'",
            "'earn_points', 'abc', 0, '2025-03-02T11:00:00.000'",  // text that reads as 0
            "'earn_points', '7.25', 0, '2025-03-02T12:00:00.000'", // a number stored as text
            "'redeem_points', -20, 0, '2025-03-03T10:00:00.000'",
            "'redeem_points', -0.5, 0, '2025-03-03T11:00:00.000'",
            "'punch', 0, 1, '2025-03-04T10:00:00.000'",
            "'punch', 0, 2.5, '2025-03-04T11:00:00.000'",
            "'punch', 0, 3, '2025-03-04T12:00:00.000'",
            "'redeem_punch_card', 0, -10, '2025-03-05T10:00:00.000'",
            "'redeem_punch_card', 0, -10, '2025-03-06T10:00:00.000'",
            "'adjust', 99, 9, '2025-03-06T11:00:00.000'",        // a kind the figures don't count
            "'earn_points', 5000, 0, '2024-12-31T23:59:59.999'", // before the period
            "'punch', 0, 50, '2026-01-01T00:00:00.000'",         // after it
        };
        for (const char *r : rows)
            c.exec(QStringLiteral(
                       "INSERT INTO loyalty_ledger (loyalty_account_id, kind, points_delta, punch_delta, "
                       "created_at) VALUES (1, %1)")
                       .arg(QString::fromLatin1(r)));
    }));
    const AppDb::TextBounds bounds{QStringLiteral("2025-01-01T00:00:00.000"),
                                   QStringLiteral("2025-12-31T23:59:59.999")};

    // The figures as the statement grouped by kind gives them.
    const LoyaltySummaryStat want = await(db.run([&bounds](SqlConn &c) {
        LoyaltySummaryStat s;
        for (const QVariantMap &r :
             c.query(QStringLiteral(
                         "SELECT kind, SUM(points_delta) AS points, SUM(punch_delta) AS punches, COUNT(*) "
                         "AS n FROM loyalty_ledger WHERE created_at >= ? AND created_at <= ? GROUP BY kind"),
                     {*bounds.fromText, *bounds.toText})) {
            const QString kind = r.value(QStringLiteral("kind")).toString();
            if (kind == QLatin1String("earn_points"))
                s.pointsEarned = r.value(QStringLiteral("points")).toDouble();
            else if (kind == QLatin1String("redeem_points"))
                s.pointsRedeemed = 0.0 - r.value(QStringLiteral("points")).toDouble();
            else if (kind == QLatin1String("punch"))
                s.punches = r.value(QStringLiteral("punches")).toLongLong();
            else if (kind == QLatin1String("redeem_punch_card"))
                s.punchCardsRedeemed = r.value(QStringLiteral("n")).toLongLong();
        }
        return s;
    }));
    const LoyaltySummaryStat got = await(db.loyaltySummary(bounds));
    EXPECT_DOUBLE_EQ(got.pointsEarned, want.pointsEarned);
    EXPECT_DOUBLE_EQ(got.pointsRedeemed, want.pointsRedeemed);
    EXPECT_EQ(got.punches, want.punches);
    EXPECT_EQ(got.punchCardsRedeemed, want.punchCardsRedeemed);
    // GROUP BY puts the bytes group after the text one, so its 1000 points stand for the kind.
    EXPECT_DOUBLE_EQ(got.pointsEarned, 1000);
    EXPECT_DOUBLE_EQ(got.pointsRedeemed, 20.5);
    EXPECT_EQ(got.punches, 7) << "1 + 2.5 + 3";
    EXPECT_EQ(got.punchCardsRedeemed, 2);
}

// Values no till writes but a file can hold: ids past 2^53, where two integers share their nearest
// real, and sums that are not a number. The one pass must still give what SQLite's own statements
// give.
TEST_F(PeriodStatistics, OddStoredValuesGroupAndSortAsSQLiteDoes)
{
    await(db.run([](SqlConn &c) {
        const char *docs[] = {
            // Two customers and two staff members whose ids share the real 2^53.
            "9007199254740992, 'Big', 10, 9007199254740992, 'Pat'",
            "9007199254740993, 'Big', 20, 9007199254740993, 'Pat'",
            "9007199254740993, 'Big', 5, 9007199254740993, 'Pat'",
            // A customer and a staff member whose totals add up to no number: +inf and -inf.
            "70, 'Odd', 9e999, 71, 'Odd staff'",
            "70, 'Odd', -9e999, 71, 'Odd staff'",
            "3, 'Small', 1, 4, 'Lou'",
            // Ids as a real that holds a whole number and as the same integer: one customer.
            "80, 'Whole', 2, 81, 'Kim'",
            "80.0, 'Whole', 3, 81.0, 'Kim'",
            // Documents without a customer, under two names in turn: two customers.
            "NULL, 'Walk-in', 2, 4, 'Lou'",
            "NULL, 'Guest', 6, 4, 'Lou'",
            "NULL, 'Walk-in', 1.5, 4, 'Lou'",
        };
        int n = 0;
        for (const char *d : docs)
            c.exec(QStringLiteral(
                       "INSERT INTO invoices (number, doc_type, customer_id, customer_name, total, staff_id, "
                       "staff_name, date) VALUES ('N-%1', 'receipt', %2, '2025-03-01T10:00:00.000')")
                       .arg(++n)
                       .arg(QString::fromLatin1(d)));
        const char *lines[] = {
            // A name whose revenue is no number, at a rate of its own whose tax is none either.
            "'Infinite', 1e308, 10, 7",
            "'Infinite', -1e308, 10, 7",
            "'Tea', 2, 3, 22",
            "'Cake', 1, 4, 10",
        };
        for (const char *l : lines)
            c.exec(QStringLiteral(
                       "INSERT INTO invoice_lines (invoice_id, name, qty, price, tax_percent) VALUES (1, %1)")
                       .arg(QString::fromLatin1(l)));
    }));
    const AppDb::TextBounds year{QStringLiteral("2025-01-01T00:00:00.000"),
                                 QStringLiteral("2025-12-31T23:59:59.999")};

    const AppDb::RevenueStatistics revenue = await(db.revenueStatistics(year));
    const QList<CustomerRevenueStat> customers = await(dbsupport::revenueByCustomer(db, year));
    const QList<StaffRevenueStat> staff = await(dbsupport::revenueByStaff(db, year));
    expectSameRevenue(revenue.customers, customers);
    expectSameRevenue(revenue.staff, staff);
    // What the statements say, spelt out: two "Big" customers, the sum of no number read as 0 and
    // last.
    const std::pair<const char *, double> spelt[] = {
        {"Big", 25}, {"Big", 10}, {"Guest", 6}, {"Whole", 5}, {"Walk-in", 3.5}, {"Small", 1}, {"Odd", 0}};
    ASSERT_EQ(customers.size(), std::size(spelt));
    for (size_t i = 0; i < std::size(spelt); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(customers[qsizetype(i)].name, spelt[i].first);
        EXPECT_DOUBLE_EQ(customers[qsizetype(i)].revenue, spelt[i].second);
    }
    ASSERT_EQ(staff.size(), 5);
    EXPECT_EQ(staff[4].name, "Odd staff");

    const AppDb::LineStatistics lines = await(db.lineStatistics(year));
    const QList<TopItemStat> top = await(dbsupport::topItems(db, year));
    expectSameRevenue(lines.topItems, top);
    expectSameVat(lines.vat, await(dbsupport::vatCollected(db, year)));
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[2].name, "Infinite");
    EXPECT_DOUBLE_EQ(top[2].revenue, 0);
    ASSERT_EQ(lines.vat.size(), 3);
    EXPECT_DOUBLE_EQ(lines.vat[2].rate, 7);
    EXPECT_DOUBLE_EQ(lines.vat[2].vat, 0);

    // The loyalty movements of one kind that add up to no number.
    await(db.run([](SqlConn &c) {
        c.exec(
            QStringLiteral("INSERT INTO loyalty_ledger (loyalty_account_id, kind, points_delta, punch_delta, "
                           "created_at) VALUES (1, 'earn_points', 9e999, 0, '2025-03-01T10:00:00.000'), "
                           "(1, 'earn_points', -9e999, 0, '2025-03-01T11:00:00.000')"));
    }));
    EXPECT_DOUBLE_EQ(await(db.loyaltySummary(year)).pointsEarned, 0);
}

// A period's lines are read in one run through the lines of its documents' ids where those ids
// lie close together, and document by document where they lie far apart: either way only the
// lines of its own documents count, not those of a document of another period between them, nor
// lines whose document id is a real, a text or missing, which join no document.
TEST_F(PeriodStatistics, OnlyTheLinesOfThePeriodsOwnDocumentsCount)
{
    await(db.run([](SqlConn &c) {
        auto document = [&c](const char *date) {
            c.exec(
                QStringLiteral(
                    "INSERT INTO invoices (number, doc_type, total, date) VALUES ('N', 'receipt', 1, '%1')")
                    .arg(QString::fromLatin1(date)));
        };
        document("2025-03-01T10:00:00.000"); // 1
        document("2024-12-31T10:00:00.000"); // 2, of the year before, between the March ones
        document("2025-03-02T10:00:00.000"); // 3
        document("2025-03-03T10:00:00.000"); // 4
        for (int id = 5; id <= 20; ++id)
            document("2024-11-01T10:00:00.000");
        document("2025-06-01T10:00:00.000"); // 21, far from the others of its year
        const char *lines[] = {
            "1, 'Tea', 2, 3, 22",        "2, 'Ghost', 1, 100, 22",   "3, 'Cake', 1, 4, 10",
            "4, 'Tea', 1, 1, 22",        "1.5, 'Ghost', 1, 100, 22", "'3x', 'Ghost', 1, 100, 22",
            "NULL, 'Ghost', 1, 100, 22", "12, 'Ghost', 1, 100, 10",  "21, 'Cake', 2, 5, 10",
        };
        for (const char *l : lines)
            c.exec(QStringLiteral(
                       "INSERT INTO invoice_lines (invoice_id, name, qty, price, tax_percent) VALUES (%1)")
                       .arg(QString::fromLatin1(l)));
    }));
    const struct
    {
        const char *name;
        AppDb::TextBounds bounds;
        QStringList names; // the best sellers, highest first
    } periods[] = {
        // Ids 1, 3, 4 and 21 of 21: found document by document.
        {"the year",
         {QStringLiteral("2025-01-01T00:00:00.000"), QStringLiteral("2025-12-31T23:59:59.999")},
         {"Cake", "Tea"}},
        // Ids 1, 3 and 4, with 2 of the year before among them: in one run.
        {"March",
         {QStringLiteral("2025-03-01T00:00:00.000"), QStringLiteral("2025-03-31T23:59:59.999")},
         {"Tea", "Cake"}},
        {"one day",
         {QStringLiteral("2025-03-02T00:00:00.000"), QStringLiteral("2025-03-02T23:59:59.999")},
         {"Cake"}},
        {"none", {QStringLiteral("2023-01-01T00:00:00.000"), QStringLiteral("2023-01-31T23:59:59.999")}, {}},
    };
    for (const auto &p : periods) {
        SCOPED_TRACE(p.name);
        const AppDb::LineStatistics lines = await(db.lineStatistics(p.bounds));
        expectSameRevenue(lines.topItems, await(dbsupport::topItems(db, p.bounds)));
        expectSameVat(lines.vat, await(dbsupport::vatCollected(db, p.bounds)));
        QStringList names;
        for (const TopItemStat &t : lines.topItems)
            names << t.name;
        EXPECT_EQ(names, p.names);
    }
}
