/*
 * Checks the settings section's entries for gift cards and purchase orders through a HomeShell
 * built with the real section factory. Cases write the business type on the AppSettings singleton,
 * so the fixture keeps the value from before each case and puts it back afterwards. openSettings
 * logs a member in, builds a fresh shell and clicks the settings rail button, and shown reports
 * whether a named button exists and is visible. The first case checks which entries show for each
 * business type and permission. The second issues a card, receives one order and cancels another,
 * then reads the results from the database.
 */
#include "screens/back_office/gift_cards_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/back_office/purchase_orders_screen.h"
#include "screens/shell/sections.h"
#include "data/settings.h"
#include "staff_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace testsupport;

namespace {

// The settings section's entries to gift cards and purchase orders.
class BackOfficeEntriesTest : public StaffFixture
{
public:
    std::unique_ptr<HomeShell> shell;
    // Business type of the singleton as found before the case, put back in TearDown.
    QString savedType;

    void SetUp() override { savedType = AppSettings::instance().businessType; }
    void TearDown() override
    {
        // The shell is destroyed before the business type is restored.
        shell.reset();
        AppSettings::instance().businessType = savedType;
    }

    void openSettings(const Staff &member)
    {
        session.set(member);
        // Assigning a new shell destroys any shell left from an earlier call.
        shell = std::make_unique<HomeShell>(db, session, nullptr, makeSection);
        shell->resize(1000, 700);
        shell->show();
        // navRail_5 is the rail button that opens the settings section.
        ASSERT_TRUE(clickChild(shell.get(), "navRail_5"));
    }
    bool shown(const char *name) const
    {
        // A missing button counts as not shown, the same as a hidden one.
        auto *b = shell->findChild<QPushButton *>(name);
        return b && b->isVisible();
    }
};

} // namespace

TEST_F(BackOfficeEntriesTest, ShownInRetailToWhoHoldsThePermission)
{
    const Staff both = addMember("Bo", "1111", {"manageGiftCards", "managePurchaseOrders"});
    const Staff cards = addMember("Cy", "2222", {"manageGiftCards"});
    const Staff orders = addMember("Di", "3333", {"managePurchaseOrders"});
    const Staff none = addMember("Ed", "4444", {"sell"});
    // In retail each entry shows only to holders of its permission; in a restaurant both stay
    // hidden, even from a member holding both permissions.
    const struct
    {
        const char *type;
        Staff member;
        bool giftCards, purchaseOrders;
    } cases[] = {
        {"retail", both, true, true},   {"retail", cards, true, false},     {"retail", orders, false, true},
        {"retail", none, false, false}, {"restaurant", both, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.member.name.toStdString());
        AppSettings::instance().businessType = c.type;
        openSettings(c.member);
        // The security entry shows in every row of the table.
        EXPECT_TRUE(shown("settingsSecurity"));
        EXPECT_EQ(shown("settingsGiftCards"), c.giftCards);
        EXPECT_EQ(shown("settingsPurchaseOrders"), c.purchaseOrders);
    }
    // The entries follow a change of member without leaving the section.
    AppSettings::instance().businessType = "retail";
    // Opened as a member holding neither permission, then switched in place without reopening.
    openSettings(none);
    session.set(both);
    EXPECT_TRUE(shown("settingsGiftCards"));
    EXPECT_TRUE(shown("settingsPurchaseOrders"));
    // Cy keeps the gift card permission but not the purchase order one.
    session.set(cards);
    EXPECT_FALSE(shown("settingsPurchaseOrders"));
}

TEST_F(BackOfficeEntriesTest, FromSettingsACardIsIssuedAndAnOrderReceivedAndAnotherCancelled)
{
    AppSettings::instance().businessType = "retail";
    const Staff boss = addMember("Bo", "1111", {"manageGiftCards", "managePurchaseOrders"});
    Item beans;
    beans.name = "Beans";
    beans.price = 4;
    // Stock 1: receiving one order brings it to the 2 checked at the end.
    beans.inventory = 1;
    const qint64 beansId = await(db.insertItem(beans));
    openSettings(boss);

    // A gift card and its movements.
    ASSERT_TRUE(clickChild(shell.get(), "settingsGiftCards"));
    GiftCardsScreen *cards = nullptr;
    // The lambda stores the pointer as it waits, so cards can be used once the screen is both
    // found and visible.
    ASSERT_TRUE(
        waitFor([&] { return (cards = shell->findChild<GiftCardsScreen *>()) && cards->isVisible(); }));
    ASSERT_TRUE(clickChild(cards, "giftCardsAdd"));
    QWidget *dialog = waitForWindow("issueGiftCardDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>("issueCode")->setText("GIFT-1");
    dialog->findChild<QLineEdit *>("issueAmount")->setText("40");
    ASSERT_TRUE(clickChild(dialog, "issueSave"));
    // The save lands asynchronously; the list holds one card once it has.
    ASSERT_TRUE(waitFor([&] { return cards->cards().size() == 1; }));
    const qint64 cardId = *cards->cards().first().id;
    QTest::mouseClick(cards->findChild<QPushButton *>(QString("giftCardRow_%1").arg(cardId)), Qt::LeftButton);
    QWidget *sheet = waitForWindow("giftCardLedgerSheet");
    ASSERT_NE(sheet, nullptr);
    // Issuing leaves at least one ledger movement, shown as row 0.
    EXPECT_NE(sheet->findChild<QWidget *>("ledgerRow_0"), nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(windowGone("giftCardLedgerSheet"));
    ASSERT_TRUE(clickChild(cards, "giftCardsBack"));
    // Going back destroys the gift card screen.
    ASSERT_TRUE(waitFor([&] { return shell->findChild<GiftCardsScreen *>() == nullptr; }));

    // Two orders: one received into stock, the other cancelled untouched.
    ASSERT_TRUE(clickChild(shell.get(), "settingsPurchaseOrders"));
    PurchaseOrdersScreen *list = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (list = shell->findChild<PurchaseOrdersScreen *>()) && list->isVisible(); }));
    // Each order takes the picker's first row, Beans being the one item this case inserts.
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(clickChild(list, "purchaseOrdersAdd"));
        NewPurchaseOrderScreen *screen = nullptr;
        ASSERT_TRUE(
            waitFor([&] { return (screen = shell->findChild<NewPurchaseOrderScreen *>()) != nullptr; }));
        ASSERT_TRUE(clickChild(screen, "poAddItem"));
        QWidget *picker = waitForWindow("pickerSheet");
        ASSERT_NE(picker, nullptr);
        auto *rows = picker->findChild<QListWidget *>("pickerList");
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(0)).center());
        ASSERT_TRUE(waitFor([&] { return screen->drafts().size() == 1; }));
        // The save closes the new-order screen, so a QPointer is used to tell when it has gone
        // rather than touching the raw pointer.
        QPointer<NewPurchaseOrderScreen> guard(screen);
        ASSERT_TRUE(clickChild(screen, "poSave"));
        ASSERT_TRUE(waitFor([&] { return guard.isNull() && list->orders().size() == n + 1; }));
    }
    // Ordered by id, the first order is the one to receive and the second the one to cancel.
    const auto ids = sqlQuery(dbPath(), "SELECT id FROM purchase_orders ORDER BY id");
    const qint64 received = ids[0]["id"].toLongLong(), cancelled = ids[1]["id"].toLongLong();

    // Returns the detail screen once its order has loaded, or nullptr when the wait runs out;
    // every caller asserts on the result.
    auto openOrder = [&](qint64 id) {
        QTest::mouseClick(list->findChild<QPushButton *>(QString("purchaseOrderRow_%1").arg(id)),
                          Qt::LeftButton);
        PurchaseOrderDetailScreen *d = nullptr;
        waitFor([&] { return (d = shell->findChild<PurchaseOrderDetailScreen *>()) && d->order(); });
        return d;
    };
    PurchaseOrderDetailScreen *detail = openOrder(received);
    ASSERT_NE(detail, nullptr);
    // Receives the line with the quantity the dialog offers.
    QTest::mouseClick(detail->findChild<QPushButton *>("poLineReceive"), Qt::LeftButton);
    QWidget *receive = waitForWindow("receiveQtyDialog");
    ASSERT_NE(receive, nullptr);
    ASSERT_TRUE(clickChild(receive, "receiveQtyConfirm"));
    ASSERT_TRUE(waitFor([&] { return detail->order() && detail->order()->status == "received"; }));
    ASSERT_TRUE(clickChild(detail, "poDetailBack"));
    ASSERT_TRUE(waitFor([&] { return shell->findChild<PurchaseOrderDetailScreen *>() == nullptr; }));

    detail = openOrder(cancelled);
    ASSERT_NE(detail, nullptr);
    // Cancelling asks for confirmation first.
    ASSERT_TRUE(clickChild(detail, "poCancelOrder"));
    QWidget *box = waitForWindow("confirmDialog");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickChild(box, "confirmYes"));
    ASSERT_TRUE(waitFor([&] { return detail->order() && detail->order()->status == "cancelled"; }));

    // Beans went from 1 to 2: only the received order changed stock.
    EXPECT_EQ(
        sqlQuery(dbPath(), QString("SELECT inventory FROM items WHERE id=%1").arg(beansId))[0]["inventory"]
            .toDouble(),
        2);
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT status FROM purchase_orders ORDER BY id")[0]["status"].toString(),
              "received");
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT status FROM purchase_orders ORDER BY id")[1]["status"].toString(),
              "cancelled");
    EXPECT_EQ(sqlQuery(dbPath(), "SELECT code FROM gift_cards")[0]["code"].toString(), "GIFT-1");
}
