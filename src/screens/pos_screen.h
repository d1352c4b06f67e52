#pragma once

#include "clock.h"
#include "models.h"
#include "sales/cart.h"
#include "sales/checkout_math.h"

#include <QWidget>
#include <functional>

class AppDb;
class AppSettings;
class ActiveStaffSession;
class CartLinesView;
class CatalogGrid;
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
class PosScreen : public QWidget
{
    Q_OBJECT
public:
    PosScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent = nullptr,
              Clock clock = {});

    sales::Cart &cart() { return _cart; }
    sales::CatalogModel &catalog() { return *_catalog; }
    // Whether a checkout is open or a sale is being recorded (Charge does nothing meanwhile).
    bool isSelling() const { return _selling; }

    // The actions of the screen, as its buttons run them.
    void loadCatalog(const QString &text);
    void scan();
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

private:
    void buildCatalogPane(QWidget *pane);
    void buildCartPane(QWidget *pane);
    void putInCart(const Item &item);
    void showCheckout();
    void completeSale(const sales::CheckoutResult &result);
    void refreshHeader();
    void refreshCustomer();
    void refreshFooter();
    void addTotalLine(const QString &label, const QString &amount, const QString &name);
    void failed(const QString &message);
    // Runs `fn` once the register is on screen again (at once when it is).
    void whenShown(std::function<void()> fn);

    AppDb &_db;
    ActiveStaffSession &_session;
    AppSettings &_settings;
    Clock _clock;
    sales::Cart _cart;
    sales::CatalogModel *_catalog;
    bool _selling = false;

    QLineEdit *_search;
    QLineEdit *_barcode;
    QToolButton *_scanButton;
    QStackedWidget *_catalogStack;
    QLabel *_noItems;
    CatalogGrid *_tiles;

    QLabel *_cartTitle;
    QToolButton *_clearButton;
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
