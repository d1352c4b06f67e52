#pragma once

// What the tests and the benchmarks do with the database that the program itself never does:
// documents stored as they are given, number and all; a tab's lines read and a tab closed on
// their own; promotions written a part at a time; date-time bounds; and the statements that the
// dashboard's one-pass statistics replaced, kept as the reference those passes are held
// against. Each runs on the database's worker, as one operation.

#include "data/db.h"

#include <QFuture>

class AppSettings;

namespace dbsupport {

using OptDate = AppDb::OptDate;
using TextBounds = AppDb::TextBounds;

// A document stored with the number it carries, booked as a sale under `loyalty` (or the
// loyalty rules of `settings` as they stand now). With `closeTab`, the tab is closed by it in
// the same transaction.
QFuture<qint64> insertInvoice(AppDb &db, const Invoice &doc, const LoyaltyRules &loyalty = {},
                              OptId closeTab = {});
QFuture<qint64> insertInvoice(AppDb &db, const Invoice &doc, const AppSettings &settings,
                              OptId closeTab = {});

// The documents, newest first, dated from `from` to `to` (both included, each side open when
// absent), and holding a line of `itemId` when given.
QFuture<QList<Invoice>> invoices(AppDb &db, const OptDate &from = {}, const OptDate &to = {},
                                 std::optional<qint64> itemId = {});

// The tab's lines in the order they were saved.
QFuture<QList<SaleTabLine>> tabLines(AppDb &db, qint64 tabId);
// Marks the tab closed now by the document `invoiceId`.
QFuture<void> closeTab(AppDb &db, qint64 tabId, qint64 invoiceId);

QFuture<qint64> insertPromotion(AppDb &db, const Promotion &p);
QFuture<void> updatePromotion(AppDb &db, const Promotion &p);
// Replaces the promotion's item list, in one transaction.
QFuture<void> setPromotionItems(AppDb &db, qint64 promotionId, const QList<qint64> &itemIds);

// The bounds as the stored text of their moments.
TextBounds textBounds(const OptDate &from, const OptDate &to);

// The statements the one-pass statistics stand in for (AppDb::lineStatistics and
// AppDb::revenueStatistics): the five lines' names of the highest revenue, the VAT by rate, and
// the revenue by customer and by staff member, each a GROUP BY of SQLite's own.
QFuture<QList<TopItemStat>> topItems(AppDb &db, const TextBounds &bounds);
QFuture<QList<CustomerRevenueStat>> revenueByCustomer(AppDb &db, const TextBounds &bounds);
QFuture<QList<VatByRateStat>> vatCollected(AppDb &db, const TextBounds &bounds);
QFuture<QList<StaffRevenueStat>> revenueByStaff(AppDb &db, const TextBounds &bounds);

// The same and the program's other statistics, over date-time bounds.
QFuture<QList<TopItemStat>> topItems(AppDb &db, const OptDate &from = {}, const OptDate &to = {});
QFuture<QList<CustomerRevenueStat>> revenueByCustomer(AppDb &db, const OptDate &from = {},
                                                      const OptDate &to = {});
QFuture<QList<VatByRateStat>> vatCollected(AppDb &db, const OptDate &from = {}, const OptDate &to = {});
QFuture<QList<StaffRevenueStat>> revenueByStaff(AppDb &db, const OptDate &from = {}, const OptDate &to = {});
QFuture<QList<PromotionUsageStat>> promotionUsage(AppDb &db, const OptDate &from = {},
                                                  const OptDate &to = {});
QFuture<LoyaltySummaryStat> loyaltySummary(AppDb &db, const OptDate &from = {}, const OptDate &to = {});
QFuture<ReturnsSummaryStat> returnsSummary(AppDb &db, const OptDate &from = {}, const OptDate &to = {});
QFuture<CashVarianceSummaryStat> cashVarianceSummary(AppDb &db, const OptDate &from = {},
                                                     const OptDate &to = {});

} // namespace dbsupport
