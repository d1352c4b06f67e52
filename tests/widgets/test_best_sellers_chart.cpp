#include "reports/bar_chart_geometry.h"
#include "test_support.h"
#include "widgets/best_sellers_chart.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// What the chart shows as the tooltip at `at`; empty when it shows none.
QString tooltipAt(BestSellersChart &chart, const QPoint &at)
{
    QToolTip::hideText();
    QHelpEvent e(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &e);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

// The labels are cut after eight characters; hovering a bar, the space above it or its label
// shows the item's whole name, and each bar its own.
TEST(BestSellersChart, EachBarShowsTheFullNameAsItsTooltip)
{
    TopItemStat a;
    a.name = QStringLiteral("Cappuccino grande con panna");
    a.revenue = 100;
    TopItemStat b;
    b.name = QStringLiteral("Tea");
    b.revenue = 50;
    TopItemStat c;
    c.name = QStringLiteral("Cornetto al cioccolato fondente");
    c.revenue = 20;
    BestSellersChart chart({a, b, c});
    chart.resize(600, int(barchart::kHeight));
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));

    const barchart::Geometry g = barchart::layout(chart.rows(), chart.size());
    const QStringList names = {a.name, b.name, c.name};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (names[i].size() > 8) {
            ASSERT_NE(g.labels[i].text, names[i]) << "the label is cut";
        }
        EXPECT_EQ(tooltipAt(chart, g.bars[i].center().toPoint()), names[i]);
        EXPECT_EQ(tooltipAt(chart, QPoint(int(g.bars[i].center().x()), 2)), names[i]) << "above a short bar";
        EXPECT_EQ(tooltipAt(chart, g.labels[i].rect.center().toPoint()), names[i]) << "on the label";
    }
    EXPECT_EQ(barchart::rowAt(3, chart.size(), QPointF(-1, 10)), -1);
    EXPECT_EQ(barchart::rowAt(3, chart.size(), QPointF(599.9, 10)), 2);
    EXPECT_EQ(barchart::rowAt(0, chart.size(), QPointF(10, 10)), -1);
    QToolTip::hideText();
}
