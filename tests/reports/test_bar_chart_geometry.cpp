// Where the best-sellers chart puts its bars and labels.

#include "reports/bar_chart_geometry.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Builds chart rows from name and revenue pairs.
QList<TopItemStat> rows(std::initializer_list<std::pair<const char *, double>> list)
{
    QList<TopItemStat> out;
    for (const auto &[name, revenue] : list)
        out << TopItemStat{QString::fromUtf8(name), revenue};
    return out;
}

TEST(BarChartGeometry, TheHighestBarReachesFiveSixthsOfThePlot)
{
    const QSizeF size(300, barchart::kHeight);
    // The top revenue of 100 gives axisTop 120, since 100 is five sixths of 120; each bar's height
    // is its revenue over 120 times the plot height, and the plot spans the full width minus the
    // label band at the bottom.
    const barchart::Geometry g = barchart::layout(rows({{"A", 100}, {"B", 50}, {"C", 20}}), size);
    EXPECT_DOUBLE_EQ(g.axisTop, 120);
    EXPECT_EQ(g.plot, QRectF(0, 0, 300, barchart::kHeight - barchart::kLabelBand));
    ASSERT_EQ(g.bars.size(), 3);
    const double plotH = g.plot.height();
    EXPECT_DOUBLE_EQ(g.bars[0].height(), plotH * 5 / 6);
    EXPECT_DOUBLE_EQ(g.bars[1].height(), plotH * 50 / 120);
    EXPECT_DOUBLE_EQ(g.bars[2].height(), plotH * 20 / 120);
    // 300 wide with 3 rows gives slots 100 wide; each bar is 22 wide and centred in its slot, and
    // each label fills its slot below the plot, 22 high.
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(g.bars[i].width(), 22);
        EXPECT_DOUBLE_EQ(g.bars[i].bottom(), plotH) << "bars stand on the label band";
        EXPECT_DOUBLE_EQ(g.bars[i].center().x(), 100 * (double(i) + 0.5)) << "one even slot per position";
        EXPECT_EQ(g.labels[i].rect, QRectF(100 * double(i), plotH, 100, 22));
    }
    EXPECT_EQ(g.labels[0].text, QStringLiteral("A"));
}

TEST(BarChartGeometry, OnlyReturnsGiveAnAxisOfZeroAndFlatBars)
{
    // With no positive revenue axisTop is 0, yet bars stay flat with finite tops rather than being
    // the result of a division by zero.
    const barchart::Geometry g =
        barchart::layout(rows({{"Returned", -10}, {"Nothing", 0}}), QSizeF(200, 180));
    EXPECT_DOUBLE_EQ(g.axisTop, 0);
    ASSERT_EQ(g.bars.size(), 2);
    for (const QRectF &bar : g.bars) {
        EXPECT_DOUBLE_EQ(bar.height(), 0);
        EXPECT_TRUE(std::isfinite(bar.top()));
    }
    ASSERT_EQ(g.labels.size(), 2);
    EXPECT_EQ(g.labels[0].text, QStringLiteral("Returned"));
    // A negative row beside positive ones lies flat too.
    const barchart::Geometry mixed = barchart::layout(rows({{"A", 60}, {"B", -30}}), QSizeF(200, 180));
    // 60 × 6/5 = 72; the negative row gets height 0.
    EXPECT_DOUBLE_EQ(mixed.axisTop, 72);
    EXPECT_DOUBLE_EQ(mixed.bars[1].height(), 0);
    // No rows give no bars.
    EXPECT_TRUE(barchart::layout({}, QSizeF(200, 180)).bars.isEmpty());
}

TEST(BarChartGeometry, LongNamesAreCutAfterEightCharacters)
{
    // A name longer than eight characters keeps its first eight plus an ellipsis.
    EXPECT_EQ(barchart::labelText(QStringLiteral("Chocolate cookies")), QStringLiteral("Chocolat…")); // 17
    EXPECT_EQ(barchart::labelText(QStringLiteral("Espresso")), QStringLiteral("Espresso")); // exactly 8
    EXPECT_EQ(barchart::labelText(QStringLiteral("Espresso!")), QStringLiteral("Espresso…"));
    EXPECT_EQ(barchart::labelText(QString()), QString());
    const barchart::Geometry g = barchart::layout(rows({{"Chocolate cookies", 5}}), QSizeF(100, 180));
    EXPECT_EQ(g.labels[0].text, QStringLiteral("Chocolat…"));
}

TEST(BarChartGeometry, NamesAreCountedInCharactersNotUtf16Units)
{
    // Characters are counted as user-perceived characters, so a cut never splits a surrogate pair,
    // a flag or a letter from its combining mark; for example "Cafe" with a combining accent
    // counts as four characters.
    const struct
    {
        QString name, want;
    } cases[] = {
        // The pizza is two UTF-16 units but one character: the eighth, kept whole.
        {QStringLiteral("Pizzeri\U0001F355x"), QStringLiteral("Pizzeri\U0001F355…")},
        {QStringLiteral("Pizzeri\U0001F355"), QStringLiteral("Pizzeri\U0001F355")},
        // Five emoji are five characters: nothing to cut.
        {QStringLiteral("\U0001F355\U0001F354\U0001F35F\U0001F32D\U0001F964"),
         QStringLiteral("\U0001F355\U0001F354\U0001F35F\U0001F32D\U0001F964")},
        // A flag is one character of four units; a vowel sign stays with its letter.
        {QStringLiteral("Caff\U0001F1EE\U0001F1F9 bar"), QStringLiteral("Caff\U0001F1EE\U0001F1F9 ba…")},
        {QStringLiteral("Mishti \u0995\u09BFx"), QStringLiteral("Mishti \u0995\u09BF…")},
        {QStringLiteral("Caf\u0065\u0301 au lait"), QStringLiteral("Caf\u0065\u0301 au …")},
    };
    for (const auto &c : cases) {
        const QString got = barchart::labelText(c.name);
        EXPECT_EQ(got, c.want) << got.toStdString();
        // No lone surrogate: the label survives a round trip through UTF-8.
        EXPECT_EQ(QString::fromUtf8(got.toUtf8()), got);
    }
}

} // namespace
