#pragma once

class HomeShell;
class QWidget;

// The settings section's own entries for the business type and the tables, each a block that
// shows or hides itself as the active member and the business type change.

// "Business type" with Retail and Restaurant, for members holding "manageBusinessSettings";
// a choice is saved at once.
QWidget *businessTypeEntry(HomeShell *shell, QWidget *page);
// "Manage tables", in restaurant mode for members holding "manageTables".
QWidget *manageTablesEntry(HomeShell *shell, QWidget *page);
