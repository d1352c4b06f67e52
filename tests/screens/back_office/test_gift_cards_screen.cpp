/*
 * Tests the gift card back-office screen by working its widgets, then checks the results with
 * direct SQL on the fixture's database. GiftCardsTest builds on StaffFixture: it adds a manager
 * who may manage gift cards and a cashier who may not, and signs the manager in. Each test seeds
 * cards through db calls or raw SQL, and then open() builds the screen and waits for its first
 * list. Seeding comes first because a card written later shows only after a reload. Helpers find
 * widgets by object name, and the loads counter lets a test wait until the screen rereads its list
 * after a write.
 */
#include "text/format.h"
#include "text/l10n.h"
#include "refused_entry.h"
#include "screens/back_office/gift_cards_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testsupport;

namespace {

class GiftCardsTest : public StaffFixture
{
public:
    // The settings file sits in the fixture's temporary directory, so settings do not carry over
    // between tests.
    AppSettings settings{tmp.path("settings.ini")};
    // Only the manager holds manageGiftCards; the permission test relies on the cashier lacking
    // it.
    Staff manager, cashier;
    std::unique_ptr<GiftCardsScreen> screen;
    // Tests copy this before an action and wait for it to grow, which shows the screen reread the
    // list after the write.
    int loads = 0;

    void SetUp() override
    {
        // The PIN 1111 is typed later when the permission test switches to this member.
        manager = addMember("Gina", "1111", {"manageGiftCards"});
        cashier = addMember("Carl", "2222", {"sell"});
        // With the manager signed in, issuing and deactivating need no prompt; the permission test
        // signs in the cashier before open().
        session.set(manager);
    }

    // Shows the screen and waits for its first list. (A read that answers at once is shown
    // before the constructor returns, so the first load is judged by what the list shows.)
    void open(int expected)
    {
        // The connection to loaded is made after construction, so a read that finishes inside the
        // constructor is never counted. That is why open() waits on cards() rather than on loads.
        screen = std::make_unique<GiftCardsScreen>(db, session, settings);
        QObject::connect(screen.get(), &GiftCardsScreen::loaded, screen.get(), [this] { ++loads; });
        screen->resize(900, 700);
        screen->show();
        // With expected 0, an empty cards() list also holds before any read arrives, so the
        // visible empty label is what shows the read finished.
        ASSERT_TRUE(waitFor([&] {
            return screen->cards().size() == expected &&
                   (expected > 0 || screen->findChild<QLabel *>("giftCardsEmpty")->isVisible());
        }));
    }

    // Clicks `button` until the window `name` opens: a click while the last action is still
    // being answered is ignored, as it should be.
    static QWidget *clickUntil(QWidget *parent, const char *button, const char *name)
    {
        // There are up to 20 tries with a 250 ms wait each, about five seconds in all. A missing
        // button ends the loop at once with null.
        for (int i = 0; i < 20; ++i) {
            if (!clickChild(parent, button))
                return nullptr;
            if (QWidget *w = waitForWindow(name, 250))
                return w;
        }
        return nullptr;
    }

    // Escape once the window has the keyboard, as it does for a user.
    static void escape(QWidget *window)
    {
        window->activateWindow();
        // The wait's result is ignored, so Escape is sent even if activation never happens within
        // 2 s.
        waitFor([&] { return QApplication::activeWindow() == window; }, 2000);
        QTest::keyClick(window, Qt::Key_Escape);
    }

    qint64 card(const QString &code, double amount)
    {
        // This writes through db directly, skipping the dialog, and returns the new card's id for
        // use with row() and openSheet().
        return await(db.issueGiftCard(code, manager.id, manager.name, amount));
    }

    // This counts every stored card, active or not.
    int cardCount() const { return int(sqlQuery(dbPath(), "SELECT id FROM gift_cards").size()); }

    QString toast() const
    {
        QString text;
        // When several toasts exist the last one found wins; with none the result is an empty
        // string.
        for (QLabel *l : screen->window()->findChildren<QLabel *>("toast"))
            text = l->text();
        return text;
    }
    // Deleting old toasts keeps one case's message from being read as the next case's.
    void clearToasts() const { qDeleteAll(screen->window()->findChildren<QLabel *>("toast")); }

    // Goes through the add button and the dialog with the texts as typed.
    void issue(const QString &code, const QString &amount)
    {
        // A single click could be ignored while the previous save is still being answered, hence
        // clickUntil.
        QWidget *dialog = clickUntil(screen.get(), "giftCardsAdd", "issueGiftCardDialog");
        ASSERT_NE(dialog, nullptr);
        auto *field = dialog->findChild<QLineEdit *>("issueCode");
        EXPECT_TRUE(waitFor([&] { return dialog->focusWidget() == field; })) << "the code is focused";
        dialog->findChild<QLineEdit *>("issueCode")->setText(code);
        dialog->findChild<QLineEdit *>("issueAmount")->setText(amount);
        ASSERT_TRUE(clickChild(dialog, "issueSave"));
        // The dialog closes on every Save here, including blank or taken codes that store nothing,
        // so the callers judge the outcome from the database and toasts.
        ASSERT_TRUE(windowGone("issueGiftCardDialog"));
    }

    QPushButton *row(qint64 id) const
    {
        // Row names carry the card's database id, so ids from card() or from explicit SQL ids find
        // the row.
        return screen->findChild<QPushButton *>(QString("giftCardRow_%1").arg(id));
    }
    QString rowText(qint64 id, const char *part) const { return row(id)->findChild<QLabel *>(part)->text(); }
    QWidget *openSheet(qint64 id) const
    {
        QTest::mouseClick(row(id), Qt::LeftButton);
        // A row click opens the ledger as its own window, found by object name.
        return waitForWindow("giftCardLedgerSheet");
    }
};

} // namespace

TEST_F(GiftCardsTest, IssuingFollowsTheCodeAndAmountRules)
{
    // OLD is deactivated before opening to show that an inactive card still holds its code.
    card("ABC", 10);
    const qint64 old = card("OLD", 4);
    await(db.deactivateGiftCard(old));
    open(2);

    // The cases run in order on one screen, so the taken XYZ case depends on the case before it
    // having stored XYZ.
    const struct
    {
        const char *code;
        const char *amount;
        const char *stored; // the code stored, or null when nothing is
        double balance;
        bool taken;
    } cases[] = {
        {"abc", "5", "abc", 5, false},       // letter case makes another code
        {"  XYZ  ", "7", "XYZ", 7, false},   // stored without the blanks
        {"XYZ", "1", nullptr, 0, true},      // ...and then taken
        {" OLD", "3", nullptr, 0, true},     // a deactivated card keeps its code
        {"DEC", "25,5", "DEC", 25.5, false}, // a decimal comma
        {"", "10", nullptr, 0, false},       // no code
        {"   ", "10", nullptr, 0, false},    // blanks only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        clearToasts();
        const int before = cardCount();
        const int loadsBefore = loads;
        issue(c.code, c.amount);
        if (c.stored) {
            // Waiting for a reload makes cards().first() reflect the new card rather than the list
            // from before.
            ASSERT_TRUE(waitFor([&] { return loads > loadsBefore; }));
            ASSERT_EQ(cardCount(), before + 1);
            // The highest id is the card just added.
            const auto rows = sqlQuery(dbPath(), "SELECT * FROM gift_cards ORDER BY id DESC LIMIT 1");
            const QVariantMap &r = rows.first();
            EXPECT_EQ(r["code"].toString(), c.stored);
            EXPECT_DOUBLE_EQ(r["balance"].toDouble(), c.balance);
            EXPECT_EQ(r["active"].toInt(), 1);
            EXPECT_EQ(r["created_by_staff_id"].toLongLong(), *manager.id);
            EXPECT_EQ(r["created_by_staff_name"].toString(), "Gina");
            // A NULL column comes back as an invalid QVariant, so this checks that no customer is
            // linked.
            EXPECT_FALSE(r["customer_id"].isValid());
            // Exactly one issue entry whose delta equals the balance is expected; for DEC both are
            // 25.5.
            const auto ledger = sqlQuery(
                dbPath(),
                QString("SELECT * FROM gift_card_ledger WHERE gift_card_id=%1").arg(r["id"].toLongLong()));
            ASSERT_EQ(ledger.size(), 1);
            EXPECT_EQ(ledger[0]["kind"].toString(), "issue");
            EXPECT_DOUBLE_EQ(ledger[0]["amount_delta"].toDouble(), c.balance);
            EXPECT_FALSE(ledger[0]["invoice_id"].isValid());
            // The new card heads the list.
            EXPECT_EQ(screen->cards().first().code, c.stored);
            EXPECT_TRUE(toast().isEmpty());
        } else {
            // A refusal gives no reload to wait for, so a short fixed wait lets any stray write or
            // toast land first. Only the taken cases expect a toast; blank codes store nothing
            // silently.
            QTest::qWait(50);
            EXPECT_EQ(cardCount(), before);
            EXPECT_EQ(toast(), c.taken ? L10n::t("giftCardCodeTaken") : QString());
        }
    }
}

TEST_F(GiftCardsTest, AnAmountThatIsNotANumberAboveZeroIsNamedUnderTheField)
{
    open(0);
    QWidget *dialog = clickUntil(screen.get(), "giftCardsAdd", "issueGiftCardDialog");
    ASSERT_NE(dialog, nullptr);
    auto *code = dialog->findChild<QLineEdit *>("issueCode");
    auto *amount = dialog->findChild<QLineEdit *>("issueAmount");
    auto *error = dialog->findChild<QLabel *>("issueAmountError");
    ASSERT_NE(error, nullptr);
    // The error label stays hidden until the first refusal.
    EXPECT_FALSE(error->isVisible());
    ASSERT_TRUE(waitFor([&] { return dialog->focusWidget() == code; })) << "the dialog is settled";
    code->setText("CARD-7");
    // Enter and Save are mixed so both paths refuse alike. Text that is not a number, including
    // the overflowing 1e999, gets typedNumberInvalid, and numbers at or below zero, such as 0,00,
    // get amountNotAboveZero.
    const struct
    {
        const char *amount;
        const char *key;
        bool enter; // Enter in the amount field, else the Save button
    } cases[] = {
        {"abc", "typedNumberInvalid", false}, {"", "typedNumberInvalid", true},
        {"  ", "typedNumberInvalid", false},  {"2..5", "typedNumberInvalid", true},
        {"€10", "typedNumberInvalid", false}, {"1e999", "typedNumberInvalid", false},
        {"0", "amountNotAboveZero", false},   {"0,00", "amountNotAboveZero", true},
        {"-4", "amountNotAboveZero", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        amount->setText(c.amount);
        if (c.enter)
            QTest::keyClick(amount, Qt::Key_Return);
        else
            ASSERT_TRUE(clickChild(dialog, "issueSave"));
        expectRefusedEntry(dialog, amount, error, c.amount, L10n::t(c.key));
        // Each refusal leaves the code already typed in place, so the same dialog is reused across
        // cases.
        EXPECT_EQ(code->text(), "CARD-7");
        EXPECT_EQ(cardCount(), 0);
        EXPECT_TRUE(sqlQuery(dbPath(), "SELECT * FROM gift_card_ledger").isEmpty());
        EXPECT_TRUE(toast().isEmpty());
    }
    // Mended, the same dialog issues the card.
    const int loadsBefore = loads;
    // A comma decimal is accepted here: 12,5 is stored as 12.5, so earlier refusals do not block a
    // later valid save.
    amount->setText("12,5");
    ASSERT_TRUE(clickChild(dialog, "issueSave"));
    ASSERT_TRUE(windowGone("issueGiftCardDialog"));
    ASSERT_TRUE(waitFor([&] { return loads > loadsBefore; }));
    const auto rows = sqlQuery(dbPath(), "SELECT code, balance FROM gift_cards");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["code"].toString(), "CARD-7");
    EXPECT_DOUBLE_EQ(rows[0]["balance"].toDouble(), 12.5);
}

TEST_F(GiftCardsTest, ACodeStoredSinceTheListWasReadIsRefusedWithTheSameMessage)
{
    // The list is read before LATE exists, so the screen cannot know the code is taken. The
    // refusal must come from the store and still use the same message.
    open(0);
    EXPECT_TRUE(screen->findChild<QLabel *>("giftCardsEmpty")->isVisible());
    EXPECT_EQ(screen->findChild<QLabel *>("giftCardsEmpty")->text(), "No gift cards yet.");
    // The raw insert writes no ledger entry and no creator, which is why the ledger is expected to
    // stay empty.
    sqlExec(dbPath(), "INSERT INTO gift_cards (code, balance, issued_at, active) "
                      "VALUES ('LATE', 9, '2024-05-01T09:00:00.000', 1)");
    issue("LATE", "20");
    ASSERT_TRUE(waitFor([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), "That code is already in use.");
    EXPECT_EQ(cardCount(), 1);
    EXPECT_TRUE(sqlQuery(dbPath(), "SELECT * FROM gift_card_ledger").isEmpty());
    EXPECT_DOUBLE_EQ(sqlQuery(dbPath(), "SELECT balance FROM gift_cards")[0]["balance"].toDouble(), 9);
    // The list now shows the card that holds the code, and issuing works again.
    ASSERT_EQ(screen->cards().size(), 1);
    EXPECT_EQ(screen->cards().first().code, "LATE");
    const int loadsBefore = loads;
    issue("EARLY", "20");
    ASSERT_TRUE(waitFor([&] { return loads > loadsBefore; }));
    EXPECT_EQ(cardCount(), 2);
}

TEST_F(GiftCardsTest, TheListShowsEveryCardNewestFirst)
{
    // Explicit ids let row(1) and row(2) be used. LAST has the later issue date, so newest-first
    // puts it at index 0 even though it is inactive.
    sqlExec(dbPath(), "INSERT INTO gift_cards (id, code, balance, issued_at, active) VALUES "
                      "(1, 'FIRST', 12.5, '2024-01-02T10:00:00.000', 1), "
                      "(2, '<b>LAST</b>', 1234.5, '2024-03-04T10:00:00.000', 0)");
    open(2);
    ASSERT_EQ(screen->cards().size(), 2);
    EXPECT_EQ(screen->cards()[0].code, "<b>LAST</b>");
    EXPECT_FALSE(screen->findChild<QLabel *>("giftCardsEmpty")->isVisible());

    EXPECT_EQ(rowText(1, "giftCardCode"), "FIRST");
    // The stored ISO date is shown with the day first, then the month, then the year.
    EXPECT_EQ(rowText(1, "giftCardDate"), "02/01/2024");
    EXPECT_EQ(rowText(1, "giftCardBalance"), money(12.5));
    EXPECT_TRUE(row(1)->findChild<QLabel *>("giftCardBalance")->font().bold());
    EXPECT_FALSE(row(1)->findChild<QLabel *>("giftCardCode")->styleSheet().contains("#6b7280"));

    // Inactive: grey code, the mark after the date; a code is shown as typed, never as markup.
    auto *code = row(2)->findChild<QLabel *>("giftCardCode");
    EXPECT_EQ(code->text(), "<b>LAST</b>");
    // PlainText keeps the tags as literal characters instead of rendering bold text.
    EXPECT_EQ(code->textFormat(), Qt::PlainText);
    EXPECT_TRUE(code->styleSheet().contains("#6b7280"));
    EXPECT_EQ(rowText(2, "giftCardDate"), "04/03/2024 • Inactive");
    EXPECT_EQ(rowText(2, "giftCardBalance"), money(1234.5));
}

TEST_F(GiftCardsTest, TheSheetShowsTheMovementsOldestFirst)
{
    // card() writes an issue entry of +50. Its timestamp is moved earlier so it sorts before the
    // three inserted entries.
    const qint64 id = card("CARD", 50);
    sqlExec(dbPath(), QString("UPDATE gift_card_ledger SET created_at='2024-02-01T09:00:00.000' "
                              "WHERE gift_card_id=%1")
                          .arg(id));
    // The deltas -20, +5 and 0 show the sign rule: zero gets a plus and the credit colour, as the
    // expected rows below show.
    sqlExec(dbPath(),
            QString("INSERT INTO gift_card_ledger (gift_card_id, kind, amount_delta, created_at) VALUES "
                    "(%1, 'redeem', -20, '2024-02-03T09:00:00.000'), "
                    "(%1, 'return_reversal', 5, '2024-02-04T09:00:00.000'), "
                    "(%1, 'topup_bonus', 0, '2024-02-05T09:00:00.000')")
                .arg(id));
    const qint64 blank = card("BLANK", 1);
    // With its ledger emptied, this card exercises the sheet's empty-state label.
    sqlExec(dbPath(), QString("DELETE FROM gift_card_ledger WHERE gift_card_id=%1").arg(blank));
    open(2);
    // The sheet shows the balance of the list row, not one read later.
    sqlExec(dbPath(), QString("UPDATE gift_cards SET balance=99 WHERE id=%1").arg(id));

    QWidget *sheet = openSheet(id);
    ASSERT_NE(sheet, nullptr);
    // The sheet is about 70% of the window's height; a 700-pixel window gives 490 ± 2.
    EXPECT_NEAR(sheet->height(), 0.7 * screen->window()->height(), 2);
    EXPECT_EQ(sheet->findChild<QLabel *>("ledgerCode")->text(), "CARD");
    EXPECT_TRUE(sheet->findChild<QLabel *>("ledgerCode")->font().bold());
    EXPECT_EQ(sheet->findChild<QLabel *>("ledgerBalance")->text(), "Balance: " + money(50));
    const struct
    {
        const char *label;
        QString amount;
        const char *colour;
        const char *date;
    } rows[] = {
        {"Issued", "+" + money(50), "#2e7d32", "01/02/2024"},
        {"Redeemed", money(-20), "#c62828", "03/02/2024"},
        {"Returned", "+" + money(5), "#2e7d32", "04/02/2024"},
        {"Adjustment", "+" + money(0), "#2e7d32", "05/02/2024"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Ledger rows are named by their display index from 0, oldest first.
        QWidget *r = sheet->findChild<QWidget *>(QString("ledgerRow_%1").arg(i));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->findChild<QLabel *>("ledgerKind")->text(), rows[i].label);
        EXPECT_EQ(r->findChild<QLabel *>("ledgerDate")->text(), rows[i].date);
        auto *amount = r->findChild<QLabel *>("ledgerAmount");
        EXPECT_EQ(amount->text(), rows[i].amount);
        EXPECT_TRUE(amount->styleSheet().contains(rows[i].colour));
        EXPECT_EQ(amount->font().weight(), QFont::DemiBold);
    }
    // Exactly four rows exist, and the empty label is absent when there are any.
    EXPECT_EQ(sheet->findChild<QWidget *>("ledgerRow_4"), nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>("ledgerEmpty"), nullptr);
    EXPECT_TRUE(sheet->findChild<QPushButton *>("ledgerDeactivate")->isVisible());
    EXPECT_EQ(sheet->findChild<QPushButton *>("ledgerDeactivate")->text(), "Deactivate");
    escape(sheet);
    ASSERT_TRUE(windowGone("giftCardLedgerSheet"));
    // Opening and escaping the sheet writes nothing.
    EXPECT_EQ(cardCount(), 2) << "looking changes nothing";

    sheet = openSheet(blank);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>("ledgerEmpty")->text(), "No activity yet.");
    escape(sheet);
    ASSERT_TRUE(windowGone("giftCardLedgerSheet"));
}

TEST_F(GiftCardsTest, DeactivatingKeepsBalanceAndLedgerAndEndsTheButton)
{
    const qint64 id = card("KEEP", 30);
    sqlExec(dbPath(), QString("INSERT INTO gift_card_ledger (gift_card_id, kind, amount_delta, created_at) "
                              "VALUES (%1, 'redeem', -10, '2024-02-03T09:00:00.000')")
                          .arg(id));
    // A balance of 20 matches 30 issued minus 10 redeemed; deactivation must leave it as it is.
    sqlExec(dbPath(), QString("UPDATE gift_cards SET balance=20 WHERE id=%1").arg(id));
    open(1);
    QWidget *sheet = openSheet(id);
    ASSERT_NE(sheet, nullptr);
    const int loadsBefore = loads;
    ASSERT_TRUE(clickChild(sheet, "ledgerDeactivate"));
    ASSERT_TRUE(windowGone("giftCardLedgerSheet")) << "no confirmation; the sheet closes";
    // The loads wait shows the list was reread, so the row checks below see the inactive state.
    ASSERT_TRUE(waitFor([&] { return loads > loadsBefore; }));

    const auto r = sqlQuery(dbPath(), "SELECT * FROM gift_cards")[0];
    EXPECT_EQ(r["active"].toInt(), 0);
    EXPECT_DOUBLE_EQ(r["balance"].toDouble(), 20);
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT * FROM gift_card_ledger").size(), 2);
    // right(11) takes exactly the " • Inactive" suffix, whatever date comes before it.
    EXPECT_EQ(rowText(id, "giftCardDate").right(11), " • Inactive");
    EXPECT_TRUE(row(id)->findChild<QLabel *>("giftCardCode")->styleSheet().contains("#6b7280"));

    sheet = openSheet(id);
    ASSERT_NE(sheet, nullptr);
    // Once the card is inactive the button is not built at all. ledgerRow_1 is the redeem entry,
    // since index 0 is the issue.
    EXPECT_EQ(sheet->findChild<QPushButton *>("ledgerDeactivate"), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget *>("ledgerRow_1")->findChild<QLabel *>("ledgerAmount")->text(),
              money(-10));
    escape(sheet);
    ASSERT_TRUE(windowGone("giftCardLedgerSheet"));
}

TEST_F(GiftCardsTest, WhoMayNotManageGiftCardsIsAskedAndACancelledPromptChangesNothing)
{
    // The card is issued while the manager is signed in; only then does the cashier take over.
    const qint64 id = card("HELD", 15);
    session.set(cashier);
    open(1);

    // Issuing: the prompt, cancelled: no dialog, nothing stored.
    ASSERT_TRUE(clickChild(screen.get(), "giftCardsAdd"));
    // The cashier lacks manageGiftCards, so Add shows the permission prompt instead of the dialog.
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(50);
    // A short wait for a dialog that must not appear.
    EXPECT_EQ(waitForWindow("issueGiftCardDialog", 100), nullptr);
    EXPECT_EQ(cardCount(), 1);
    EXPECT_TRUE(toast().isEmpty());

    // Deactivating: the same, and the sheet stays open over an active card.
    QWidget *sheet = openSheet(id);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(clickChild(sheet, "ledgerDeactivate"));
    box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(50);
    // A cancelled prompt leaves the sheet open, whereas a permitted deactivation closes it.
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT active FROM gift_cards")[0]["active"].toInt(), 1);
    escape(sheet);
    ASSERT_TRUE(windowGone("giftCardLedgerSheet"));
    // Cancelling never changes who is signed in.
    EXPECT_EQ(session.current()->id, cashier.id);

    // Switching to a member who may: the card records them as its creator.
    ASSERT_TRUE(clickChild(screen.get(), "giftCardsAdd"));
    box = waitForWindow("noPermissionDialog");
    // After the switch and the PIN, the issue dialog opens with no second click on Add, so the
    // interrupted action resumes.
    ASSERT_TRUE(clickChild(box, "noPermissionSwitch"));
    QWidget *list = waitForWindow("whosWorkingDialog");
    ASSERT_TRUE(clickChild(list, QString("staffOption_%1").arg(*manager.id)));
    QWidget *pin = waitForWindow("staffPinDialog");
    ASSERT_TRUE(typeInto(pin, "pinDialogField", "1111", true));
    QWidget *dialog = waitForWindow("issueGiftCardDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>("issueCode")->setText("NEW");
    // keyClicks types the amount into the field, which then receives the Return below.
    QTest::keyClicks(dialog->findChild<QLineEdit *>("issueAmount"), "8");
    // Enter in the form saves.
    const int loadsBefore = loads;
    QTest::keyClick(dialog->findChild<QLineEdit *>("issueAmount"), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return loads > loadsBefore; }));
    EXPECT_EQ(cardCount(), 2);
    const auto r = sqlQuery(dbPath(), "SELECT * FROM gift_cards WHERE code='NEW'")[0];
    // The creator is the member switched to, not the cashier who clicked Add.
    EXPECT_EQ(r["created_by_staff_id"].toLongLong(), *manager.id);
    EXPECT_EQ(r["created_by_staff_name"].toString(), "Gina");
}

TEST_F(GiftCardsTest, CancellingTheDialogIssuesNothing)
{
    open(0);
    // A single click is enough here because no earlier action is still being answered.
    ASSERT_TRUE(clickChild(screen.get(), "giftCardsAdd"));
    QWidget *dialog = waitForWindow("issueGiftCardDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>("issueCode")->setText("NOPE");
    dialog->findChild<QLineEdit *>("issueAmount")->setText("10");
    // Cancel is tried first, then Escape on a fresh dialog; neither may store a card or raise a
    // toast.
    ASSERT_TRUE(clickChild(dialog, "issueCancel"));
    ASSERT_TRUE(windowGone("issueGiftCardDialog"));
    ASSERT_TRUE(clickChild(screen.get(), "giftCardsAdd"));
    dialog = waitForWindow("issueGiftCardDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>("issueCode")->setText("NOPE");
    escape(dialog);
    ASSERT_TRUE(windowGone("issueGiftCardDialog"));
    QTest::qWait(50);
    EXPECT_EQ(cardCount(), 0);
    EXPECT_TRUE(toast().isEmpty());
}
