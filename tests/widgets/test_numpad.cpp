/*
 * Tests the numeric keypad dialog that showNumpad opens over a host, with a title, a starting
 * value and optional quick amounts. It answers a future with the saved number, or nullopt when
 * cancelled. Keypad opens one dialog per instance and presses its buttons by object name. The
 * tests cover how numpadText formats numbers, a table of editing rules, quick amounts, cancelling,
 * typing on the keyboard, deleting the host, and the decimal separator in several languages.
 */
#include "text/l10n.h"
#include "test_support.h"
#include "widgets/numpad.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each Keypad has its own host and dialog, so cases in a loop do not share state.
struct Keypad
{
    QWidget host;
    QFuture<std::optional<double>> answer;
    NumpadDialog *dialog = nullptr;

    explicit Keypad(double initial, const QList<double> &quick = {})
    {
        host.resize(800, 600);
        host.show();
        answer = showNumpad(&host, QStringLiteral("Quantity"), initial, quick);
        // Can be null if no dialog was made; EditingRules asserts against that before pressing.
        dialog = host.findChild<NumpadDialog *>();
    }
    QString display() const { return dialog->findChild<QLabel *>(QStringLiteral("numpadDisplay"))->text(); }
    void click(const QString &name) const
    {
        auto *b = dialog->findChild<QPushButton *>(name);
        // A fatal assert inside a helper returns only from click, so the caller's loop goes on.
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Keys by their labels: "." is the point, "<" the backspace key.
    void press(const QString &keys) const
    {
        // For example "1.2<" presses numpadKey_1, numpadKey_dot, numpadKey_2, then
        // numpadBackspace.
        for (QChar k : keys) {
            if (k == QLatin1Char('<'))
                click(QStringLiteral("numpadBackspace"));
            else if (k == QLatin1Char('.'))
                click(QStringLiteral("numpadKey_dot"));
            else
                click(QStringLiteral("numpadKey_") + k);
        }
    }
    // Blocks until the dialog answers, so call it only after saving or cancelling.
    std::optional<double> result() { return testsupport::await(answer); }
};

} // namespace

TEST(Numpad, TextOfNumbers)
{
    // Zero becomes empty text, whole numbers have no decimals, other values get two decimals:
    // 2.345 rounds to "2.35".
    EXPECT_EQ(numpadText(0), QString());
    EXPECT_EQ(numpadText(7.5), QStringLiteral("7.50"));
    EXPECT_EQ(numpadText(12), QStringLiteral("12"));
    EXPECT_EQ(numpadText(-3), QStringLiteral("-3"));
    EXPECT_EQ(numpadText(2.345), QStringLiteral("2.35"));
}

TEST(Numpad, EditingRules)
{
    struct Case
    {
        double initial;
        QString keys;
        QString shown;
        double saved;
    };
    // Traces: 12.5 shows "12.50", and "1" changes nothing because two decimals are already there;
    // "<<" removes 0 and 5, leaving "12." saved as 12; "05" drops the leading 0; "1..2" ignores
    // the second point; "<<" on 0 still shows "0"; -4 then "2" gives "-42".
    const QList<Case> cases = {
        {0, {}, QStringLiteral("0"), 0},
        {0, QStringLiteral("5"), QStringLiteral("5"), 5},
        {0, QStringLiteral("05"), QStringLiteral("5"), 5},
        {12.5, {}, QStringLiteral("12.50"), 12.5},
        {12.5, QStringLiteral("1"), QStringLiteral("12.50"), 12.5},
        {12.5, QStringLiteral("<<"), QStringLiteral("12."), 12},
        {12.5, QStringLiteral("<<7"), QStringLiteral("12.7"), 12.7},
        {0, QStringLiteral("."), QStringLiteral("."), 0},
        {0, QStringLiteral("1.234"), QStringLiteral("1.23"), 1.23},
        {0, QStringLiteral("1..2"), QStringLiteral("1.2"), 1.2},
        {0, QStringLiteral("<<"), QStringLiteral("0"), 0},
        {0, QStringLiteral("0.5"), QStringLiteral("0.5"), 0.5},
        {3, {}, QStringLiteral("3"), 3},
        {2.345, {}, QStringLiteral("2.35"), 2.35},
        {-4, QStringLiteral("2"), QStringLiteral("-42"), -42},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 then %2").arg(c.initial).arg(c.keys).toStdString());
        Keypad pad(c.initial);
        ASSERT_NE(pad.dialog, nullptr);
        pad.press(c.keys);
        EXPECT_EQ(pad.display(), c.shown);
        pad.click(QStringLiteral("numpadSave"));
        std::optional<double> v = pad.result();
        ASSERT_TRUE(v.has_value());
        EXPECT_DOUBLE_EQ(*v, c.saved);
    }
}

TEST(Numpad, QuickAmountReplacesTheDisplay)
{
    Keypad pad(12.5, {10, 30, 7.5});
    // numpadQuick_1 is the second amount, 30; it replaces the display instead of adding to it.
    pad.click(QStringLiteral("numpadQuick_1"));
    EXPECT_EQ(pad.display(), QStringLiteral("30"));
    pad.press(QStringLiteral("5"));
    // Digits after a quick amount are appended to it: 30 then 5 makes 305.
    EXPECT_EQ(pad.display(), QStringLiteral("305"));
    EXPECT_EQ(pad.dialog->findChild<QPushButton *>(QStringLiteral("numpadQuick_2"))->text(),
              QStringLiteral("7.50"));
    pad.click(QStringLiteral("numpadSave"));
    EXPECT_EQ(pad.result(), std::optional<double>(305));
}

TEST(Numpad, NoQuickAmountsByDefault)
{
    Keypad pad(1);
    // Without quick amounts, not even the first quick button exists.
    EXPECT_EQ(pad.dialog->findChild<QPushButton *>(QStringLiteral("numpadQuick_0")), nullptr);
}

TEST(Numpad, CancelAndEscapeAnswerNothing)
{
    {
        Keypad pad(3);
        pad.press(QStringLiteral("9"));
        // Cancel answers nullopt even after the display was edited.
        pad.click(QStringLiteral("numpadCancel"));
        EXPECT_EQ(pad.result(), std::nullopt);
    }
    {
        Keypad pad(3);
        QTest::keyClick(pad.dialog, Qt::Key_Escape);
        EXPECT_EQ(pad.result(), std::nullopt);
    }
}

TEST(Numpad, KeyboardTyping)
{
    Keypad pad(0);
    // The letter x is ignored; digits and the point are typed as on the keypad.
    QTest::keyClicks(pad.dialog, QStringLiteral("12.3x4"));
    EXPECT_EQ(pad.display(), QStringLiteral("12.34"));
    QTest::keyClick(pad.dialog, Qt::Key_Backspace);
    EXPECT_EQ(pad.display(), QStringLiteral("12.3"));
    QTest::keyClick(pad.dialog, Qt::Key_Return);
    EXPECT_EQ(pad.result(), std::optional<double>(12.3));
}

TEST(Numpad, ClosingTheScreenAnswersNothing)
{
    auto *host = new QWidget;
    host->show();
    // Deleting the host while the dialog is open still finishes the future, with nullopt.
    auto answer = showNumpad(host, QStringLiteral("Count"), 2);
    delete host;
    EXPECT_EQ(testsupport::await(answer), std::nullopt);
}

// The keypad writes the decimal separator as the interface writes amounts ("11,72" beside
// "11,72 €" in Italian) and reads both separators from the keyboard in every language.
TEST(Numpad, ShowsTheInterfacesSeparatorAndReadsBoth)
{
    struct Restore
    {
        // Runs when the test leaves, even through a fatal assert, so later tests start in English.
        ~Restore() { L10n::setLanguage(QStringLiteral("en")); }
    } restore;
    const struct
    {
        const char *language;
        QChar separator;
    } languages[] = {{"en", '.'}, {"it", ','}, {"bn", '.'}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.language);
        L10n::setLanguage(QString::fromLatin1(l.language));
        const QString sep(l.separator);
        {
            Keypad pad(11.72, {11.72, 20, 30, 50});
            // The starting value and the quick amount 11.72 use the current language's separator,
            // and so does the label of the point key.
            EXPECT_EQ(pad.display(), "11" + sep + "72");
            EXPECT_EQ(pad.dialog->findChild<QPushButton *>(QStringLiteral("numpadQuick_0"))->text(),
                      "11" + sep + "72");
            EXPECT_EQ(pad.dialog->findChild<QPushButton *>(QStringLiteral("numpadKey_dot"))->text(), sep);
            pad.click(QStringLiteral("numpadSave"));
            EXPECT_EQ(pad.result(), std::optional<double>(11.72));
        }
        // Both the point and the comma are read as the separator in each language.
        for (const char *typed : {"3.5", "3,5"}) {
            SCOPED_TRACE(typed);
            Keypad pad(0);
            QTest::keyClicks(pad.dialog, QString::fromLatin1(typed));
            EXPECT_EQ(pad.display(), "3" + sep + "5");
            // The display already has a separator, so neither of these is taken.
            QTest::keyClicks(pad.dialog, QStringLiteral(",."));
            EXPECT_EQ(pad.display(), "3" + sep + "5") << "one separator at most";
            QTest::keyClick(pad.dialog, Qt::Key_Return);
            EXPECT_EQ(pad.result(), std::optional<double>(3.5));
        }
        {
            Keypad pad(0);
            // press clicks numpadKey_dot for ".", whatever its label shows.
            pad.press(QStringLiteral("7.25"));
            EXPECT_EQ(pad.display(), "7" + sep + "25");
            pad.click(QStringLiteral("numpadSave"));
            EXPECT_EQ(pad.result(), std::optional<double>(7.25));
        }
    }
}
