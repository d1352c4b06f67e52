/*
 * Checks the text helpers of text/format.h: money, qtyStr, prefillStr, shownText, the date and
 * time strings, the day bounds and the two number readers. FormatTest tests switch the interface
 * language through L10n and rely on TearDown to restore English, so one test's language never
 * reaches the next. The plain TEST cases after the namespace set no language. Most tests walk a
 * table of inputs and expected texts and print the input on failure, so the failing row can be
 * found.
 */
#include "text/format.h"
#include "text/l10n.h"
#include "data/settings.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

namespace {

class FormatTest : public ::testing::Test
{
protected:
    // The language is global state read by money and the date helpers, so it is reset after every
    // test, including one that fails.
    void TearDown() override { L10n::setLanguage(QStringLiteral("en")); }
};

TEST_F(FormatTest, MoneyByInterfaceLanguage)
{
    struct Case
    {
        const char *lang;
        double amount;
        const char *symbol;
        const char *expected;
    };
    // English and Bengali put the symbol first, with comma grouping and a point for decimals.
    // Italian uses point grouping, comma decimals and a trailing space and symbol. Rounding to
    // cents comes before the sign, so -0.001 and -0.004 show no minus while -0.006 becomes -0.01,
    // and 999.999 rounds into a new thousands group as "$1,000.00".
    const Case cases[] = {
        {"en", 1234.5, "€", "€1,234.50"},
        {"en", 0, "€", "€0.00"},
        {"en", -5, "€", "€-5.00"},
        {"en", -0.001, "€", "€0.00"},
        {"en", -1e-15, "€", "€0.00"},
        {"en", -0.006, "€", "€-0.01"},
        {"en", 1234567.891, "€", "€1,234,567.89"},
        {"en", 999.999, "$", "$1,000.00"},
        {"en", 12.5, "kr", "kr12.50"},
        {"en", -1234.5, "£", "£-1,234.50"},
        {"it", 1234.5, "€", "1.234,50 €"},
        {"it", 0, "€", "0,00 €"},
        {"it", -5, "€", "-5,00 €"},
        {"it", -0.004, "€", "0,00 €"},
        {"it", 1234567.891, "€", "1.234.567,89 €"},
        {"it", 0.5, "৳", "0,50 ৳"},
        // Bengali keeps the English notation and Western digits.
        {"bn", 1234.5, "৳", "৳1,234.50"},
        {"bn", 0, "৳", "৳0.00"},
        {"bn", -42.1, "৳", "৳-42.10"},
        {"bn", 1234567.891, "€", "€1,234,567.89"},
        // A language the table does not know formats as English.
        {"fr", 1234.5, "€", "€1,234.50"},
    };
    for (const Case &c : cases) {
        L10n::setLanguage(QString::fromUtf8(c.lang));
        // Streams the language and amount so a failing row can be found in the table.
        EXPECT_EQ(money(c.amount, QString::fromUtf8(c.symbol)), QString::fromUtf8(c.expected))
            << c.lang << " " << c.amount;
    }
}

TEST_F(FormatTest, MoneyUsesTheSymbolOfTheSettings)
{
    // The symbol comes from the settings, so money without a symbol argument must use that same
    // value, whatever it is.
    const QString symbol = AppSettings::instance().currency;
    EXPECT_EQ(money(1234.5), symbol + QStringLiteral("1,234.50"));
    L10n::setLanguage(QStringLiteral("it"));
    // Switching the language moves the symbol behind the number, after a space.
    EXPECT_EQ(money(0), QStringLiteral("0,00 ") + symbol);
}

TEST_F(FormatTest, QtyStr)
{
    // Values are rounded at the sixth decimal and trailing zeros are dropped. So 0.1 + 0.2 prints
    // "0.3" and 1/3 prints "0.333333", while 0.0000006 rounds up to "0.000001". Both 0.0000004 and
    // -1e-12 print "0" with no minus, as -0.0 does.
    const std::pair<double, const char *> cases[] = {
        {3.0, "3"},
        {1.0, "1"},
        {0.0, "0"},
        {-0.0, "0"},
        {-2.0, "-2"},
        {1.5, "1.5"},
        {2.5, "2.5"},
        {0.125, "0.125"},
        {0.1, "0.1"},
        {-0.75, "-0.75"},
        {1e6, "1000000"},
        {1234.5678, "1234.5678"},
        // The noise of sums of doubles is rounded away at the sixth decimal.
        {0.1 + 0.2, "0.3"},
        {15.149999999999999, "15.15"},
        {0.7 - 0.4, "0.3"},
        {2.0000000000000004, "2"},
        {-1e-12, "0"},
        {1.0 / 3.0, "0.333333"},
        {0.0000006, "0.000001"},
        {0.0000004, "0"},
        {-123456789.25, "-123456789.25"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(qtyStr(value), QString::fromLatin1(expected)) << value;
}

// With at most six decimals, the text read back through parseNum must give the exact same double.
TEST_F(FormatTest, QtyStrReadsBackAsTheSameNumber)
{
    // Up to six decimals nothing is lost.
    for (double v : {0.3, 2.675, 123.456, 1e-5, 0.000001})
        EXPECT_EQ(parseNum(qtyStr(v)), v) << qtyStr(v).toStdString();
}

TEST_F(FormatTest, AFieldFilledWithQtyStrStandsForTheStoredNumberUntilEdited)
{
    for (double stored : {0.1 + 0.2, 1.0 / 3.0, 2.5, -0.30000000000000004}) {
        // Text still equal to what qtyStr gave for the stored value returns the stored double
        // itself. The shown "0.3" thus keeps 0.1 + 0.2 unchanged on save.
        EXPECT_EQ(unchangedOr(qtyStr(stored), stored), stored) << stored;
        // Any other text is read like parseNum, accepting a comma and surrounding spaces. An empty
        // field reads as 0.
        EXPECT_EQ(unchangedOr(QStringLiteral(" 0,5 "), stored), 0.5);
        EXPECT_EQ(unchangedOr(QString(), stored), 0.0);
    }
    // Typed the same as shown but edited: the shown text is the stored number only as filled.
    EXPECT_EQ(unchangedOr(QStringLiteral("0.30"), 0.1 + 0.2), 0.3);
}

TEST_F(FormatTest, ShownTextCutsWhatNoWindowCanShow)
{
    EXPECT_EQ(shownText(QStringLiteral("Tea")), QStringLiteral("Tea"));
    const QString limit(kShownTextLength, QLatin1Char('a'));
    // Text of exactly kShownTextLength characters is kept whole; only longer text is cut.
    EXPECT_EQ(shownText(limit), limit);
    const QString huge(1 << 20, QLatin1Char('n'));
    // A text of 1,048,576 characters comes back at the limit: an ellipsis last, and before it a
    // prefix of the input.
    const QString cut = shownText(huge);
    EXPECT_EQ(cut.size(), kShownTextLength);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("…")));
    EXPECT_TRUE(huge.startsWith(cut.chopped(1)));
    // A character outside the basic plane at the cut is not split in half.
    QString emoji = QString(kShownTextLength - 2, QLatin1Char('a')) + QString::fromUtf8("😀😀");
    // Two emoji, each a surrogate pair, placed two short of the limit, so a naive cut would split
    // a pair. The text before the ellipsis must not end on a lone high surrogate, and may be
    // shorter than the limit.
    const QString cutEmoji = shownText(emoji);
    EXPECT_FALSE(cutEmoji.chopped(1).back().isHighSurrogate());
    EXPECT_LE(cutEmoji.size(), kShownTextLength);
}

TEST_F(FormatTest, DateAndTimeWithWesternDigits)
{
    // Every language gives day/month/year and 24-hour hours:minutes in Western digits. Seconds are
    // dropped, so 09:05:59 gives "09:05".
    const QDateTime a(QDate(2024, 3, 5), QTime(14, 7));
    const QDateTime b(QDate(2024, 12, 31), QTime(9, 5, 59));
    for (const char *lang : {"en", "it", "bn"}) {
        L10n::setLanguage(QString::fromLatin1(lang));
        EXPECT_EQ(dateStr(a), QStringLiteral("05/03/2024")) << lang;
        EXPECT_EQ(timeStr(a), QStringLiteral("14:07")) << lang;
        EXPECT_EQ(dateStr(b), QStringLiteral("31/12/2024")) << lang;
        EXPECT_EQ(timeStr(b), QStringLiteral("09:05")) << lang;
    }
    EXPECT_EQ(timeStr(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), QStringLiteral("00:00"));
}

TEST_F(FormatTest, ParseNum)
{
    // Accepts a point or a comma as the decimal mark, plus a sign, an exponent and surrounding
    // whitespace. Everything else gives 0, including infinities, NaN, hexadecimal and values
    // overflowing a double.
    const std::pair<const char *, double> cases[] = {
        {"3,5", 3.5},
        {"  3,5  ", 3.5},
        {"3.5", 3.5},
        {"-2", -2},
        {"+7", 7},
        {"12", 12},
        {"0", 0},
        {".5", 0.5},
        {"5.", 5},
        {",25", 0.25},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {"-1,5e2", -150},
        {"\t4\n", 4},
        {"007", 7},
        // Not numbers.
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"1,234", 1.234},
        {"1.234,5", 0},
        {"1 234", 0},
        {"12abc", 0},
        {"-", 0},
        {".", 0},
        {"e5", 0},
        {"1e", 0},
        {"--1", 0},
        {"€5", 0},
        {"5€", 0},
        // What the C and Qt readers take but a typed amount never is.
        {"inf", 0},
        {"-inf", 0},
        {"infinity", 0},
        {"nan", 0},
        {"NaN", 0},
        {"0x10", 0},
        {"0x1p3", 0},
        {"1e400", 0},
        {"-1e400", 0},
        // Digits of other scripts are not read.
        {"৩", 0},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseNum(QString::fromUtf8(text)), expected) << "\"" << text << "\"";
}

} // namespace

#include <QDateTime>

TEST(PrefillStr, TwoDecimalsWhenExactElseTheShortestText)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // Two decimals when they read back exactly, as 12.5 gives "12.50". Otherwise the shortest
    // exact text is used, as 3.125 stays "3.125" and 0.1 + 0.2 becomes "0.30000000000000004".
    const Case cases[] = {{12.5, "12.50"},
                          {3, "3.00"},
                          {3.125, "3.125"},
                          {0.005, "0.005"},
                          {-2.5, "-2.50"},
                          {-0.125, "-0.125"},
                          {0, "0.00"},
                          {-0.0, "0.00"},
                          {1e15, "1000000000000000.00"},
                          {0.1 + 0.2, "0.30000000000000004"}};
    for (const Case &c : cases) {
        const QString t = prefillStr(c.value);
        EXPECT_EQ(t, QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(parseNum(t), c.value) << c.text;
    }
}

TEST(ParsePointNum, OnlyAPointAndOnlyFiniteNumbers)
{
    // Returns an optional that is empty unless the text is a finite number written with a point,
    // so "2,5" fails here though parseNum reads it.
    EXPECT_EQ(parsePointNum(QStringLiteral(" 2.5 ")), 2.5);
    EXPECT_EQ(parsePointNum(QStringLiteral("-5")), -5.0);
    for (const char *bad : {"2,5", "", " ", "inf", "nan", "1e400", "abc", "1.2.3", "0x10"})
        EXPECT_FALSE(parsePointNum(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(DayBounds, TheEndAdmitsEveryTextOfTheDay)
{
    const QDate d(2026, 3, 31);
    EXPECT_EQ(dayStartText(d), QStringLiteral("2026-03-31T00:00:00.000"));
    // The bounds are compared as strings, so the end must sort at or above every time text of the
    // day. That includes six fractional digits, which sort after a three-digit ".999".
    const QString end = dayEndText(d);
    for (const char *inside : {"2026-03-31T23:59:59", "2026-03-31T23:59:59.500", "2026-03-31T23:59:59.999999",
                               "2026-03-31T00:00:00.000"})
        EXPECT_LE(QString::fromLatin1(inside), end) << inside;
    // It must also sort below the next midnight, so the pair selects exactly one day.
    EXPECT_GT(QStringLiteral("2026-04-01T00:00:00.000"), end);
    EXPECT_GE(QStringLiteral("2026-03-31T00:00:00.000"), dayStartText(d));
    EXPECT_LT(QStringLiteral("2026-03-30T23:59:59.999999"), dayStartText(d));
}
