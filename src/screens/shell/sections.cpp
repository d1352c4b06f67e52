/*
 * Maps each section index to the screen it shows, built from the shell's database, session and
 * settings; the shell then owns what is returned. Indices outside the handled cases fall to the
 * default and answer null.
 */
#include "screens/shell/sections.h"

#include "screens/back_office/customers_screen.h"
#include "screens/back_office/dashboard_screen.h"
#include "screens/back_office/gift_cards_screen.h"
#include "screens/back_office/purchase_orders_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/documents/invoices_screen.h"
#include "screens/back_office/items_screen.h"
#include "screens/restaurant/floor_plan_screen.h"
#include "screens/restaurant/manage_tables_screen.h"
#include "screens/register/pos_screen.h"
#include "screens/settings/settings_screen.h"
#include "widgets/item_photo_picker.h"

QWidget *makeSection(int index, HomeShell *shell)
{
    switch (index) {
    case HomeShell::PointOfSale: {
        PosScreen::Options options;
        // Gives the register a way to open the floor plan from any widget. It reads the database,
        // session and settings through the captured shell pointer when the plan is opened.
        options.openFloorPlan = [shell](QWidget *from) {
            return FloorPlanScreen::open(from, shell->db(), shell->session(), shell->settings());
        };
        return new PosScreen(shell->db(), shell->session(), shell->settings(), shell, {}, options);
    }

    case HomeShell::Invoices:
        return new InvoicesScreen(shell->db(), shell->session(), shell->settings());

    case HomeShell::Items:
        return new ItemsScreen(shell->db(), shell->session(), shell->settings());

    case HomeShell::Customers:
        return new CustomersScreen(shell->db(), shell->session(), shell->settings());

    case HomeShell::Dashboard:
        // The dashboard takes the shell's whole context rather than its parts.
        return new DashboardScreen(shell->context());

    case HomeShell::Settings: {
        SettingsScreen::Options options;
        // The settings screen gets builders instead of the screens themselves: a logo picker and
        // three sub-screens. Each sub-screen is made from the context handed in when it is opened.
        options.pickLogo = [](QWidget *parent) {
            return pickAndEncodeImage(parent);
        };
        options.manageTables = [](const ScreenContext &c) -> QWidget * {
            return new ManageTablesScreen(c.db, c.session, c.settings);
        };
        options.giftCards = [](const ScreenContext &c) -> QWidget * {
            return new GiftCardsScreen(c.db, c.session, c.settings);
        };
        options.purchaseOrders = [](const ScreenContext &c) -> QWidget * {
            // Purchase orders also take the context's clock.
            return new PurchaseOrdersScreen(c.db, c.session, c.settings, c.clock);
        };
        return new SettingsScreen(shell->db(), shell->session(), shell->settings(), options);
    }

    default:
        break;
    }
    return nullptr;
}
