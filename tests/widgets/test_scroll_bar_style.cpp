#include "on_screen.h"
#include "test_support.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace testsupport;

// The part of a scroll bar that reads as its thumb is where the page stands: at the top while
// the page shows its top, at the bottom once it is scrolled to its end, in the middle between.
TEST(ScrollBarStyle, TheDarkPartOfTheBarIsWhereThePageStands)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    for (int i = 0; i < 60; ++i)
        column->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
    area.setWidget(page);
    area.resize(300, 400);
    area.show();
    QTest::qWait(0);
    QScrollBar *bar = area.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maximum(), 0);

    const double atTop = shownThumbCentre(bar);
    EXPECT_GE(atTop, 0);
    EXPECT_LT(atTop, 0.35);
    bar->setValue(bar->maximum() / 2);
    const double inMiddle = shownThumbCentre(bar);
    EXPECT_GT(inMiddle, 0.35);
    EXPECT_LT(inMiddle, 0.65);
    bar->setValue(bar->maximum());
    EXPECT_GT(shownThumbCentre(bar), 0.65);
}
