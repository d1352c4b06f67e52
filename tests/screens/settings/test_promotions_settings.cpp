/*
 * Drives the promotions settings screen: its list of stored promotions, the add and edit dialog,
 * the date picker, the item picker and the permission prompt. The screen reads "now" from a lambda
 * over the fixture's now member, so a test can move the clock and reopen the screen to see row
 * states change. Promotions and item links are written straight to the database through helpers,
 * and raw SQL reads show what the dialogs really stored. A manager with managePromotionSettings is
 * signed in for every test, except where a test swaps in a staff member without it.
 */
#include "db_support.h"
#include "text/format.h"
#include "text/l10n.h"
#include "reports/promotion_summary.h"
#include "screens/settings/promotions_settings_screen.h"
#include "data/settings.h"
#include "staff_fixture.h"
#include "widgets/item_picker.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace testsupport;

namespace {
// A Monday morning.
const QDateTime kNow(QDate(2024, 3, 4), QTime(9, 30), Qt::LocalTime);
// Midnight local time on the given day, the form promotion dates take in these tests.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}
} // namespace

// db, session, tmp and addMember come from StaffFixture; the screen's clock reads now by
// reference, so changing now before open() changes what the screen sees.
class PromotionsSettingsTest : public StaffFixture
{
protected:
    QDateTime now = kNow;
    AppSettings settings{tmp.path("settings.ini")};
    QPointer<PromotionsSettingsScreen> screen;
    Staff boss;

    void SetUp() override
    {
        boss = addMember(QStringLiteral("Ada"), QStringLiteral("1111"),
                         {QStringLiteral("managePromotionSettings")});
        session.set(boss);
    }
    void TearDown() override { delete screen; }

    void open()
    {
        delete screen;
        screen = new PromotionsSettingsScreen(db, session, settings, [this] { return now; });
        screen->resize(800, 700);
        screen->show();
        // The add button appears only once the screen has built its contents, so its presence
        // marks the screen as ready.
        ASSERT_TRUE(waitFor([this] { return screen->findChild<QWidget *>("promotionAdd") != nullptr; }));
        // Every stored promotion is listed before a test looks at the rows, however slow the
        // machine is.
        const qsizetype stored = await(db.promotions()).size();
        ASSERT_TRUE(waitFor([this, stored] { return screen->promotions().size() == stored; }));
        QTest::qWait(50);
    }
    // Inserts the promotion and, only when items are given, its item links; an empty list leaves
    // it applying to all items.
    qint64 add(Promotion p, const QList<qint64> &items = {})
    {
        const qint64 id = await(dbsupport::insertPromotion(db, p));
        if (!items.isEmpty())
            await(dbsupport::setPromotionItems(db, id, items));
        return id;
    }
    static Promotion promotion(const QString &name, const QString &kind, double value)
    {
        Promotion p;
        p.name = name;
        p.kind = kind;
        p.value = value;
        return p;
    }
    // Every item gets the same price of 2, since only the names and ids matter in these tests.
    qint64 item(const QString &name)
    {
        Item i;
        i.name = name;
        i.price = 2;
        return await(db.insertItem(i));
    }
    // Rows are push buttons named "promotionRow_<id>"; null when no row has that id.
    QPushButton *row(qint64 id) const
    {
        return screen->findChild<QPushButton *>(QStringLiteral("promotionRow_%1").arg(id));
    }
    QString rowText(qint64 id, const char *part) const
    {
        // A missing row gives "<no row>" instead of crashing, so the comparison fails with a
        // readable value.
        QPushButton *r = row(id);
        return r ? r->findChild<QLabel *>(part)->text() : QStringLiteral("<no row>");
    }
    // Opens the dialog of a row (or a new one) and answers the wait for it.
    QWidget *openDialog(std::optional<qint64> id = std::nullopt)
    {
        if (id)
            QTest::mouseClick(row(*id), Qt::LeftButton);
        else
            QTest::mouseClick(screen->findChild<QPushButton *>("promotionAdd"), Qt::LeftButton);
        // Returns null if the dialog does not appear in time.
        return waitForWindow("promotionDialog");
    }
    // Waits until loading is over and the list has exactly count promotions, which proves a save
    // or delete was followed by a reload.
    bool reloaded(int count)
    {
        return waitFor([&] { return !screen->busy() && screen->promotions().size() == count; });
    }
    QList<QVariantMap> rows(const QString &sql) const { return sqlQuery(dbPath(), sql); }
};

// With the clock at 23:59:59 on 4 March, a promotion ending that day still counts as running and
// shows no state. One starting on the 5th is scheduled. Inactive wins over dates. At midnight on
// the 5th the first has expired and the second runs.
TEST_F(PromotionsSettingsTest, RowStatesFollowTheScreensClock)
{
    Promotion endsToday;
    endsToday.name = QStringLiteral("Ends today");
    endsToday.endDate = day(2024, 3, 4);
    Promotion tomorrow;
    tomorrow.name = QStringLiteral("From tomorrow");
    tomorrow.startDate = day(2024, 3, 5);
    Promotion off;
    off.name = QStringLiteral("Off");
    off.active = false;
    off.startDate = day(2020, 1, 1);
    Promotion onlyEnd;
    onlyEnd.name = QStringLiteral("Only end");
    onlyEnd.kind = QStringLiteral("buy2get1");
    onlyEnd.endDate = day(2024, 12, 31);
    Promotion plain;
    plain.name = QStringLiteral("Plain");
    plain.kind = QStringLiteral("fixed_amount_off");
    plain.value = 5;
    const qint64 a = add(endsToday), b = add(tomorrow), c = add(off), d = add(onlyEnd), e = add(plain);

    now = QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59), Qt::LocalTime);
    open();
    EXPECT_EQ(rowText(a, "promotionState"), "");
    EXPECT_EQ(rowText(b, "promotionState"), L10n::t("scheduled"));
    EXPECT_EQ(rowText(c, "promotionState"), L10n::t("inactive"));
    EXPECT_EQ(rowText(d, "promotionState"), "");
    EXPECT_EQ(rowText(e, "promotionState"), "");
    // A missing start date is shown as "…"; dates are formatted day/month/year.
    EXPECT_EQ(rowText(d, "promotionSummary"), L10n::t("promoBuy2Get1") + " • … – 31/12/2024");
    EXPECT_EQ(rowText(e, "promotionSummary"), money(5) + " " + L10n::t("off"));
    // A promotion created with no kind or value set shows as "0% off".
    EXPECT_EQ(rowText(b, "promotionSummary"), "0% " + L10n::t("off") + " • 05/03/2024 – …");

    now = QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime);
    open();
    EXPECT_EQ(rowText(a, "promotionState"), L10n::t("expired"));
    EXPECT_EQ(rowText(b, "promotionState"), "");
    // Ordered by name without regard to case.
    QStringList names;
    for (const Promotion &p : screen->promotions())
        names << p.name;
    EXPECT_EQ(names, (QStringList{"Ends today", "From tomorrow", "Off", "Only end", "Plain"}));
}

TEST_F(PromotionsSettingsTest, NoPromotionsSaysSo)
{
    open();
    ASSERT_TRUE(waitFor([this] { return screen->findChild<QLabel *>("noPromotions")->isVisible(); }));
    EXPECT_EQ(screen->findChild<QLabel *>("noPromotions")->text(), L10n::t("noPromotions"));
}

// The name is trimmed, "12,5" reads as 12.5, and two of the three items are picked, so only those
// two ids are linked; the creator and updater are the signed-in manager.
TEST_F(PromotionsSettingsTest, ANewPromotionWithItemsAndACommaValue)
{
    const qint64 coffee = item("Coffee"), tea = item("Tea");
    item("Cake");
    open();
    QWidget *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("addPromotion"));
    EXPECT_TRUE(
        waitFor([&] { return QApplication::focusWidget() == dialog->findChild<QLineEdit *>("promoName"); }));
    auto *kind = dialog->findChild<QComboBox *>("promoKind");
    EXPECT_EQ(kind->itemText(0), L10n::t("promoPercentOff"));
    EXPECT_EQ(kind->itemText(1), L10n::t("promoFixedAmountOff"));
    EXPECT_EQ(kind->itemText(2), L10n::t("promoBuy2Get1"));
    EXPECT_TRUE(dialog->findChild<QCheckBox *>("promoActive")->isChecked());
    auto *applies = dialog->findChild<QPushButton *>("promoAppliesTo");
    EXPECT_TRUE(applies->text().contains(L10n::t("allItems")));
    typeInto(dialog, "promoName", "  Spring  ");
    typeInto(dialog, "promoValue", "12,5");

    // The items through the picker.
    ASSERT_TRUE(clickChild(dialog, "promoAppliesTo"));
    PickerSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = dialog->findChild<PickerSheet *>();
        return sheet && sheet->isVisible() && sheet->findChild<QListWidget *>("pickerList")->count() == 3;
    }));
    auto *list = sheet->findChild<QListWidget *>("pickerList");
    // Every item except Cake is checked, so Coffee and Tea are linked.
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->text().startsWith("Cake"))
            list->item(i)->setCheckState(Qt::Checked);
    QTest::mouseClick(sheet->findChild<QPushButton *>("pickerSave"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return applies->text().contains("2 " + L10n::t("navItems")); }))
        << applies->text().toStdString();

    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(reloaded(1));
    const Promotion p = screen->promotions().first();
    EXPECT_EQ(p.name, "Spring");
    EXPECT_EQ(p.kind, "percent_off");
    EXPECT_DOUBLE_EQ(p.value, 12.5);
    EXPECT_EQ(p.createdByStaffId, boss.id);
    EXPECT_EQ(p.updatedByStaffName, "Ada");
    EXPECT_EQ(rowText(*p.id, "promotionSummary"), "12.5% " + L10n::t("off"));
    EXPECT_EQ(await(db.promotionItemIds(*p.id)), (QList<qint64>{coffee, tea}));
}

// A value of 12.345 is shown and saved unrounded. Saving with no items picked writes no
// promotion_items rows, which means the promotion applies to all items.
TEST_F(PromotionsSettingsTest, EditingKeepsAnExactValueAndNoItemsMeansAll)
{
    Promotion p;
    p.name = QStringLiteral("Precise");
    p.kind = QStringLiteral("fixed_amount_off");
    p.value = 12.345;
    const qint64 id = add(p);
    open();
    QWidget *dialog = openDialog(id);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("editPromotion"));
    EXPECT_EQ(dialog->findChild<QLineEdit *>("promoValue")->text(), "12.345");
    EXPECT_TRUE(dialog->findChild<QPushButton *>("promoAppliesTo")->text().contains(L10n::t("allItems")));
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(windowGone("promotionDialog"));
    ASSERT_TRUE(reloaded(1));
    EXPECT_DOUBLE_EQ(screen->promotions().first().value, 12.345);
    EXPECT_TRUE(rows("SELECT * FROM promotion_items").isEmpty());

    // Switched to buy-two-get-one: the value field goes, the number stays.
    dialog = openDialog(id);
    ASSERT_NE(dialog, nullptr);
    auto *kind = dialog->findChild<QComboBox *>("promoKind");
    // Row 2 of the kind list is buy-two-get-one.
    kind->setCurrentIndex(2);
    EXPECT_FALSE(dialog->findChild<QLineEdit *>("promoValue")->isVisible());
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(windowGone("promotionDialog"));
    ASSERT_TRUE(waitFor([&] { return !screen->busy() && screen->promotions().first().kind == "buy2get1"; }));
    // The hidden field's number survives the kind change, although the summary no longer shows it.
    EXPECT_DOUBLE_EQ(screen->promotions().first().value, 12.345);
    EXPECT_EQ(rowText(id, "promotionSummary"), L10n::t("promoBuy2Get1"));
}

// The picker is bounded to 2020-01-01 through 2100-01-01 and opens on today by the screen's clock,
// or on the date already chosen.
TEST_F(PromotionsSettingsTest, DatesComeFromTheBoundedCalendarAndCanBeCleared)
{
    open();
    QWidget *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    typeInto(dialog, "promoName", "Dated");
    ASSERT_TRUE(clickChild(dialog, "promoTo"));
    QWidget *picker = waitForWindow("promotionDateDialog");
    ASSERT_NE(picker, nullptr);
    auto *calendar = picker->findChild<QCalendarWidget *>("promotionCalendar");
    EXPECT_EQ(calendar->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 4)) << "today, from the clock";
    calendar->setSelectedDate(QDate(2024, 4, 30));
    ASSERT_TRUE(clickChild(picker, "promotionDateOk"));
    auto *to = dialog->findChild<QPushButton *>("promoTo");
    ASSERT_TRUE(waitFor([&] { return to->text() == L10n::t("dateTo") + ": 30/04/2024"; }))
        << to->text().toStdString();

    // A cancelled picker keeps the date.
    ASSERT_TRUE(clickChild(dialog, "promoTo"));
    picker = waitForWindow("promotionDateDialog");
    ASSERT_NE(picker, nullptr);
    // A reopened picker starts from the date chosen before.
    EXPECT_EQ(picker->findChild<QCalendarWidget *>()->selectedDate(), QDate(2024, 4, 30));
    ASSERT_TRUE(clickChild(picker, "promotionDateCancel"));
    ASSERT_TRUE(windowGone("promotionDateDialog"));
    EXPECT_EQ(to->text(), L10n::t("dateTo") + ": 30/04/2024");

    ASSERT_TRUE(clickChild(dialog, "promoFrom"));
    picker = waitForWindow("promotionDateDialog");
    picker->findChild<QCalendarWidget *>()->setSelectedDate(QDate(2024, 4, 1));
    ASSERT_TRUE(clickChild(picker, "promotionDateOk"));
    ASSERT_TRUE(windowGone("promotionDateDialog"));
    // Clearing the start date resets its button to the bare label, so the promotion is saved with
    // no start.
    ASSERT_TRUE(clickChild(dialog, "promoFromClear"));
    EXPECT_EQ(dialog->findChild<QPushButton *>("promoFrom")->text(), L10n::t("dateFrom"));
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(reloaded(1));
    const Promotion p = screen->promotions().first();
    EXPECT_FALSE(p.startDate.has_value());
    ASSERT_TRUE(p.endDate.has_value());
    EXPECT_EQ(p.endDate->date(), QDate(2024, 4, 30));
    EXPECT_EQ(rowText(*p.id, "promotionSummary"), "0% " + L10n::t("off") + " • … – 30/04/2024");
}

// A name of only spaces closes the dialog without storing anything, as Cancel does. Delete removes
// the promotion and its item links without a confirmation step.
TEST_F(PromotionsSettingsTest, AnEmptyNameOrCancelSavesNothingAndDeleteIsAtOnce)
{
    Promotion p;
    p.name = QStringLiteral("Old");
    const qint64 coffee = item("Coffee");
    const qint64 id = add(p, {coffee});
    open();
    QWidget *dialog = openDialog();
    typeInto(dialog, "promoName", "   ");
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(windowGone("promotionDialog"));
    ASSERT_TRUE(waitFor([this] { return !screen->busy(); }));
    dialog = openDialog();
    typeInto(dialog, "promoName", "Kept out");
    ASSERT_TRUE(clickChild(dialog, "promoCancel"));
    ASSERT_TRUE(windowGone("promotionDialog"));
    ASSERT_TRUE(waitFor([this] { return !screen->busy(); }));
    // Only the promotion added before the screen opened is stored.
    EXPECT_EQ(rows("SELECT * FROM promotions").size(), 1);

    dialog = openDialog(id);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(clickChild(dialog, "promoDelete"));
    ASSERT_TRUE(reloaded(0));
    EXPECT_TRUE(rows("SELECT * FROM promotions").isEmpty());
    EXPECT_TRUE(rows("SELECT * FROM promotion_items").isEmpty());
}

// The trigger aborts every insert into promotion_items, so any save that links items fails partway
// through.
TEST_F(PromotionsSettingsTest, AFailingItemListLeavesNoHalfWrittenPromotion)
{
    const qint64 coffee = item("Coffee"), tea = item("Tea");
    Promotion p;
    p.name = QStringLiteral("Coffee only");
    p.value = 10;
    const qint64 id = add(p, {coffee});
    sqlExec(dbPath(), "CREATE TRIGGER refuse_items BEFORE INSERT ON promotion_items "
                      "BEGIN SELECT RAISE(ABORT, 'items refused'); END");
    open();

    // A new one: no promotion row stays, so nothing applies to every item.
    QWidget *dialog = openDialog();
    typeInto(dialog, "promoName", "Tea only");
    ASSERT_TRUE(clickChild(dialog, "promoAppliesTo"));
    PickerSheet *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        sheet = dialog->findChild<PickerSheet *>();
        return sheet && sheet->isVisible() && sheet->findChild<QListWidget *>("pickerList")->count() == 2;
    }));
    auto *list = sheet->findChild<QListWidget *>("pickerList");
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith("Tea"))
            list->item(i)->setCheckState(Qt::Checked);
    QTest::mouseClick(sheet->findChild<QPushButton *>("pickerSave"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !dialog->findChild<PickerSheet *>() || !sheet->isVisible(); }));
    ASSERT_TRUE(testsupport::answersDelivered());
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(waitFor([this] { return !screen->busy(); }));
    const QList<QLabel *> toasts = screen->window()->findChildren<QLabel *>("toast");
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.last()->text().contains("items refused")) << toasts.last()->text().toStdString();
    // The new promotion's row was not kept without its items, since it would otherwise apply to
    // every item.
    EXPECT_EQ(rows("SELECT * FROM promotions").size(), 1);

    // An edited one stays as it was, name and items.
    dialog = openDialog(id);
    ASSERT_NE(dialog, nullptr);
    auto *name = dialog->findChild<QLineEdit *>("promoName");
    name->setText("Renamed");
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(windowGone("promotionDialog"));
    ASSERT_TRUE(waitFor([this] { return !screen->busy(); }));
    // The rename was undone together with the failed item write.
    EXPECT_EQ(rows("SELECT name FROM promotions").first().value("name").toString(), "Coffee only");
    EXPECT_EQ(await(db.promotionItemIds(id)), QList<qint64>{coffee});
    (void)tea;
}

// A staff member with only the sell permission gets the no-permission prompt when opening a row,
// and cancelling it never leads to the edit dialog.
TEST_F(PromotionsSettingsTest, WithoutThePermissionThePromptComesFirst)
{
    Promotion p;
    p.name = QStringLiteral("Guarded");
    const qint64 id = add(p);
    session.set(addMember(QStringLiteral("Sam"), QStringLiteral("2222"), {QStringLiteral("sell")}));
    open();
    QTest::mouseClick(row(id), Qt::LeftButton);
    QWidget *prompt = waitForWindow("noPermissionDialog");
    ASSERT_NE(prompt, nullptr);
    // The edit dialog is given 200 to appear and must not.
    EXPECT_EQ(waitForWindow("promotionDialog", 200), nullptr);
    ASSERT_TRUE(clickChild(prompt, "noPermissionCancel"));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    ASSERT_TRUE(waitFor([this] { return !screen->busy(); }));
    EXPECT_EQ(waitForWindow("promotionDialog", 200), nullptr);
}

TEST_F(PromotionsSettingsTest, AValueThatDoesNotReadIsShownUnderTheFieldAndNothingIsStored)
{
    const qint64 id = add(promotion("Winter", "fixed_amount_off", 5));
    open();
    struct Case
    {
        int kind; // the drop-down's row: percent off, fixed amount off
        const char *text;
    };
    // Kind 0 is percent off and kind 1 fixed amount off; every text fails to read as a number,
    // including a suffix, two points, a currency sign and "inf".
    const Case cases[] = {{0, "abc"}, {0, "10%"}, {0, "1.2.3"}, {1, "€5"}, {1, "five"}, {1, "inf"}};
    // Each bad value is tried in a new dialog and in Winter's edit dialog, and Winter must stay
    // stored as 5, fixed amount off, after all of them.
    for (bool existing : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.text) + (existing ? " (Winter)" : " (new)"));
            QWidget *dialog = existing ? openDialog(id) : openDialog();
            ASSERT_NE(dialog, nullptr);
            // The dialog's own first focus has been given before the fault moves it.
            ASSERT_TRUE(waitFor([&] {
                return dialog->focusWidget() &&
                       dialog->focusWidget()->objectName() == (existing ? "promoSave" : "promoName");
            }));
            if (!existing)
                typeInto(dialog, "promoName", "Spring");
            dialog->findChild<QComboBox *>("promoKind")->setCurrentIndex(c.kind);
            auto *value = dialog->findChild<QLineEdit *>("promoValue");
            value->setText(QString::fromUtf8(c.text)); // "€" can't be key-clicked
            ASSERT_TRUE(clickChild(dialog, "promoSave"));
            // Gives a dialog that would wrongly close a moment to do so before visibility is
            // checked.
            QTest::qWait(50);
            EXPECT_TRUE(dialog->isVisible());
            auto *error = dialog->findChild<QLabel *>("promoValueError");
            ASSERT_NE(error, nullptr);
            EXPECT_TRUE(error->isVisible());
            EXPECT_EQ(error->text(), L10n::t("fieldNotANumber"));
            EXPECT_EQ(value->text(), QString::fromUtf8(c.text)) << "the typed text stays";
            EXPECT_EQ(dialog->focusWidget(), value) << "the focus goes where the fault is";
            // Only shown with its field.
            dialog->findChild<QComboBox *>("promoKind")->setCurrentIndex(2);
            EXPECT_FALSE(error->isVisible());
            dialog->findChild<QComboBox *>("promoKind")->setCurrentIndex(c.kind);
            EXPECT_TRUE(error->isVisible());
            ASSERT_TRUE(clickChild(dialog, "promoCancel"));
            ASSERT_TRUE(windowGone("promotionDialog"));
            ASSERT_TRUE(waitFor([this] { return !screen->busy(); }));
            const auto stored = rows("SELECT name, kind, value FROM promotions");
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(stored.first().value("kind").toString(), "fixed_amount_off");
            EXPECT_EQ(stored.first().value("value").toDouble(), 5.0);
        }
    }
}

// An empty value saves as 0. Under buy-two-get-one an unreadable value raises no message: an
// existing promotion keeps its stored number (15 here) and a new one gets 0.
TEST_F(PromotionsSettingsTest, AnEmptyValueIsZeroAndAHiddenBuyTwoValueKeepsItsNumber)
{
    const qint64 id = add(promotion("Winter", "percent_off", 15));
    open();
    // Reads the stored kind and value for a name, or an empty map when no row has it.
    auto storedOf = [this](const QString &name) {
        const auto found = rows("SELECT kind, value FROM promotions WHERE name = '" + name + "'");
        return found.isEmpty() ? QVariantMap() : found.first();
    };
    // Empty: 0, as before.
    QWidget *dialog = openDialog();
    typeInto(dialog, "promoName", "Free");
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(reloaded(2));
    EXPECT_EQ(storedOf("Free").value("value").toDouble(), 0.0);

    // A text typed before switching to buy-two-get-one shows no message there (the kind uses no
    // value), and the number stays what it was.
    dialog = openDialog(id);
    dialog->findChild<QLineEdit *>("promoValue")->setText("abc");
    dialog->findChild<QComboBox *>("promoKind")->setCurrentIndex(2);
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(windowGone("promotionDialog"));
    ASSERT_TRUE(waitFor([&] { return !screen->busy() && storedOf("Winter").value("kind") == "buy2get1"; }));
    EXPECT_EQ(storedOf("Winter").value("value").toDouble(), 15.0);
    dialog = openDialog();
    typeInto(dialog, "promoName", "Two for one");
    typeInto(dialog, "promoValue", "x");
    dialog->findChild<QComboBox *>("promoKind")->setCurrentIndex(2);
    ASSERT_TRUE(clickChild(dialog, "promoSave"));
    ASSERT_TRUE(reloaded(3));
    EXPECT_EQ(storedOf("Two for one").value("value").toDouble(), 0.0);
}
