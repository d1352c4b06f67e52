/*
 * Runs the register screen: a catalog pane (search field, barcode field, scan button, tile grid)
 * beside a fixed-width cart pane, both working on one sales::Cart. Every way of adding an item (a
 * tile tap, a scan, Enter in the barcode or search field) becomes a PendingAdd in a queue that is
 * worked one add at a time. Each add carries a turn number, so only its own callback chain moves
 * the queue on. The cart's signals redraw the header, the customer row and the footer. Keypads and
 * sheets change the cart in callbacks that first check the line still holds the same item.
 * Charging takes a snapshot, opens the checkout, waits for the sell permission and records the
 * sale, and the screen stays busy until that is over.
 */
#include "screens/register/pos_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "sales/catalog_model.h"
#include "sales/sale_recording.h"
#include "screens/register/checkout_screen.h"
#include "screens/register/pos_cart_view.h"
#include "screens/register/pos_catalog_tiles.h"
#include "screens/register/pos_customer_sheet.h"
#include "screens/shell/document_routes.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "widgets/app_icons.h"
#include "widgets/barcode_scanner_screen.h"
#include "widgets/confirm_dialog.h"
#include "widgets/customer_form.h"
#include "widgets/default_focus.h"
#include "widgets/elided_label.h"
#include "widgets/item_picker.h"
#include "widgets/mnemonic_text.h"
#include "widgets/numpad.h"
#include "widgets/permission_prompt.h"
#include "widgets/settle.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <type_traits>

namespace {

// The cart pane's fixed width. refreshCustomer elides the customer's name to this width less 150
// pixels.
constexpr int kCartWidth = 400;

// The narrowest width at which `field` shows its whole placeholder, with a little air before the
// frame: Qt's own width for a field of 17 "x" with the placeholder in their place, so frame,
// margins and icons count as Qt counts them.
int placeholderWidth(const QLineEdit *field)
{
    // Starts from the field's size hint, removes the advance of 17 'x' characters, then adds the
    // placeholder's advance and 8 pixels. For example, a hint of 200 with 'x' 7 pixels wide and a
    // 150-pixel placeholder gives 200 - 119 + 150 + 8 = 239.
    const QFontMetrics fm = field->fontMetrics();
    return field->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x')) +
           fm.horizontalAdvance(field->placeholderText()) + 8;
}

// Runs its function once, after the next time `target` is shown.
class ShowWaiter : public QObject
{
public:
    // The target is the waiter's parent, so the waiter is deleted with the target if it never
    // shows. The filter watches the target from now until its next Show event.
    ShowWaiter(QWidget *target, std::function<void()> fn) : QObject(target), _fn(std::move(fn))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts only on a Show of its own target; every other event and object passes through
        // untouched.
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            // After the show has finished, so the whole screen is on view when it runs.
            auto fn = std::move(_fn);
            // The function is moved out first, so it survives the waiter's deleteLater. The
            // zero-delay timer has the target as its context, so the call is dropped if the target
            // is destroyed before the timer fires.
            QTimer::singleShot(0, parent(), [fn] { fn(); });
            deleteLater();
        }
        // Never consumes the event, so the show goes on as usual.
        return false;
    }

private:
    std::function<void()> _fn;
};

// A footer button or switch whose label ends in an ellipsis where the cart is too narrow for it
// (a long promotion name, a longer language), instead of being cut off; the whole label is its
// tooltip. text() keeps the whole label.
template <class Button> class ElidedButton : public Button
{
public:
    using Button::Button;
    // The button keeps the label as its text, with "&&" for a literal ampersand. The tooltip
    // replaces each "&&" with a single "&", so it reads the way the button shows it.
    void setLabel(const QString &text)
    {
        Button::setText(text);
        QString plain = text;
        Button::setToolTip(plain.replace(QStringLiteral("&&"), QStringLiteral("&")));
    }
    // A minimum width of 0 lets the layout shrink the button below its label; paintEvent then
    // elides the label to the width it gets.
    QSize minimumSizeHint() const override { return {0, Button::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // One template serves push buttons and check boxes; only the style's contents element, the
        // margin kept and the control drawn differ.
        constexpr bool isSwitch = std::is_same_v<Button, QCheckBox>;
        QStylePainter painter(this);
        QStyleOptionButton option;
        this->initStyleOption(&option);
        const QRect room = this->style()->subElementRect(
            isSwitch ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, this);
        // Elides to the style's contents rectangle less 2 pixels for a switch or 8 for a button.
        // TextShowMnemonic measures "&&" as the single "&" it shows. For example, a button whose
        // contents rectangle is 120 pixels wide gets a label of at most 112 pixels.
        option.text = this->fontMetrics().elidedText(option.text, Qt::ElideRight,
                                                     room.width() - (isSwitch ? 2 : 8), Qt::TextShowMnemonic);
        painter.drawControl(isSwitch ? QStyle::CE_CheckBox : QStyle::CE_PushButton, option);
    }
};
using ElidedPushButton = ElidedButton<QPushButton>;
using ElidedSwitch = ElidedButton<QCheckBox>;

// A label fixed at `size` pixels square that shows an app icon at that size.
QLabel *iconLabel(const QString &icon, int size, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(appIcon(icon).pixmap(size, size));
    l->setFixedSize(size, size);
    return l;
}

QPushButton *footerButton(const QString &name, QWidget *parent)
{
    // Must stay an ElidedPushButton: refreshFooter static_casts the discount and promotion buttons
    // to that type to call setLabel.
    auto *b = new ElidedPushButton(parent);
    b->setObjectName(name);
    b->setMinimumHeight(38);
    // A click leaves the keyboard in the barcode field; Tab still reaches the button.
    b->setFocusPolicy(Qt::TabFocus);
    // Ignored horizontally, so the two footer buttons split their row however long their labels
    // are, and each label is elided instead.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return b;
}

} // namespace

PosScreen::PosScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent,
                     Clock clock, Options options)
    : ScreenBase({db, session, settings, std::move(clock)}, Placement::InSection, parent),
      _options(std::move(options))
{
    setObjectName(QStringLiteral("posScreen"));
    // Decided once, here: the floor-plan button, its tab badge and the save-tab button are built
    // only for a restaurant, and stay null otherwise.
    _restaurant = _settings.businessType == QLatin1String("restaurant");
    _cart.setLoyaltyRules(_settings.loyaltyPointValueInCurrency, _settings.punchCardTarget);
    // Made before the panes are built, because the tile grid and the cart lines view both take
    // this model.
    _catalog = new sales::CatalogModel(_db, this);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *catalogPane = new QWidget(this);
    catalogPane->setObjectName(QStringLiteral("posCatalogPane"));
    buildCatalogPane(catalogPane);
    root->addWidget(catalogPane, 1);
    auto *border = new QFrame(this);
    border->setFrameShape(QFrame::VLine);
    border->setFrameShadow(QFrame::Plain);
    border->setFixedWidth(1);
    border->setStyleSheet(QStringLiteral("color: palette(mid);"));
    root->addWidget(border);
    auto *cartPane = new QWidget(this);
    cartPane->setObjectName(QStringLiteral("posCartPane"));
    cartPane->setFixedWidth(kCartWidth);
    buildCartPane(cartPane);
    root->addWidget(cartPane);

    // Each finished load picks the page: the empty-catalog text when the model has no rows,
    // otherwise the grid.
    connect(_catalog, &sales::CatalogModel::loaded, this, [this] {
        _catalogStack->setCurrentWidget(_catalog->rowCount() == 0 ? static_cast<QWidget *>(_noItems)
                                                                  : _tiles);
    });
    connect(_catalog, &sales::CatalogModel::loadFailed, this,
            [this](const QString &message) { readFailed(message); });
    // A change to any line can change the totals, the Charge button's state and whether the clear
    // button shows.
    const auto linesChanged = [this] {
        refreshFooter();
        refreshHeader();
    };
    connect(&_cart, &sales::Cart::lineAdded, this, linesChanged);
    connect(&_cart, &sales::Cart::lineChanged, this, linesChanged);
    connect(&_cart, &sales::Cart::lineRemoved, this, linesChanged);
    connect(&_cart, &sales::Cart::linesReset, this, linesChanged);
    // A change to the sale as a whole (its customer, promotion or tab) also redraws the customer
    // row.
    connect(&_cart, &sales::Cart::saleChanged, this, [this] {
        refreshHeader();
        refreshCustomer();
        refreshFooter();
    });

    // The barcode field is the screen's focus target, so a keyboard-style scanner's keystrokes
    // land there.
    setFocusTarget(_barcode);
    // Draws the header, customer row and footer once before any cart signal arrives.
    refreshHeader();
    refreshCustomer();
    refreshFooter();

    // Opening: the whole catalog and the walk-in customer.
    loadCatalog(QString());
    refreshOpenTabCount();
    // The walk-in customer is set when the database answers; a failure is reported as a read
    // failure of the register.
    settle(
        _db.defaultCustomer(), this, [this](const Customer &walkIn) { _cart.setCustomer(walkIn); },
        [this](const QString &message) { readFailed(message); });
}

// ---------------------------------------------------------------- layout

void PosScreen::buildCatalogPane(QWidget *pane)
{
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(16, 16, 16, 0);
    layout->setSpacing(12);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    _search = new QLineEdit(pane);
    _search->setObjectName(QStringLiteral("posSearch"));
    _search->setPlaceholderText(L10n::t(QStringLiteral("search")));
    _search->addAction(appIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    _search->setMinimumHeight(40);
    // The search field takes 3 parts of the row's spare width to the barcode field's 2; the scan
    // button stays at 48 pixels.
    top->addWidget(_search, 3);
    // Keyboard-style scanners type into whatever has the focus: this field holds it.
    _barcode = new QLineEdit(pane);
    _barcode->setObjectName(QStringLiteral("posBarcode"));
    _barcode->setPlaceholderText(L10n::t(QStringLiteral("scanBarcode")));
    _barcode->addAction(appIcon(QStringLiteral("scanner")), QLineEdit::LeadingPosition);
    _barcode->setMinimumHeight(40);
    // The hint says what the field is for; in a longer language it must not be cut.
    _barcode->setMinimumWidth(placeholderWidth(_barcode));
    top->addWidget(_barcode, 2);
    _scanButton = new QToolButton(pane);
    _scanButton->setObjectName(QStringLiteral("posScan"));
    _scanButton->setIcon(appIcon(QStringLiteral("scanner")));
    _scanButton->setIconSize(QSize(24, 24));
    _scanButton->setFixedSize(48, 48);
    _scanButton->setToolTip(L10n::t(QStringLiteral("scanBarcode")));
    _scanButton->setFocusPolicy(Qt::TabFocus);
    // A radius of 24 on the 48-pixel button makes it round.
    _scanButton->setStyleSheet(
        QStringLiteral("QToolButton { border-radius: 24px; background: palette(button); "
                       "border: 1px solid palette(mid); }"));
    top->addWidget(_scanButton);
    layout->addLayout(top);

    _catalogStack = new QStackedWidget(pane);
    _noItems = new QLabel(L10n::t(QStringLiteral("noItems")), pane);
    _noItems->setObjectName(QStringLiteral("posNoItems"));
    _noItems->setAlignment(Qt::AlignCenter);
    _noItems->setStyleSheet(theme::textStyle(theme::muted));
    _catalogStack->addWidget(_noItems);
    _tiles = new CatalogGrid(pane);
    _tiles->setObjectName(QStringLiteral("posTiles"));
    _tiles->setModel(_catalog);
    _catalogStack->addWidget(_tiles);
    layout->addWidget(_catalogStack, 1);

    // Every edit of the search text, clearing included, reloads the catalog for that text.
    connect(_search, &QLineEdit::textChanged, this, &PosScreen::loadCatalog);
    // A scanner typing into the search field after a click there: its Enter still sells.
    connect(_search, &QLineEdit::returnPressed, this, &PosScreen::searchEntered);
    // The field's own clear button: the search is over, the next scan goes where it belongs.
    if (auto *clear = _search->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction")))
        connect(clear, &QAction::triggered, this, [this] { _barcode->setFocus(Qt::OtherFocusReason); });
    // The field is emptied before the lookup, so the next scan starts in an empty field even while
    // this code is still being looked up.
    connect(_barcode, &QLineEdit::returnPressed, this, [this] {
        const QString text = _barcode->text();
        _barcode->clear();
        lookUpBarcode(text);
    });
    connect(_scanButton, &QToolButton::clicked, this, &PosScreen::scan);
    connect(_tiles, &CatalogGrid::tileClicked, this, [this](int row) {
        // The tiles take no focus, so a tap after a click in the search field would leave the
        // keyboard there.
        _barcode->setFocus(Qt::OtherFocusReason);
        // The row is checked against the model again before adding, and an item out of stock is
        // never added from a tap.
        if (row >= 0 && row < _catalog->rowCount() &&
            !sales::CatalogModel::isOutOfStock(_catalog->itemAt(row)))
            addItem(_catalog->itemAt(row));
    });
}

void PosScreen::buildCartPane(QWidget *pane)
{
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 8, 8);
    // Elided at the width the header's buttons leave, so a long tab name never runs under them.
    _cartTitle = new ElidedLabel(QString(), pane);
    _cartTitle->setObjectName(QStringLiteral("posCartTitle"));
    QFont titleFont = _cartTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    _cartTitle->setFont(titleFont);
    header->addWidget(_cartTitle, 1);
    _clearButton = new QToolButton(pane);
    _clearButton->setObjectName(QStringLiteral("posClearCart"));
    _clearButton->setIcon(appIcon(QStringLiteral("trash")));
    _clearButton->setIconSize(QSize(22, 22));
    _clearButton->setToolTip(L10n::t(QStringLiteral("clearCart")));
    _clearButton->setAutoRaise(true);
    _clearButton->setFocusPolicy(Qt::TabFocus);
    _clearButton->setFixedSize(36, 36);
    // The header keeps its height whether or not the button shows.
    QSizePolicy keep = _clearButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    _clearButton->setSizePolicy(keep);
    // Only a restaurant gets the floor-plan button and its badge; they sit before the clear button
    // in the header.
    if (_restaurant) {
        _floorPlanButton = new QToolButton(pane);
        _floorPlanButton->setObjectName(QStringLiteral("posFloorPlan"));
        _floorPlanButton->setIcon(appIcon(QStringLiteral("table")));
        _floorPlanButton->setIconSize(QSize(24, 24));
        _floorPlanButton->setToolTip(L10n::t(QStringLiteral("floorPlan")));
        _floorPlanButton->setAutoRaise(true);
        _floorPlanButton->setFocusPolicy(Qt::TabFocus);
        _floorPlanButton->setFixedSize(40, 36);
        // The count of open tabs at the button's top-right corner, only when there is one.
        _tabBadge = new QLabel(_floorPlanButton);
        _tabBadge->setObjectName(QStringLiteral("posOpenTabBadge"));
        _tabBadge->setAlignment(Qt::AlignCenter);
        // The badge lets clicks pass through to the floor-plan button beneath it.
        _tabBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
        _tabBadge->setStyleSheet(
            theme::sheet(QStringLiteral("QLabel { background: @error; color: @onPrimary; border-radius: 8px; "
                                        "font-size: 7pt; font-weight: bold; padding: 0 3px; }")));
        _tabBadge->hide();
        header->addWidget(_floorPlanButton);
        connect(_floorPlanButton, &QToolButton::clicked, this, &PosScreen::openTabsPicker);
    }
    header->addWidget(_clearButton);
    layout->addLayout(header);

    _customerRow = new QPushButton(pane);
    _customerRow->setObjectName(QStringLiteral("posCustomerRow"));
    _customerRow->setFlat(true);
    _customerRow->setFocusPolicy(Qt::TabFocus);
    _customerRow->setMinimumHeight(48);
    _customerRow->setStyleSheet(
        QStringLiteral("QPushButton { background: palette(alternate-base); border: none; "
                       "text-align: left; }"));
    // The row is a button with its own layout inside. The icon and the name let mouse events
    // through, so a click on them reaches the row, while Change is a button of its own with the
    // same action.
    auto *customerLayout = new QHBoxLayout(_customerRow);
    customerLayout->setContentsMargins(16, 4, 8, 4);
    _customerIcon = iconLabel(QStringLiteral("shop"), 22, _customerRow);
    _customerIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    customerLayout->addWidget(_customerIcon);
    _customerName = new QLabel(_customerRow);
    _customerName->setObjectName(QStringLiteral("posCustomerName"));
    _customerName->setTextFormat(Qt::PlainText);
    _customerName->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignored horizontally: refreshCustomer elides the name itself, so a long name never widens
    // the row.
    _customerName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    customerLayout->addWidget(_customerName, 1);
    _changeCustomer = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("change"))), _customerRow);
    _changeCustomer->setObjectName(QStringLiteral("posChangeCustomer"));
    _changeCustomer->setFlat(true);
    _changeCustomer->setFocusPolicy(Qt::TabFocus);
    _changeCustomer->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(highlight); font-weight: bold; "
                       "border: none; padding: 4px 8px; }"));
    customerLayout->addWidget(_changeCustomer);
    layout->addWidget(_customerRow);

    _lines = new CartLinesView(_cart, *_catalog, pane);
    layout->addWidget(_lines, 1);

    auto *footer = new QFrame(pane);
    footer->setObjectName(QStringLiteral("posFooter"));
    footer->setAutoFillBackground(true);
    footer->setBackgroundRole(QPalette::AlternateBase);
    auto *f = new QVBoxLayout(footer);
    f->setContentsMargins(16, 10, 16, 16);
    f->setSpacing(6);
    auto *buttons = new QHBoxLayout;
    _discountButton = footerButton(QStringLiteral("posDiscount"), footer);
    _promotionButton = footerButton(QStringLiteral("posPromotion"), footer);
    buttons->addWidget(_discountButton);
    buttons->addWidget(_promotionButton);
    f->addLayout(buttons);
    // Made as an ElidedSwitch, as the punch switch is, because refreshFooter sets its label
    // through a static_cast.
    _pointsSwitch = new ElidedSwitch(footer);
    _pointsSwitch->setObjectName(QStringLiteral("posRedeemPoints"));
    _pointsSwitch->setFocusPolicy(Qt::TabFocus);
    f->addWidget(_pointsSwitch);
    auto *punch = new ElidedSwitch(footer);
    // The punch switch's label never changes, so it is set once here; the points label depends on
    // the balance and is set in refreshFooter.
    punch->setLabel(mnemonicSafe(L10n::t(QStringLiteral("freeItemEarned"))));
    _punchSwitch = punch;
    _punchSwitch->setObjectName(QStringLiteral("posRedeemPunchCard"));
    _punchSwitch->setFocusPolicy(Qt::TabFocus);
    f->addWidget(_punchSwitch);
    // Holds the subtotal, discount and tax rows that refreshFooter deletes and builds again on
    // every redraw.
    _totals = new QWidget(footer);
    _totals->setObjectName(QStringLiteral("posTotals"));
    _totalsLayout = new QVBoxLayout(_totals);
    _totalsLayout->setContentsMargins(0, 4, 0, 0);
    _totalsLayout->setSpacing(2);
    f->addWidget(_totals);
    auto *divider = new QFrame(footer);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: palette(mid);"));
    f->addWidget(divider);
    auto *totalRow = new QHBoxLayout;
    auto *totalLabel = new QLabel(L10n::t(QStringLiteral("total")), footer);
    _totalValue = new QLabel(footer);
    _totalValue->setObjectName(QStringLiteral("posTotalValue"));
    for (QLabel *l : {totalLabel, _totalValue}) {
        QFont big = l->font();
        big.setPointSize(20);
        big.setWeight(QFont::ExtraBold);
        l->setFont(big);
    }
    totalRow->addWidget(totalLabel, 1);
    totalRow->addWidget(_totalValue);
    f->addLayout(totalRow);
    if (_restaurant) {
        _saveTabButton = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("saveTab"))), footer);
        _saveTabButton->setObjectName(QStringLiteral("posSaveTab"));
        _saveTabButton->setMinimumHeight(44);
        _saveTabButton->setFocusPolicy(Qt::TabFocus);
        _saveTabButton->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid palette(highlight); "
                                                     "color: palette(highlight); font-weight: bold; "
                                                     "border-radius: 8px; background: palette(base); }"));
        f->addWidget(_saveTabButton);
        connect(_saveTabButton, &QPushButton::clicked, this, &PosScreen::saveAsTab);
        offerOnlyWhenWritable(_saveTabButton, _db);
    }
    _chargeButton = new QPushButton(footer);
    _chargeButton->setObjectName(QStringLiteral("posCharge"));
    _chargeButton->setMinimumHeight(52);
    _chargeButton->setFocusPolicy(Qt::TabFocus);
    _chargeButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: palette(highlight); color: palette(highlighted-text); font-weight: bold; "
        "font-size: 13pt; border-radius: 8px; } QPushButton:disabled { background: palette(midlight); "
        "color: palette(mid); }"));
    f->addWidget(_chargeButton);
    layout->addWidget(footer);
    keepClearOfToasts(_chargeButton);
    keepClearOfToasts(_saveTabButton);

    connect(_clearButton, &QToolButton::clicked, this, &PosScreen::confirmClearCart);
    connect(_customerRow, &QPushButton::clicked, this, &PosScreen::pickCustomer);
    connect(_changeCustomer, &QPushButton::clicked, this, &PosScreen::pickCustomer);
    connect(_lines, &CartLinesView::priceTapped, this, &PosScreen::editPrice);
    connect(_lines, &CartLinesView::qtyTapped, this, &PosScreen::editQty);
    connect(_lines, &CartLinesView::notesTapped, this, &PosScreen::editNotesAndSeat);
    connect(_discountButton, &QPushButton::clicked, this, &PosScreen::editManualDiscount);
    connect(_promotionButton, &QPushButton::clicked, this, &PosScreen::applyPromotion);
    // The switches write straight to the cart; refreshFooter later sets them from the cart with
    // their signals blocked.
    connect(_pointsSwitch, &QCheckBox::toggled, this, [this](bool on) { _cart.setRedeemPoints(on); });
    connect(_punchSwitch, &QCheckBox::toggled, this, [this](bool on) { _cart.setRedeemPunchCard(on); });
    connect(_chargeButton, &QPushButton::clicked, this, &PosScreen::openCheckout);
    // A sale that can't be stored is not rung up.
    offerOnlyWhenWritable(_chargeButton, _db);
}

// ---------------------------------------------------------------- drawing

void PosScreen::refreshHeader()
{
    QString title = L10n::t(QStringLiteral("cart"));
    if (const auto &tab = _cart.currentTab()) {
        // A name made only of spaces counts as no name. A tab with no name is titled by its id,
        // for example the "tab" text followed by " #12"; a tab without an id shows #0.
        const QString name = tab->name.trimmed();
        title = name.isEmpty() ? L10n::t(QStringLiteral("tab")) + QStringLiteral(" #") +
                                     QString::number(tab->id.value_or(0))
                               : name;
    }
    _cartTitle->setText(title);
    // The clear button shows only while the cart has lines; its retained size keeps the header's
    // height either way.
    _clearButton->setVisible(!_cart.isEmpty());
}

void PosScreen::refreshCustomer()
{
    // The walk-in case shows the shop icon and the walk-in text; otherwise the cart's customer
    // gives its display name.
    const bool walkIn = _cart.isWalkIn();
    _customerIcon->setPixmap(
        appIcon(walkIn ? QStringLiteral("shop") : QStringLiteral("person")).pixmap(22, 22));
    const QString name = walkIn ? L10n::t(QStringLiteral("walkingCustomer"))
                                : _cart.customer()->displayName(L10n::t(QStringLiteral("customer")));
    // Elided to 250 pixels (the 400-pixel cart less 150 for the icon, the margins and Change); the
    // tooltip keeps the whole name.
    _customerName->setText(_customerName->fontMetrics().elidedText(name, Qt::ElideRight, kCartWidth - 150));
    _customerName->setToolTip(name);
}

// Adds one label-and-amount row at 13 points to the totals box; `name` becomes the amount label's
// object name.
void PosScreen::addTotalLine(const QString &label, const QString &amount, const QString &name)
{
    auto *row = new QWidget(_totals);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *l = new QLabel(label, row);
    // A long label (the punch-card reward, a longer language) wraps; the amount stays whole.
    l->setWordWrap(true);
    auto *a = new QLabel(amount, row);
    a->setObjectName(name);
    for (QLabel *x : {l, a}) {
        QFont f = x->font();
        f.setPointSize(13);
        x->setFont(f);
    }
    layout->addWidget(l, 1);
    layout->addWidget(a);
    _totalsLayout->addWidget(row);
    row->show();
}

void PosScreen::refreshFooter()
{
    // Every footer element is drawn from this one pricing result, so the labels, the total rows
    // and the Charge amount always agree.
    const sales::PricingResult r = _cart.pricing();
    // The discount the sale counts, which removing lines may have lowered since it was typed.
    const double manual = r.manualDiscount;
    const QString discount = L10n::t(QStringLiteral("discount"));
    // The label shows the amount that pricing counted, for example the "discount" text, ": " and
    // the money text, or only the word when that amount is 0.
    static_cast<ElidedPushButton *>(_discountButton)
        ->setLabel(mnemonicSafe(manual > 0 ? discount + QStringLiteral(": ") + money(manual) : discount));
    // With a promotion applied, the button shows its name and a tap removes it; otherwise it
    // offers to apply one.
    static_cast<ElidedPushButton *>(_promotionButton)
        ->setLabel(mnemonicSafe(_cart.promotion() ? _cart.promotion()->name
                                                  : L10n::t(QStringLiteral("applyPromotion"))));

    const auto &account = _cart.loyaltyAccount();
    // The points switch shows only in points mode, for a customer with a loyalty account and a
    // balance above 0.
    const bool points =
        account && _settings.loyaltyMode == QLatin1String("points") && account->pointsBalance > 0;
    _pointsSwitch->setVisible(points);
    if (points)
        static_cast<ElidedSwitch *>(_pointsSwitch)
            ->setLabel(mnemonicSafe(L10n::t(QStringLiteral("redeemPoints")) + QStringLiteral(" (") +
                                    qtyStr(account->pointsBalance) + QLatin1Char(' ') +
                                    L10n::t(QStringLiteral("points")) + QStringLiteral(")")));
    _punchSwitch->setVisible(r.punchCardReady);
    {
        // Blocked, so setting the switches from the cart does not send toggled back into the cart.
        const QSignalBlocker a(_pointsSwitch), b(_punchSwitch);
        _pointsSwitch->setChecked(_cart.redeemPoints());
        _punchSwitch->setChecked(_cart.redeemPunchCard());
    }

    // Each redraw deletes every total row with its widget, then adds them again in order:
    // subtotal, each discount, then one row per tax rate.
    while (QLayoutItem *item = _totalsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString minus = QStringLiteral("- ");
    addTotalLine(L10n::t(QStringLiteral("subtotal")), money(r.subtotal), QStringLiteral("posSubtotalValue"));
    // Each discount row appears only when its amount is above 0.
    if (manual > 0)
        addTotalLine(discount, minus + money(manual), QStringLiteral("posDiscountValue"));
    if (r.promotionDiscount > 0)
        addTotalLine(L10n::t(QStringLiteral("promotion")), minus + money(r.promotionDiscount),
                     QStringLiteral("posPromotionValue"));
    if (r.loyaltyDiscount > 0)
        addTotalLine(L10n::t(QStringLiteral("loyaltyDiscount")), minus + money(r.loyaltyDiscount),
                     QStringLiteral("posLoyaltyValue"));
    if (r.punchCardDiscount > 0)
        addTotalLine(L10n::t(QStringLiteral("freeItemEarned")), minus + money(r.punchCardDiscount),
                     QStringLiteral("posPunchCardValue"));
    // One row per tax rate; the amount label's name carries the rate's text after "posTax_".
    for (const auto &[rate, tax] : r.taxByRate)
        addTotalLine(L10n::t(QStringLiteral("tax")) + QLatin1Char(' ') + sales::rateText(rate) +
                         QLatin1Char('%'),
                     money(tax), QStringLiteral("posTax_") + sales::rateText(rate));
    _totalValue->setText(money(r.total));
    _chargeButton->setText(
        mnemonicSafe(L10n::t(QStringLiteral("charge")) + QStringLiteral("  ") + money(r.total)));
    // Charge is disabled for an empty cart, while a checkout or a recording keeps the screen busy,
    // and while a tab loads.
    _chargeButton->setEnabled(!_cart.isEmpty() && !busy() && !_loadingTab);
    if (_saveTabButton)
        _saveTabButton->setEnabled(!_loadingTab);
}

void PosScreen::readFailed(const QString &message)
{
    failed(withError(QStringLiteral("registerReadFailed"), message));
}

// ---------------------------------------------------------------- catalog and adding

void PosScreen::loadCatalog(const QString &text)
{
    _catalog->search(text);
}

void PosScreen::scan()
{
    // A scanner that was dismissed answers nothing, and nothing is added.
    settle(showBarcodeScanner(this), this, [this](const std::optional<QString> &text) {
        if (text)
            lookUpBarcode(*text);
    });
}

void PosScreen::searchEntered()
{
    // Enter in the search field treats the trimmed search text as a barcode. It is marked
    // fromSearch, so a code that matches nothing stays silent.
    const QString code = _search->text().trimmed();
    if (code.isEmpty())
        return;
    PendingAdd add;
    add.code = code;
    add.fromSearch = true;
    queueAdd(std::move(add));
}

void PosScreen::lookUpBarcode(const QString &text)
{
    const QString code = text.trimmed();
    // A blank code would match the first item that has no barcode at all.
    if (code.isEmpty())
        return;
    PendingAdd add;
    add.code = code;
    queueAdd(std::move(add));
}

void PosScreen::addItem(const Item &item)
{
    PendingAdd add;
    add.item = item;
    queueAdd(std::move(add));
}

void PosScreen::queueAdd(PendingAdd add)
{
    // Every add waits its turn, whatever its source; only an idle queue starts at once.
    _toAdd.push_back(std::move(add));
    if (!_adding)
        startNextAdd();
}

void PosScreen::startNextAdd()
{
    // An empty queue marks the chain idle, so the next queueAdd starts it again.
    if (_toAdd.empty()) {
        _adding = false;
        return;
    }
    _adding = true;
    // Each add started gets a new turn number; addDone acts only on the newest, so a late callback
    // from an add already finished cannot start a second chain.
    const quint64 turn = ++_addTurn;
    PendingAdd add = std::move(_toAdd.front());
    _toAdd.pop_front();
    // An item from a tile needs no lookup.
    if (add.item) {
        addNow(*add.item, turn);
        return;
    }
    const QString code = add.code;
    const bool fromSearch = add.fromSearch;
    // Every path out of the lookup ends in addNow or in addDone, so the queue always moves on,
    // failures included.
    settle(
        _db.itemByBarcode(code), this,
        [this, code, fromSearch, turn](const std::optional<Item> &item) {
            if (fromSearch) {
                // Only for the text still searched; an ordinary search text stays as it is.
                if (!item || _search->text().trimmed() != code) {
                    addDone(turn);
                    return;
                }
                // The search text turned out to be a barcode: it is cleared, which reloads the
                // whole catalog, and the focus goes back to the barcode field.
                _search->clear();
                _barcode->setFocus(Qt::OtherFocusReason);
            } else if (!item) {
                // Only a scanned or typed barcode that matches nothing gets a toast.
                showToast(this, L10n::t(QStringLiteral("barcodeNotFound")));
                addDone(turn);
                return;
            }
            addNow(*item, turn);
        },
        [this, turn](const QString &message) {
            readFailed(message);
            addDone(turn);
        });
}

void PosScreen::addNow(const Item &item, quint64 turn)
{
    // An item without an id cannot be checked for variants, so it goes straight into the cart.
    if (!item.id) {
        putInCart(item);
        addDone(turn);
        return;
    }
    const auto fail = [this, turn](const QString &message) {
        readFailed(message);
        addDone(turn);
    };
    settle(
        _db.hasVariants(*item.id), this,
        [this, item, turn, fail](bool variants) {
            if (!variants) {
                putInCart(item);
                addDone(turn);
                return;
            }
            // Checked before the picker opens, so no picker is offered while charging or while a
            // tab loads; putInCart checks again when the variant comes back.
            if (!takesItem(item)) {
                addDone(turn);
                return;
            }
            settle(
                showVariantPicker(this, _db, item), this,
                [this, turn](const std::optional<Item> &variant) {
                    // The picker took the focus, so it is handed back to the screen's default
                    // target, the barcode field.
                    restoreDefaultFocus(this);
                    if (variant)
                        putInCart(*variant);
                    addDone(turn);
                },
                fail);
        },
        fail);
}

void PosScreen::addDone(quint64 turn)
{
    // Only the chain whose turn it is moves the line on, and only once.
    if (!_adding || turn != _addTurn)
        return;
    // Starting the next add raises _addTurn, so a second addDone with the same turn returns early.
    startNextAdd();
}

void PosScreen::putInCart(const Item &item)
{
    // Adding to the cart itself always goes through this check, whatever path led here.
    if (!takesItem(item))
        return;
    // The default rate as the settings say at this moment.
    const sales::Cart::Added added =
        _cart.addItem(item, sales::defaultTaxPercent(_settings.businessCountryCode));
    // Scrolls to the index the cart reports, which can be an existing line that only grew.
    _lines->showLine(added.index);
}

bool PosScreen::takesItem(const Item &item)
{
    // A scan or tap answered late would change a sale already charged, or be replaced by the tab.
    if (!busy() && !_loadingTab)
        return true;
    showToast(this, L10n::t(busy() ? QStringLiteral("itemNotAddedWhileCharging")
                                   : QStringLiteral("itemNotAddedWhileTabLoads")) +
                        QStringLiteral(": ") + item.name);
    return false;
}

// ---------------------------------------------------------------- keypads

void PosScreen::editPrice(int line)
{
    // A line index outside the cart is ignored.
    if (line < 0 || line >= _cart.lineCount())
        return;
    const sales::CartLine &l = _cart.line(line);
    const OptId itemId = l.item.id;
    settle(showNumpad(this, L10n::t(QStringLiteral("price")) + QStringLiteral(" — ") + l.item.name, l.price),
           this, [this, line, itemId](std::optional<double> price) {
               if (price && line < _cart.lineCount() && _cart.line(line).item.id == itemId)
                   _cart.setPrice(line, *price);
           });
}

void PosScreen::editQty(int line)
{
    if (line < 0 || line >= _cart.lineCount())
        return;
    const sales::CartLine &l = _cart.line(line);
    const OptId itemId = l.item.id;
    // The same check as for the price: a line removed or replaced while the keypad was open keeps
    // its quantity.
    settle(showNumpad(this, L10n::t(QStringLiteral("qty")) + QStringLiteral(" — ") + l.item.name, l.qty),
           this, [this, line, itemId](std::optional<double> qty) {
               if (qty && line < _cart.lineCount() && _cart.line(line).item.id == itemId)
                   _cart.setQty(line, *qty);
           });
}

void PosScreen::editManualDiscount()
{
    settle(showNumpad(this, L10n::t(QStringLiteral("discount")), _cart.manualDiscount()), this,
           [this](std::optional<double> amount) {
               if (!amount)
                   return;
               // setManualDiscount returns the amount it kept; when that is less than the amount
               // typed, a toast shows the amount kept.
               const double kept = _cart.setManualDiscount(*amount);
               if (kept < *amount)
                   showToast(this,
                             L10n::t(QStringLiteral("discountCapped")) + QLatin1Char(' ') + money(kept));
           });
}

// ---------------------------------------------------------------- promotion, customer

void PosScreen::applyPromotion()
{
    // The button toggles: with a promotion applied, a tap removes it without asking.
    if (_cart.promotion()) {
        _cart.clearPromotion();
        return;
    }
    const auto fail = [this](const QString &message) {
        readFailed(message);
    };
    // The picker gets the ids of the items now in the cart.
    settle(
        showPromotionPicker(this, _db, _cart.itemIds()), this,
        [this, fail](const std::optional<Promotion> &promotion) {
            // A dismissed picker, or a promotion without an id, changes nothing.
            if (!promotion || !promotion->id)
                return;
            const Promotion chosen = *promotion;
            // The item list as it stands now; it is not read again for this sale.
            settle(
                _db.promotionItemIds(*chosen.id), this,
                [this, chosen](const QList<qint64> &ids) { _cart.setPromotion(chosen, ids); }, fail);
        },
        fail);
}

// Reads all customers and shows the sheet. The answer either opens the new-customer form or sets
// the customer chosen; both paths then read the loyalty account again.
void PosScreen::pickCustomer()
{
    const auto fail = [this](const QString &message) {
        readFailed(message);
    };
    settle(
        _db.customers(), this,
        [this, fail](const QList<Customer> &customers) {
            settle(showPosCustomerSheet(this, customers), this,
                   [this, fail](const std::optional<CustomerSheetAnswer> &answer) {
                       if (answer && answer->newCustomer) {
                           CustomerFormOptions options;
                           options.settings = &_settings;
                           options.session = &_session;
                           settle(
                               showCustomerForm(this, _db, std::nullopt, options), this,
                               [this](const std::optional<Customer> &saved) {
                                   // A cancelled form keeps the current customer, but the loyalty
                                   // account is still read again.
                                   if (saved)
                                       _cart.setCustomer(saved);
                                   refreshLoyaltyAccount();
                               },
                               fail);
                           return;
                       }
                       if (answer && answer->chosen)
                           _cart.setCustomer(answer->chosen);
                       // Runs even when the sheet was dismissed, so the loyalty account always
                       // follows the customer the cart now holds.
                       refreshLoyaltyAccount();
                   });
        },
        fail);
}

void PosScreen::refreshLoyaltyAccount()
{
    const auto &customer = _cart.customer();
    // With no customer, a customer without an id or the walk-in customer, there is no account to
    // read, so the cart's loyalty is cleared at once.
    if (!customer || !customer->id || customer->isDefault) {
        _cart.clearLoyalty();
        return;
    }
    const qint64 id = *customer->id;
    settle(
        _db.loyaltyAccountFor(id), this,
        [this, id](const std::optional<LoyaltyAccount> &account) {
            // Only for the customer still chosen.
            if (_cart.customer() && _cart.customer()->id == id)
                _cart.setLoyaltyAccount(account);
        },
        [this](const QString &message) { readFailed(message); });
}

// ---------------------------------------------------------------- clearing

void PosScreen::confirmClearCart()
{
    // Only a confirmed answer clears the sale; a refusal or a dismissal leaves the cart as it is.
    settle(confirmDelete(this, L10n::t(QStringLiteral("clearCartQ"))), this, [this](bool yes) {
        if (yes)
            resetSale();
    });
}

void PosScreen::resetSale()
{
    // Empties the cart at once. The walk-in customer is set when the database answers, and the
    // open-tab count is read again.
    _cart.reset();
    settle(
        _db.defaultCustomer(), this, [this](const Customer &walkIn) { _cart.setCustomer(walkIn); },
        [this](const QString &message) { readFailed(message); });
    refreshOpenTabCount();
}

// ---------------------------------------------------------------- checkout and sale

void PosScreen::openCheckout()
{
    // One sale at a time: Charge again while a checkout or a recording runs does nothing, and
    // nothing is charged while a tab from the floor plan is still replacing the cart.
    if (busy() || _loadingTab || _cart.isEmpty())
        return;
    // Marked busy before the cash-session read, so a second Charge during the read is turned away.
    // Every path that stops short of the checkout calls endBusy and redraws the footer.
    beginBusy();
    refreshFooter();
    if (!_settings.requireCashSessionForSales) {
        showCheckout();
        return;
    }
    settle(
        _db.openSession(), this,
        [this](const std::optional<CashSession> &open) {
            // Without an open cash session, the checkout does not open and a toast says that one
            // is needed.
            if (!open) {
                endBusy();
                refreshFooter();
                showToast(this, L10n::t(QStringLiteral("cashSessionRequired")));
                return;
            }
            showCheckout();
        },
        [this](const QString &message) {
            endBusy();
            refreshFooter();
            readFailed(message);
        });
}

void PosScreen::showCheckout()
{
    // The sale charged is the sale stored, whatever answers arrive while the checkout is open.
    _charged = _cart.snapshot();
    // The checkout gets the snapshot's total, whether the sale comes from a tab, and the cart's
    // seat totals.
    settle(::openCheckout(this, _db, _session, _settings, _charged->amounts.total,
                          _charged->tabId.has_value(), _cart.seatTotals()),
           this, [this](const std::optional<sales::CheckoutResult> &result) {
               // A cancelled checkout drops the snapshot and ends the busy state, so the cart
               // stays as it was and can be charged again.
               if (!result) {
                   _charged.reset();
                   endBusy();
                   refreshFooter();
                   return;
               }
               // The permission prompt needs the register on screen: the checkout may still cover it.
               const sales::CheckoutResult paid = *result;
               // whenShown runs the call at once if the register is visible, otherwise after its
               // next show.
               whenShown([this, paid] { completeSale(paid); });
           });
}

void PosScreen::completeSale(const sales::CheckoutResult &result)
{
    // Nothing stored, no number taken; the cart stays, the checkout's payments go.
    auto refused = [this] {
        _charged.reset();
        endBusy();
        refreshFooter();
    };
    // Asks for the sell permission. A refusal and a recorded or failed sale alike end the busy
    // state and redraw the footer.
    whenPermitted(
        QStringLiteral("sell"),
        [this, result, refused] {
            // Without a snapshot nothing is recorded, just as on a refusal.
            if (!_charged) {
                refused();
                return;
            }
            const sales::SaleSnapshot sale = *_charged;
            // Dropped before recording starts, so each snapshot is recorded at most once.
            _charged.reset();
            whenAnswered(sales::recordSale(_db, _settings, _session, sale, result, _clock), this,
                         [this](QFuture<sales::RecordedSale> f) {
                             // The busy state ends whatever the recording's outcome.
                             endBusy();
                             sales::RecordedSale done;
                             try {
                                 // waitForFinished rethrows an exception stored in the future,
                                 // which the catch below turns into a toast.
                                 f.waitForFinished();
                                 // A future with no result ends quietly, and the cart is kept.
                                 if (f.resultCount() == 0) {
                                     refreshFooter();
                                     return;
                                 }
                                 done = f.result();
                             } catch (...) {
                                 // The cart stays as it was, so the sale can be charged again.
                                 refreshFooter();
                                 showToast(this,
                                           withError(QStringLiteral("saleNotRecorded"), caughtErrorText()));
                                 return;
                             }
                             // Only a recorded sale clears the cart and opens the new invoice.
                             resetSale();
                             openDocumentDetail(this, _db, _session, done.invoiceId);
                         });
        },
        refused);
}

void PosScreen::whenShown(std::function<void()> fn)
{
    // Already on screen: runs the call now, before returning.
    if (isVisible()) {
        fn();
        return;
    }
    // The waiter belongs to the screen and deletes itself after the next show; the call then runs
    // from a zero-delay timer.
    new ShowWaiter(this, std::move(fn));
}
