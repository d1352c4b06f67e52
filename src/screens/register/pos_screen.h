#pragma once

#include "base/clock.h"
#include "data/models.h"
#include "sales/cart.h"
#include "sales/checkout_math.h"
#include "widgets/screen_base.h"

#include <QFuture>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class AppDb;
class AppSettings;
class ActiveStaffSession;
class CartLinesView;
class CatalogGrid;
class ElidedLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
namespace sales {
class CatalogModel;
}

// The register, the first section of the shell: the catalog on the left (search, barcode
// field, camera scan, tiles) and the cart on the right (customer, lines, discount, promotion,
// loyalty rewards, totals, Charge). Charge opens the checkout; its answer is recorded as a
// receipt after the "sell" check, and the register starts an empty sale for the walk-in
// customer and shows the new document. The register keeps nothing once it is left.
class PosScreen : public ScreenBase
{
    Q_OBJECT
public:
    // What the shell gives the register.
    struct Options
    {
        // Restaurant mode: pushes the floor plan over the shell of `from` and answers the tab to
        // load, or none. Without it the floor-plan button opens nothing.
        std::function<QFuture<std::optional<SaleTab>>(QWidget *from)> openFloorPlan;
    };

    PosScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent = nullptr,
              Clock clock = {}, Options options = {});

    sales::Cart &cart() { return _cart; }
    sales::CatalogModel &catalog() { return *_catalog; }
    // Whether a checkout is open or a sale is being recorded (Charge does nothing meanwhile).
    bool isSelling() const { return busy(); }

    // The actions of the screen, as its buttons run them.
    void loadCatalog(const QString &text);
    void scan();
    // A scanned code and an item tapped go into the cart in the order they came, each after
    // the one before has been put in (or was not found, or its variant picker was dismissed).
    void lookUpBarcode(const QString &text);
    void addItem(const Item &item);
    void editPrice(int line);
    void editQty(int line);
    void editManualDiscount();
    void applyPromotion();
    void pickCustomer();
    void refreshLoyaltyAccount();
    void confirmClearCart();
    void resetSale();
    void openCheckout();

    // Restaurant mode: tabs.
    bool restaurantMode() const { return _restaurant; }
    int openTabCount() const { return _openTabCount; }
    // Save tab: the cart into the loaded tab, or into a new one named in the tab name dialog.
    void saveAsTab();
    // The floor-plan button: after a confirmation when the cart has lines, the floor plan,
    // whose tab replaces the cart.
    void openTabsPicker();
    void loadTabIntoCart(const SaleTab &tab);
    // Reads the open tabs for the badge; a loaded tab no longer among them is forgotten.
    void refreshOpenTabCount();
    void editNotesAndSeat(int line);

signals:
    // After every count of the open tabs has been shown.
    void openTabsCounted();
    // After a Save tab ended, saved or not.
    void tabSaveEnded();
    // After a tab from the floor plan was put in the cart or could not be.
    void tabLoadEnded();

private:
    // An item waiting for its turn to go into the cart: one already known (a tile), or a code
    // to look up (scanned, or Enter in the search field).
    struct PendingAdd
    {
        std::optional<Item> item;
        QString code;
        // Typed into the search field: added only while the search still holds the code.
        bool fromSearch = false;
    };

    void buildCatalogPane(QWidget *pane);
    void buildCartPane(QWidget *pane);
    void queueAdd(PendingAdd add);
    void startNextAdd();
    // The variant step, then the cart, for the add whose turn is `turn`.
    void addNow(const Item &item, quint64 turn);
    // The add of `turn` has ended: the next one starts.
    void addDone(quint64 turn);
    void putInCart(const Item &item);
    // Whether an item that has just been found may go into the cart: not while the sale is
    // being charged or a tab is replacing the cart (a short message says why, naming `item`).
    bool takesItem(const Item &item);
    // Enter in the search field: a text that is exactly an item's barcode adds that item.
    void searchEntered();
    // A tab chosen on the floor plan is being read into the cart: Charge and Save tab wait.
    void setLoadingTab(bool loading);
    void showCheckout();
    void completeSale(const sales::CheckoutResult &result);
    void refreshHeader();
    void refreshCustomer();
    void refreshFooter();
    void addTotalLine(const QString &label, const QString &amount, const QString &name);
    // A read for the register that failed: says so over the screen.
    void readFailed(const QString &message);
    // Runs `fn` once the register is on screen again (at once when it is).
    void whenShown(std::function<void()> fn);
    void showOpenTabCount();
    // `forgetGone`: a loaded tab that the answer no longer lists leaves the cart (its lines stay).
    void countOpenTabs(bool forgetGone);
    // Save tab into the loaded tab: its lines, then its name and customer.
    void writeTabLines(const SaleTab &tab);
    void tabSaved(const SaleTab &tab);
    void tabSaveFailed(const std::exception &e);
    void loadTabLines(const SaleTab &tab, int next, std::shared_ptr<QList<sales::CartLine>> lines);
    void finishTabLoad(const SaleTab &tab, const QList<sales::CartLine> &lines,
                       const std::optional<Customer> &customer);

    Options _options;
    sales::Cart _cart;
    sales::CatalogModel *_catalog;
    std::deque<PendingAdd> _toAdd;
    bool _adding = false;
    quint64 _addTurn = 0;
    // The sale as it stood when Charge was pressed: what the checkout charges and the receipt stores.
    std::optional<sales::SaleSnapshot> _charged;
    bool _restaurant = false;
    int _openTabCount = 0;
    bool _savingTab = false;
    bool _pickingTab = false;
    bool _loadingTab = false;

    QLineEdit *_search;
    QLineEdit *_barcode;
    QToolButton *_scanButton;
    QStackedWidget *_catalogStack;
    QLabel *_noItems;
    CatalogGrid *_tiles;

    ElidedLabel *_cartTitle;
    QToolButton *_clearButton;
    QToolButton *_floorPlanButton = nullptr;
    QLabel *_tabBadge = nullptr;
    QPushButton *_saveTabButton = nullptr;
    QPushButton *_customerRow;
    QLabel *_customerIcon;
    QLabel *_customerName;
    QPushButton *_changeCustomer;
    CartLinesView *_lines;
    QPushButton *_discountButton;
    QPushButton *_promotionButton;
    QCheckBox *_pointsSwitch;
    QCheckBox *_punchSwitch;
    QWidget *_totals;
    QVBoxLayout *_totalsLayout;
    QLabel *_totalValue;
    QPushButton *_chargeButton;
};
