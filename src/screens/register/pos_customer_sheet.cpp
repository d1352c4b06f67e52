/*
 * Builds the register's customer-choice sheet and returns its answer as a future. The constructor
 * lays out the search field, the customer list and the new-customer button, then refill fills the
 * list from the customers it was given and refills it on every change of the search text. Each
 * listed row maps back to a customer through _shown. A row that is tapped or activated, or the
 * new-customer button, writes _answer and accepts the sheet, and the reader given to answerOf
 * returns that answer.
 */
#include "screens/register/pos_customer_sheet.h"

#include "text/l10n.h"
#include "sales/customer_search.h"
#include "widgets/app_icons.h"
#include "widgets/dialog_answer.h"
#include "widgets/mnemonic_text.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

QFuture<std::optional<CustomerSheetAnswer>> showPosCustomerSheet(QWidget *screen,
                                                                 const QList<Customer> &customers)
{
    auto *sheet = new PosCustomerSheet(customers, screen);
    return dialogs::answerOf<CustomerSheetAnswer>(
        sheet, [sheet]() -> std::optional<CustomerSheetAnswer> { return sheet->answer(); });
}

PosCustomerSheet::PosCustomerSheet(const QList<Customer> &customers, QWidget *parent)
    : BottomSheet(parent, 0.70), _customers(customers)
{
    setObjectName(QStringLiteral("posCustomerSheet"));
    setWindowTitle(L10n::t(QStringLiteral("customer")));
    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("posCustomerSearch"));
    _search->setPlaceholderText(L10n::t(QStringLiteral("search")));
    _search->setClearButtonEnabled(true);
    _search->addAction(appIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    body()->addWidget(_search);

    _list = new QListWidget(this);
    _list->setObjectName(QStringLiteral("posCustomerList"));
    _list->setIconSize(QSize(22, 22));
    _list->setSpacing(2);
    body()->addWidget(_list, 1);

    auto *add = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("quickAddCustomer"))), this);
    add->setObjectName(QStringLiteral("posCustomerNew"));
    add->setIcon(appIcon(QStringLiteral("person")));
    add->setAutoDefault(false);
    add->setMinimumHeight(40);
    body()->addWidget(add);

    connect(_search, &QLineEdit::textChanged, this, &PosCustomerSheet::refill);
    // A tap can raise both itemClicked and itemActivated, so this runs twice; the check on
    // _answer.chosen keeps the first choice and accepts the sheet only once. A row outside _shown,
    // such as the -1 given for no item, is ignored.
    const auto choose = [this](QListWidgetItem *item) {
        const int row = _list->row(item);
        if (row < 0 || row >= _shown.size() || _answer.chosen)
            return;
        // _shown maps a list row back to the customer: with customers A, B and C and a search that
        // matches only C, row 0 holds index 2, so C is chosen.
        _answer.chosen = _customers.at(_shown.at(row));
        accept();
    };
    connect(_list, &QListWidget::itemActivated, this, choose);
    connect(_list, &QListWidget::itemClicked, this, choose);
    connect(add, &QPushButton::clicked, this, [this] {
        _answer.newCustomer = true;
        accept();
    });
    // Fills the list for the empty search text before the sheet first shows.
    refill();
    _search->setFocus();
}

void PosCustomerSheet::refill()
{
    const QString text = _search->text();
    // The list and _shown are cleared and filled together, so list row i always stands for
    // _customers[_shown[i]].
    _list->clear();
    _shown.clear();
    for (int i = 0; i < _customers.size(); ++i) {
        const Customer &c = _customers.at(i);
        if (!sales::customerMatches(c, text))
            continue;
        QString label = c.isDefault ? L10n::t(QStringLiteral("walkingCustomer"))
                                    : c.displayName(L10n::t(QStringLiteral("customer")));
        const QString phone = c.isDefault ? QString() : c.fullPhone();
        if (!phone.isEmpty())
            label += QLatin1Char('\n') + phone;
        auto *row = new QListWidgetItem(
            appIcon(c.isDefault ? QStringLiteral("shop") : QStringLiteral("person")), label, _list);
        // A row with a phone number has a second line, so it is 52 pixels high instead of 40; a
        // width of 0 leaves the width to the list.
        row->setSizeHint(QSize(0, phone.isEmpty() ? 40 : 52));
        _shown << i;
    }
}
