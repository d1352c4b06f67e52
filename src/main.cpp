#include "app/app_root.h"
#include "app/start_fonts.h"
#include "base/answer.h"
#include "customer_display/customer_display.h"
#include "data/database_lock.h"
#include "data/db.h"
#include "base/fonts.h"
#include "data/settings.h"
#include "text/l10n.h"
#include "access/staff_session.h"
#include "base/start_arguments.h"
#include "widgets/scroll_bar_style.h"
#include "widgets/single_line_fields.h"
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QPromise>
#include <QScopeGuard>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <thread>

int main(int argc, char **argv)
{
    // One main program per database, held until this one ends. Taking it waits for the lock
    // file to reach the disk, twice where a program left one behind: so it is taken on a thread
    // of its own, from before the toolkit starts, while the settings are read and the window
    // shown, and awaited before anything opens the database. The customer display takes none.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool mainWindow = StartArguments::parse(arguments).isMainWindow();
    // Once the lock is held the file is this program's, and its staff table is asked at once:
    // the worker opens the file while the toolkit starts and the window is shown.
    std::unique_ptr<DatabaseLock> lock;
    QFuture<QList<Staff>> staff;
    std::thread locking;
    auto lockTaking = std::make_shared<QPromise<void>>();
    const QFuture<void> lockTaken = lockTaking->future();
    lockTaking->start();
    if (mainWindow)
        locking = std::thread([&lock, &staff, &db = AppDb::instance(), lockTaking] {
            lock = std::make_unique<DatabaseLock>(AppDb::defaultPath());
            if (lock->state() != DatabaseLock::State::InUse &&
                lock->state() != DatabaseLock::State::OtherComputer)
                staff = db.staffList();
            // While the worker reads the staff, the texts the login shows are made ready.
            L10n::prepare();
            lockTaking->finish();
        });
    const auto awaitLock = [&locking] {
        if (locking.joinable())
            locking.join();
    };
    auto lockAwaited = qScopeGuard(awaitLock);

    // Begun before the toolkit: see InterfaceFontsStart.
    InterfaceFontsStart fonts;
    QApplication app(argc, argv);
    // The compiled-in Latin fonts are registered on a thread while the settings are read.
    fonts.beginInterface();
    QApplication::setApplicationName(QStringLiteral("Tillora"));
    QApplication::setOrganizationName(QStringLiteral("Tillora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tillora – Invoice & POS"));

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
    // the Latin ones, and Bengali for the Bengali interface or a customer display whose currency
    // symbol is Bengali; other screens bring it with their first Bengali text.
    QFont interfaceFont = QApplication::font();
    interfaceFont.setFamilies(fonts.prepareInterface(L10n::language() == QStringLiteral("bn") ||
                                                     hasBengaliLetters(arguments.join(QLatin1Char(' ')))));
    QApplication::setFont(interfaceFont);
    installSingleLineFields(app);
    installWheelGuard(app);
    installScrollBarStyle(app);

    // A non-zero window id makes this instance the customer display: it opens no database,
    // loads no settings and ends when the main window closes its input.
    if (!mainWindow) {
        useSystemFonts(fonts);
        CustomerDisplay::bootstrap(arguments);
        return app.exec();
    }

    if (!sqliteStarted) {
        useSystemFonts(fonts);
        QMessageBox::critical(nullptr, QStringLiteral("Tillora"),
                              QStringLiteral("SQLite could not be started."));
        return 1;
    }

    // The window first, empty, while the lock is taken and the staff table read: its first
    // frame is drawn meanwhile, and the gate with the login follows in the same window.
    std::unique_ptr<InvoiceApp> root = std::make_unique<InvoiceApp>(
        AppDb::instance(), *settings, ActiveStaffSession::instance(), InvoiceApp::Gate::Later);
    root->showWhereItWas();
    // The system's fonts, for the scripts that the compiled-in ones lack, once the login is
    // drawn.
    QObject::connect(root.get(), &InvoiceApp::firstScreenDrawn, root.get(),
                     [&] { whenSystemFonts(fonts, root.get()); });
    std::unique_ptr<DatabaseInUseWindow> inUse;
    bool taken = false;
    settle(lockTaken, root.get(), [&] {
        awaitLock();
        // A second main program says so in the interface language, in place of the window; a
        // lock that names another computer may be taken over.
        const bool elsewhere = lock->state() == DatabaseLock::State::OtherComputer;
        if (lock->state() == DatabaseLock::State::InUse || elsewhere) {
            const QString other = elsewhere ? lock->otherComputer() : QString();
            std::fprintf(stderr, "%s\n",
                         qUtf8Printable(DatabaseInUseWindow::message(AppDb::defaultPath(), other)));
            // With the system's fonts: the database's path may be written in any script.
            whenSystemFonts(fonts, root.get(), [&, other] {
                inUse = std::make_unique<DatabaseInUseWindow>(AppDb::defaultPath(), other,
                                                              [&lock] { return lock->takeOver(); });
                QObject::connect(inUse.get(), &DatabaseInUseWindow::takenOver, inUse.get(), [&] {
                    taken = true;
                    root = std::make_unique<InvoiceApp>(AppDb::instance(), *settings,
                                                        ActiveStaffSession::instance());
                    root->showWhereItWas();
                    inUse->hide();
                });
                inUse->show();
                root.reset();
            });
            return;
        }
        // The gate shows its progress indicator until the staff table has answered, and a name
        // that the compiled-in fonts lack letters for has the system's fonts. Where the fonts
        // are registered by now, as they mostly are, the gate comes with this answer rather than
        // one turn of the event loop later, and so does the login where the staff table has
        // answered too.
        const auto startGate = [&] { root->startGate(staffWithTheirFonts(staff, fonts, root.get())); };
        if (answeredAlready(fonts.prepared()))
            startGate();
        else
            settle(fonts.prepared(), root.get(), startGate);
    });
    const int code = app.exec();
    return inUse && !taken ? 1 : code;
}
