// Report statistics over one small set of sales, a return, ledger movements and cash sessions.

#include "data/db.h"
#include "db_support.h"
#include "data/settings.h"
#include "test_support.h"

#include <cmath>
#include <gtest/gtest.h>

using testsupport::await;

namespace {

// Builds a local date-time on the given day of one fixed month, with milliseconds, so a test can
// place a bound one millisecond either side of a document.
QDateTime at(int day, int h, int m = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(h, m, s, ms));
}

class StatsDb : public ::testing::Test
{
protected:
    testsupport::TempDir tmp;
    AppSettings settings{tmp.path(QStringLiteral("settings.ini"))};
    // Created in SetUp rather than by a member initializer: path is declared after db, so it would
    // not yet be initialized when db's initializer ran.
    std::unique_ptr<AppDb> db;
    QString path = tmp.path(QStringLiteral("stats.db"));

    void SetUp() override
    {
        db = std::make_unique<AppDb>(path);
        // The raw SQL inserts in addDocuments and in the loyalty and cash tests need the tables,
        // so one query runs here before any of them.
        await(db->invoices({})); // creates the schema
    }

    static InvoiceLine line(const QString &name, double qty, double price, double tax)
    {
        InvoiceLine l;
        l.name = name;
        l.qty = qty;
        l.price = price;
        l.taxPercent = tax;
        return l;
    }
    static InvoicePayment pay(const QString &method, double amount)
    {
        InvoicePayment p;
        p.method = method;
        p.amount = amount;
        return p;
    }
    Invoice doc(const QString &type, const QDateTime &when, qint64 customer, const QString &customerName,
                OptId staff, const QString &staffName, double total)
    {
        Invoice d;
        d.number = QStringLiteral("N");
        d.docType = type;
        d.date = when;
        d.customerId = customer;
        d.customerName = customerName;
        d.staffId = staff;
        d.staffName = staffName;
        d.subtotal = total;
        d.total = total;
        return d;
    }

    // Four documents around midnight between the 10th and the 11th:
    //   A receipt  10th 10:00  Anna/Sam  Coffee 3x10 @22, Cake 1x6 @10, Water 2x1 @0; cash 30, card 8; Spring
    //   -2 B receipt  10th 18:30  Ben/Kim   Cake 2x6 @10; card 12; a deleted promotion -5 R return   11th
    //   00:00  Anna, no staff, of A: Coffee -1x10 @22; cash -10; total 10 C invoice  11th 09:00  Anna/Sam
    //   Coffee 2x10 @22; cash 17; loyalty discount 3; Spring -1
    void addDocuments()
    {
        testsupport::sqlExec(path, QStringLiteral("INSERT INTO promotions (id, name, kind, value) VALUES "
                                                  "(1, 'Spring', 'percent_off', 10)"));
        Invoice a = doc(QStringLiteral("receipt"), at(10, 10), 2, QStringLiteral("Anna"), 1,
                        QStringLiteral("Sam"), 38);
        a.lines = {line(QStringLiteral("Coffee"), 3, 10, 22), line(QStringLiteral("Cake"), 1, 6, 10),
                   line(QStringLiteral("Water"), 2, 1, 0)};
        a.payments = {pay(QStringLiteral("cash"), 30), pay(QStringLiteral("card"), 8)};
        a.promotionId = 1;
        a.promotionDiscount = 2;
        const qint64 aId = await(dbsupport::insertInvoice(*db, a, settings));

        Invoice b = doc(QStringLiteral("receipt"), at(10, 18, 30), 3, QStringLiteral("Ben"), 2,
                        QStringLiteral("Kim"), 12);
        b.lines = {line(QStringLiteral("Cake"), 2, 6, 10)};
        b.payments = {pay(QStringLiteral("card"), 12)};
        // Promotion 2 is never inserted into promotions, so this receipt points at a promotion
        // that no longer exists and must not appear in promotionUsage.
        b.promotionId = 2;
        b.promotionDiscount = 5;
        await(dbsupport::insertInvoice(*db, b, settings));

        Invoice r = doc(QStringLiteral("return"), at(11, 0), 2, QStringLiteral("Anna"), {}, {}, 10);
        r.relatedInvoiceId = aId;
        r.lines = {line(QStringLiteral("Coffee"), -1, 10, 22)};
        r.payments = {pay(QStringLiteral("cash"), -10)};
        r.promotionId = 1; // a return never counts as a use
        r.promotionDiscount = 9;
        await(dbsupport::insertInvoice(*db, r, settings));

        Invoice c = doc(QStringLiteral("invoice"), at(11, 9), 2, QStringLiteral("Anna"), 1,
                        QStringLiteral("Sam"), 17);
        c.lines = {line(QStringLiteral("Coffee"), 2, 10, 22)};
        c.payments = {pay(QStringLiteral("cash"), 17)};
        c.loyaltyDiscountAmount = 3;
        c.promotionId = 1;
        c.promotionDiscount = 1;
        await(dbsupport::insertInvoice(*db, c, settings));
    }
};

// Rounds each revenue to six decimals so floating sums of quantity times price compare equal to
// the literals under exact QList equality.
template <class Stat> QList<QPair<QString, double>> named(const QList<Stat> &rows)
{
    QList<QPair<QString, double>> out;
    for (const Stat &s : rows)
        out << qMakePair(s.name, std::round(s.revenue * 1e6) / 1e6);
    return out;
}

using Named = QList<QPair<QString, double>>;

TEST_F(StatsDb, DocumentStatisticsByPeriod)
{
    addDocuments();
    struct Case
    {
        const char *label;
        AppDb::OptDate from, to;
        Named top, customers, staff;
        QList<QPair<double, double>> vat;
        qint64 promoUses;
        double promoDiscount;
        qint64 returns;
        double returnsTotal;
        double loyaltyDiscount;
    };
    // For everything, Coffee is 30 - 10 + 20 = 40. Anna is 38 + 10 + 17 = 65, since the return's
    // total of 10 counts for her. Sam is 38 + 17 = 55, as the return has no staff. VAT is 40 x
    // 0.22 = 8.8 and 18 x 0.1 = 1.8, and the 0% Water gets no row. Spring has two uses worth 2 + 1
    // = 3.
    const Case cases[] = {
        {"everything",
         {},
         {},
         {{QStringLiteral("Coffee"), 40}, {QStringLiteral("Cake"), 18}, {QStringLiteral("Water"), 2}},
         {{QStringLiteral("Anna"), 65}, {QStringLiteral("Ben"), 12}},
         {{QStringLiteral("Sam"), 55}, {QStringLiteral("Kim"), 12}},
         {{22, 8.8}, {10, 1.8}},
         2,
         3,
         1,
         -10,
         3},
        // Both bounds inclusive: the return at exactly midnight is in, the invoice later on the
        // 11th is out. The return's total adds to its customer's revenue.
        {"10th to midnight",
         at(10, 0),
         at(11, 0),
         {{QStringLiteral("Coffee"), 20}, {QStringLiteral("Cake"), 18}, {QStringLiteral("Water"), 2}},
         {{QStringLiteral("Anna"), 48}, {QStringLiteral("Ben"), 12}},
         {{QStringLiteral("Sam"), 38}, {QStringLiteral("Kim"), 12}},
         {{22, 4.4}, {10, 1.8}},
         1,
         2,
         1,
         -10,
         0},
        {"the 11th",
         at(11, 0),
         at(11, 23, 59, 59),
         {{QStringLiteral("Coffee"), 10}},
         {{QStringLiteral("Anna"), 27}},
         {{QStringLiteral("Sam"), 17}},
         {{22, 2.2}},
         1,
         1,
         1,
         -10,
         3},
        {"to only",
         {},
         at(10, 23, 59, 59, 999),
         {{QStringLiteral("Coffee"), 30}, {QStringLiteral("Cake"), 18}, {QStringLiteral("Water"), 2}},
         {{QStringLiteral("Anna"), 38}, {QStringLiteral("Ben"), 12}},
         {{QStringLiteral("Sam"), 38}, {QStringLiteral("Kim"), 12}},
         {{22, 6.6}, {10, 1.8}},
         1,
         2,
         0,
         0,
         0},
        {"from only",
         at(11, 0, 0, 0, 1),
         {},
         {{QStringLiteral("Coffee"), 20}},
         {{QStringLiteral("Anna"), 17}},
         {{QStringLiteral("Sam"), 17}},
         {{22, 4.4}},
         1,
         1,
         0,
         0,
         3},
        {"nothing in the period", at(1, 0), at(2, 0), {}, {}, {}, {}, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // For the 11th only the return and C fall in, so Coffee is -10 + 20 = 10 and Cake and
        // Water drop out; "from only" starts one millisecond after midnight and loses the return.
        EXPECT_EQ(named(await(dbsupport::topItems(*db, c.from, c.to))), c.top);
        EXPECT_EQ(named(await(dbsupport::revenueByCustomer(*db, c.from, c.to))), c.customers);
        EXPECT_EQ(named(await(dbsupport::revenueByStaff(*db, c.from, c.to))), c.staff);

        const QList<VatByRateStat> vat = await(dbsupport::vatCollected(*db, c.from, c.to));
        ASSERT_EQ(vat.size(), c.vat.size());
        for (int i = 0; i < vat.size(); ++i) {
            EXPECT_DOUBLE_EQ(vat[i].rate, c.vat[i].first);
            // Compared with a tolerance because products such as 20 x 0.22 are not exact in binary
            // floating point; rows come in the listed order, 22 before 10.
            EXPECT_NEAR(vat[i].vat, c.vat[i].second, 1e-9);
        }

        // Only the promotion that still exists; returns never count.
        const QList<PromotionUsageStat> promo = await(dbsupport::promotionUsage(*db, c.from, c.to));
        // A promoUses of zero means Spring must be absent, not listed with zero uses.
        ASSERT_EQ(promo.size(), c.promoUses ? 1 : 0);
        if (!promo.isEmpty()) {
            EXPECT_EQ(promo[0].name, QStringLiteral("Spring"));
            EXPECT_EQ(promo[0].uses, c.promoUses);
            EXPECT_DOUBLE_EQ(promo[0].discount, c.promoDiscount);
        }

        const ReturnsSummaryStat ret = await(dbsupport::returnsSummary(*db, c.from, c.to));
        EXPECT_EQ(ret.count, c.returns);
        // returnsTotal is -10 even though the return document's total is stored as 10; its line
        // and its cash payment are both -10.
        EXPECT_DOUBLE_EQ(ret.total, c.returnsTotal);
        // EXPECT_DOUBLE_EQ accepts -0.0 as equal to 0, so this separate sign check catches a minus
        // zero in periods without returns, such as "to only".
        EXPECT_FALSE(std::signbit(ret.total) && ret.total == 0) << "no minus zero";
        EXPECT_DOUBLE_EQ(await(dbsupport::loyaltySummary(*db, c.from, c.to)).discountTotal,
                         c.loyaltyDiscount);
    }
}

TEST_F(StatsDb, PaymentTotalsNetRefundsWithinBothBounds)
{
    addDocuments();
    using Totals = QMap<QString, double>;
    // From the 10th to midnight, cash is 30 - 10 = 20 and card is 8 + 12 = 20. The next window
    // ends exactly at C's 09:00, so cash is -10 + 17 = 7.
    EXPECT_EQ(await(db->paymentTotals(at(10, 0), at(11, 0))),
              (Totals{{QStringLiteral("cash"), 20}, {QStringLiteral("card"), 20}}));
    EXPECT_EQ(await(db->paymentTotals(at(11, 0), at(11, 9))), (Totals{{QStringLiteral("cash"), 7}}));
    // Starting one millisecond after A drops its payments, and ending exactly at B's 18:30 keeps
    // B's card 12.
    EXPECT_EQ(await(db->paymentTotals(at(10, 10, 0, 0, 1), at(10, 18, 30))),
              (Totals{{QStringLiteral("card"), 12}}));
    // An empty period gives an empty map, not methods listed with zero.
    EXPECT_TRUE(await(db->paymentTotals(at(1, 0), at(2, 0))).isEmpty());
}

TEST_F(StatsDb, TopItemsKeepsTheFiveBest)
{
    Invoice d = doc(QStringLiteral("receipt"), at(10, 12), 2, QStringLiteral("Anna"), {}, {}, 210);
    for (int i = 1; i <= 6; ++i)
        d.lines << line(QStringLiteral("Item %1").arg(i), 1, i * 10, 0);
    await(dbsupport::insertInvoice(*db, d, settings));
    EXPECT_EQ(named(await(dbsupport::topItems(*db))), (Named{{QStringLiteral("Item 6"), 60},
                                                             {QStringLiteral("Item 5"), 50},
                                                             {QStringLiteral("Item 4"), 40},
                                                             {QStringLiteral("Item 3"), 30},
                                                             {QStringLiteral("Item 2"), 20}}));
}

TEST_F(StatsDb, LoyaltySummaryCountsMovementsByWhenTheyWereBooked)
{
    testsupport::sqlExec(
        path, QStringLiteral("INSERT INTO loyalty_ledger (loyalty_account_id, invoice_id, kind, "
                             "points_delta, punch_delta, created_at) "
                             "VALUES (1, 1, 'earn_points', 12.5, 0, '2025-03-10T12:00:00.000'),"
                             "       (1, 2, 'earn_points', 7.5, 0, '2025-03-11T00:00:00.000'),"
                             "       (1, 3, 'earn_points', 1000, 0, '2025-03-11T00:00:00.001'),"
                             "       (1, 4, 'redeem_points', -200, 0, '2025-03-10T13:00:00.000'),"
                             "       (1, 5, 'punch', 0, 1, '2025-03-10T13:00:00.000'),"
                             "       (1, 6, 'punch', 0, 1, '2025-03-10T14:00:00.000'),"
                             "       (1, 7, 'redeem_punch_card', 0, -10, '2025-03-10T15:00:00.000'),"
                             "       (1, 1, 'return_reversal', -12.5, -3, '2025-03-10T16:00:00.000'),"
                             "       (1, NULL, 'manual_adjustment', 100, 0, '2025-03-10T17:00:00.000')"));
    // Earned is 12.5 + 7.5 = 20, the second booked exactly at midnight; the 1000 booked one
    // millisecond later is out. The return_reversal and manual_adjustment rows add nothing to
    // earned.
    const LoyaltySummaryStat s = await(dbsupport::loyaltySummary(*db, at(10, 0), at(11, 0)));
    EXPECT_DOUBLE_EQ(s.pointsEarned, 20);
    // Reported as a positive 200 from a points_delta of -200.
    EXPECT_DOUBLE_EQ(s.pointsRedeemed, 200);
    EXPECT_EQ(s.punches, 2);
    // The two punch rows of +1 give 2, and the return_reversal's -3 does not reduce it. The single
    // redeem_punch_card row gives 1 although its punch_delta is -10.
    EXPECT_EQ(s.punchCardsRedeemed, 1);
    EXPECT_DOUBLE_EQ(s.discountTotal, 0);

    // Without bounds the late row joins: 12.5 + 7.5 + 1000 = 1020.
    EXPECT_DOUBLE_EQ(await(dbsupport::loyaltySummary(*db)).pointsEarned, 1020);
    const LoyaltySummaryStat none = await(dbsupport::loyaltySummary(*db, at(1, 0), at(2, 0)));
    EXPECT_EQ(none.pointsEarned, 0);
    EXPECT_EQ(none.pointsRedeemed, 0);
    // Guards against an empty sum that is negated into -0.0, which EXPECT_EQ against 0 would
    // accept.
    EXPECT_FALSE(std::signbit(none.pointsRedeemed));
    EXPECT_EQ(none.punches, 0);
    EXPECT_EQ(none.punchCardsRedeemed, 0);
}

TEST_F(StatsDb, CashVarianceOverClosedCountedSessions)
{
    testsupport::sqlExec(
        path, QStringLiteral("INSERT INTO cash_sessions (opened_at, closed_at, expected_closing_amount, "
                             "actual_closing_amount) VALUES "
                             "('2025-03-10T08:00:00.000', '2025-03-10T20:00:00.000', 100, 95),"
                             "('2025-03-10T08:00:00.000', '2025-03-11T00:00:00.000', 50, 53),"
                             "('2025-03-10T08:00:00.000', NULL, NULL, NULL),"
                             "('2025-03-10T08:00:00.000', '2025-03-10T21:00:00.000', NULL, 40),"
                             "('2025-03-11T08:00:00.000', '2025-03-11T20:00:00.000', 10, 20)"));
    // In range, 95 - 100 = -5 and 53 - 50 = 3 (closed exactly at midnight) give -2 over two
    // sessions. The open session, the one without an expected amount and the one on the 11th are
    // out.
    CashVarianceSummaryStat s = await(dbsupport::cashVarianceSummary(*db, at(10, 0), at(11, 0)));
    EXPECT_EQ(s.count, 2);
    EXPECT_DOUBLE_EQ(s.variance, -2);
    // Without bounds the 11th's 20 - 10 = 10 joins: -5 + 3 + 10 = 8 over three sessions. The two
    // sessions lacking amounts still don't count.
    s = await(dbsupport::cashVarianceSummary(*db));
    EXPECT_EQ(s.count, 3);
    EXPECT_DOUBLE_EQ(s.variance, 8);
    s = await(dbsupport::cashVarianceSummary(*db, at(1, 0), at(2, 0)));
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.variance, 0);
}

} // namespace
