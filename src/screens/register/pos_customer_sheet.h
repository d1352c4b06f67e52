#pragma once

#include "data/models.h"

#include <QFuture>
#include <QList>
#include <optional>

#include "widgets/bottom_sheet.h"

class QLineEdit;
class QListWidget;

// The register's customer choice: a sheet at 70 % of the window with a search field (focused
// at once), the customers, and "New customer" at the bottom.
struct CustomerSheetAnswer
{
    std::optional<Customer> chosen; // a customer tapped in the list
    bool newCustomer = false;       // "New customer" was pressed
};

// Answers none when dismissed.
QFuture<std::optional<CustomerSheetAnswer>> showPosCustomerSheet(QWidget *screen,
                                                                 const QList<Customer> &customers);

class PosCustomerSheet : public BottomSheet
{
    Q_OBJECT
public:
    PosCustomerSheet(const QList<Customer> &customers, QWidget *parent);

    const CustomerSheetAnswer &answer() const { return _answer; }

private:
    void refill();

    QList<Customer> _customers;
    QList<int> _shown; // indices into _customers of the rows listed
    QLineEdit *_search;
    QListWidget *_list;
    CustomerSheetAnswer _answer;
};
