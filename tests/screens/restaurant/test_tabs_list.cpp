/*
 * Exercises TabsListScreen, the list of open sale tabs that settles a QFuture with the tab the
 * user resumes or opens. Each test seeds tabs with addTab, opens the list as a staff member and
 * keeps the screen's answer future. It then reads row labels by object name or drives the cancel
 * and new-tab flows. Cancelling goes through the permission prompt first, then a keep-or-cancel
 * confirmation, and leaves the future unfinished; resuming a row or opening a new tab finishes it.
 */
#include "text/format.h"
#include "keep_or_cancel.h"
#include "text/l10n.h"
#include "restaurant_fixture.h"
#include "screens/restaurant/tabs_list_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>

using namespace testsupport;

namespace {

class TabsListTest : public RestaurantFixture
{
public:
    QPointer<TabsListScreen> list;
    // Finishes only when a tab is resumed or opened. A test checks that cancelling a tab leaves it
    // pending.
    QFuture<std::optional<SaleTab>> answer;

    TabsListScreen *openList(const Staff &who)
    {
        openShell(who);
        auto *screen = new TabsListScreen(db, session, settings);
        // Taken from the screen before it is pushed, so the test holds the result even if the list
        // is later closed.
        answer = screen->answer();
        HomeShell::pushScreen(shell.get(), screen);
        list = screen;
        return waitFor([&] { return list && list->isLoaded(); }) ? screen : nullptr;
    }
    QWidget *row(qint64 id) const { return list->findChild<QWidget *>(QString("tabRow_%1").arg(id)); }
    // Yields an empty string when the row or label is missing, so a comparison fails cleanly
    // instead of dereferencing null.
    QString label(qint64 id, const char *name) const
    {
        QWidget *r = row(id);
        auto *l = r ? r->findChild<QLabel *>(name) : nullptr;
        return l ? l->text() : QString();
    }
    // The bin once the row is laid out: before that a click lands on the row, which resumes.
    bool clickCancel(qint64 id)
    {
        QWidget *r = row(id);
        auto *bin = r ? r->findChild<QToolButton *>("tabRowCancel") : nullptr;
        // The bin counts as laid out once it is visible in the right half of its row; clicking
        // earlier would hit the row and resume the tab.
        if (!bin || !waitFor([&] { return bin->isVisible() && bin->x() > r->width() / 2; }))
            return false;
        QTest::mouseClick(bin, Qt::LeftButton);
        return true;
    }
};

} // namespace

TEST_F(TabsListTest, RowsShowTitleLinesOpeningTimeAndTotal)
{
    const qint64 table = addTable("T1");
    const qint64 blank = addTab("   ", std::nullopt, {{3, 2.5}});
    const qint64 named = addTab(" Anna ", table, {{1, 4}, {2, 1}});
    ASSERT_NE(openList(manager), nullptr);

    // A name that is only blanks falls back to the localised "tab" word followed by #<id>.
    EXPECT_EQ(label(blank, "tabRowTitle"), L10n::t("tab") + QString(" #%1").arg(blank));
    EXPECT_EQ(label(named, "tabRowTitle"), "Anna");
    // The opening time is read back from the database so the subtitle can be compared exactly.
    const SaleTab stored = *await(db.tab(blank));
    // One line of 3 counts 1.
    EXPECT_EQ(label(blank, "tabRowSubtitle"),
              "1 " + L10n::t("navItems") + " • " + L10n::t("openedAt") + " " + timeStr(stored.openedAt));
    EXPECT_TRUE(label(named, "tabRowSubtitle").startsWith("2 "));
    EXPECT_EQ(label(blank, "tabRowTotal"), money(7.5));
    EXPECT_EQ(label(named, "tabRowTotal"), money(6));

    // Opening order: the older tab first.
    const QList<QWidget *> rows = list->findChildren<QWidget *>(QRegularExpression("^tabRow_\\d+$"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_LT(row(blank)->y(), row(named)->y());

    // Clicking a row resumes it: the future finishes with that tab, including both of its lines.
    ASSERT_TRUE(clickChild(list, QString("tabRow_%1").arg(named)));
    ASSERT_TRUE(waitFor([&] { return answer.isFinished(); }));
    const auto tab = answer.result();
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->id, named);
    EXPECT_EQ(tab->lines.size(), 2);
}

// The cashier is prompted first. A refusal shows no confirmation and leaves both tabs in place.
TEST_F(TabsListTest, CancellingAsksThePermissionFirstThenTheConfirmation)
{
    const qint64 keep = addTab("Keep", std::nullopt, {{1, 1}});
    const qint64 gone = addTab("Gone", std::nullopt, {{1, 2}, {1, 3}});
    ASSERT_NE(openList(cashier), nullptr);

    // Refused: no confirmation, nothing changes.
    ASSERT_TRUE(clickCancel(gone));
    ASSERT_TRUE(answerPrompt(std::nullopt));
    ASSERT_TRUE(windowGone("noPermissionDialog"));
    QTest::qWait(30);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 2);

    // Granted after switching staff: the confirmation, answered Keep tab.
    ASSERT_TRUE(clickCancel(gone));
    // Granting with the manager's PIN switches the session, so the third attempt goes straight to
    // the confirmation.
    ASSERT_TRUE(answerPrompt(manager, "2222"));
    QWidget *confirm = waitForWindow("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->windowTitle(), L10n::t("cancelTabQ"));
    EXPECT_EQ(confirm->findChild<QPushButton *>("confirmNo")->text(), "Keep tab");
    EXPECT_EQ(confirm->findChild<QPushButton *>("confirmYes")->text(), "Cancel tab");
    ASSERT_TRUE(clickChild(confirm, "confirmNo"));
    ASSERT_TRUE(windowGone("confirmDialog"));
    QTest::qWait(30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 2);

    // Now a holder: straight to the confirmation; Cancel tab takes the tab and its lines.
    QSignalSpy loaded(list.data(), &TabsListScreen::loaded);
    ASSERT_TRUE(clickCancel(gone));
    confirm = waitForWindow("confirmDialog");
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(clickChild(confirm, "confirmYes"));
    ASSERT_TRUE(waitFor([&] { return loaded.count() > 0; }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);
    // Cancelling removes the tab's lines along with the tab.
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM tab_lines WHERE tab_id=%1").arg(gone)), 0);
    EXPECT_EQ(row(gone), nullptr);
    EXPECT_NE(row(keep), nullptr);
    EXPECT_FALSE(answer.isFinished()) << "cancelling leaves the list open";
}

TEST_F(TabsListTest, TheCancelQuestionOffersKeepingOrCancellingInEveryLanguage)
{
    const qint64 id = addTab("Anna", std::nullopt, {{1, 4}});
    ASSERT_NE(openList(manager), nullptr);
    // English again whatever fails below.
    const auto english = qScopeGuard([] { L10n::setLanguage("en"); });
    // Each language reopens the question, checks its keep and cancel wording, dismisses it with
    // Escape, and checks the tab survives.
    for (const QString &language : L10n::languages()) {
        SCOPED_TRACE(language.toStdString());
        L10n::setLanguage(language);
        ASSERT_TRUE(clickCancel(id));
        ASSERT_NO_FATAL_FAILURE(expectKeepOrCancelAndEscape(language, "keepTab", "confirmCancelTab"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);
    }
}

// Before any tab exists the empty label shows the localised noOpenTabs text.
TEST_F(TabsListTest, ANewTabWithAnEmptyNameIsAnsweredAtOnce)
{
    ASSERT_NE(openList(cashier), nullptr);
    auto *empty = list->findChild<QLabel *>("tabsListEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), L10n::t("noOpenTabs"));

    // Cancel answers nothing and opens nothing.
    ASSERT_TRUE(clickChild(list, "tabsListNew"));
    QWidget *dialog = waitForWindow("tabNameDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(
        waitFor([&] { return dialog->focusWidget() == dialog->findChild<QWidget *>("tabNameField"); }));
    ASSERT_TRUE(clickChild(dialog, "tabNameCancel"));
    ASSERT_TRUE(windowGone("tabNameDialog"));
    QTest::qWait(30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 0);

    // Blanks only and Enter: a tab without name, lines, table or customer comes back.
    ASSERT_TRUE(clickChild(list, "tabsListNew"));
    dialog = waitForWindow("tabNameDialog");
    // The final true argument presses Enter after typing, and a name of only blanks is stored as
    // empty.
    ASSERT_TRUE(typeInto(dialog, "tabNameField", "   ", true));
    ASSERT_TRUE(waitFor([&] { return answer.isFinished(); }));
    const auto tab = answer.result();
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->name, "");
    EXPECT_TRUE(tab->lines.isEmpty());
    EXPECT_FALSE(tab->tableId.has_value());
    EXPECT_FALSE(tab->customerId.has_value());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tabs"), 1);
}

// Inner spaces are kept and only the outer blanks are removed.
TEST_F(TabsListTest, NamesAreStoredWithoutTheBlanksAround)
{
    ASSERT_NE(openList(cashier), nullptr);
    ASSERT_TRUE(clickChild(list, "tabsListNew"));
    QWidget *dialog = waitForWindow("tabNameDialog");
    ASSERT_TRUE(typeInto(dialog, "tabNameField", "  table by the door "));
    ASSERT_TRUE(clickChild(dialog, "tabNameOpen"));
    ASSERT_TRUE(waitFor([&] { return answer.isFinished(); }));
    const auto tab = answer.result();
    ASSERT_TRUE(tab.has_value());
    EXPECT_EQ(tab->name, "table by the door") << "kept as typed, only trimmed";
}
