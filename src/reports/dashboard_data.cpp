#include "dashboard_data.h"

#include "text/format.h"
#include "text/l10n.h"

#include <QPromise>
#include <cmath>
#include <functional>
#include <memory>

FigureStarts figureStarts(const QDateTime &now)
{
    const QDate today = now.date();
    FigureStarts s;
    s.today = today.startOfDay();
    s.monday = today.addDays(1 - today.dayOfWeek()).startOfDay();
    s.monthStart = QDate(today.year(), today.month(), 1).startOfDay();
    return s;
}

AppDb::TextBounds periodBounds(DashboardPeriod period, const std::optional<DayRange> &range,
                               const QDateTime &now)
{
    const FigureStarts s = figureStarts(now);
    AppDb::TextBounds b;
    switch (period) {
    case DashboardPeriod::Today:
        b.fromText = isoText(s.today);
        break;
    case DashboardPeriod::Week:
        b.fromText = isoText(s.monday);
        break;
    case DashboardPeriod::Month:
        b.fromText = isoText(s.monthStart);
        break;
    case DashboardPeriod::Custom:
        if (range) {
            b.fromText = isoText(range->first.startOfDay());
            b.toText = dayEndText(range->last);
        } else {
            b.fromText = isoText(s.monthStart);
        }
        break;
    }
    return b;
}

namespace {

// One load in progress: the reads still to run, in order, and what the finished ones gave.
struct Load
{
    explicit Load(AppDb &d) : db(d) {}
    AppDb &db;
    QPromise<DashboardData> promise;
    DashboardData data;
    QList<std::function<QFuture<void>()>> steps;
};

// Starts step `i` once the one before has finished. The continuations run where the previous
// read finished (the database worker), which only queues the next read behind it.
void runFrom(const std::shared_ptr<Load> &load, qsizetype i)
{
    if (i == load->steps.size()) {
        load->promise.addResult(load->data);
        load->promise.finish();
        return;
    }
    QFuture<void> step;
    try {
        step = load->steps[i]();
    } catch (...) {
        load->promise.setException(std::current_exception());
        load->promise.finish();
        return;
    }
    step.then([load, i](QFuture<void> done) {
        try {
            done.waitForFinished(); // rethrows the read's error
        } catch (...) {
            load->promise.setException(std::current_exception());
            load->promise.finish();
            return;
        }
        runFrom(load, i + 1);
    });
}

// A step that runs `read` and keeps its value with `store`.
template <class T, class Read, class Store> std::function<QFuture<void>()> keep(Read read, Store store)
{
    return [read, store]() -> QFuture<void> {
        return read().then([store](T value) { store(std::move(value)); });
    };
}

} // namespace

QFuture<DashboardData> loadDashboard(AppDb &db, const QString &businessType, DashboardPeriod period,
                                     const std::optional<DayRange> &range, const Clock &clock)
{
    const QDateTime now = nowFrom(clock);
    const FigureStarts since = figureStarts(now);
    const AppDb::TextBounds bounds = periodBounds(period, range, now);
    const bool retail = businessType == QLatin1String("retail");

    auto load = std::make_shared<Load>(db);
    load->promise.start();
    QFuture<DashboardData> result = load->promise.future();
    // The raw pointer keeps the steps from holding the load that holds them.
    Load *l = load.get();
    DashboardData &d = l->data;

    // One sum per figure in SQL: reading the month's documents to add them up here took most of
    // the load's time.
    const QStringList starts = {isoText(since.today), isoText(since.monday), isoText(since.monthStart)};
    l->steps = {
        keep<QList<double>>([l, starts] { return l->db.totalsSince(starts); },
                            [&d](QList<double> sums) {
                                d.figures.today = sums.value(0);
                                d.figures.week = sums.value(1);
                                d.figures.month = sums.value(2);
                            }),
        // The best sellers with the tax per rate, and the revenue by customer with the sales by
        // staff, each pair from one pass: a year's lines grouped twice by SQLite took a second.
        keep<AppDb::LineStatistics>([l, bounds] { return l->db.lineStatistics(bounds); },
                                    [&d](AppDb::LineStatistics v) {
                                        d.topItems = std::move(v.topItems);
                                        d.vat = std::move(v.vat);
                                    }),
        keep<AppDb::RevenueStatistics>([l, bounds] { return l->db.revenueStatistics(bounds); },
                                       [&d](AppDb::RevenueStatistics v) {
                                           d.customers = std::move(v.customers);
                                           d.staff = std::move(v.staff);
                                       }),
        keep<QList<PromotionUsageStat>>([l, bounds] { return l->db.promotionUsage(bounds); },
                                        [&d](QList<PromotionUsageStat> v) { d.promotions = std::move(v); }),
        keep<LoyaltySummaryStat>([l, bounds] { return l->db.loyaltySummary(bounds); },
                                 [&d](LoyaltySummaryStat v) { d.loyalty = v; }),
        keep<ReturnsSummaryStat>([l, bounds] { return l->db.returnsSummary(bounds); },
                                 [&d](ReturnsSummaryStat v) { d.returns = v; }),
        keep<CashVarianceSummaryStat>([l, bounds] { return l->db.cashVarianceSummary(bounds); },
                                      [&d](CashVarianceSummaryStat v) { d.cash = v; }),
        keep<QList<Item>>([l] { return l->db.lowStockItems(); },
                          [&d, retail](QList<Item> v) {
                              if (retail)
                                  d.lowStock = std::move(v);
                          }),
    };
    runFrom(load, 0);
    return result;
}

bool showsLoyaltyCard(const DashboardData &d)
{
    const LoyaltySummaryStat &l = d.loyalty;
    return l.pointsEarned != 0 || l.pointsRedeemed != 0 || l.punches != 0 || l.punchCardsRedeemed != 0 ||
           l.discountTotal != 0 || !d.promotions.isEmpty();
}

bool showsReturnsAndCashCard(const DashboardData &d)
{
    return d.returns.count != 0 || d.cash.count != 0;
}

QString taxRateLabel(double rate)
{
    return L10n::t(QStringLiteral("tax")) + QLatin1Char(' ') + qtyStr(rate) + QLatin1Char('%');
}

QString lowStockText(const Item &item)
{
    return qtyStr(item.inventory.value_or(0));
}

QString pointsText(double points)
{
    return qtyStr(points);
}

QString customRangeLabel(const DayRange &range)
{
    return dateStr(range.first.startOfDay()) + QStringLiteral(" – ") + dateStr(range.last.startOfDay());
}

Tone cashVarianceSumTone(double variance)
{
    if (variance > kMoneyNoise)
        return Tone::Green;
    if (variance < -kMoneyNoise)
        return Tone::Red;
    return Tone::Normal;
}
