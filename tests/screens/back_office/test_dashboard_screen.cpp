// The dashboard offscreen, on a small file of its own and at a fixed moment.

#include "db_support.h"
#include "text/l10n.h"
#include "screens/back_office/cash_reconciliation_screen.h"
#include "screens/back_office/dashboard_screen.h"
#include "screens/shell/home_shell.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/best_sellers_chart.h"
#include "widgets/key_value_list.h"
#include "widgets/report_colours.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QToolButton>

using namespace testsupport;

namespace {

// Thursday 2 October 2025, noon; Monday of this week was 29 September.
const QDateTime kNow(QDate(2025, 10, 2), QTime(12, 0));

// Builds a moment in the same year as kNow; month 10, day 2 is the fixed today, so day 1 is
// yesterday.
QDateTime at(int month, int day, int h, int m = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(h, m));
}

// The fixture provides a dashboard on its own database, running against a clock that always
// returns kNow. The screen lives in a unique_ptr, so it is destroyed when the fixture is.
class DashboardScreenTest : public StaffFixture
{
public:
    // The settings are read from a file inside the fixture's temporary directory.
    AppSettings settings{tmp.path("settings.ini")};
    Staff admin;
    std::unique_ptr<DashboardScreen> screen;

    void SetUp() override
    {
        // The only staff member, holding every permission key, is made the session user before any
        // screen opens.
        admin = addMember("Ada", "1234", permissionKeys());
        session.set(admin);
    }

    // Builds a sale line; the tax is a percentage applied to qty × price.
    static InvoiceLine line(const QString &name, double qty, double price, double tax)
    {
        InvoiceLine l;
        l.name = name;
        l.qty = qty;
        l.price = price;
        l.taxPercent = tax;
        return l;
    }

    qint64 add(Invoice d)
    {
        // Every document gets the same number.
        d.number = QStringLiteral("N");
        return await(dbsupport::insertInvoice(db, d));
    }

    // A receipt and a return to Anna, a walk-in receipt, loyalty, a promotion, a closed till
    // session whose variance is -0.004 and an item below its reorder level.
    void addTrading()
    {
        // The fixed ids 2 and 1 let the documents below refer to this customer and this promotion.
        sqlExec(dbPath(), "INSERT INTO customers (id, name) VALUES (2, 'Anna')");
        sqlExec(dbPath(),
                "INSERT INTO promotions (id, name, kind, value) VALUES (1, 'Spring', 'percent_off', 10)");
        // Yesterday's receipt to customer 2: 3 × 10 plus 1 × 6 makes 36. The promotion and loyalty
        // discounts are stored beside the total and do not lower it.
        Invoice a;
        a.docType = "receipt";
        a.date = at(10, 1, 10);
        a.customerId = 2;
        a.customerName = "Anna";
        a.staffId = admin.id;
        a.staffName = "Sam";
        a.lines = {line("Coffee", 3, 10, 22), line("Cake", 1, 6, 10)};
        a.subtotal = a.total = 36;
        a.promotionId = 1;
        a.promotionDiscount = 2;
        a.loyaltyDiscountAmount = 3;
        const qint64 aId = add(a);

        // Today's walk-in receipt of 5 with a tip of 2; no customer id is set.
        Invoice b;
        b.docType = "receipt";
        b.date = at(10, 2, 9);
        b.staffId = admin.id;
        b.staffName = "Sam";
        b.lines = {line("Chocolate cookies", 1, 5, 22)};
        b.subtotal = b.total = 5;
        b.tipAmount = 2;
        add(b);

        // Today's return against the receipt above takes back one coffee; its stored total is a
        // positive 10.
        Invoice r;
        r.docType = "return";
        r.date = at(10, 2, 10);
        r.customerId = 2;
        r.customerName = "Anna";
        r.relatedInvoiceId = aId;
        r.lines = {line("Coffee", -1, 10, 22)};
        r.subtotal = r.total = 10;
        add(r);

        // The earn row is tied to the first receipt's id and dated yesterday, so it counts for the
        // week and month but not for today.
        sqlExec(dbPath(), QStringLiteral("INSERT INTO loyalty_ledger (loyalty_account_id, invoice_id, kind, "
                                         "points_delta, punch_delta, created_at) VALUES ((SELECT id FROM "
                                         "loyalty_accounts LIMIT 1), %1, 'earn_points', 36, 0, "
                                         "'2025-10-01T10:00:00.000')")
                              .arg(aId));
        // Closed yesterday: 99.996 counted against 100 expected leaves a variance of -0.004.
        sqlExec(dbPath(),
                "INSERT INTO cash_sessions (opened_at, closed_at, opening_amount, expected_closing_amount, "
                "actual_closing_amount) VALUES ('2025-10-01T08:00:00.000', '2025-10-01T20:00:00.000', "
                "100, 100, 99.996)");
        // Inventory 2 lies below the reorder level of 5.
        sqlExec(dbPath(),
                "INSERT INTO items (name, price, inventory, reorder_threshold) VALUES ('Flour', 1, 2, 5)");
    }

    // The screen's database, session and settings, at the fixed moment.
    static QDateTime fixedClock() { return kNow; }
    // The fixed clock makes today, week and month boundaries follow kNow instead of the wall
    // clock.
    ScreenContext context() { return {db, session, settings, fixedClock}; }

    void open()
    {
        screen = std::make_unique<DashboardScreen>(context());
        screen->resize(900, 1400);
        screen->show();
        screen->activateWindow();
        // The window must be active for key presses such as F5 to reach the screen.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        // open returns only after the first load has finished.
        ASSERT_TRUE(waitFor([&] { return !screen->loading(); }));
    }

    // Waits for the load that `action` starts.
    void loadAfter(const std::function<void()> &action)
    {
        // The spy is attached before the action, so a load that ends during `action` is still
        // counted.
        QSignalSpy done(screen.get(), &DashboardScreen::loaded);
        action();
        ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
    }

    // Keeps the database worker busy until the answer is released, so a load started meanwhile
    // can be watched while it waits.
    std::shared_ptr<QSemaphore> holdDatabase()
    {
        // A semaphore starts with no resources, so acquire blocks the worker until release; loads
        // queued after this job wait behind it.
        auto held = std::make_shared<QSemaphore>();
        db.run([held](SqlConn &) { held->acquire(); });
        return held;
    }

    template <class T = QWidget> T *part(const QString &name) const { return screen->findChild<T *>(name); }
    QString text(const QString &name) const
    {
        auto *l = part<QLabel>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Row `i` of the list `name` on a card: its label, its value and its colour.
    struct ListRow
    {
        QString label, value;
        QColor colour;
    };
    ListRow listRow(const QString &name, int i) const
    {
        auto *list = part<KeyValueList>(name);
        if (!list || i >= list->rows()->rowCount())
            return {QStringLiteral("<none>"), QStringLiteral("<none>"), {}};
        const KeyValueRow &r = list->rows()->rows()[i];
        return {r.label, r.value, toneColour(r.tone, list)};
    }
    int listSize(const QString &name) const
    {
        auto *list = part<KeyValueList>(name);
        // -1 tells a missing card apart from an empty list.
        return list ? list->rows()->rowCount() : -1;
    }
    bool shown(const QString &name) const
    {
        auto *w = part(name);
        return w && w->isVisible();
    }
    QColor colour(const QString &name) const
    {
        // Reads the text colour from the label's palette.
        return part<QLabel>(name)->palette().color(QPalette::WindowText);
    }
};

} // namespace

TEST_F(DashboardScreenTest, EveryCardShowsWhatThePeriodHolds)
{
    addTrading();
    open();
    EXPECT_EQ(text("figureToday"), "€15.00") << "the walk-in sale and the return's stored total, no tip";
    // The week also holds yesterday's receipt: 36 + 5 + 10 = 51.
    EXPECT_EQ(text("figureWeek"), "€51.00");
    EXPECT_EQ(text("figureMonth"), "€51.00");
    // The month is the period on first open.
    EXPECT_TRUE(part<QPushButton>("periodMonth")->isChecked());
    EXPECT_FALSE(part<QPushButton>("periodToday")->isChecked());

    ASSERT_TRUE(shown("cardBestSellers"));
    auto *chart = part<BestSellersChart>("bestSellersChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->height(), 180);
    // Coffee, Cake and cookies; Coffee's revenue is 3 × 10 − 1 × 10 = 20 once the return is taken
    // off.
    ASSERT_EQ(chart->rows().size(), 3);
    EXPECT_EQ(chart->rows()[0].name, "Coffee");
    EXPECT_DOUBLE_EQ(chart->rows()[0].revenue, 20);

    ASSERT_EQ(listSize("customerRevenueList"), 2);
    EXPECT_EQ(listRow("customerRevenueList", 0).label, "Anna");
    // The receipt's 36 plus the return's stored 10.
    EXPECT_EQ(listRow("customerRevenueList", 0).value, "€46.00");
    EXPECT_EQ(listRow("customerRevenueList", 1).label, "Walking customer");
    EXPECT_EQ(listRow("customerRevenueList", 1).value, "€5.00");

    ASSERT_EQ(listSize("staffRevenueList"), 1);
    EXPECT_EQ(listRow("staffRevenueList", 0).label, "Sam");
    // 36 + 5; the return has no staff member, so it adds nothing here.
    EXPECT_EQ(listRow("staffRevenueList", 0).value, "€41.00");

    ASSERT_EQ(listSize("vatRateList"), 2);
    EXPECT_EQ(listRow("vatRateList", 0).label, "Tax 22%");
    // 22% of 30 − 10 + 5 = 25 gives 5.50.
    EXPECT_EQ(listRow("vatRateList", 0).value, "€5.50");
    EXPECT_EQ(listRow("vatRateList", 1).label, "Tax 10%");
    // 5.50 plus 10% of the 6 cake makes 6.10.
    EXPECT_EQ(text("vatTotal"), "€6.10");

    ASSERT_TRUE(shown("cardLoyalty"));
    EXPECT_EQ(text("kvPointsEarned"), "36");
    EXPECT_EQ(text("kvLoyaltyDiscount"), "€3.00");
    EXPECT_EQ(part("kvPointsRedeemed"), nullptr) << "zero rows are left out";
    EXPECT_EQ(part("kvPunches"), nullptr);
    ASSERT_EQ(listSize("promotionList"), 1);
    // The count in brackets is how many documents used the promotion.
    EXPECT_EQ(listRow("promotionList", 0).label, "Spring (1×)");
    EXPECT_EQ(listRow("promotionList", 0).value, "€2.00");

    ASSERT_TRUE(shown("cardReturnsAndCash"));
    EXPECT_EQ(text("kvReturnsFiled"), "1");
    // The return's stored 10 is shown as a negative refund.
    EXPECT_EQ(text("kvTotalRefunded"), "€-10.00");
    EXPECT_EQ(text("kvSessionsClosed"), "1");
    // -0.004 rounds to 0.00 on show, while the colour follows the sign of the unrounded value.
    EXPECT_EQ(text("kvCashVariance"), "€0.00");
    EXPECT_EQ(colour("kvCashVariance"), toneColour(Tone::Red, nullptr)) << "a variance of -0.004 is red";

    ASSERT_TRUE(shown("cardLowStock"));
    ASSERT_EQ(listSize("lowStockList"), 1);
    EXPECT_EQ(listRow("lowStockList", 0).label, "Flour");
    EXPECT_EQ(listRow("lowStockList", 0).value, "2");
    // Below the reorder level gives the amber tone.
    EXPECT_EQ(listRow("lowStockList", 0).colour, toneColour(Tone::Amber, nullptr));
    EXPECT_TRUE(shown("openCashReconciliation"));

    // Today alone: the closed session and Anna's first sale were yesterday.
    loadAfter([&] { QTest::mouseClick(part<QPushButton>("periodToday"), Qt::LeftButton); });
    EXPECT_EQ(screen->period(), DashboardPeriod::Today);
    EXPECT_TRUE(part<QPushButton>("periodToday")->isChecked());
    EXPECT_FALSE(part<QPushButton>("periodMonth")->isChecked());
    // Today the customer has only the return's 10.
    EXPECT_EQ(listRow("customerRevenueList", 0).value, "€10.00");
    EXPECT_EQ(text("kvReturnsFiled"), "1");
    // The closed session was yesterday, so its row is left out.
    EXPECT_EQ(part("kvSessionsClosed"), nullptr);
    // The only loyalty row was yesterday's, and an empty card is not built.
    EXPECT_EQ(part("cardLoyalty"), nullptr);
    EXPECT_EQ(text("figureMonth"), "€51.00") << "the figures do not follow the period";
}

// The labels above the three figures and the VAT note are small, below the size of the rows'
// text, and the figures large; as drawn, not only as set.
TEST_F(DashboardScreenTest, LabelsAndTheVatNoteAreSmallerThanTheFigures)
{
    addTrading();
    open();
    // Records a failure and gives 0 when the label is missing.
    auto height = [&](const char *name) {
        auto *l = part<QLabel>(QString::fromLatin1(name));
        EXPECT_NE(l, nullptr) << name;
        if (!l)
            return 0;
        // Polishing applies the style sheet, so font() reports the font that is drawn.
        l->ensurePolished();
        return QFontMetrics(l->font()).height();
    };
    auto *rates = part<KeyValueList>("vatRateList");
    ASSERT_NE(rates, nullptr);
    rates->ensurePolished();
    // The height of the rows' text is the yardstick both ways.
    const int rowText = QFontMetrics(rates->font()).height();
    const struct
    {
        const char *figure, *label, *key;
    } figures[] = {{"figureToday", "figureTodayLabel", "today"},
                   {"figureWeek", "figureWeekLabel", "thisWeek"},
                   {"figureMonth", "figureMonthLabel", "thisMonth"}};
    for (const auto &f : figures) {
        SCOPED_TRACE(f.figure);
        EXPECT_EQ(text(f.label), L10n::t(f.key));
        EXPECT_LT(height(f.label), rowText);
        EXPECT_GT(height(f.figure), rowText);
    }
    EXPECT_LT(height("vatCollectedNote"), rowText);
    EXPECT_EQ(part<QLabel>("vatCollectedNote")->text(), L10n::t("vatCollectedNote"));
}

// A period with many customers: the card holds every one of them, in one view as tall as its
// rows that the page scrolls, not in a row of widgets per customer.
TEST_F(DashboardScreenTest, ALongListShowsEveryRowInOneView)
{
    constexpr int kCustomers = 1500;
    // All 1500 receipts go in one transaction. Each has its own customer id (i + 10), a total of i
    // + 1, and a time one second after the last.
    await(db.run([](SqlConn &c) {
        Transaction tx(c);
        for (int i = 0; i < kCustomers; ++i)
            c.execute(
                QStringLiteral("INSERT INTO invoices (number, doc_type, customer_id, customer_name, date, "
                               "subtotal, total) VALUES (?, 'receipt', ?, ?, ?, ?, ?)"),
                {QStringLiteral("N-%1").arg(i), i + 10, QStringLiteral("Customer %1").arg(i),
                 isoText(at(10, 1, 9).addSecs(i)), i + 1, i + 1});
        tx.commit();
    }));
    open();
    auto *list = part<KeyValueList>("customerRevenueList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(listSize("customerRevenueList"), kCustomers);
    // Customer 1499 has the highest total, 1500, shown with a thousands separator.
    EXPECT_EQ(listRow("customerRevenueList", 0).label, "Customer 1499") << "the highest revenue first";
    EXPECT_EQ(listRow("customerRevenueList", 0).value, "€1,500.00");
    EXPECT_EQ(listRow("customerRevenueList", kCustomers - 1).label, "Customer 0");
    // The list is exactly as tall as its rows, so the page's scroll area and not the list does the
    // scrolling.
    EXPECT_EQ(list->height(), kCustomers * list->rowHeight()) << "tall enough for every row";
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the list itself never scrolls";
    auto *card = part("cardRevenueByCustomer");
    EXPECT_EQ(card->findChildren<QLabel *>().size(), 1) << "the title alone";
    // A handful of widgets for 1500 rows shows that the rows live in one view's model.
    EXPECT_LT(card->findChildren<QWidget *>().size(), 20) << "no widget per row";

    // The page scrolled to its end shows the last customer.
    auto *scroll = part<QScrollArea>("dashboardScroll");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // Lets the scroll and the layout take effect before positions are read.
    QCoreApplication::processEvents();
    const QRect last = list->visualRect(list->model()->index(kCustomers - 1, 0));
    // The last row's centre is mapped from the list's viewport into the page's viewport to test
    // that it can be seen.
    const QPoint inPage = list->viewport()->mapTo(scroll->viewport(), last.center());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inPage)) << inPage.y();
    EXPECT_EQ(list->indexAt(last.center()).row(), kCustomers - 1);
}

TEST_F(DashboardScreenTest, CardsAreLeftOutByTheirRules)
{
    // Nothing sold; an item below its level, but in restaurant mode.
    sqlExec(dbPath(),
            "INSERT INTO items (name, price, inventory, reorder_threshold) VALUES ('Flour', 1, 2, 5)");
    // Restaurant mode hides the low-stock card even with an item below its level.
    settings.businessType = "restaurant";
    open();
    EXPECT_EQ(text("figureToday"), "€0.00");
    for (const char *name : {"cardBestSellers", "cardSalesByStaff", "cardVatCollected", "cardLoyalty",
                             "cardReturnsAndCash", "cardLowStock"})
        EXPECT_EQ(part(name), nullptr) << name;
    EXPECT_TRUE(shown("cardRevenueByCustomer"));
    // Revenue by customer is always shown, with the no-invoices text when it is empty.
    EXPECT_EQ(text("noCustomerRevenue"), L10n::t("noInvoices"));
    EXPECT_TRUE(shown("openCashReconciliation"));

    // Only a closed till session: the card holds its rows alone, a variance of 0 in the text colour.
    sqlExec(dbPath(),
            "INSERT INTO cash_sessions (opened_at, closed_at, opening_amount, expected_closing_amount, "
            "actual_closing_amount) VALUES ('2025-10-01T08:00:00.000', '2025-10-01T20:00:00.000', "
            "100, 100, 100)");
    // Refresh re-reads the database, so the session inserted above now counts.
    loadAfter([&] { screen->refresh(); });
    ASSERT_TRUE(shown("cardReturnsAndCash"));
    // With no returns, the card holds only the session rows.
    EXPECT_EQ(part("kvReturnsFiled"), nullptr);
    EXPECT_EQ(text("kvCashVariance"), "€0.00");
    // A zero variance takes the same colour as the neutral row beside it.
    EXPECT_EQ(colour("kvCashVariance"),
              part<QLabel>("kvSessionsClosed")->palette().color(QPalette::WindowText));
    EXPECT_EQ(part("cardLowStock"), nullptr) << "never in restaurant mode";
}

TEST_F(DashboardScreenTest, TheMarkedChipRefreshAndF5LoadAgain)
{
    open();
    // No sales exist before the receipt below.
    EXPECT_EQ(text("figureMonth"), "€0.00");
    Invoice d;
    d.docType = "receipt";
    d.date = at(10, 2, 11);
    d.subtotal = d.total = 7;
    add(d);

    // The marked chip: the indicator shows while the load runs and the chip stays marked.
    loadAfter([&] {
        // Holding the database keeps the load pending while the screen is checked mid-load.
        const auto held = holdDatabase();
        QTest::mouseClick(part<QPushButton>("periodMonth"), Qt::LeftButton);
        // Gives the click's effects time to show before they are read.
        QTest::qWait(20);
        // Clicking the chip that is already marked still reloads, and it hides the cards behind
        // the indicator.
        EXPECT_TRUE(part<QProgressBar>("dashboardProgress")->isVisible());
        EXPECT_FALSE(part("dashboardScroll")->isVisible());
        held->release();
    });
    EXPECT_TRUE(part<QPushButton>("periodMonth")->isChecked());
    EXPECT_EQ(text("figureMonth"), "€7.00");

    // Refresh keeps the old values on show until the new ones are stored.
    add(d);
    loadAfter([&] {
        const auto held = holdDatabase();
        QTest::mouseClick(part<QToolButton>("dashboardRefresh"), Qt::LeftButton);
        QTest::qWait(20);
        // A refresh, unlike a period click, keeps the old cards on show while it waits.
        EXPECT_FALSE(part<QProgressBar>("dashboardProgress")->isVisible());
        EXPECT_TRUE(part("dashboardScroll")->isVisible());
        EXPECT_EQ(text("figureMonth"), "€7.00");
        held->release();
    });
    // Two receipts of 7 each.
    EXPECT_EQ(text("figureMonth"), "€14.00");

    add(d);
    // F5 reaches the screen because open made its window active.
    loadAfter([&] { QTest::keyClick(screen.get(), Qt::Key_F5); });
    // Three receipts of 7.
    EXPECT_EQ(text("figureMonth"), "€21.00");
}

TEST_F(DashboardScreenTest, TheRangeDialogConfirmedAndCancelled)
{
    addTrading();
    open();
    QTest::mouseClick(part<QPushButton>("periodCustom"), Qt::LeftButton);
    QWidget *dialog = waitForWindow("dateRangeDialog");
    ASSERT_NE(dialog, nullptr);
    auto *first = dialog->findChild<QCalendarWidget *>("rangeFirst");
    auto *last = dialog->findChild<QCalendarWidget *>("rangeLast");
    auto *ok = dialog->findChild<QPushButton *>("rangeOk");
    // The picker starts from the first of the current month and runs to today.
    EXPECT_EQ(first->selectedDate(), QDate(2025, 10, 1)) << "the first of the month";
    EXPECT_EQ(last->selectedDate(), QDate(2025, 10, 2)) << "to today";
    // The earliest day that can be picked.
    EXPECT_EQ(first->minimumDate(), QDate(2020, 1, 1));
    // Days after today cannot be picked.
    EXPECT_EQ(last->maximumDate(), QDate(2025, 10, 2));
    auto *reason = dialog->findChild<QLabel *>("dateRangeReason");
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(reason->isVisible());
    last->setSelectedDate(QDate(2025, 9, 30));
    // OK is disabled while the last day lies before the first.
    EXPECT_FALSE(ok->isEnabled()) << "the last day lies before the first";
    EXPECT_TRUE(reason->isVisible()) << "and the dialog says so";
    EXPECT_EQ(reason->text(), L10n::t("lastDayBeforeFirst"));
    last->setSelectedDate(QDate(2025, 10, 1));
    // A range of a single day is allowed.
    EXPECT_TRUE(ok->isEnabled()) << "one day";
    EXPECT_FALSE(reason->isVisible());
    first->setSelectedDate(QDate(2025, 10, 2));
    EXPECT_FALSE(ok->isEnabled()) << "the first day moved past the last";
    EXPECT_TRUE(reason->isVisible());
    first->setSelectedDate(QDate(2025, 10, 1));
    EXPECT_FALSE(reason->isVisible());

    // Cancelled: the month stays.
    ASSERT_TRUE(clickChild(dialog, "rangeCancel"));
    ASSERT_TRUE(windowGone("dateRangeDialog"));
    QTest::qWait(20);
    // Cancelling keeps the earlier period and starts no load.
    EXPECT_EQ(screen->period(), DashboardPeriod::Month);
    EXPECT_TRUE(part<QPushButton>("periodMonth")->isChecked());
    EXPECT_FALSE(part<QPushButton>("periodCustom")->isChecked());
    EXPECT_EQ(part<QPushButton>("periodCustom")->text(), "Custom");
    EXPECT_FALSE(screen->loading());

    // Confirmed with Enter: 1 October only.
    QTest::mouseClick(part<QPushButton>("periodCustom"), Qt::LeftButton);
    dialog = waitForWindow("dateRangeDialog");
    ASSERT_NE(dialog, nullptr);
    // Sets the last day equal to the first, so the range is that single day.
    dialog->findChild<QCalendarWidget *>("rangeLast")->setSelectedDate(QDate(2025, 10, 1));
    loadAfter([&] {
        // Return in the calendar's view accepts the dialog just as OK would.
        QTest::keyClick(dialog->findChild<QCalendarWidget *>("rangeFirst")->findChild<QAbstractItemView *>(),
                        Qt::Key_Return);
    });
    ASSERT_TRUE(windowGone("dateRangeDialog"));
    EXPECT_EQ(screen->period(), DashboardPeriod::Custom);
    ASSERT_TRUE(screen->customRange());
    EXPECT_EQ(*screen->customRange(), (DayRange{QDate(2025, 10, 1), QDate(2025, 10, 1)}));
    EXPECT_TRUE(part<QPushButton>("periodCustom")->isChecked());
    // The chip shows the chosen range in place of its plain label.
    EXPECT_EQ(part<QPushButton>("periodCustom")->text(), "01/10/2025 – 01/10/2025");
    // Only the receipt of that day counts; the return came the next day.
    EXPECT_EQ(listRow("customerRevenueList", 0).value, "€36.00") << "Anna's sale of the 1st alone";
    EXPECT_EQ(part("kvReturnsFiled"), nullptr);
    // The session closed on that same day.
    EXPECT_EQ(text("kvSessionsClosed"), "1");

    // Another period keeps the range, which the picker offers again.
    loadAfter([&] { QTest::mouseClick(part<QPushButton>("periodWeek"), Qt::LeftButton); });
    // Choosing another period restores the chip's plain label but keeps the range.
    EXPECT_EQ(part<QPushButton>("periodCustom")->text(), "Custom");
    QTest::mouseClick(part<QPushButton>("periodCustom"), Qt::LeftButton);
    dialog = waitForWindow("dateRangeDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QCalendarWidget *>("rangeFirst")->selectedDate(), QDate(2025, 10, 1));
    EXPECT_EQ(dialog->findChild<QCalendarWidget *>("rangeLast")->selectedDate(), QDate(2025, 10, 1));
    // Escape cancels the dialog and leaves the week in place.
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(windowGone("dateRangeDialog"));
    QTest::qWait(20);
    EXPECT_EQ(screen->period(), DashboardPeriod::Week);
}

TEST_F(DashboardScreenTest, AFailingStatisticShowsItsErrorAndStoresNothing)
{
    addTrading();
    open();
    // Renaming the table makes the cash statistic fail on its next load.
    sqlExec(dbPath(), "ALTER TABLE cash_sessions RENAME TO cash_sessions_gone");

    // On a refresh the old cards stay under the error.
    loadAfter([&] { screen->refresh(); });
    // `loaded` still fires on failure, and the error label quotes the database message, which
    // names the table.
    ASSERT_TRUE(shown("dashboardError"));
    EXPECT_TRUE(text("dashboardError").contains("cash_sessions")) << text("dashboardError").toStdString();
    EXPECT_FALSE(shown("dashboardProgress"));
    EXPECT_TRUE(shown("cardReturnsAndCash"));
    // The failed load stored nothing, so the earlier figures remain.
    EXPECT_EQ(text("figureMonth"), "€51.00");

    // A new period: the error stands in place of the indicator, with no stale cards below it.
    loadAfter([&] { QTest::mouseClick(part<QPushButton>("periodToday"), Qt::LeftButton); });
    EXPECT_TRUE(shown("dashboardError"));
    EXPECT_FALSE(shown("dashboardProgress"));
    EXPECT_FALSE(shown("dashboardScroll"));
    // After a failed period change the screen still reports that it is loading.
    EXPECT_TRUE(screen->loading());

    // Refresh tries again.
    sqlExec(dbPath(), "ALTER TABLE cash_sessions_gone RENAME TO cash_sessions");
    loadAfter([&] { QTest::mouseClick(part<QToolButton>("dashboardRefresh"), Qt::LeftButton); });
    EXPECT_FALSE(shown("dashboardError"));
    EXPECT_TRUE(shown("dashboardScroll"));
    // With the table back, the refresh succeeds; today's top customer has the return's 10.
    EXPECT_EQ(listRow("customerRevenueList", 0).value, "€10.00");
}

TEST_F(DashboardScreenTest, TheLastCardOpensCashReconciliationOverTheShell)
{
    // The factory builds only the dashboard, with the fixed clock, and returns null for every
    // other index.
    HomeShell shell(db, session, nullptr, [this](int index, HomeShell *s) -> QWidget * {
        if (index != HomeShell::Dashboard)
            return nullptr;
        return new DashboardScreen({s->db(), s->session(), settings, fixedClock});
    });
    shell.resize(1000, 800);
    shell.show();
    // The rail button with this object name selects the dashboard section.
    ASSERT_TRUE(clickChild(&shell, "navRail_4"));
    DashboardScreen *dash = nullptr;
    ASSERT_TRUE(waitFor([&] {
        dash = shell.findChild<DashboardScreen *>();
        return dash && !dash->loading();
    }));
    // Loads are counted only from here, so the count reflects what closing the reconciliation
    // screen causes.
    QSignalSpy loads(dash, &DashboardScreen::loaded);
    ASSERT_TRUE(clickChild(dash, "openCashReconciliation"));
    CashReconciliationScreen *cash = nullptr;
    ASSERT_TRUE(waitFor([&] {
        cash = shell.findChild<CashReconciliationScreen *>();
        return cash && cash->isVisible() && !cash->loading();
    }));
    EXPECT_FALSE(dash->isVisible()) << "over the whole shell";
    // The guarded pointer turns null when the reconciliation screen is deleted on going back.
    QPointer<CashReconciliationScreen> guard(cash);
    ASSERT_TRUE(clickChild(cash, "cashBack"));
    ASSERT_TRUE(waitFor([&] { return guard.isNull() && dash->isVisible(); }));
    QTest::qWait(50);
    EXPECT_EQ(loads.count(), 0) << "nothing reloads when it closes";

    // Leaving the section while a load runs drops its results.
    QPointer<DashboardScreen> gone(dash);
    // A load starts and the section is left at once, which deletes the dashboard.
    dash->refresh();
    ASSERT_TRUE(clickChild(&shell, "navRail_1"));
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
    // Gives the pending load time to finish after its screen is gone.
    QTest::qWait(100);
}
