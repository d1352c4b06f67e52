#pragma once

#include "widgets/staff_gate.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>

class AppDb;
class AppSettings;
class ActiveStaffSession;

// What the start arguments say: the first is the window id (0, missing or not a whole
// number: the main window), the second the currency symbol of the customer display.
struct StartArguments
{
    qint64 windowId = 0;
    QString displayCurrency = QStringLiteral("$");

    bool isMainWindow() const { return windowId == 0; }
    // `args` without the program name.
    static StartArguments parse(const QStringList &args);
};

// The program's screens behind the gate: the first-run set-up, the staff login, the lock screen
// and the shell with its sections.
AppGate::ScreenFactory programScreens(AppDb &db, ActiveStaffSession &session);

// A light colour scheme generated from one seed colour.
QPalette paletteFromSeed(QColor seed);

// The application root: the window with its title and theme, re-applied after every settings
// save. The gate below it keeps its state across those rebuilds.
class InvoiceApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr quint32 kSeedColour = 0xFF0F766E;

    InvoiceApp(AppDb &db, AppSettings &settings, ActiveStaffSession &session, QWidget *parent = nullptr);

    AppGate *gate() const { return _gate; }
    // How many times the root was rebuilt after a settings save.
    int rebuildCount() const { return _rebuilds; }

private:
    void rebuild();

    AppGate *_gate;
    int _rebuilds = 0;
};
