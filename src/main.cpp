#include "app/app_root.h"
#include "customer_display/customer_display.h"
#include "data/database_lock.h"
#include "data/db.h"
#include "base/fonts.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "base/start_arguments.h"
#include "widgets/scroll_bar_style.h"
#include "widgets/single_line_fields.h"
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QScopeGuard>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <thread>

int main(int argc, char **argv)
{
    // Begun before the toolkit, which it runs beside: see InterfaceFontsStart.
    InterfaceFontsStart fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tillora"));
    QApplication::setOrganizationName(QStringLiteral("Tillora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tillora – Invoice & POS"));
    fonts.prepareInterface();

    // One main program per database, held until this one ends. Taking it waits for the lock
    // file to reach the disk, twice where a program left one behind: so it is taken on a thread
    // of its own while the fonts are made ready and the settings read, and awaited before
    // anything opens the database. The customer display takes none.
    const QStringList arguments = app.arguments().mid(1);
    const bool mainWindow = StartArguments::parse(arguments).isMainWindow();
    std::unique_ptr<DatabaseLock> lock;
    std::thread locking;
    if (mainWindow)
        locking = std::thread([&lock] { lock = std::make_unique<DatabaseLock>(AppDb::defaultPath()); });
    const auto awaitLock = [&locking] {
        if (locking.joinable())
            locking.join();
    };
    auto lockAwaited = qScopeGuard(awaitLock);

    // The main window loads SQLite now, so a broken library fails before any screen, and its
    // settings, which set the interface language; the customer display does neither.
    bool sqliteStarted = true;
    AppSettings *settings = nullptr;
    if (mainWindow) {
        sqlite3 *probe = nullptr;
        sqliteStarted = sqlite3_open(":memory:", &probe) == SQLITE_OK;
        sqlite3_close(probe);
        if (sqliteStarted) {
            settings = &AppSettings::instance();
            settings->load();
        }
    }

    // The compiled-in fonts, so Bengali texts show even where the system has no Bengali font:
    // the Latin ones now, Bengali with the first Bengali text (the customer display's currency
    // symbol may be one) or the Bengali interface.
    QFont font = QApplication::font();
    font.setFamilies(fonts.families());
    QApplication::setFont(font);
    registerFontsFor(arguments.join(QLatin1Char(' ')));
    installSingleLineFields(app);
    installWheelGuard(app);
    installScrollBarStyle(app);

    // A non-zero window id makes this instance the customer display: it opens no database,
    // loads no settings and ends when the main window closes its input.
    if (CustomerDisplay::bootstrap(arguments))
        return app.exec();

    if (!sqliteStarted) {
        QMessageBox::critical(nullptr, QStringLiteral("Tillora"),
                              QStringLiteral("SQLite could not be started."));
        return 1;
    }

    // A second main program says so in the interface language; a lock that names another
    // computer may be taken over.
    awaitLock();
    std::unique_ptr<InvoiceApp> root;
    const auto startRoot = [&] {
        root = std::make_unique<InvoiceApp>(AppDb::instance(), *settings, ActiveStaffSession::instance());
        root->showWhereItWas();
    };
    const bool elsewhere = lock->state() == DatabaseLock::State::OtherComputer;
    if (lock->state() == DatabaseLock::State::InUse || elsewhere) {
        const QString other = elsewhere ? lock->otherComputer() : QString();
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(DatabaseInUseWindow::message(AppDb::defaultPath(), other)));
        DatabaseInUseWindow inUse(AppDb::defaultPath(), other, [&lock] { return lock->takeOver(); });
        bool taken = false;
        QObject::connect(&inUse, &DatabaseInUseWindow::takenOver, &inUse, [&] {
            taken = true;
            startRoot();
            inUse.hide();
        });
        inUse.show();
        const int code = app.exec();
        return taken ? code : 1;
    }

    startRoot();
    return app.exec();
}
