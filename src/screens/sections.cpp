#include "screens/sections.h"

#include "screens/home_shell.h"
#include "screens/pos_screen.h"
#include "settings.h"

QWidget *makeSection(int index, HomeShell *shell)
{
    (void)shell;
    switch (index) {
    case HomeShell::PointOfSale:
        return new PosScreen(shell->db(), shell->session(), AppSettings::instance(), shell);

    case HomeShell::Invoices:
        return nullptr;

    case HomeShell::Items:
        return nullptr;

    case HomeShell::Customers:
        return nullptr;

    case HomeShell::Dashboard:
        return nullptr;

    case HomeShell::Settings:
        return nullptr;

    default:
        break;
    }
    return nullptr;
}
