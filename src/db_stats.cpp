// Report statistics for the dashboard and the cash reconciliation. Each is a plain read.
//
// Signs: sale documents have positive quantities, payments and totals; a return has negative
// line quantities and payments but a positive total. So figures over lines and payments net
// returns out, while figures over document totals count a return's total as a positive amount.

#include "db.h"
#include "db_rows.h"

#include <algorithm>

namespace {

// The conditions of one statement, joined with " AND ", and the values they bind in order.
struct Conditions
{
    // Each term may hold ? placeholders; args holds their values in the order the terms were
    // added, so a term and its values must be added together.
    QStringList terms;
    QVariantList args;

    // The term binds nothing; a ? inside it would shift every later value against its placeholder.
    Conditions &add(const QString &term)
    {
        terms << term;
        return *this;
    }

    // Both bounds are inclusive and compare the stored text with the bound's text, so a `to`
    // at midnight leaves out the rest of that day.
    Conditions &period(const QString &column, const AppDb::TextBounds &b)
    {
        // Each bound that is present adds one term and one value: a from without a to gives just
        // "column >= ?" and one argument.
        if (b.fromText) {
            terms << column + QStringLiteral(" >= ?");
            args << *b.fromText;
        }
        if (b.toText) {
            terms << column + QStringLiteral(" <= ?");
            args << *b.toText;
        }
        return *this;
    }

    // With no terms the statement gets no WHERE and reads every row; the leading space lets the
    // result follow the FROM clause directly.
    QString where() const
    {
        return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    }
};

// Each result row becomes one Stat through its fromMap, in the order the statement returns them;
// no rows give an empty list.
template <class Stat> QList<Stat> readAll(SqlConn &c, const QString &sql, const QVariantList &args)
{
    QList<Stat> out;
    for (const QVariantMap &r : c.query(sql, args))
        out << Stat::fromMap(r);
    return out;
}

} // namespace

// A missing date leaves that side open; a given one becomes the isoText that the stored column
// texts are compared with.
AppDb::TextBounds AppDb::textBounds(const OptDate &from, const OptDate &to)
{
    TextBounds b;
    if (from)
        b.fromText = isoText(*from);
    if (to)
        b.toText = isoText(*to);
    return b;
}

// Each date overload turns its dates into text bounds and hands them to the overload of the same
// name.
QFuture<QList<TopItemStat>> AppDb::topItems(const OptDate &from, const OptDate &to)
{
    return topItems(textBounds(from, to));
}

QFuture<QList<TopItemStat>> AppDb::topItems(const TextBounds &bounds)
{
    Conditions w;
    w.period(QStringLiteral("i.date"), bounds);
    // Lines are grouped by the name they were sold under; lines typed by hand take part.
    const QString sql =
        QStringLiteral("SELECT l.name AS name, SUM(l.qty * l.price) AS revenue FROM invoice_lines l "
                       "JOIN invoices i ON i.id = l.invoice_id") +
        w.where() + QStringLiteral(" GROUP BY l.name ORDER BY revenue DESC LIMIT ?");
    // The LIMIT value goes after the period values because its ? is the last one in the statement;
    // only the five highest revenues come back.
    QVariantList args = w.args;
    args << 5;
    return run([sql, args](SqlConn &c) { return readAll<TopItemStat>(c, sql, args); });
}

QFuture<QList<CustomerRevenueStat>> AppDb::revenueByCustomer(const OptDate &from, const OptDate &to)
{
    return revenueByCustomer(textBounds(from, to));
}

QFuture<QList<CustomerRevenueStat>> AppDb::revenueByCustomer(const TextBounds &bounds)
{
    Conditions w;
    w.period(QStringLiteral("date"), bounds);
    // SUM(total) adds a return's positive total to its customer's revenue; grouping by both id and
    // name keeps apart the rows of one id stored under different names.
    const QString sql = QStringLiteral("SELECT customer_name AS name, SUM(total) AS revenue FROM invoices") +
                        w.where() +
                        QStringLiteral(" GROUP BY customer_id, customer_name ORDER BY revenue DESC");
    // The Conditions are local, so the job captures the statement text and a copy of its values.
    return run([sql, args = w.args](SqlConn &c) { return readAll<CustomerRevenueStat>(c, sql, args); });
}

QFuture<QList<VatByRateStat>> AppDb::vatCollected(const OptDate &from, const OptDate &to)
{
    return vatCollected(textBounds(from, to));
}

QFuture<QList<VatByRateStat>> AppDb::vatCollected(const TextBounds &bounds)
{
    Conditions w;
    // Zero-rate lines are left out; each line adds qty × price × rate / 100, so 2 × 50 at 15 %
    // adds 15, and return lines with negative quantities subtract.
    w.add(QStringLiteral("l.tax_percent > 0")).period(QStringLiteral("i.date"), bounds);
    const QString sql =
        QStringLiteral("SELECT l.tax_percent AS rate, SUM(l.qty * l.price * l.tax_percent / 100) AS vat "
                       "FROM invoice_lines l JOIN invoices i ON i.id = l.invoice_id") +
        w.where() + QStringLiteral(" GROUP BY l.tax_percent ORDER BY rate DESC");
    return run([sql, args = w.args](SqlConn &c) { return readAll<VatByRateStat>(c, sql, args); });
}

QFuture<QList<PromotionUsageStat>> AppDb::promotionUsage(const OptDate &from, const OptDate &to)
{
    return promotionUsage(textBounds(from, to));
}

QFuture<QList<PromotionUsageStat>> AppDb::promotionUsage(const TextBounds &bounds)
{
    Conditions w;
    // Returns are left out so that a returned sale adds no use; grouping by p.id keeps apart two
    // promotions with the same name.
    w.add(QStringLiteral("i.promotion_id IS NOT NULL"))
        .add(QStringLiteral("i.doc_type != 'return'"))
        .period(QStringLiteral("i.date"), bounds);
    const QString sql =
        QStringLiteral("SELECT p.name AS name, COUNT(*) AS uses, SUM(i.promotion_discount) AS discount "
                       "FROM invoices i JOIN promotions p ON p.id = i.promotion_id") +
        w.where() + QStringLiteral(" GROUP BY p.id ORDER BY discount DESC");
    return run([sql, args = w.args](SqlConn &c) { return readAll<PromotionUsageStat>(c, sql, args); });
}

QFuture<LoyaltySummaryStat> AppDb::loyaltySummary(const OptDate &from, const OptDate &to)
{
    return loyaltySummary(textBounds(from, to));
}

QFuture<LoyaltySummaryStat> AppDb::loyaltySummary(const TextBounds &bounds)
{
    // Movements count by when they were booked, not by their document's date.
    Conditions ledger;
    ledger.period(QStringLiteral("created_at"), bounds);
    const QString ledgerSql =
        QStringLiteral("SELECT kind, SUM(points_delta) AS points, SUM(punch_delta) AS punches, "
                       "COUNT(*) AS n FROM loyalty_ledger") +
        ledger.where() + QStringLiteral(" GROUP BY kind");
    Conditions docs;
    // Only documents with a loyalty discount count, and they are picked by the document date, not
    // the booking time used for the ledger.
    docs.add(QStringLiteral("loyalty_discount_amount > 0")).period(QStringLiteral("date"), bounds);
    const QString docsSql =
        QStringLiteral("SELECT SUM(loyalty_discount_amount) FROM invoices") + docs.where();

    return run([ledgerSql, ledgerArgs = ledger.args, docsSql, docsArgs = docs.args](SqlConn &c) {
        LoyaltySummaryStat s;
        // Ledger kinds other than the four below are read but ignored, and a kind with no rows
        // leaves its field at its default.
        for (const QVariantMap &r : c.query(ledgerSql, ledgerArgs)) {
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
        s.discountTotal = c.scalar(docsSql, docsArgs).toDouble();
        return s;
    });
}

QFuture<ReturnsSummaryStat> AppDb::returnsSummary(const OptDate &from, const OptDate &to)
{
    return returnsSummary(textBounds(from, to));
}

QFuture<ReturnsSummaryStat> AppDb::returnsSummary(const TextBounds &bounds)
{
    Conditions w;
    w.add(QStringLiteral("doc_type = 'return'")).period(QStringLiteral("date"), bounds);
    // Two returns with totals of 30 and 20 give n = 2, and the total reads as -50.
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n, SUM(total) AS total FROM invoices") + w.where();
    return run([sql, args = w.args](SqlConn &c) {
        ReturnsSummaryStat s;
        if (const std::optional<QVariantMap> r = c.queryOne(sql, args)) {
            s.count = r->value(QStringLiteral("n")).toLongLong();
            // Return totals are stored positive; the figure is the money that went back out.
            s.total = 0.0 - r->value(QStringLiteral("total")).toDouble();
        }
        return s;
    });
}

QFuture<CashVarianceSummaryStat> AppDb::cashVarianceSummary(const OptDate &from, const OptDate &to)
{
    return cashVarianceSummary(textBounds(from, to));
}

QFuture<CashVarianceSummaryStat> AppDb::cashVarianceSummary(const TextBounds &bounds)
{
    Conditions w;
    w.add(QStringLiteral("closed_at IS NOT NULL"))
        .add(QStringLiteral("actual_closing_amount IS NOT NULL"))
        .add(QStringLiteral("expected_closing_amount IS NOT NULL"))
        .period(QStringLiteral("closed_at"), bounds);
    // Only closed sessions with both amounts count; expected 500 and counted 480 give a variance
    // of -20.
    const QString sql =
        QStringLiteral("SELECT COUNT(*) AS n, SUM(actual_closing_amount - expected_closing_amount) "
                       "AS variance FROM cash_sessions") +
        w.where();
    return run([sql, args = w.args](SqlConn &c) {
        CashVarianceSummaryStat s;
        if (const std::optional<QVariantMap> r = c.queryOne(sql, args)) {
            s.count = r->value(QStringLiteral("n")).toLongLong();
            s.variance = r->value(QStringLiteral("variance")).toDouble();
        }
        return s;
    });
}

QFuture<QList<StaffRevenueStat>> AppDb::revenueByStaff(const OptDate &from, const OptDate &to)
{
    return revenueByStaff(textBounds(from, to));
}

QFuture<QList<StaffRevenueStat>> AppDb::revenueByStaff(const TextBounds &bounds)
{
    Conditions w;
    // Documents without a staff id are left out, and a return's positive total adds to its staff
    // member's revenue, as in revenueByCustomer.
    w.add(QStringLiteral("staff_id IS NOT NULL")).period(QStringLiteral("date"), bounds);
    const QString sql = QStringLiteral("SELECT staff_name AS name, SUM(total) AS revenue FROM invoices") +
                        w.where() + QStringLiteral(" GROUP BY staff_id, staff_name ORDER BY revenue DESC");
    return run([sql, args = w.args](SqlConn &c) { return readAll<StaffRevenueStat>(c, sql, args); });
}

// One statement gives a total from each start text: column tN sums the totals dated on or after
// start N, and the WHERE on the earliest start drops only rows that no column counts.
QFuture<QList<double>> AppDb::totalsSince(const QStringList &startTexts)
{
    const qsizetype n = startTexts.size();
    QStringList sums;
    QVariantList args;
    for (qsizetype i = 0; i < n; ++i) {
        sums << QStringLiteral("SUM(CASE WHEN date >= ? THEN total ELSE 0 END) AS t%1").arg(i);
        args << startTexts[i];
    }
    QString sql;
    if (n > 0) {
        // This value binds the WHERE placeholder, which comes after the CASE placeholders in the
        // statement, so it is added last.
        args << *std::min_element(startTexts.begin(), startTexts.end());
        sql = QStringLiteral("SELECT ") + sums.join(QStringLiteral(", ")) +
              QStringLiteral(" FROM invoices WHERE date >= ?");
    }
    return run([sql, args, n](SqlConn &c) {
        // An empty list of starts returns an empty list without querying, and a column that summed
        // nothing reads as 0.
        QList<double> out(n, 0.0);
        if (n == 0)
            return out;
        if (const std::optional<QVariantMap> r = c.queryOne(sql, args)) {
            for (qsizetype i = 0; i < n; ++i)
                out[i] = r->value(QStringLiteral("t%1").arg(i)).toDouble(); // none: 0
        }
        return out;
    });
}

QFuture<QMap<QString, double>> AppDb::paymentTotals(const QDateTime &from, const QDateTime &to)
{
    // Both times become stored date text here; the job then calls the same helper that the
    // cash-session close calls directly, so both see the same figures.
    const QVariantList args{isoText(from), isoText(to)};
    return run([args](SqlConn &c) {
        return dbrows::paymentTotalsTx(c, args.at(0).toString(), args.at(1).toString());
    });
}
