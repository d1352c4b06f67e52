#include "screens/sections.h"

#include "screens/home_shell.h"
#include "screens/settings_screen.h"

QWidget *makeSection(int index, HomeShell *shell)
{
    (void)shell;
    switch (index) {
    case HomeShell::PointOfSale:
        return nullptr;

    case HomeShell::Invoices:
        return nullptr;

    case HomeShell::Items:
        return nullptr;

    case HomeShell::Customers:
        return nullptr;

    case HomeShell::Dashboard:
        return nullptr;

    case HomeShell::Settings: {
        // The logo picker and the table management screen join these options once they exist.
        SettingsScreen::Options options;
        return new SettingsScreen(shell->db(), shell->session(), shell->settings(), options);
    }

    default:
        break;
    }
    return nullptr;
}
