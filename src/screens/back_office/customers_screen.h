#pragma once

#include "data/models.h"
#include "widgets/screen_base.h"
#include "widgets/unread_rows.h"

class AppDb;
class AppSettings;
class ActiveStaffSession;
class QLabel;
class QStackedWidget;
class RowList;

// The customers section: every customer, the walk-in customer first; adds them through the
// customer form, deletes them and opens a customer's page.
class CustomersScreen : public ScreenBase
{
    Q_OBJECT
public:
    CustomersScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent = nullptr);

    void load();
    const QList<Customer> &shownCustomers() const { return _customers; }
    // The second line of a row: phone and e-mail, each when there is one, joined by " • ".
    static QString subtitleOf(const Customer &c);

private:
    void present(const QList<Customer> &customers);
    void add();
    void open(const Customer &c);
    void remove(const Customer &c);

    QStackedWidget *_stack;
    RowList *_list;
    QLabel *_empty;
    QLabel *_failed;
    QList<Customer> _customers;
    UnreadRowsNotice _unread;
};
