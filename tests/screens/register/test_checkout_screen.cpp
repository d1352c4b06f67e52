/*
 * Drives CheckoutScreen the way a cashier would. Each test opens it with a total, a tab flag and
 * an optional map of seat amounts, presses its buttons by object name, and answers the keypad,
 * gift card, tip and split sheets that open as separate windows. It then reads the pending
 * payments or the future the screen hands back. The future is taken right after construction, so a
 * test can still await it once the screen has gone. A sheet's answer reaches the screen
 * asynchronously, so each step waits for the sheet to close and its answer to arrive before the
 * next assertion.
 */
#include "answers_delivered.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "modal_helpers.h"
#include "reference/payment_method.h"
#include "screens/register/checkout_screen.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "widgets/gift_card_lookup.h"
#include "widgets/numpad.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class CheckoutScreenTest : public ::testing::Test
{
public:
    // Declared first because db and settings are built from paths inside it, and members are
    // constructed in declaration order.
    TempDir tmp;
    AppDb db{tmp.path("korvanta.db")};
    ActiveStaffSession session;
    AppSettings settings{tmp.path("settings.ini")};
    // Turns null when the screen deletes itself, as Back makes it do; TearDown then deletes a null
    // pointer, which does nothing.
    QPointer<CheckoutScreen> screen;
    QFuture<std::optional<sales::CheckoutResult>> result;

    // Overwrites screen without deleting the one before, so a test that opens twice deletes the
    // previous screen itself, as AMessageNeverCoversConfirm does. In these tests seats maps a seat
    // number to that seat's share of the total.
    void open(double total, bool isTab = false, const QMap<qint64, double> &seats = {})
    {
        screen = new CheckoutScreen(db, session, settings, total, isTab, seats);
        // Taken before show, so the future is held by the fixture even after the screen is
        // destroyed, and BackAnswersNone can still await it.
        result = screen->result();
        screen->resize(1000, 760);
        screen->show();
    }
    void TearDown() override { delete screen.data(); }

    // Waits for the keypad window by name; the cast yields null when none opened in time, which
    // each caller asserts against.
    NumpadDialog *numpad() const { return qobject_cast<NumpadDialog *>(waitForWindow("numpadDialog")); }
    void answer(NumpadDialog *pad, const QString &text)
    {
        // The keypad opens with a suggested amount (15, 20 or 6 in these tests), so it is emptied
        // with backspace before the new text is tapped one character at a time. A failed ASSERT
        // here returns from this helper only, and the calling test goes on.
        ASSERT_NE(pad, nullptr);
        while (!pad->buffer().isEmpty())
            pad->backspace();
        for (QChar c : text)
            pad->tap(QString(c));
        ASSERT_TRUE(clickChild(pad, "numpadSave"));
        // Waits until the keypad has closed and its amount has reached the screen, so the caller
        // can read pending() straight away.
        ASSERT_TRUE(closedAndAnswered("numpadDialog"));
    }
    // Looks the card up and uses it; answers the keypad that follows.
    NumpadDialog *useCard(const QString &code)
    {
        // Each failure returns nullptr, so the caller's ASSERT_NE stops the test at that point.
        if (!clickChild(screen, "checkoutMethod_gift_card"))
            return nullptr;
        QWidget *lookup = waitForWindow("giftCardLookupDialog");
        if (!lookup)
            return nullptr;
        typeInto(lookup, "giftCardCodeField", code, true);
        // The balance shows once the code has been looked up; only then does the action button
        // have a card to use. The wait's result is not checked here, and a keypad that never opens
        // shows up as nullptr instead.
        waitFor([&] { return lookup->findChild<QLabel *>("giftCardBalance")->isVisible(); });
        clickChild(lookup, "giftCardAction");
        return numpad();
    }
    // Amount of the i-th pending payment; callers check pending().size() first, since at() needs a
    // valid index.
    double pending(int i) const { return screen->pending().at(i).amount; }
};

} // namespace

TEST_F(CheckoutScreenTest, AGiftCardPaysAtMostWhatItHoldsOverAllItsPayments)
{
    // A card holding 15 against a total of 40: the keypad should start from the smaller of the
    // two, 15.
    const qint64 card = await(db.issueGiftCard(QStringLiteral("GC15"), {}, QString(), 15));
    open(40);
    NumpadDialog *pad = useCard("GC15");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->windowTitle(), L10n::t("paymentGiftCard") + " — GC15");
    EXPECT_EQ(pad->buffer(), "15") << "the smaller of the card and what remains";
    EXPECT_EQ(pad->findChild<QPushButton *>("numpadQuick_0"), nullptr) << "no quick amounts for a card";
    // 30 asks for more than the card holds, and the pending payment is cut back to 15.
    answer(pad, "30");
    ASSERT_EQ(screen->pending().size(), 1);
    EXPECT_EQ(pending(0), 15);
    EXPECT_EQ(screen->pending().at(0).giftCardId, OptId(card));
    EXPECT_EQ(screen->pending().at(0).label, "GC15");

    // The same card again: it has nothing left, so the shop is not promised 30 from a card of 15.
    pad = useCard("GC15");
    ASSERT_NE(pad, nullptr);
    // The first pending payment already uses all 15 on the card, so there is nothing left to
    // suggest and the buffer starts empty.
    EXPECT_EQ(pad->buffer(), "");
    answer(pad, "10");
    ASSERT_EQ(screen->pending().size(), 2);
    // The 10 typed is cut to what the card still holds after the first payment: 15 − 15 = 0.
    EXPECT_EQ(pending(1), 0);
    ASSERT_TRUE(clickChild(screen, "checkoutConfirm"));
    // Blocks until the screen answers Confirm; the optional is empty when the checkout is left
    // with Back, as BackAnswersNone shows.
    const auto r = await(result);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->payments.size(), 1) << "a payment of 0 is not stored";
    EXPECT_EQ(r->payments[0].amount, 15);
    EXPECT_EQ(r->payments[0].giftCardId, OptId(card));
}

TEST_F(CheckoutScreenTest, QuickAmountsFromTheRemainingCents)
{
    // 32.20 less the card's 12.20 leaves 20.00 to pay, the figure the cash keypad then starts
    // from.
    open(32.20);
    ASSERT_TRUE(clickChild(screen, "checkoutMethod_card"));
    answer(numpad(), "12.2");
    ASSERT_TRUE(clickChild(screen, "checkoutMethod_cash"));
    NumpadDialog *pad = numpad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->buffer(), "20");
    // Two quick amounts only, 20 and 50, for a remainder of 20; no third button exists.
    EXPECT_EQ(pad->findChild<QPushButton *>("numpadQuick_0")->text(), "20");
    EXPECT_EQ(pad->findChild<QPushButton *>("numpadQuick_1")->text(), "50");
    EXPECT_EQ(pad->findChild<QPushButton *>("numpadQuick_2"), nullptr);
    // Cash 20 covers the remaining 20.00 exactly, so neither the Remaining nor the Change label
    // shows.
    answer(pad, "20");
    EXPECT_FALSE(screen->findChild<QLabel *>("checkoutRemaining")->isVisible());
    EXPECT_FALSE(screen->findChild<QLabel *>("checkoutChange")->isVisible());

    // A pending payment can be removed again.
    ASSERT_TRUE(waitFor([&] {
        // The wait lasts until the remove button is shown and laid out with a width, so the click
        // has something to land on.
        auto *remove = screen->findChild<QAbstractButton *>("checkoutRemove_0");
        return remove && remove->isVisible() && remove->width() > 0;
    }));
    // Index 0 is the card payment of 12.20, made first; the cash 20 stays, 12.20 is again to pay,
    // so Remaining shows once more.
    ASSERT_TRUE(clickChild(screen, "checkoutRemove_0"));
    ASSERT_TRUE(waitFor([&] { return screen->pending().size() == 1; }));
    EXPECT_EQ(pending(0), 20);
    EXPECT_TRUE(screen->findChild<QLabel *>("checkoutRemaining")->isVisible());
}

TEST_F(CheckoutScreenTest, CustomTipAndNoTip)
{
    open(40);
    // tipOption_2 is 15 % here: 40 × 0.15 = 6, and the grand total becomes 40 + 6 = 46.
    ASSERT_TRUE(clickChild(screen, "checkoutTip"));
    ASSERT_TRUE(clickChild(waitForWindow("tipSheet"), "tipOption_2"));
    ASSERT_TRUE(waitFor([&] { return screen->tip() == 6; })) << "15 % of 40";
    EXPECT_EQ(screen->findChild<QLabel *>("checkoutGrandTotal")->text(), money(46));
    ASSERT_TRUE(clickChild(screen, "checkoutTip"));
    ASSERT_TRUE(clickChild(waitForWindow("tipSheet"), "tipCustom"));
    NumpadDialog *pad = numpad();
    ASSERT_NE(pad, nullptr);
    // The custom keypad starts from the tip already in force, 6, which 2.5 then replaces.
    EXPECT_EQ(pad->buffer(), "6");
    answer(pad, "2.5");
    EXPECT_EQ(screen->tip(), 2.5);
    ASSERT_TRUE(clickChild(screen, "checkoutTip"));
    // tipOption_0 sets no tip, bringing the tip back to 0.
    ASSERT_TRUE(clickChild(waitForWindow("tipSheet"), "tipOption_0"));
    ASSERT_TRUE(waitFor([&] { return screen->tip() == 0; }));
}

TEST_F(CheckoutScreenTest, SplitEvenlyAndBySeat)
{
    // A tab of 40 whose two seats owe 30 and 10.
    open(40, true, {{1, 30}, {2, 10}});
    ASSERT_TRUE(clickChild(screen, "checkoutTip"));
    // tipOption_1 is 10 %: 40 × 0.10 = 4, so 44 is to be paid in all.
    ASSERT_TRUE(clickChild(waitForWindow("tipSheet"), "tipOption_1"));
    ASSERT_TRUE(waitFor([&] { return screen->tip() == 4; }));

    ASSERT_TRUE(clickChild(screen, "checkoutSplit"));
    ASSERT_TRUE(clickChild(waitForWindow("splitDialog"), "splitBySeat"));
    // The 44 is shared in proportion to each seat's amount: 30/40 × 44 = 33 and 10/40 × 44 = 11.
    ASSERT_TRUE(waitFor([&] { return screen->pending().size() == 2; }));
    EXPECT_DOUBLE_EQ(pending(0), 33);
    EXPECT_DOUBLE_EQ(pending(1), 11);

    ASSERT_TRUE(clickChild(screen, "checkoutSplit"));
    ASSERT_TRUE(clickChild(waitForWindow("splitDialog"), "splitEvenly"));
    NumpadDialog *pad = numpad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->windowTitle(), L10n::t("numberOfWays"));
    // The count starts at 2; choosing 3 replaces the two seat payments with three of 44 / 3 ≈
    // 14.67 each.
    EXPECT_EQ(pad->buffer(), "2");
    answer(pad, "3");
    ASSERT_EQ(screen->pending().size(), 3);
    EXPECT_DOUBLE_EQ(pending(0), 44.0 / 3);

    // A mistyped count leaves the payments as they are.
    ASSERT_TRUE(clickChild(screen, "checkoutSplit"));
    ASSERT_TRUE(clickChild(waitForWindow("splitDialog"), "splitEvenly"));
    // A count of 100000 is refused, and pending() keeps its three payments.
    answer(numpad(), "100000");
    EXPECT_EQ(screen->pending().size(), 3);
}

TEST_F(CheckoutScreenTest, SplitBySeatNeedsTwoSeats)
{
    // A single seat leaves nothing to split by seat, so a toast asks for seats and no payment is
    // added.
    open(40, true, {{1, 30}});
    ASSERT_TRUE(clickChild(screen, "checkoutSplit"));
    ASSERT_TRUE(clickChild(waitForWindow("splitDialog"), "splitBySeat"));
    ASSERT_TRUE(waitFor([&] {
        auto *t = screen->findChild<QLabel *>("toast");
        return t && t->text() == L10n::t("assignSeatsFirst");
    }));
    EXPECT_TRUE(screen->pending().isEmpty());
}

// The message stands above Confirm at any window size, also after the window changes size
// while it shows, so the cashier can read it and still press Confirm.
TEST_F(CheckoutScreenTest, AMessageNeverCoversConfirm)
{
    // From the default size down to 480 × 360; each size gets a fresh screen, so no earlier layout
    // carries over.
    const QSize sizes[] = {{1000, 760}, {1024, 600}, {480, 360}};
    for (const QSize &size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        delete screen.data();
        // One seat only, so the split by seat below is refused with the toast that is then
        // measured.
        open(40, true, {{1, 30}});
        screen->resize(size);
        ASSERT_TRUE(clickChild(screen, "checkoutMethod_card"));
        // A card payment of 10 out of 40 enables Confirm, so the toast is checked against a button
        // the cashier could press.
        answer(numpad(), "10");
        ASSERT_TRUE(clickChild(screen, "checkoutSplit"));
        ASSERT_TRUE(clickChild(waitForWindow("splitDialog"), "splitBySeat"));
        QLabel *toast = nullptr;
        ASSERT_TRUE(waitFor([&] {
            toast = screen->findChild<QLabel *>("toast");
            return toast && toast->isVisible();
        }));
        auto *confirm = screen->findChild<QPushButton *>("checkoutConfirm");
        ASSERT_TRUE(confirm->isEnabled());
        // Rectangle of w in the screen's own coordinates, so the toast and Confirm, which have
        // different parents, can be compared.
        auto rectIn = [&](QWidget *w) {
            return QRect(w->mapTo(screen, QPoint(0, 0)), w->size());
        };
        EXPECT_FALSE(rectIn(toast).intersects(rectIn(confirm)));
        EXPECT_TRUE(screen->rect().contains(rectIn(toast)));
        // A bottom edge below the middle means the toast stays low rather than being moved to the
        // top to clear Confirm.
        EXPECT_GT(rectIn(toast).bottom(), screen->height() / 2) << "still near the bottom";

        // Shrunk while the toast is showing; at 1000 × 760 the window becomes 900 × 700.
        screen->resize(size.width() - 100, size.height() - 60);
        // Waits for the relayout: for 760 Confirm's bottom must come above 720, which it reaches
        // once laid out inside the new 700-pixel window, and only then is the overlap checked
        // again.
        ASSERT_TRUE(waitFor([&] { return confirm->y() + confirm->height() < size.height() - 40; }));
        EXPECT_FALSE(rectIn(toast).intersects(rectIn(confirm)));
    }
}

TEST_F(CheckoutScreenTest, BackAnswersNone)
{
    // Back after a payment: the screen destroys itself, the QPointer turns null, and the future
    // finishes without a value.
    open(40);
    ASSERT_TRUE(clickChild(screen, "checkoutMethod_card"));
    answer(numpad(), "40");
    ASSERT_TRUE(clickChild(screen, "checkoutBack"));
    ASSERT_TRUE(waitFor([&] { return screen.isNull(); }));
    EXPECT_FALSE(await(result).has_value());
}

// A cashier working by keyboard: Enter on a focused tip, method or remove button presses that
// button and records nothing; Enter in the keypad saves its amount; only Enter on Confirm confirms.
TEST_F(CheckoutScreenTest, EnterPressesTheFocusedButtonAndOnlyConfirmConfirms)
{
    open(42.30);
    // Enter on the button named `name`; a failure when there is no such button to press, so the
    // test stops where it is called.
    auto enterOn = [&](const QString &name) -> ::testing::AssertionResult {
        auto *b = screen->findChild<QAbstractButton *>(name);
        if (!b)
            return ::testing::AssertionFailure() << "no button " << name.toStdString();
        // A button not yet shown can't take focus, so the check waits for it to appear.
        if (!waitFor([&] { return b->isVisible(); }))
            return ::testing::AssertionFailure() << name.toStdString() << " is not shown";
        b->setFocus();
        // A button whose focus policy refuses the keyboard would leave focus elsewhere, and the
        // key would reach another widget.
        if (b->window()->focusWidget() != b)
            return ::testing::AssertionFailure() << name.toStdString() << " takes no focus";
        QTest::keyClick(b, Qt::Key_Return);
        return ::testing::AssertionSuccess();
    };

    // Cash 20 typed on the keypad and taken with Enter in it.
    ASSERT_TRUE(enterOn("checkoutMethod_cash"));
    NumpadDialog *pad = numpad();
    ASSERT_NE(pad, nullptr);
    // Emptied with Backspace key presses rather than backspace(), so the keypad's own keyboard
    // handling is exercised.
    while (!pad->buffer().isEmpty())
        QTest::keyClick(pad, Qt::Key_Backspace);
    QTest::keyClicks(pad, "20");
    // Key_Enter, the numeric keypad's Enter, while the rest of the test uses Return.
    QTest::keyClick(pad, Qt::Key_Enter);
    ASSERT_TRUE(closedAndAnswered("numpadDialog"));
    ASSERT_EQ(screen->pending().size(), 1);
    EXPECT_EQ(pending(0), 20);

    // Each method button opens its own step; Escape leaves it without a payment.
    for (const char *method : {"card", "mobile_wallet", "other"}) {
        ASSERT_TRUE(enterOn(QString("checkoutMethod_") + method));
        pad = numpad();
        ASSERT_NE(pad, nullptr) << method;
        // Each keypad is titled with the method's label, so a button that opened the wrong method
        // would show here.
        EXPECT_EQ(pad->windowTitle(), paymentMethodLabel(QString::fromLatin1(method)));
        QTest::keyClick(pad, Qt::Key_Escape);
        ASSERT_TRUE(closedAndAnswered("numpadDialog"));
    }
    ASSERT_TRUE(enterOn("checkoutMethod_gift_card"));
    QWidget *lookup = waitForWindow("giftCardLookupDialog");
    ASSERT_NE(lookup, nullptr);
    QTest::keyClick(lookup, Qt::Key_Escape);
    ASSERT_TRUE(closedAndAnswered("giftCardLookupDialog"));
    ASSERT_TRUE(enterOn("checkoutTip"));
    QWidget *tips = waitForWindow("tipSheet");
    ASSERT_NE(tips, nullptr);
    QTest::keyClick(tips, Qt::Key_Escape);
    ASSERT_TRUE(closedAndAnswered("tipSheet"));
    EXPECT_FALSE(result.isFinished()) << "no button but Confirm confirms";
    EXPECT_EQ(screen->pending().size(), 1);

    // Enter with no button focused does nothing either.
    screen->setFocus();
    QTest::keyClick(screen, Qt::Key_Return);
    EXPECT_FALSE(result.isFinished());

    // The remove button removes its payment; Space presses a button as well.
    ASSERT_TRUE(enterOn("checkoutRemove_0"));
    ASSERT_TRUE(waitFor([&] { return screen->pending().isEmpty(); }));
    auto *cash = screen->findChild<QAbstractButton *>("checkoutMethod_cash");
    cash->setFocus();
    QTest::keyClick(cash, Qt::Key_Space);
    // Space on cash opens the keypad just as Enter does; 20 is saved again so exactly one payment
    // stands.
    answer(numpad(), "20");
    ASSERT_EQ(screen->pending().size(), 1);
    EXPECT_FALSE(result.isFinished());

    // Only now may the result finish; the plain Return sent to the screen earlier did not.
    ASSERT_TRUE(enterOn("checkoutConfirm"));
    ASSERT_TRUE(waitFor([&] { return result.isFinished(); }));
    const auto r = result.result();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->payments.size(), 1);
    EXPECT_EQ(r->payments[0].method, "cash");
    EXPECT_EQ(r->payments[0].amount, 20);
}

// However a sheet over the checkout is closed (Save, Escape, Cancel, a choice), the keyboard is
// back on the control that opened it, so a stray Enter or Space opens that sheet again and
// never stores the sale with an amount still to collect. Confirm gets the keyboard only when
// the cashier moves to it, and then shows that it has it.
TEST_F(CheckoutScreenTest, AClosedSheetHandsTheKeyboardBackToWhatOpenedIt)
{
    await(db.issueGiftCard(QStringLiteral("GC5"), {}, QString(), 5));
    // A tab of 11.72 over two seats. The card's 5 and the gift card's 5 leave 11.72 − 5 − 5 =
    // 1.72, so Remaining still shows at the end.
    open(11.72, true, {{1, 6.0}, {2, 5.72}});
    // The widget holding the keyboard within the checkout's window.
    auto focused = [&] {
        return screen->window()->focusWidget();
    };
    auto escape = [](QWidget *w) {
        QTest::keyClick(w, Qt::Key_Escape);
    };
    // Turns an action on the keypad into a close step. The keypad is looked up when the step runs,
    // because it opens only after the step before it; close is copied because the step outlives
    // this call.
    auto keypad = [&](const std::function<void(NumpadDialog *)> &close) {
        return [this, close](QWidget *) {
            NumpadDialog *pad = numpad();
            ASSERT_NE(pad, nullptr);
            close(pad);
        };
    };
    // typed is copied for the same reason; answer() is reached through the captured this.
    auto saveKeypad = [&](const QString &typed) {
        return keypad([&, typed](NumpadDialog *p) { answer(p, typed); });
    };
    auto click = [](const char *name) {
        return [name](QWidget *w) {
            ASSERT_TRUE(clickChild(w, QString::fromLatin1(name)));
        };
    };
    // Runs a, then b, on the same sheet; a keypad step ignores the widget it is given and finds
    // the keypad itself.
    auto then = [](std::function<void(QWidget *)> a, std::function<void(QWidget *)> b) {
        return [a, b](QWidget *w) {
            a(w);
            b(w);
        };
    };
    // Shadows the fixture's useCard: the lookup is already open here, so this only types GC5 and
    // uses it, leaving its keypad to the next step.
    auto useCard = [&](QWidget *lookup) {
        typeInto(lookup, "giftCardCodeField", "GC5", true);
        ASSERT_TRUE(waitFor([&] { return lookup->findChild<QLabel *>("giftCardBalance")->isVisible(); }));
        ASSERT_TRUE(clickChild(lookup, "giftCardAction"));
    };
    // Each row gives the button that opens a sheet, the sheet's window name, a label for the trace
    // and how the sheet is closed. Rows run in order on one checkout, so payments saved by earlier
    // rows stay.
    const struct
    {
        const char *opener;
        const char *sheet;
        const char *how;
        std::function<void(QWidget *)> close;
    } steps[] = {
        // Card 5.00 of 11.72: Confirm can be pressed from here on, with 6.72 still to collect.
        {"checkoutMethod_card", "numpadDialog", "saved", saveKeypad("5")},
        {"checkoutMethod_other", "numpadDialog", "escaped", escape},
        {"checkoutMethod_cash", "numpadDialog", "cancelled", click("numpadCancel")},
        {"checkoutTip", "tipSheet", "escaped", escape},
        {"checkoutTip", "tipSheet", "no tip chosen", click("tipOption_0")},
        {"checkoutTip", "tipSheet", "custom keypad cancelled",
         then(click("tipCustom"),
              keypad([](NumpadDialog *p) { ASSERT_TRUE(clickChild(p, "numpadCancel")); }))},
        {"checkoutTip", "tipSheet", "custom keypad escaped",
         then(click("tipCustom"), keypad([](NumpadDialog *p) { QTest::keyClick(p, Qt::Key_Escape); }))},
        {"checkoutMethod_gift_card", "giftCardLookupDialog", "escaped", escape},
        {"checkoutMethod_gift_card", "giftCardLookupDialog", "cancelled", click("giftCardCancel")},
        {"checkoutMethod_gift_card", "giftCardLookupDialog", "card keypad saved",
         then(useCard, saveKeypad("5"))},
        {"checkoutSplit", "splitDialog", "escaped", escape},
        {"checkoutSplit", "splitDialog", "evenly keypad cancelled",
         then(click("splitEvenly"),
              keypad([](NumpadDialog *p) { ASSERT_TRUE(clickChild(p, "numpadCancel")); }))},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(std::string(step.opener) + ", " + step.how);
        // Fetched before the click, to compare with the focus once the sheet has closed.
        auto *opener = screen->findChild<QAbstractButton *>(QString::fromLatin1(step.opener));
        ASSERT_NE(opener, nullptr);
        ASSERT_TRUE(clickChild(screen, QString::fromLatin1(step.opener)));
        QWidget *sheet = waitForWindow(QString::fromLatin1(step.sheet));
        ASSERT_NE(sheet, nullptr);
        step.close(sheet);
        ASSERT_TRUE(windowGone(QString::fromLatin1(step.sheet)));
        // On failure the message names the widget that has focus instead, or says nothing has it.
        ASSERT_TRUE(waitFor([&] { return focused() == opener; }))
            << "focus on " << (focused() ? qPrintable(focused()->objectName()) : "nothing");
        // A stray key presses the opener again, whose sheet then goes with Escape.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            SCOPED_TRACE(key);
            // Sent to whatever holds focus, which the wait above made the opener, so the same
            // sheet must open again.
            QTest::keyClick(focused(), key);
            QWidget *again = waitForWindow(QString::fromLatin1(step.sheet));
            ASSERT_NE(again, nullptr);
            QTest::keyClick(again, Qt::Key_Escape);
            ASSERT_TRUE(windowGone(QString::fromLatin1(step.sheet)));
            ASSERT_TRUE(waitFor([&] { return focused() == opener; }));
            EXPECT_FALSE(result.isFinished()) << "no sale stored";
        }
    }
    // The two payments saved by the rows, card 5 and gift card 5; the escaped and cancelled rows
    // added none.
    ASSERT_EQ(screen->pending().size(), 2);
    EXPECT_TRUE(screen->findChild<QLabel *>("checkoutRemaining")->isVisible());

    // Moving to Confirm with Tab shows a focus frame on it; Enter there confirms.
    auto *confirm = screen->findChild<QPushButton *>("checkoutConfirm");
    ASSERT_TRUE(confirm->isEnabled());
    // Tab moves focus only within the active window, so the window is activated and the wait lasts
    // until it is.
    screen->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == screen->window(); }));
    // A picture of Confirm without focus, compared with one taken after Tab reaches it.
    const QImage unfocused = confirm->grab().toImage();
    // Stops after 20 Tabs at most; the assert that follows says whether focus reached Confirm.
    for (int i = 0; i < 20 && QApplication::focusWidget() != confirm; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), confirm);
    EXPECT_NE(confirm->grab().toImage(), unfocused) << "Confirm shows that it has the keyboard";
    EXPECT_FALSE(result.isFinished());
    // Return on the focused Confirm is what confirms; the keys sent to other buttons earlier left
    // the result open.
    QTest::keyClick(confirm, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return result.isFinished(); }));
    const auto r = result.result();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->payments.size(), 2);
    // Payments keep the order they were saved in: the card first, the gift card second.
    EXPECT_EQ(r->payments[0].method, "card");
    EXPECT_DOUBLE_EQ(r->payments[0].amount, 5);
    EXPECT_EQ(r->payments[1].method, "gift_card");
    EXPECT_DOUBLE_EQ(r->payments[1].amount, 5);
}
