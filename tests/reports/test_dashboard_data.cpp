// The dashboard's periods, its three running figures and its one load, without widgets.

#include "reports/dashboard_data.h"
#include "db_support.h"
#include "text/format.h"
#include "text/l10n.h"
#include "data/settings.h"
#include "test_support.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <random>

using testsupport::await;
using testsupport::sqlExec;

namespace {

// Builds a local date and time from its parts, noon by default, so every case reads as a calendar
// value in the zone currently in force.
QDateTime at(int y, int mo, int d, int h = 12, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Runs with the local time zone set to `zone`, and puts the old one back.
class ZoneGuard
{
public:
    // Records whether TZ was set, and its value, before overwriting it, so the destructor can tell
    // "unset" apart from "set". tzset() makes the C runtime reread TZ; without it, local-time
    // conversions would keep the old zone.
    explicit ZoneGuard(const char *zone) : _had(qEnvironmentVariableIsSet("TZ")), _old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Restores the earlier TZ, or removes it if there was none, then calls tzset() again so that
    // later tests run in the original zone.
    ~ZoneGuard()
    {
        if (_had)
            qputenv("TZ", _old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // _had records whether TZ existed. _old holds its value and only matters when _had is true.
    bool _had;
    QByteArray _old;
};

// Each case gives a clock time, a period and an optional custom range, plus the from and to texts
// periodBounds must return. The week starts at Monday 00:00, even across a month boundary:
// Saturday 1 March gives Monday 24 February. The month starts on the 1st. Only a custom range gets
// an upper bound, the end of its last day. A custom period with no range falls back to the month's
// start and has no end.
TEST(DashboardPeriods, BoundsComeFromTheCalendar)
{
    const DayRange june15{QDate(2025, 6, 15), QDate(2025, 6, 15)};
    const struct
    {
        const char *what;
        QDateTime now;
        DashboardPeriod period;
        std::optional<DayRange> range;
        const char *from;
        std::optional<QString> to;
    } cases[] = {
        {"Monday: today", at(2025, 3, 10, 15), DashboardPeriod::Today, {}, "2025-03-10T00:00:00.000", {}},
        {"Monday: the week starts today",
         at(2025, 3, 10, 15),
         DashboardPeriod::Week,
         {},
         "2025-03-10T00:00:00.000",
         {}},
        {"Sunday late: Monday six days back",
         at(2025, 3, 16, 23, 59),
         DashboardPeriod::Week,
         {},
         "2025-03-10T00:00:00.000",
         {}},
        {"the 1st: the month starts today",
         at(2025, 3, 1, 9),
         DashboardPeriod::Month,
         {},
         "2025-03-01T00:00:00.000",
         {}},
        {"the 1st, a Saturday: the week starts in February",
         at(2025, 3, 1, 9),
         DashboardPeriod::Week,
         {},
         "2025-02-24T00:00:00.000",
         {}},
        {"Monday in the previous month: week",
         at(2025, 10, 2),
         DashboardPeriod::Week,
         {},
         "2025-09-29T00:00:00.000",
         {}},
        {"Monday in the previous month: month",
         at(2025, 10, 2),
         DashboardPeriod::Month,
         {},
         "2025-10-01T00:00:00.000",
         {}},
        {"a custom day ends at the end of that day", at(2025, 10, 2), DashboardPeriod::Custom, june15,
         "2025-06-15T00:00:00.000", dayEndText(QDate(2025, 6, 15))},
        {"custom without a range reports the month",
         at(2025, 10, 2),
         DashboardPeriod::Custom,
         {},
         "2025-10-01T00:00:00.000",
         {}},
    };
    // The trace names the failing case. Each case compares both the start text and the optional
    // end text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const AppDb::TextBounds b = periodBounds(c.period, c.range, c.now);
        EXPECT_EQ(b.fromText, QString::fromLatin1(c.from));
        EXPECT_EQ(b.toText, c.to);
    }
}

TEST(DashboardPeriods, AWeekAcrossAClockChangeStartsAtMondayMidnight)
{
    // Israel moved its clocks forward on Friday 29 March 2024; counting 5 × 24 hours back from
    // Saturday midnight lands on Sunday 23:00.
    ZoneGuard zone("Asia/Jerusalem");
    const QDateTime now = at(2024, 3, 30, 12);
    // Confirms the zone took effect: +3 h on the Saturday and +2 h on the Monday before it.
    // Without that, the week would not span a clock change and the test would prove nothing.
    ASSERT_EQ(now.offsetFromUtc(), 3 * 3600) << "the zone took effect";
    ASSERT_EQ(at(2024, 3, 25, 0).offsetFromUtc(), 2 * 3600);
    // figureStarts must put Monday at exactly 00:00 local time, and periodBounds for the week must
    // give the same start text.
    const FigureStarts s = figureStarts(now);
    EXPECT_EQ(isoText(s.monday), QStringLiteral("2024-03-25T00:00:00.000"));
    EXPECT_EQ(s.monday.time(), QTime(0, 0));
    EXPECT_EQ(*periodBounds(DashboardPeriod::Week, {}, now).fromText,
              QStringLiteral("2024-03-25T00:00:00.000"));
    EXPECT_EQ(isoText(s.today), QStringLiteral("2024-03-30T00:00:00.000"));
    EXPECT_EQ(isoText(s.monthStart), QStringLiteral("2024-03-01T00:00:00.000"));
}

// Number texts drop trailing zeros and float noise. 0.1 + 0.2 prints "0.3" and 855.0000000000001
// prints "855", while real decimals such as 12.125 and 5.5 are kept. An Item with no inventory
// prints "0". A custom range prints as dd/MM/yyyy with an en dash.
TEST(DashboardTexts, LabelsAndCardRules)
{
    EXPECT_EQ(taxRateLabel(22), QStringLiteral("Tax 22%"));
    EXPECT_EQ(taxRateLabel(5.5), QStringLiteral("Tax 5.5%"));
    Item tracked;
    tracked.inventory = 2.5;
    EXPECT_EQ(lowStockText(tracked), QStringLiteral("2.5"));
    tracked.inventory = 3;
    EXPECT_EQ(lowStockText(tracked), QStringLiteral("3"));
    EXPECT_EQ(lowStockText(Item{}), QStringLiteral("0"));
    // The low-stock card shows stock by the same rule as points: no float noise.
    tracked.inventory = 0.1 + 0.2;
    EXPECT_EQ(lowStockText(tracked), QStringLiteral("0.3"));
    EXPECT_EQ(pointsText(855.0000000000001), QStringLiteral("855"));
    EXPECT_EQ(pointsText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(pointsText(12.125), QStringLiteral("12.125"));
    EXPECT_EQ(customRangeLabel({QDate(2025, 6, 1), QDate(2025, 6, 15)}),
              QStringLiteral("01/06/2025 – 15/06/2025"));

    // A default DashboardData hides both cards. Any redeemed punch card or any promotion row shows
    // the loyalty card, and a cash session count shows the returns-and-cash card.
    DashboardData d;
    EXPECT_FALSE(showsLoyaltyCard(d)) << "all zeros and no promotion hide the card";
    EXPECT_FALSE(showsReturnsAndCashCard(d));
    d.loyalty.punchCardsRedeemed = 1;
    EXPECT_TRUE(showsLoyaltyCard(d));
    d.loyalty = {};
    d.promotions << PromotionUsageStat{QStringLiteral("Spring"), 1, 2};
    EXPECT_TRUE(showsLoyaltyCard(d));
    d.cash.count = 1;
    EXPECT_TRUE(showsReturnsAndCashCard(d));

    // Any negative sum is red, even 0.004 below zero, and +0.004 is already green. Only zero, and
    // the tiny residue left by summing doubles, stay Normal.
    EXPECT_EQ(cashVarianceSumTone(-0.004), Tone::Red);
    EXPECT_EQ(cashVarianceSumTone(0), Tone::Normal);
    EXPECT_EQ(cashVarianceSumTone(100.1 + 0.2 - 100.3), Tone::Normal) << "the trace of summing doubles";
    EXPECT_EQ(cashVarianceSumTone(0.004), Tone::Green);
}

// Each test gets a fresh temporary directory with its own settings file and database. Members are
// initialised in declaration order, so tmp must come before settings, path and db, which all use
// it.
class DashboardLoad : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    AppSettings settings{tmp.path(QStringLiteral("settings.ini"))};
    QString path = tmp.path(QStringLiteral("dash.db"));
    AppDb db{path};

    // Awaits one read through AppDb before each test, so the database has been opened before any
    // test adds rows or edits the file with sqlExec.
    void SetUp() override { await(db.invoices({})); }

    // Inserts a one-line document whose subtotal, total and line price all equal `total`. A return
    // gets quantity −1 but keeps a positive total. The new row id is returned so tests can rewrite
    // its date.
    qint64 add(const QString &type, const QDateTime &when, double total, double tip = 0)
    {
        Invoice d;
        d.number = QStringLiteral("N");
        d.docType = type;
        d.date = when;
        d.subtotal = total;
        d.total = total;
        d.tipAmount = tip;
        InvoiceLine l;
        l.name = QStringLiteral("Line");
        l.qty = type == QLatin1String("return") ? -1 : 1;
        l.price = total;
        d.lines << l;
        return await(dbsupport::insertInvoice(db, d, settings));
    }
};

// With now on Thursday 2 October, today starts on 2 October, the week on Monday 29 September and
// the month on 1 October. No figure has an upper bound, so the document dated 5 October counts in
// all three. The week is 10 + 20 + 40 + 80 + 7 + 160 = 317.
TEST_F(DashboardLoad, TheThreeFiguresCountStoredTotalsWithoutTipsAndLaterDocuments)
{
    // Thursday 2 October 2025; Monday was 29 September, in the month before.
    const QDateTime now = at(2025, 10, 2, 12);
    add(QStringLiteral("receipt"), at(2025, 9, 28, 23, 59, 59, 999), 1000); // Sunday: in no figure
    add(QStringLiteral("receipt"), at(2025, 9, 29, 0, 0), 10);
    add(QStringLiteral("invoice"), at(2025, 9, 30, 18), 20);
    add(QStringLiteral("receipt"), at(2025, 10, 1, 9), 40);
    add(QStringLiteral("receipt"), at(2025, 10, 2, 8), 80, 5); // the tip is not counted
    add(QStringLiteral("return"), at(2025, 10, 2, 9), 7);      // stored positive, counted so
    add(QStringLiteral("receipt"), at(2025, 10, 5, 10), 160);  // dated after now
    const DashboardData d =
        await(loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Month, {}, [now] { return now; }));
    EXPECT_DOUBLE_EQ(d.figures.today, 80 + 7 + 160);
    EXPECT_DOUBLE_EQ(d.figures.week, 10 + 20 + 40 + 80 + 7 + 160);
    EXPECT_DOUBLE_EQ(d.figures.month, 40 + 80 + 7 + 160);
    // The month's statistics have no upper bound either.
    ASSERT_EQ(d.customers.size(), 1);
    EXPECT_DOUBLE_EQ(d.customers[0].revenue, 40 + 80 + 7 + 160);
    EXPECT_EQ(d.returns.count, 1);
}

TEST_F(DashboardLoad, TheSumsInTheDatabaseEqualTheSumsOfTheDocumentsRead)
{
    // The figures were first summed from the documents of invoices(); one statement per load
    // now gives them. Over a month of mixed documents both ways must agree.
    std::mt19937 rng(7);
    // Days 1 to 45 after 1 September span 2 September to 16 October. Totals run from −5.00 to
    // 500.00, and every fourth document carries a 1.50 tip. The fixed seed keeps the data the same
    // on every run.
    std::uniform_int_distribution<int> day(1, 45), hour(0, 23), minute(0, 59), cents(-500, 50000);
    const char *kinds[] = {"receipt", "invoice", "return"};
    for (int i = 0; i < 300; ++i) {
        const QDateTime when =
            at(2025, 9, 1, 0).addDays(day(rng)).addSecs(hour(rng) * 3600 + minute(rng) * 60);
        add(QString::fromLatin1(kinds[i % 3]), when, cents(rng) / 100.0, i % 4 == 0 ? 1.5 : 0);
    }
    // Dates of older files with microseconds, one on each side of a start.
    const qint64 a = add(QStringLiteral("receipt"), at(2025, 10, 1, 3), 11);
    const qint64 b = add(QStringLiteral("receipt"), at(2025, 10, 1, 3), 13);
    // Rewrites one date to a microsecond-style time just before 1 October and another to just
    // after it. Comparing date texts must put each on the right side of the month start.
    sqlExec(path, QStringLiteral("UPDATE invoices SET date='2025-09-30T23:59:59.999999' WHERE id=%1").arg(a));
    sqlExec(path, QStringLiteral("UPDATE invoices SET date='2025-10-01T00:00:00.000001' WHERE id=%1").arg(b));

    // Three clocks. The first is mid-week in October. The second is one millisecond into October,
    // where the two rewritten dates sit on either side of the month start. The third is a Monday
    // night in September, where the month starts before the week.
    for (const QDateTime &now : {at(2025, 10, 2), at(2025, 10, 1, 0, 0, 0, 1), at(2025, 9, 29, 23)}) {
        SCOPED_TRACE(isoText(now).toStdString());
        const FigureStarts s = figureStarts(now);
        AppDb::InvoiceQuery q;
        // Reads from the earlier of Monday and the month start, with no upper bound, so both the
        // week and month sums see every document loadDashboard would count.
        q.fromText = isoText(std::min(s.monday, s.monthStart));
        DashboardFigures read;
        for (const Invoice &d : await(db.invoices(q))) {
            if (d.date >= s.today)
                read.today += d.total;
            if (d.date >= s.monday)
                read.week += d.total;
            if (d.date >= s.monthStart)
                read.month += d.total;
        }
        const DashboardFigures summed =
            await(loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Month, {}, [now] {
                return now;
            })).figures;
        EXPECT_NEAR(summed.today, read.today, 1e-6);
        EXPECT_NEAR(summed.week, read.week, 1e-6);
        EXPECT_NEAR(summed.month, read.month, 1e-6);
        // Makes sure the week really had documents, so the comparison is not 0 against 0.
        EXPECT_NE(read.week, 0);
    }
    // With no start, totalsSince returns an empty list. With a start after every document, it
    // still returns one entry, 0.
    EXPECT_EQ(await(db.totalsSince({})), QList<double>());
    EXPECT_EQ(await(db.totalsSince({QStringLiteral("2030-01-01T00:00:00.000")})), QList<double>{0})
        << "no document: 0, not none";
}

// 1 March 2025 is a Saturday, so today and the month both start at 1 March 00:00 and hold 4 + 5 =
// 9. The week, from Monday 24 February, also takes the 3 from 28 February, giving 12.
TEST_F(DashboardLoad, OnTheFirstOfTheMonthTodayAndMonthAgree)
{
    const QDateTime now = at(2025, 3, 1, 20); // a Saturday
    add(QStringLiteral("receipt"), at(2025, 2, 28, 23, 59, 59, 999), 3);
    add(QStringLiteral("receipt"), at(2025, 3, 1, 0, 0), 4);
    add(QStringLiteral("receipt"), at(2025, 3, 1, 19), 5);
    const DashboardData d =
        await(loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Today, {}, [now] { return now; }));
    EXPECT_DOUBLE_EQ(d.figures.today, 9);
    EXPECT_DOUBLE_EQ(d.figures.month, 9);
    EXPECT_DOUBLE_EQ(d.figures.week, 12);
}

// A custom range of 15 June counts documents from 00:00 through the end of that day: 2, 4 and the
// rewritten 8. The ones at 14 June 23:59:59.999 and at 16 June 00:00 are left out. Top items agree
// with customers.
TEST_F(DashboardLoad, ACustomRangeEndsAtTheEndOfItsLastDay)
{
    const QDateTime now = at(2025, 10, 2);
    add(QStringLiteral("receipt"), at(2025, 6, 14, 23, 59, 59, 999), 1);
    add(QStringLiteral("receipt"), at(2025, 6, 15, 0, 0), 2);
    add(QStringLiteral("receipt"), at(2025, 6, 15, 23, 59, 59, 500), 4);
    // This document's date is rewritten below to 23:59:59.999999, which must still count as inside
    // the day.
    const qint64 micro = add(QStringLiteral("receipt"), at(2025, 6, 15, 12), 8);
    add(QStringLiteral("receipt"), at(2025, 6, 16, 0, 0), 16);
    // A date written by an older version, with microseconds.
    sqlExec(path,
            QStringLiteral("UPDATE invoices SET date='2025-06-15T23:59:59.999999' WHERE id=%1").arg(micro));
    const DashboardData d =
        await(loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Custom,
                            DayRange{QDate(2025, 6, 15), QDate(2025, 6, 15)}, [now] { return now; }));
    ASSERT_EQ(d.customers.size(), 1);
    EXPECT_DOUBLE_EQ(d.customers[0].revenue, 2 + 4 + 8);
    ASSERT_EQ(d.topItems.size(), 1);
    EXPECT_DOUBLE_EQ(d.topItems[0].revenue, 2 + 4 + 8);
}

// Flour's stock of 2 is under its reorder threshold of 5, so it is listed in retail mode;
// restaurant mode lists no low stock. Renaming the cash sessions table makes the load fail, and
// the failure must come out of await as a DbError naming the table.
TEST_F(DashboardLoad, LowStockOnlyInRetailAndAFailingReadEndsTheLoad)
{
    sqlExec(path,
            QStringLiteral(
                "INSERT INTO items (name, price, inventory, reorder_threshold) VALUES ('Flour', 1, 2, 5)"));
    const Clock clock = [] {
        return at(2025, 10, 2);
    };
    // Waited for without an event loop, as the benchmark does.
    EXPECT_EQ(loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Month, {}, clock)
                  .result()
                  .lowStock.size(),
              1);
    EXPECT_TRUE(await(loadDashboard(db, QStringLiteral("restaurant"), DashboardPeriod::Month, {}, clock))
                    .lowStock.isEmpty());

    sqlExec(path, QStringLiteral("ALTER TABLE cash_sessions RENAME TO cash_sessions_gone"));
    // ADD_FAILURE runs only if the load returns instead of throwing.
    try {
        await(loadDashboard(db, QStringLiteral("retail"), DashboardPeriod::Month, {}, clock));
        ADD_FAILURE() << "the load should fail";
    } catch (const DbError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("cash_sessions"))) << e.what();
    }
}

} // namespace
