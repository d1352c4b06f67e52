#pragma once

#include "base/start_arguments.h"
#include "widgets/staff_gate.h"
#include "widgets/theme.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <functional>

class AppDb;
class AppSettings;
class ActiveStaffSession;
class QLabel;

// The program's screens behind the gate: the first-run set-up, the staff login, the lock screen
// and the shell with its sections, all built from the one database, session and settings.
AppGate::ScreenFactory programScreens(AppDb &db, ActiveStaffSession &session, AppSettings &settings);

// The application root: the window with its title and theme, re-applied after every settings
// save. The gate below it keeps its state across those rebuilds.
class InvoiceApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr quint32 kSeedColour = theme::kSeedColour;

    InvoiceApp(AppDb &db, AppSettings &settings, ActiveStaffSession &session, QWidget *parent = nullptr);
    // Gate::Later: the window stands without its gate until startGate(), so it can be shown, and
    // its first frame made, while the start still makes the fonts ready.
    enum class Gate
    {
        Now,
        Later
    };
    InvoiceApp(AppDb &db, AppSettings &settings, ActiveStaffSession &session, Gate gate,
               QWidget *parent = nullptr);
    // Builds the gate, which decides what the window shows; once only. `staff`: the staff
    // table's answer, where it has been asked for already (see AppGate).
    void startGate(QFuture<QList<Staff>> staff = {});

    // The size a first start opens with, where the screen has room for it.
    static constexpr QSize kDefaultSize{1200, 800};

    // Shows the window where it was when it last closed (size, place, maximised). Without a
    // stored place, or when it no longer restores: the default size bounded to the screen the
    // window opens on, centred there, and maximised when the default did not fit.
    void showWhereItWas();

    // Null until the gate is started.
    AppGate *gate() const { return _gate; }
    // How many times the root was rebuilt after a settings save.
    int rebuildCount() const { return _rebuilds; }

signals:
    // The gate's first screen (the login, as a rule) has been drawn: what the start left for
    // later may follow. Once.
    void firstScreenDrawn();

protected:
    // Remembers the window's size, place and maximised state for the next start.
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuild();

    AppDb &_db;
    AppSettings &_settings;
    ActiveStaffSession &_session;
    AppGate *_gate = nullptr;
    int _rebuilds = 0;
    bool _firstDrawn = false;
};

// What a second start of the main program on a database that another one holds shows in place
// of the gate, with the root's title and theme, in the interface language. For a program on
// this computer: the message alone. For a lock that names another computer: which computer, and
// a button that takes the database over (`takeOver` answers whether it could); once taken,
// takenOver() is emitted.
class DatabaseInUseWindow : public QWidget
{
    Q_OBJECT
public:
    // `otherComputer` empty: another program on this computer holds the database.
    DatabaseInUseWindow(const QString &dbPath, const QString &otherComputer = {},
                        std::function<bool()> takeOver = {}, QWidget *parent = nullptr);
    // The title, the message and the database file, as the window shows them.
    static QString message(const QString &dbPath, const QString &otherComputer = {});

signals:
    void takenOver();

private:
    void tryTakeOver();

    std::function<bool()> _takeOver;
    QLabel *_failed = nullptr;
};
