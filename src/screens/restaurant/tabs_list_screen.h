#pragma once

#include "models.h"
#include "widgets/unread_rows.h"
#include "screens/restaurant/tab_answer.h"

#include <QFuture>
#include <QWidget>
#include <optional>

class AppDb;
class ActiveStaffSession;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Every open tab, with or without a table: a click resumes it, the bin cancels it (asks
// "cancelTab", then a confirmation), and New tab opens one. Answers the chosen or new tab,
// or none when the user goes back.
class TabsListScreen : public QWidget
{
    Q_OBJECT
public:
    TabsListScreen(AppDb &db, ActiveStaffSession &session, QWidget *parent = nullptr);

    QFuture<std::optional<SaleTab>> answer() const { return _answer.future(); }
    // Reads the open tabs and redraws; runs when the screen opens and after each cancellation.
    void load();

    // Whether the first load has been shown (it may be done before the constructor returns).
    bool isLoaded() const { return _loaded; }

signals:
    void loaded();

private:
    void showTabs(const QList<SaleTab> &tabs);
    void cancelTab(const SaleTab &tab);
    void newTab();
    void closeWith(const SaleTab &tab);
    void failed(const std::exception &e);

    AppDb &_db;
    ActiveStaffSession &_session;
    TabAnswer _answer;
    QWidget *_rows;
    QVBoxLayout *_rowsLayout;
    QLabel *_empty;
    QPushButton *_new;
    bool _busy = false;
    bool _loaded = false;
    UnreadRowsNotice _unread;
};
