#pragma once

#include "base/clock.h"
#include "data/db.h"
#include "report_tone.h"

#include <QDate>
#include <QFuture>
#include <optional>

// What the dashboard shows, worked out without widgets: the bounds of its report periods, the
// three running sales figures and the one load that reads everything in turn.

// The report periods, in the order of the dashboard's chips.
enum class DashboardPeriod
{
    Today,
    Week,
    Month,
    Custom
};

// Whole calendar days from `first` to `last`, both included.
struct DayRange
{
    QDate first;
    QDate last;
    bool operator==(const DayRange &) const = default;
};

// The starts of the running figures in local time, taken from the calendar (not by counting
// hours back, which goes wrong by an hour across a change of the clocks): the start of today,
// of Monday of this week and of the first of this month.
struct FigureStarts
{
    QDateTime today;
    QDateTime monday;
    QDateTime monthStart;
};
FigureStarts figureStarts(const QDateTime &now);

// The bounds of a report period at `now`. Today, this week and this month have no upper bound
// (a document dated later than now counts too), nor has Custom without a range, which reports
// the month. A custom range runs from the start of its first day to the end of its last, so
// every date text of the last day falls inside.
AppDb::TextBounds periodBounds(DashboardPeriod period, const std::optional<DayRange> &range,
                               const QDateTime &now);

// The sums of the stored totals of the documents dated from today's, Monday's and the 1st's
// start on. Every kind counts, a return with its total as stored; the tip is not part of a total.
struct DashboardFigures
{
    double today = 0;
    double week = 0;
    double month = 0;
};

// Everything one load of the dashboard stores.
struct DashboardData
{
    DashboardFigures figures;
    QList<TopItemStat> topItems;
    QList<CustomerRevenueStat> customers;
    QList<VatByRateStat> vat;
    QList<PromotionUsageStat> promotions;
    LoyaltySummaryStat loyalty;
    ReturnsSummaryStat returns;
    CashVarianceSummaryStat cash;
    QList<StaffRevenueStat> staff;
    // Empty outside retail mode, whatever the stock.
    QList<Item> lowStock;
};

// Reads the three figures, then the statistics of the period, then the low-stock items, each
// read awaited before the next starts; the clock is asked once. The first failing read ends the
// load with its error. The future finishes on the database worker, so it can also be waited for
// without an event loop.
QFuture<DashboardData> loadDashboard(AppDb &db, const QString &businessType, DashboardPeriod period,
                                     const std::optional<DayRange> &range,
                                     const Clock &clock = systemClock());

// Which cards the dashboard leaves out.
bool showsLoyaltyCard(const DashboardData &d);
bool showsReturnsAndCashCard(const DashboardData &d);

// The label of a tax rate: "Tax 22%", "Tax 5.5%".
QString taxRateLabel(double rate);
// The stock of a low-stock item: "3", "2.5", and 0 for an untracked one.
QString lowStockText(const Item &item);
// The fourth chip while a custom range is chosen: "01/06/2025 – 15/06/2025".
QString customRangeLabel(const DayRange &range);
// Summed points as the loyalty card shows them: "36", "12.5". Points are fractional, and a sum
// of them in doubles leaves traces such as 855.0000000000001, cut off at the sixth decimal.
QString pointsText(double points);
// The colour of the summed cash variance: green above 0, red below, normal at 0.
Tone cashVarianceSumTone(double variance);
