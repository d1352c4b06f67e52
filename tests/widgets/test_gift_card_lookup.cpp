/*
 * Drives the gift card look-up dialog through its child widgets, found by object name. SetUp
 * stores three cards, opens the dialog with showGiftCardLookup and keeps the future that the
 * dialog answers with the chosen card, or nullopt when it is cancelled. The helpers type a code,
 * start a look-up and read the result. lookUpWithEnter treats the action button being enabled
 * again as the end of a look-up. The tests pin down trimming, exact case-sensitive matching, that
 * a deactivated card is never found, and that any edit resets the dialog.
 */
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "test_support.h"
#include "widgets/gift_card_lookup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::await;
using testsupport::waitFor;

namespace {

class GiftCardLookupTest : public ::testing::Test
{
public:
    testsupport::TempDir tmp;
    // Members are built in declaration order and destroyed in reverse, so tmp exists before the
    // database file is made inside it and outlives the database.
    AppDb db{tmp.path("korvanta.db")};
    QWidget host;
    // Set by SetUp; it resolves once the dialog closes, holding the chosen card or nullopt.
    QFuture<std::optional<GiftCard>> answer;
    GiftCardLookupDialog *dialog = nullptr;

    void SetUp() override
    {
        // The mixed case and the hyphen in this code are what the case tests in
        // CodesThatFindNothing rely on.
        await(db.issueGiftCard(QStringLiteral("GC-Ab12"), std::nullopt, QString(), 25));
        // A card with a balance of 0, used to show that an empty card is still found and can be
        // chosen.
        await(db.issueGiftCard(QStringLiteral("EMPTY0"), std::nullopt, QString(), 0));
        // The returned id is passed to deactivateGiftCard, so OLD1 exists in the database but is
        // expected never to be found.
        const qint64 old = await(db.issueGiftCard(QStringLiteral("OLD1"), std::nullopt, QString(), 10));
        await(db.deactivateGiftCard(old));
        host.resize(800, 600);
        // Children of a hidden window never report isVisible as true, so the host must be shown
        // for the visibility checks below.
        host.show();
        answer = showGiftCardLookup(&host, db);
        dialog = host.findChild<GiftCardLookupDialog *>();
        // A fatal failure in SetUp skips the test body, so the tests never use a null dialog.
        ASSERT_NE(dialog, nullptr);
    }

    // These look the widgets up again on each call and return nullptr if an object name no longer
    // matches.
    QLineEdit *field() const { return dialog->findChild<QLineEdit *>(QStringLiteral("giftCardCodeField")); }
    QPushButton *action() const { return dialog->findChild<QPushButton *>(QStringLiteral("giftCardAction")); }
    QLabel *error() const { return dialog->findChild<QLabel *>(QStringLiteral("giftCardError")); }
    QLabel *balance() const { return dialog->findChild<QLabel *>(QStringLiteral("giftCardBalance")); }

    void type(const QString &text) const
    {
        // Clearing first makes each call replace the code rather than append to it, which the loop
        // over misses depends on.
        field()->clear();
        QTest::keyClicks(field(), text);
    }
    // Runs the look-up with Enter and waits for its answer.
    void lookUpWithEnter() const
    {
        QTest::keyClick(field(), Qt::Key_Return);
        // Returns without failing if the wait times out, so the callers' own checks are what catch
        // a look-up that never ends.
        waitFor([this] { return action()->isEnabled(); });
    }
    bool showsNotFound() const
    {
        // Both conditions are needed: a hidden label can still hold the not-found text from an
        // earlier look-up.
        return error()->isVisible() && error()->text() == L10n::t(QStringLiteral("giftCardNotFound"));
    }
};

} // namespace

TEST_F(GiftCardLookupTest, FindsTheCardWithBlanksAroundItsCode)
{
    // Focus starts in the code field, so typing needs no click first.
    EXPECT_EQ(dialog->focusWidget(), field());
    EXPECT_EQ(action()->text(), L10n::t(QStringLiteral("lookUp")));
    type(QStringLiteral("  GC-Ab12 "));
    EXPECT_EQ(field()->text(), QStringLiteral("  GC-Ab12 ")); // kept as typed, case included
    QTest::mouseClick(action(), Qt::LeftButton);
    // ASSERT rather than EXPECT, so a look-up that finds nothing stops here instead of clicking on
    // into the wrong state.
    ASSERT_TRUE(waitFor([this] { return balance()->isVisible(); }));
    EXPECT_FALSE(error()->isVisible());
    // The balance line is the localised "balance" word, a colon and a space, then the amount from
    // money.
    EXPECT_EQ(balance()->text(), L10n::t(QStringLiteral("balance")) + QStringLiteral(": ") + money(25));
    EXPECT_EQ(action()->text(), L10n::t(QStringLiteral("useThisCard")));
    // After a find, the same button now chooses the card and closes the dialog.
    QTest::mouseClick(action(), Qt::LeftButton);
    const std::optional<GiftCard> card = await(answer);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->code, QStringLiteral("GC-Ab12"));
    EXPECT_DOUBLE_EQ(card->balance, 25);
}

TEST_F(GiftCardLookupTest, CodesThatFindNothing)
{
    // Each entry must miss: empty, blanks only, the code with other letter cases, the code one
    // character short, and the deactivated OLD1.
    const QStringList misses = {QString(),
                                QStringLiteral("   "),
                                QStringLiteral("GC-AB12"),
                                QStringLiteral("gc-ab12"),
                                QStringLiteral("GC-Ab1"),
                                QStringLiteral("OLD1")};
    for (const QString &code : misses) {
        SCOPED_TRACE(code.toStdString());
        type(code);
        lookUpWithEnter();
        EXPECT_TRUE(showsNotFound());
        EXPECT_FALSE(balance()->isVisible());
        EXPECT_EQ(action()->text(), L10n::t(QStringLiteral("lookUp")));
    }
    // Cancel answers nullopt even after several failed look-ups.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("giftCardCancel")), Qt::LeftButton);
    EXPECT_EQ(await(answer), std::nullopt);
}

TEST_F(GiftCardLookupTest, ACardWithNoBalanceCanBeChosen)
{
    type(QStringLiteral("EMPTY0"));
    lookUpWithEnter();
    ASSERT_TRUE(balance()->isVisible());
    QTest::mouseClick(action(), Qt::LeftButton);
    const auto card = await(answer);
    ASSERT_TRUE(card.has_value());
    EXPECT_DOUBLE_EQ(card->balance, 0);
}

TEST_F(GiftCardLookupTest, EditingAfterAFindStartsOver)
{
    type(QStringLiteral("GC-Ab12"));
    lookUpWithEnter();
    ASSERT_TRUE(balance()->isVisible());
    // Appending "x" makes "GC-Ab12x", which both hides the balance and, when looked up, misses.
    QTest::keyClicks(field(), QStringLiteral("x"));
    EXPECT_FALSE(balance()->isVisible());
    EXPECT_EQ(action()->text(), L10n::t(QStringLiteral("lookUp")));
    lookUpWithEnter();
    EXPECT_TRUE(showsNotFound());
    // Backspace takes the code back to "GC-Ab12", so the next look-up finds the card again.
    QTest::keyClick(field(), Qt::Key_Backspace); // an edit also clears the error
    EXPECT_FALSE(error()->isVisible());
    // Enter looks up again even after a card was found.
    lookUpWithEnter();
    ASSERT_TRUE(balance()->isVisible());
    // Enter repeats the look-up instead of choosing the card; the cancel below still answers
    // nullopt, which shows that no card was chosen.
    lookUpWithEnter();
    EXPECT_TRUE(balance()->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("giftCardCancel")), Qt::LeftButton);
    EXPECT_EQ(await(answer), std::nullopt);
}
