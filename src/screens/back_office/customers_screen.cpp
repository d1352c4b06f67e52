/*
 * Shows every customer as a row of a RowList inside a stacked widget that switches between the
 * list, an empty notice and a read-failure notice. load reads the customers asynchronously and
 * present rebuilds the rows from them, keeping the same list in _customers so that a row number
 * picks its Customer. Adding goes through the customer form, opening pushes a
 * CustomerDetailScreen, and deleting goes through deleteListed; each of these reloads the list
 * once it finishes. The default customer is the exception: it gets the shop picture, no bin and no
 * page.
 */
#include "screens/back_office/customers_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "screens/back_office/customer_detail_screen.h"
#include "screens/back_office/row_list.h"
#include "widgets/app_icons.h"
#include "widgets/customer_form.h"
#include "widgets/floating_add_button.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The icon of a row in a light circle, as large as an item's picture.
QPixmap rowIcon(const QString &name)
{
    // The circle fills the whole picture and the icon is inset by 8 pixels on each side; for a
    // picture size of 40 the icon is painted in a 24-pixel square at (8,8).
    const int s = RowList::kPictureSize;
    QPixmap out(s, s);
    // A new QPixmap holds undefined pixels, so it is cleared first; the corners outside the circle
    // then show the row beneath.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::avatar);
    p.drawEllipse(0, 0, s, s);
    appIcon(name).paint(&p, QRect(8, 8, s - 16, s - 16));
    return out;
}

} // namespace

QString CustomersScreen::subtitleOf(const Customer &c)
{
    // Only the parts that exist are joined, so a customer with only an e-mail gets that address
    // with no separator, and one with neither gets an empty line.
    QStringList parts;
    if (!c.fullPhone().isEmpty())
        parts << c.fullPhone();
    if (!c.email.isEmpty())
        parts << c.email;
    return parts.join(QStringLiteral(" • "));
}

CustomersScreen::CustomersScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                 QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::InSection, parent)
{
    setObjectName(QStringLiteral("customersScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->addWidget(
        sectionTitle(L10n::t(QStringLiteral("navCustomers")), QStringLiteral("customersTitle"), this));

    const RowListArea parts =
        addRowListArea(this, layout, QStringLiteral("customersList"), L10n::t(QStringLiteral("noCustomers")),
                       QStringLiteral("customersEmpty"), QStringLiteral("person_add"),
                       QStringLiteral("customersAdd"), L10n::t(QStringLiteral("addCustomer")));
    // Kept as members because present and the read-failure handler in load switch between these
    // pages later.
    _stack = parts.stack;
    _list = parts.list;
    _empty = parts.empty;
    _failed = parts.failed;

    // Both pictures are painted once here and captured by value, so drawing a row never repaints
    // an icon.
    const QPixmap shop = rowIcon(QStringLiteral("shop"));
    const QPixmap person = rowIcon(QStringLiteral("person"));
    _list->setPictureSource(
        [this, shop, person](int row) { return _customers.value(row).isDefault ? shop : person; });
    connect(_list, &RowList::rowChosen, this, [this](int row) {
        // The row comes from the list widget, so it is checked against _customers before indexing;
        // a stale or negative row does nothing.
        if (row >= 0 && row < _customers.size())
            open(_customers[row]);
    });
    connect(_list, &RowList::binChosen, this, [this](int row) {
        if (row >= 0 && row < _customers.size())
            remove(_customers[row]);
    });
    connect(parts.add, &QToolButton::clicked, this, &CustomersScreen::add);
    offerRowWritesOnlyWhenWritable(parts, _db);
    setFocusTarget(_list);
    load();
}

void CustomersScreen::load()
{
    loadFrom(
        _db.customers(), [this](const QList<Customer> &rows) { present(rows); },
        [this](const std::exception &e) {
            // A list that can't be read says so, never that there is nothing to list.
            showListReadFailure(this, _stack, _failed, !_customers.isEmpty(), listReadFailureText(e));
        });
}

void CustomersScreen::present(const QList<Customer> &customers)
{
    // Passed the new rows before they replace the old ones in _customers.
    _unread.note(this, customers);
    _customers = customers;
    // Every row is rebuilt between beginRows and endRows; row i corresponds to _customers[i],
    // which the click handlers depend on.
    _list->beginRows();
    for (const Customer &c : customers) {
        const QString title = c.isDefault ? L10n::t(QStringLiteral("walkingCustomer"))
                                          : c.displayName(L10n::t(QStringLiteral("customer")));
        QListWidgetItem *row = _list->addRow(title, subtitleOf(c));
        // A customer without an id is stored with id 0.
        row->setData(RowList::IdRole, QVariant::fromValue<qlonglong>(c.id.value_or(0)));
        // Only the default customer gets no bin, and remove refuses it as well.
        row->setData(RowList::BinRole, !c.isDefault);
    }
    _list->endRows();
    // The cast gives both branches of the conditional one type, because _empty and _list are
    // different widget classes.
    _stack->setCurrentWidget(customers.isEmpty() ? static_cast<QWidget *>(_empty) : _list);
}

void CustomersScreen::add()
{
    // When a busy flag is already set, a second click does nothing, so two forms never open at
    // once.
    if (!beginBusy())
        return;
    CustomerFormOptions options;
    options.settings = &_settings;
    options.session = &_session;
    // nullopt asks the form for a new customer; the busy flag is cleared for every answer, and the
    // list is read again only when something was saved.
    settle(showCustomerForm(this, _db, std::nullopt, options), this,
           [this](const std::optional<Customer> &saved) {
               endBusy();
               if (saved)
                   load();
           });
}

void CustomersScreen::open(const Customer &c)
{
    // The walk-in customer has no page.
    if (c.isDefault || !c.id || busy())
        return;
    auto *page = new CustomerDetailScreen(_db, _session, _settings, *c.id);
    push(page);
    // The list is read again only when the page is destroyed, which picks up any edits made on it.
    connect(page, &QObject::destroyed, this, &CustomersScreen::load);
}

void CustomersScreen::remove(const Customer &c)
{
    if (c.isDefault || !c.id)
        return;
    // The id is copied because c refers into _customers, which a reload replaces before the delete
    // lambda may run.
    const qint64 id = *c.id;
    deleteListed(
        this, _db, _session, QStringLiteral("deleteCustomer"), L10n::t(QStringLiteral("deleteCustomerQ")),
        busyFlag(), [this, id] { return _db.deleteCustomer(id); }, [this] { load(); });
}
