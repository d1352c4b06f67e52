#include "screens/shell/sections.h"

#include "screens/back_office/customers_screen.h"
#include "screens/back_office/dashboard_screen.h"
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
        return new DashboardScreen(shell->context());

    case HomeShell::Settings: {
        SettingsScreen::Options options;
        options.pickLogo = [](QWidget *parent) {
            return pickAndEncodeImage(parent);
        };
        options.manageTables = [shell](AppDb &db, ActiveStaffSession &session) -> QWidget * {
            return new ManageTablesScreen(db, session, shell->settings());
        };
        return new SettingsScreen(shell->db(), shell->session(), shell->settings(), options);
    }

    default:
        break;
    }
    return nullptr;
}
