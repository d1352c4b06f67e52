// The cash reconciliation screen offscreen: opening and closing the till, the history and the
// switch of the setting.

#include "db_support.h"
#include "text/format.h"
#include "text/l10n.h"
#include "refused_entry.h"
#include "screens/back_office/cash_reconciliation_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/report_colours.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>

using namespace testsupport;

namespace {

// Builds on StaffFixture's database and session and adds a settings file of its own, a member
// allowed to manage the cash session and a cashier who may only sell; open builds the screen under
// test.
class CashScreenTest : public StaffFixture
{
public:
    AppSettings settings{tmp.path("settings.ini")};
    Staff admin, cashier;
    std::unique_ptr<CashReconciliationScreen> screen;

    void SetUp() override
    {
        admin = addMember("Ada", "1234", {"manageCashSession"});
        cashier = addMember("Carl", "5555", {"sell"});
        session.set(admin);
    }

    // Builds the screen over the given settings, or the fixture's own when none is given, and
    // waits out its first load.
    void open(AppSettings *own = nullptr)
    {
        screen = std::make_unique<CashReconciliationScreen>(db, session, own ? *own : settings);
        screen->resize(800, 900);
        screen->show();
        ASSERT_TRUE(waitFor([&] { return !screen->loading(); }));
    }

    // Waits for the load that `action` starts.
    void loadAfter(const std::function<void()> &action)
    {
        QSignalSpy done(screen.get(), &CashReconciliationScreen::loaded);
        action();
        ASSERT_TRUE(waitFor([&] { return done.count() > 0; }));
    }

    // Looks up a named child of the screen, cast to QWidget unless another type is given.
    template <class T = QWidget> T *part(const QString &name) const { return screen->findChild<T *>(name); }
    QList<QVariantMap> sessions() const
    {
        return sqlQuery(dbPath(), "SELECT * FROM cash_sessions ORDER BY id");
    }

    // Opens the till through the dialog with `typed` in place of the "0".
    void openTill(const QString &typed)
    {
        ASSERT_TRUE(clickChild(screen.get(), "openTillButton"));
        QWidget *dialog = waitForWindow("openTillDialog");
        ASSERT_NE(dialog, nullptr);
        auto *field = dialog->findChild<QLineEdit *>("openTillDialogField");
        EXPECT_EQ(field->text(), "0");
        EXPECT_EQ(dialog->focusWidget(), field);
        field->selectAll();
        loadAfter([&] { ASSERT_TRUE(typeInto(dialog, "openTillDialogField", typed, true)); });
    }

    QWidget *historyRow(qint64 id) const { return part(QStringLiteral("historyRow_%1").arg(id)); }
    QString rowText(qint64 id, const QString &part) const
    {
        QWidget *row = historyRow(id);
        auto *l = row ? row->findChild<QLabel *>(part) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(CashScreenTest, OpeningStoresTheAmountAsTypedAndClosingStoresTheCount)
{
    open();
    EXPECT_TRUE(part("noSessionsYet")->isVisible());
    EXPECT_EQ(part("openSessionCard"), nullptr);

    // The comma is read as the decimal mark, so "12,50" stores 12.5.
    openTill("12,50");
    auto rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0]["opening_amount"].toDouble(), 12.5);
    EXPECT_EQ(rows[0]["opened_by_staff_name"].toString(), "Ada");
    EXPECT_EQ(rows[0]["opened_by_staff_id"].toLongLong(), *admin.id);
    const qint64 id = rows[0]["id"].toLongLong();

    ASSERT_NE(part("openSessionCard"), nullptr);
    // With a session open, the open button is replaced by the open session card.
    EXPECT_EQ(part("openTillButton"), nullptr);
    EXPECT_EQ(part<QLabel>("cashOpenDate")->text(), dateStr(QDateTime::currentDateTime()));
    EXPECT_EQ(part<QLabel>("cashExpected")->text(), "€12.50");
    EXPECT_EQ(rowText(id, "historyRight"), "Open");
    EXPECT_EQ(rowText(id, "historySubtitle"), "Opening amount: €12.50 • Opened by: Ada")
        << "no expected amount while open";

    // A sale paid partly in cash adds only its cash; a refund in cash takes it off again.
    auto sale = [&](double cash, double card) {
        Invoice d;
        d.number = "N";
        d.docType = cash < 0 ? "return" : "receipt";
        d.date = QDateTime::currentDateTime();
        d.total = d.subtotal = std::abs(cash + card);
        InvoicePayment c, k;
        c.method = "cash";
        c.amount = cash;
        k.method = "card";
        k.amount = card;
        d.payments = {c, k};
        await(dbsupport::insertInvoice(db, d));
    };
    // Cash 30 out of a sale of 50, then a cash refund of 2.50: expected cash is 12.50 + 30 − 2.50
    // = 40.
    sale(30, 20);
    sale(-2.5, 0);
    // The figure is worked out when the screen loads, not while it stays open.
    EXPECT_EQ(part<QLabel>("cashExpected")->text(), "€12.50");
    // A fresh screen works the figure out again on load.
    screen.reset();
    open();
    EXPECT_EQ(part<QLabel>("cashExpected")->text(), "€40.00");
    EXPECT_DOUBLE_EQ(screen->expectedCash(), 40);

    // Closing: the expected cash above a field with it to two decimals; Enter in the field
    // closes the till as the button does.
    ASSERT_TRUE(clickChild(screen.get(), "closeTillButton"));
    QWidget *dialog = waitForWindow("closeTillDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("closeTillDialogInfo")->text(), "Expected cash: €40.00");
    auto *field = dialog->findChild<QLineEdit *>("closeTillDialogField");
    // The field is prefilled with the expected cash, so confirming it unchanged counts 40.
    EXPECT_EQ(field->text(), "40.00");
    EXPECT_EQ(dialog->focusWidget(), field);
    loadAfter([&] { QTest::keyClick(field, Qt::Key_Return); });
    EXPECT_TRUE(windowGone("closeTillDialog"));

    rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0]["closed_at"].isNull());
    EXPECT_DOUBLE_EQ(rows[0]["expected_closing_amount"].toDouble(), 40);
    EXPECT_DOUBLE_EQ(rows[0]["actual_closing_amount"].toDouble(), 40);
    EXPECT_EQ(rows[0]["closed_by_staff_name"].toString(), "Ada");
    EXPECT_NE(part("openTillButton"), nullptr);
    // Counted 40 against an expected 40 is a variance of zero, shown with a plus sign and in
    // green.
    EXPECT_EQ(rowText(id, "historyRight"), "+€0.00");
    EXPECT_EQ(historyRow(id)->findChild<QLabel *>("historyRight")->palette().color(QPalette::WindowText),
              toneColour(Tone::Green, nullptr));
    EXPECT_EQ(rowText(id, "historySubtitle"),
              "Opening amount: €12.50 • Expected cash: €40.00 • Opened by: Ada • Closed by: Ada");
}

TEST_F(CashScreenTest, AnAmountThatHoldsNoNumberIsNamedAndStoresNothing)
{
    // Amounts below 0 are taken here, so a refused text with a minus sign is answered with an
    // example below 0 rather than one that suggests the sign is wrong.
    const struct
    {
        // Each row pairs the typed text with the key of the message it must bring up. Empty and
        // blank text, doubled separators, currency signs, infinities, an out-of-range exponent and
        // hex are all refused. Forms with a leading minus, including the Unicode minus sign and
        // the en dash, get the negative message.
        QString typed;
        const char *key;
    } unreadable[] = {
        {"twelve", "typedNumberInvalid"},
        {"", "typedNumberInvalid"},
        {"   ", "typedNumberInvalid"},
        {"12..5", "typedNumberInvalid"},
        {"1,2,3", "typedNumberInvalid"},
        {"€5", "typedNumberInvalid"},
        {"5 €", "typedNumberInvalid"},
        {"inf", "typedNumberInvalid"},
        {"1e999", "typedNumberInvalid"},
        {"0x10", "typedNumberInvalid"},
        {"5-", "typedNumberInvalid"},
        {"-3 €", "typedNegativeNumberInvalid"},
        {" - 3", "typedNegativeNumberInvalid"},
        {"--3", "typedNegativeNumberInvalid"},
        {QStringLiteral("\u22123"), "typedNegativeNumberInvalid"},
        {QStringLiteral("\u20133,50"), "typedNegativeNumberInvalid"},
        {"-inf", "typedNegativeNumberInvalid"},
    };
    open();

    // Opening: neither Enter nor the button takes it; the text stays as typed.
    ASSERT_TRUE(clickChild(screen.get(), "openTillButton"));
    QWidget *dialog = waitForWindow("openTillDialog");
    ASSERT_NE(dialog, nullptr);
    auto *field = dialog->findChild<QLineEdit *>("openTillDialogField");
    auto *error = dialog->findChild<QLabel *>("openTillDialogError");
    ASSERT_NE(error, nullptr);
    // The error label stays hidden until a refusal.
    EXPECT_FALSE(error->isVisible());
    for (const auto &c : unreadable) {
        // Each text is tried both ways: Enter in the field and the confirm button.
        for (bool enter : {true, false}) {
            SCOPED_TRACE(c.typed.toStdString() + (enter ? " Enter" : " button"));
            field->setText(c.typed);
            if (enter)
                QTest::keyClick(field, Qt::Key_Return);
            else
                ASSERT_TRUE(clickChild(dialog, "openTillDialogConfirm"));
            expectRefusedEntry(dialog, field, error, c.typed, L10n::t(c.key));
            // No session row appears for any refused text.
            EXPECT_TRUE(sessions().isEmpty());
        }
    }
    // Mended: stored as typed, a negative float included.
    field->setText("-5");
    loadAfter([&] { ASSERT_TRUE(clickChild(dialog, "openTillDialogConfirm")); });
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_DOUBLE_EQ(sessions()[0]["opening_amount"].toDouble(), -5);

    // Closing: the session stays open.
    ASSERT_TRUE(clickChild(screen.get(), "closeTillButton"));
    dialog = waitForWindow("closeTillDialog");
    ASSERT_NE(dialog, nullptr);
    field = dialog->findChild<QLineEdit *>("closeTillDialogField");
    error = dialog->findChild<QLabel *>("closeTillDialogError");
    ASSERT_NE(error, nullptr);
    for (const auto &c : unreadable) {
        for (bool enter : {true, false}) {
            SCOPED_TRACE(c.typed.toStdString() + (enter ? " Enter" : " button"));
            field->setText(c.typed);
            if (enter)
                QTest::keyClick(field, Qt::Key_Return);
            else
                ASSERT_TRUE(clickChild(dialog, "closeTillDialogConfirm"));
            expectRefusedEntry(dialog, field, error, c.typed, L10n::t(c.key));
            const auto rows = sessions();
            ASSERT_EQ(rows.size(), 1);
            EXPECT_TRUE(rows[0]["closed_at"].isNull());
            // No counted amount is stored while the session stays open.
            EXPECT_FALSE(rows[0]["actual_closing_amount"].isValid());
        }
    }
    // The surrounding spaces are trimmed and the comma is read as the decimal mark, giving 7.25.
    field->setText(" 7,25 ");
    loadAfter([&] { ASSERT_TRUE(clickChild(dialog, "closeTillDialogConfirm")); });
    const auto rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0]["closed_at"].isNull());
    EXPECT_DOUBLE_EQ(rows[0]["actual_closing_amount"].toDouble(), 7.25);

    // A dialog opened again starts without the error.
    ASSERT_TRUE(clickChild(screen.get(), "openTillButton"));
    dialog = waitForWindow("openTillDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QLabel *>("openTillDialogError")->isVisible());
    // Cancelling the reopened dialog stores nothing.
    ASSERT_TRUE(clickChild(dialog, "openTillDialogCancel"));
    ASSERT_TRUE(windowGone("openTillDialog"));
    EXPECT_EQ(sessions().size(), 1);
}

TEST_F(CashScreenTest, HistoryRowsAndTheirVarianceColours)
{
    // Variance is counted minus expected. A cent or more over reads orange, a cent or more short
    // reads red, and anything smaller is green, while the text is rounded to cents: 99.991 shows
    // €-0.01 yet stays green.
    const struct
    {
        // 10.01 − 10 comes out just under 0.01 in binary floating point, yet it must read orange
        // like 100.01 − 100.
        double expected, counted;
        const char *text;
        Tone tone;
    } cases[] = {
        {100, 100.005, "+€0.00", Tone::Green}, {100, 99.991, "€-0.01", Tone::Green},
        {100, 100.01, "+€0.01", Tone::Orange}, {100, 99.99, "€-0.01", Tone::Red},
        {10, 10.01, "+€0.01", Tone::Orange},
    };
    // Seventeen significant digits write each double exactly, so the stored value is the one in
    // the table.
    for (const auto &c : cases)
        sqlExec(dbPath(), QStringLiteral("INSERT INTO cash_sessions (opened_at, closed_at, opening_amount, "
                                         "expected_closing_amount, actual_closing_amount) VALUES "
                                         "('2025-06-01T08:00:00.000', '2025-06-01T20:00:00.000', 50, %1, %2)")
                              .arg(c.expected, 0, 'g', 17)
                              .arg(c.counted, 0, 'g', 17));
    // A sixth session that is still open with 20 in the till; with no sales its expected cash is
    // 20.
    sqlExec(dbPath(),
            "INSERT INTO cash_sessions (opened_at, opening_amount) VALUES ('2025-06-02T08:00:00.000', 20)");
    open();
    EXPECT_EQ(part("noSessionsYet"), nullptr);
    // Ids 1 to 5 are the table rows in insertion order.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rowText(i + 1, "historyRight"), QString::fromUtf8(cases[i].text));
        EXPECT_EQ(
            historyRow(i + 1)->findChild<QLabel *>("historyRight")->palette().color(QPalette::WindowText),
            toneColour(cases[i].tone, nullptr));
        EXPECT_EQ(rowText(i + 1, "historyTitle"), "01/06/2025 08:00");
    }
    EXPECT_EQ(rowText(1, "historySubtitle"), "Opening amount: €50.00 • Expected cash: €100.00")
        << "without names the subtitle ends after the amounts";
    EXPECT_EQ(rowText(6, "historyRight"), "Open");
    EXPECT_EQ(rowText(6, "historySubtitle"), "Opening amount: €20.00");

    // Newest first.
    QList<int> order;
    // Takes the direct children named historyRow_<id>; mid(11) drops the 11-character prefix and
    // leaves the id.
    for (QWidget *w :
         part("cashContent")
             ->findChildren<QWidget *>(QRegularExpression("^historyRow_"), Qt::FindDirectChildrenOnly))
        order << w->objectName().mid(11).toInt();
    EXPECT_EQ(order, (QList<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(part<QLabel>("cashExpected")->text(), "€20.00");
}

// Two sessions of one day read apart by the time the till was opened; the time is the opening's
// local time of day, whatever the closing time.
TEST_F(CashScreenTest, SessionsOfOneDayShowTheirOpeningTime)
{
    sqlExec(dbPath(), "INSERT INTO cash_sessions (opened_at, closed_at, opening_amount, expected_closing_amount, "
                      "actual_closing_amount) VALUES ('2025-06-01T07:05:00.000', '2025-06-01T13:59:00.000', 50, "
                      "80, 80)");
    sqlExec(dbPath(), "INSERT INTO cash_sessions (opened_at, closed_at, opening_amount, expected_closing_amount, "
                      "actual_closing_amount) VALUES ('2025-06-01T14:30:59.999', '2025-06-01T23:59:00.000', 80, "
                      "90, 90)");
    sqlExec(dbPath(), "INSERT INTO cash_sessions (opened_at, opening_amount) VALUES ('2025-06-02T00:00:00.000', 20)");
    open();
    EXPECT_EQ(rowText(1, "historyTitle"), "01/06/2025 07:05");
    // 14:30:59.999 reads 14:30: the seconds are dropped, not rounded up to 14:31.
    EXPECT_EQ(rowText(2, "historyTitle"), "01/06/2025 14:30");
    // Midnight opens a new day and reads 00:00.
    EXPECT_EQ(rowText(3, "historyTitle"), "02/06/2025 00:00");
}

TEST_F(CashScreenTest, ARefusedPromptChangesNothingAndADoubleClickOpensOneSession)
{
    // The cashier lacks manageCashSession, so the click brings up the switch-staff prompt instead
    // of the dialog.
    session.set(cashier);
    open();
    ASSERT_TRUE(clickChild(screen.get(), "openTillButton"));
    QWidget *box = waitForWindow("noPermissionDialog");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(part<QPushButton>("openTillButton")->isEnabled()) << "disabled from the click";
    ASSERT_TRUE(clickChild(box, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    // A short wait gives any late dialog time to appear before checking that none did.
    QTest::qWait(50);
    EXPECT_EQ(waitForWindow("openTillDialog", 200), nullptr);
    EXPECT_TRUE(sessions().isEmpty());
    EXPECT_TRUE(part<QPushButton>("openTillButton")->isEnabled());
    // Refusing leaves Carl as the logged-in member.
    EXPECT_EQ(session.current()->name, "Carl");

    session.set(admin);
    auto *button = part<QPushButton>("openTillButton");
    // A double click followed by another click must still open a single dialog.
    QTest::mouseDClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget *dialog = waitForWindow("openTillDialog");
    ASSERT_NE(dialog, nullptr);
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget *w) { return w->objectName() == "openTillDialog" && w->isVisible(); }),
              1);
    dialog->findChild<QLineEdit *>("openTillDialogField")->setText("100");
    loadAfter([&] { ASSERT_TRUE(clickChild(dialog, "openTillDialogConfirm")); });
    // Lets any queued click settle before the sessions are counted.
    QTest::qWait(50);
    EXPECT_EQ(sessions().size(), 1);
    EXPECT_NE(part("openSessionCard"), nullptr);
}

TEST_F(CashScreenTest, ASessionOpenedElsewhereShowsTheErrorAndReloads)
{
    open();
    ASSERT_NE(part("openTillButton"), nullptr);
    // Opened through the database behind the loaded screen, which still shows the open button.
    await(db.openCashSession(cashier.id, "Carl", 5)); // after this screen loaded
    ASSERT_TRUE(clickChild(screen.get(), "openTillButton"));
    QWidget *dialog = waitForWindow("openTillDialog");
    ASSERT_NE(dialog, nullptr);
    // Confirming runs into the session that is already open; the screen shows the toast and loads
    // again.
    loadAfter([&] { ASSERT_TRUE(clickChild(dialog, "openTillDialogConfirm")); });
    auto *toast = screen->window()->findChild<QLabel *>("toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), "A cash session is already open");
    EXPECT_EQ(sessions().size(), 1);
    ASSERT_NE(part("openSessionCard"), nullptr) << "reloaded: Carl's session";
    EXPECT_EQ(part<QLabel>("cashExpected")->text(), "€5.00");
}

TEST_F(CashScreenTest, TheSwitchIsStoredAndAFailedSaveIsUndone)
{
    open();
    auto *box = part<QCheckBox>("requireCashSwitch");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    // Clicked near the left edge, on the check indicator rather than its label.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); // on the box itself
    // The click sets the value and saves it at once, as a fresh read of the file shows.
    EXPECT_TRUE(settings.requireCashSessionForSales);
    {
        AppSettings reread(tmp.path("settings.ini"));
        reread.load();
        EXPECT_TRUE(reread.requireCashSessionForSales);
    }
    screen.reset();

    // A store that can't be written.
    QDir().mkpath(tmp.path("blocked.ini"));
    // A folder at the settings path makes every save fail.
    AppSettings blocked(tmp.path("blocked.ini"));
    open(&blocked);
    box = part<QCheckBox>("requireCashSwitch");
    box->setFocus();
    // Space toggles the box from the keyboard; the failed save puts back the old value and the box
    // state and shows a toast that mentions the settings.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(blocked.requireCashSessionForSales) << "the old value is back";
    EXPECT_FALSE(box->isChecked());
    auto *toast = screen->window()->findChild<QLabel *>("toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->text().contains("settings")) << toast->text().toStdString();
}
