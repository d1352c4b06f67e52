#include "screens/sections.h"

#include "screens/home_shell.h"
#include "screens/invoices_screen.h"

QWidget *makeSection(int index, HomeShell *shell)
{
    (void)shell;
    switch (index) {
    case HomeShell::PointOfSale:
        return nullptr;

    case HomeShell::Invoices:
        return new InvoicesScreen(shell->db(), shell->session());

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
