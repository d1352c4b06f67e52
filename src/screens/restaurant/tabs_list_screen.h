#pragma once

#include "data/models.h"
#include "screens/restaurant/tab_answer.h"
#include "widgets/screen_base.h"
#include "widgets/unread_rows.h"

#include <QFuture>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// Every open tab, with or without a table: a click resumes it, the bin cancels it (asks
// "cancelTab", then a confirmation), and New tab opens one. Answers the chosen or new tab,
// or none when the user goes back.
class TabsListScreen : public ScreenBase
{
    Q_OBJECT
public:
    TabsListScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent = nullptr);

    QFuture<std::optional<SaleTab>> answer() const { return _answer.future(); }
    // Reads the open tabs and redraws; runs when the screen opens and after each cancellation.
    void load();

private:
    void showTabs(const QList<SaleTab> &tabs);
    void cancelTab(const SaleTab &tab);
    void newTab();
    void closeWith(const SaleTab &tab);
    // A cancellation or a new tab that failed: says so, and the next action may run.
    void actionFailed(const QString &text);

    TabAnswer _answer;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    QLabel *_empty;
    QPushButton *_new;
    UnreadRowsNotice _unread;
};
