#include "data/document_numbering.h"

#include <gtest/gtest.h>

TEST(DocumentNumbering, NumbersArePaddedToFourDigitsAndGrowPastThem)
{
    EXPECT_EQ(documentNumber(QStringLiteral("INV"), 1), QStringLiteral("INV-0001"));
    EXPECT_EQ(documentNumber(QStringLiteral("INV"), 12345), QStringLiteral("INV-12345"));
    EXPECT_EQ(documentNumber(QString(), 7), QStringLiteral("-0007"));
    EXPECT_EQ(documentNumber(QStringLiteral("R"), kLargestCounter), QStringLiteral("R-9223372036854775807"));
}

TEST(DocumentNumbering, TheNextNumberIsAboveWhatWasGivenAndWhatIsOnFile)
{
    const std::optional<qint64> none;
    const struct
    {
        qint64 counter;
        std::optional<qint64> highestOnFile;
        std::optional<qint64> next;
    } cases[] = {
        {1, none, 1},
        {0, none, 1}, // a counter below 1 (a hand edit) starts at 1
        {-5, none, 1},
        {9, 3, 9},  // a number given and deleted since is not given again
        {3, 9, 10}, // another program wrote since the settings were read
        {3, 3, 4},
        {1, 0, 1},
        {1, kLargestCounter - 1, kLargestCounter},
        {1, kLargestCounter, none}, // the last number is on file: none is left
        {kLargestCounter, kLargestCounter, none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.counter << " / " << c.highestOnFile.value_or(-1));
        EXPECT_EQ(nextCounter(c.counter, c.highestOnFile), c.next);
    }
}

TEST(DocumentNumbering, TheCounterGoesOnFromTheLargerOfMemoryAndStoreAndStopsAtItsLargest)
{
    EXPECT_EQ(counterToGoOnFrom(5, std::nullopt), 5);
    EXPECT_EQ(counterToGoOnFrom(5, 8), 8);
    EXPECT_EQ(counterToGoOnFrom(8, 5), 8);
    EXPECT_EQ(counterToGoOnFrom(0, std::nullopt), 1);
    EXPECT_EQ(counterToGoOnFrom(-3, -7), 1);

    EXPECT_EQ(counterAfter(1), 2);
    EXPECT_EQ(counterAfter(kLargestCounter - 1), kLargestCounter);
    EXPECT_EQ(counterAfter(kLargestCounter), kLargestCounter);
}
