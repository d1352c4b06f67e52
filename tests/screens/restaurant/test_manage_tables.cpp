/*
 * Drives the restaurant table manager end to end: pure helpers for grid slots, seat parsing and
 * row subtitles are checked directly, then ManageTablesScreen is pushed onto a HomeShell and
 * driven through its dialog. Each fixture test seeds tables with addTable, opens the screen as a
 * given staff member and waits for it to load. It then acts through named child widgets and reads
 * the results straight from the restaurant_tables rows in the database file. Saves are
 * synchronised on the screen's loaded signal, and permission prompts are answered through the
 * fixture's answerPrompt.
 */
#include "text/l10n.h"
#include "refused_entry.h"
#include "restaurant_fixture.h"
#include "screens/restaurant/floor_plan_screen.h"
#include "screens/restaurant/manage_tables_screen.h"
#include "screens/shell/sections.h"
#include "data/settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using namespace testsupport;

// The cases expect a 4×4 grid in quarter steps that fills rows left to right and wraps after 16
// tables: 4 active tables start the second row at (0, 0.25), and 21 lands where 5 does, at (0.25,
// 0.25).
TEST(TableManagement, GridSlotsFollowTheActiveTables)
{
    const struct
    {
        int active;
        QPointF slot;
    } cases[] = {
        {0, {0, 0}},       {1, {0.25, 0}},     {3, {0.75, 0}}, {4, {0, 0.25}},
        {5, {0.25, 0.25}}, {15, {0.75, 0.75}}, {16, {0, 0}},   {21, {0.25, 0.25}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tables::nextGridSlot(c.active), c.slot) << c.active;
    }
}

// Only a trimmed whole number of 1 or more is accepted, and blank text means 4. Decimals, commas,
// words, trailing units, zero, negatives and a value too large for qint64 all yield an empty
// optional.
TEST(TableManagement, SeatsAreAWholeNumberOfAtLeastOneOrFourWhenEmpty)
{
    const std::optional<qint64> refused;
    const struct
    {
        const char *text;
        std::optional<qint64> seats;
    } cases[] = {
        {"6", 6},         {" 6 ", 6},
        {"12", 12},       {"1", 1},
        {"", 4},          {"   ", 4},
        {"2.5", refused}, {"six", refused},
        {"0", refused},   {"-2", refused},
        {"-3", refused},  {"6 seats", refused},
        {"6,0", refused}, {"99999999999999999999", refused},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tables::seatsFromText(c.text), c.seats) << c.text;
}

// An inactive table gets " • " and the localised "inactive" appended after its seat count; an
// active one shows the seat count alone.
TEST(TableManagement, RowSubtitles)
{
    RestaurantTable t;
    t.seats = 6;
    EXPECT_EQ(tables::rowSubtitle(t), "6 " + L10n::t("seats"));
    t.active = false;
    EXPECT_EQ(tables::rowSubtitle(t), "6 " + L10n::t("seats") + " • " + L10n::t("inactive"));
}

namespace {

// Holds the open screen in a QPointer, so it reads as null once Qt destroys the widget and the
// wait lambdas can test it safely.
class ManageTablesTest : public RestaurantFixture
{
public:
    QPointer<ManageTablesScreen> screen;

    // Returns nullptr when the screen never reports isLoaded within waitFor's time, so callers can
    // ASSERT_NE on the result.
    ManageTablesScreen *openScreen(const Staff &who)
    {
        openShell(who);
        auto *s = new ManageTablesScreen(db, session, settings);
        HomeShell::pushScreen(shell.get(), s);
        screen = s;
        return waitFor([&] { return screen && screen->isLoaded(); }) ? s : nullptr;
    }
    QVariantMap table(qint64 id) const
    {
        // Reads the stored row from the database file rather than from the screen, so assertions
        // see what was actually written.
        return sqlQuery(dbPath(), QString("SELECT * FROM restaurant_tables WHERE id=%1").arg(id)).first();
    }
    QVariantMap last() const
    {
        // The highest id is the table most recently inserted.
        return sqlQuery(dbPath(), "SELECT * FROM restaurant_tables ORDER BY id DESC LIMIT 1").first();
    }
    // Fills the dialog and saves; waits for the list to load again.
    bool save(QWidget *dialog, const QString &name, const QString &seats)
    {
        auto *n = dialog->findChild<QLineEdit *>("tableName");
        auto *s = dialog->findChild<QLineEdit *>("tableSeats");
        if (!n || !s)
            return false;
        n->setText(name);
        s->setText(seats);
        // The spy is created before the click so that a reload emitted during the click is still
        // counted.
        QSignalSpy loaded(screen.data(), &ManageTablesScreen::loaded);
        return clickChild(dialog, "tableSave") && waitFor([&] { return loaded.count() > 0; });
    }
    // Rows are named tableRow_<id>; this is null once the row has been removed or before the list
    // has been built.
    QWidget *row(qint64 id) const { return screen->findChild<QWidget *>(QString("tableRow_%1").arg(id)); }
};

} // namespace

// Five active tables and two inactive ones: the inactive ones must not advance the slot, so by the
// grid cases the new table goes to (0.25, 0.25) and the one after it to x 0.5.
TEST_F(ManageTablesTest, AddingPlacesTheTableOnTheNextGridSlot)
{
    for (int i = 0; i < 5; ++i)
        addTable(QString("A%1").arg(i), 0.9, 0.9);
    addTable("Off1", 0, 0, false);
    addTable("Off2", 0, 0, false);
    ASSERT_NE(openScreen(manager), nullptr);

    ASSERT_TRUE(clickChild(screen, "manageTablesAdd"));
    QWidget *dialog = waitForWindow("tableDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("addTable"));
    // The active switch appears only when editing; a new table is always stored active.
    EXPECT_EQ(dialog->findChild<QCheckBox *>("tableActive"), nullptr) << "no switch when adding";
    EXPECT_EQ(dialog->findChild<QLineEdit *>("tableSeats")->text(), "4");
    EXPECT_TRUE(waitFor([&] { return dialog->focusWidget() == dialog->findChild<QWidget *>("tableName"); }));
    // The name and seats are typed with blanks around them to show both are trimmed before
    // storing.
    ASSERT_TRUE(save(dialog, "  patio 2 ", " 6 "));
    const QVariantMap t = last();
    EXPECT_EQ(t["name"].toString(), "patio 2");
    EXPECT_EQ(t["seats"].toInt(), 6);
    EXPECT_DOUBLE_EQ(t["pos_x"].toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(t["pos_y"].toDouble(), 0.25);
    EXPECT_EQ(t["active"].toInt(), 1);
    EXPECT_NE(row(t["id"].toLongLong()), nullptr);

    // Seats left empty are 4.
    ASSERT_TRUE(clickChild(screen, "manageTablesAdd"));
    dialog = waitForWindow("tableDialog");
    ASSERT_TRUE(save(dialog, "Bar", ""));
    EXPECT_EQ(last()["seats"].toInt(), 4);
    EXPECT_DOUBLE_EQ(last()["pos_x"].toDouble(), 0.5);
}

TEST_F(ManageTablesTest, SeatsThatAreNotAWholeNumberOfAtLeastOneAreNamedAndNothingIsStored)
{
    const qint64 id = addTable("Terrace", 0.5, 0.5, true, 2);
    ASSERT_NE(openScreen(manager), nullptr);
    // Every entry here fails seatsFromText, and each one is tried both with the Save button and
    // with Enter in the seats field.
    const char *const refused[] = {"abc", "-3", "0", "2.5", "4 seats", "six"};
    // The refusal uses the same localised key as the punch-card target error.
    const QString message = L10n::t("punchTargetTooSmall");

    // Adding: no table is stored.
    ASSERT_TRUE(clickChild(screen, "manageTablesAdd"));
    QWidget *dialog = waitForWindow("tableDialog");
    ASSERT_NE(dialog, nullptr);
    auto *name = dialog->findChild<QLineEdit *>("tableName");
    auto *seats = dialog->findChild<QLineEdit *>("tableSeats");
    auto *error = dialog->findChild<QLabel *>("tableSeatsError");
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->isVisible());
    ASSERT_TRUE(waitFor([&] { return dialog->focusWidget() == name; })) << "the dialog is settled";
    name->setText("Patio");
    for (const char *typed : refused) {
        for (bool enter : {false, true}) {
            SCOPED_TRACE(std::string(typed) + (enter ? " Enter" : " button"));
            seats->setText(typed);
            if (enter)
                QTest::keyClick(seats, Qt::Key_Return);
            else
                ASSERT_TRUE(clickChild(dialog, "tableSave"));
            expectRefusedEntry(dialog, seats, error, typed, message);
            EXPECT_EQ(name->text(), "Patio");
            // Only the seeded Terrace exists, so a count of 1 proves no refused attempt inserted a
            // row.
            EXPECT_EQ(count("SELECT COUNT(*) FROM restaurant_tables"), 1);
        }
    }
    ASSERT_TRUE(save(dialog, "Patio", "3"));
    EXPECT_EQ(last()["name"].toString(), "Patio");
    EXPECT_EQ(last()["seats"].toInt(), 3);

    // Editing: the stored table keeps its seats.
    ASSERT_TRUE(clickChild(screen, QString("tableRow_%1").arg(id)));
    dialog = waitForWindow("tableDialog");
    ASSERT_NE(dialog, nullptr);
    seats = dialog->findChild<QLineEdit *>("tableSeats");
    error = dialog->findChild<QLabel *>("tableSeatsError");
    EXPECT_FALSE(error->isVisible());
    for (const char *typed : refused) {
        SCOPED_TRACE(typed);
        seats->setText(typed);
        ASSERT_TRUE(clickChild(dialog, "tableSave"));
        expectRefusedEntry(dialog, seats, error, typed, message);
        // The seeded seat count of 2 must survive every refused edit.
        EXPECT_EQ(table(id)["seats"].toInt(), 2);
    }
    // A blank name still saves nothing, and says nothing of seats that are fine.
    dialog->findChild<QLineEdit *>("tableName")->setText(" ");
    seats->setText("5");
    ASSERT_TRUE(clickChild(dialog, "tableSave"));
    // Gives the event loop a moment, so a dialog that was going to close would already be hidden.
    QTest::qWait(20);
    EXPECT_TRUE(dialog->isVisible());
    // The name is the only problem, so the seat error label must stay hidden.
    EXPECT_FALSE(error->isVisible());
    ASSERT_TRUE(save(dialog, "Terrace", "5"));
    EXPECT_EQ(table(id)["seats"].toInt(), 5);
}

// With no tables the empty-state label shows; saving a blank name leaves the dialog open and
// cancelling stores nothing.
TEST_F(ManageTablesTest, ABlankNameSavesNothing)
{
    ASSERT_NE(openScreen(manager), nullptr);
    auto *empty = screen->findChild<QLabel *>("manageTablesEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    ASSERT_TRUE(clickChild(screen, "manageTablesAdd"));
    QWidget *dialog = waitForWindow("tableDialog");
    dialog->findChild<QLineEdit *>("tableName")->setText("   ");
    ASSERT_TRUE(clickChild(dialog, "tableSave"));
    QTest::qWait(30);
    EXPECT_TRUE(dialog->isVisible()) << "what was typed stays to be mended";
    ASSERT_TRUE(clickChild(dialog, "tableCancel"));
    ASSERT_TRUE(windowGone("tableDialog"));
    QTest::qWait(30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM restaurant_tables"), 0);
}

TEST_F(ManageTablesTest, EditingKeepsThePositionAndReactivates)
{
    const qint64 id = addTable("Terrace", 0.62, 0.17, false, 2);
    ASSERT_NE(openScreen(manager), nullptr);
    auto *name = row(id)->findChild<QLabel *>("tableRowName");
    // The grey colour is checked through the name label's style sheet text.
    EXPECT_TRUE(name->styleSheet().contains("#6b7280")) << "an inactive table is grey";
    EXPECT_EQ(row(id)->findChild<QLabel *>("tableRowSubtitle")->text(),
              "2 " + L10n::t("seats") + " • " + L10n::t("inactive"));
    // An inactive row offers no deactivate button.
    EXPECT_EQ(row(id)->findChild<QWidget *>("tableRowDeactivate"), nullptr);

    ASSERT_TRUE(clickChild(screen, QString("tableRow_%1").arg(id)));
    QWidget *dialog = waitForWindow("tableDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), L10n::t("editTable"));
    EXPECT_EQ(dialog->findChild<QLineEdit *>("tableName")->text(), "Terrace");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("tableSeats")->text(), "2");
    auto *active = dialog->findChild<QCheckBox *>("tableActive");
    ASSERT_NE(active, nullptr);
    EXPECT_FALSE(active->isChecked());
    active->setChecked(true);
    // Turning the switch on and saving reactivates the table while pos_x and pos_y stay at the
    // seeded 0.62 and 0.17.
    ASSERT_TRUE(save(dialog, "Terrace West", "8"));
    const QVariantMap t = table(id);
    EXPECT_EQ(t["name"].toString(), "Terrace West");
    EXPECT_EQ(t["seats"].toInt(), 8);
    EXPECT_EQ(t["active"].toInt(), 1);
    EXPECT_DOUBLE_EQ(t["pos_x"].toDouble(), 0.62);
    EXPECT_DOUBLE_EQ(t["pos_y"].toDouble(), 0.17);
    EXPECT_EQ(count("SELECT COUNT(*) FROM restaurant_tables"), 1);

    // Back on the floor plan, at its stored place.
    auto *plan = new FloorPlanScreen(db, session, settings);
    HomeShell::pushScreen(shell.get(), plan);
    ASSERT_TRUE(waitFor([&] { return plan->isLoaded(); }));
    QTest::qWait(20);
    auto *tile = plan->findChild<TableTile *>(QString("tableTile_%1").arg(id));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->pos(), floorplan::tilePosition(0.62, 0.17, plan->board()->size()));
}

// The cashier lacks manageTables, so adding, editing and deactivating each raise the permission
// prompt. Declining it (nullopt) leaves no dialog and no change.
TEST_F(ManageTablesTest, EveryChangeAsksForManageTables)
{
    const qint64 id = addTable("T1");
    ASSERT_NE(openScreen(cashier), nullptr);

    // Adding, refused: no dialog.
    ASSERT_TRUE(clickChild(screen, "manageTablesAdd"));
    ASSERT_TRUE(answerPrompt(std::nullopt));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(30);
    EXPECT_FALSE(waitForWindow("tableDialog", 100));

    // Deactivating, refused: still active.
    ASSERT_TRUE(clickChild(row(id), "tableRowDeactivate"));
    ASSERT_TRUE(answerPrompt(std::nullopt));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(30);
    EXPECT_EQ(table(id)["active"].toInt(), 1);

    // Editing, refused; then deactivating granted after switching staff, without confirmation.
    ASSERT_TRUE(clickChild(screen, QString("tableRow_%1").arg(id)));
    ASSERT_TRUE(answerPrompt(std::nullopt));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(30);
    EXPECT_FALSE(waitForWindow("tableDialog", 100));
    // The spy is set before the granted deactivation so that the reload it triggers is caught.
    QSignalSpy loaded(screen.data(), &ManageTablesScreen::loaded);
    ASSERT_TRUE(clickChild(row(id), "tableRowDeactivate"));
    // The manager's PIN grants the action and switches the session's staff member, which is why
    // the final add opens the dialog without a prompt.
    ASSERT_TRUE(answerPrompt(manager, "2222"));
    ASSERT_TRUE(waitFor([&] { return loaded.count() > 0; }));
    EXPECT_EQ(table(id)["active"].toInt(), 0);
    EXPECT_EQ(row(id)->findChild<QWidget *>("tableRowDeactivate"), nullptr);
    // Deactivation clears the active flag and keeps the row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM restaurant_tables"), 1) << "never deleted";

    // The manager now adds without being asked.
    ASSERT_TRUE(clickChild(screen, "manageTablesAdd"));
    ASSERT_NE(waitForWindow("tableDialog"), nullptr);
}

// Builds its own shell with a local AppSettings whose business type is restaurant. The only staff
// member holds manageTables alone.
TEST_F(ManageTablesTest, TheSettingsHubOpensItInRestaurantMode)
{
    AppSettings settings(tmp.path("settings.ini"));
    settings.businessType = "restaurant";
    const Staff tables = addMember("Tess", "3333", {"manageTables"});
    session.set(tables);
    shell = std::make_unique<HomeShell>(db, session, nullptr, makeSection, &settings);
    shell->resize(1000, 700);
    shell->show();
    // The rail entry navRail_5 leads to a page carrying the settingsManageTables button; the wait
    // covers that page being created late.
    ASSERT_TRUE(clickChild(shell.get(), "navRail_5"));
    ASSERT_TRUE(waitFor([&] { return shell->findChild<QPushButton *>("settingsManageTables") != nullptr; }));
    QTest::mouseClick(shell->findChild<QPushButton *>("settingsManageTables"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        auto *s = shell->findChild<ManageTablesScreen *>();
        return s && s->isVisible();
    }));
}
