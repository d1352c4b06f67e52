#include "app/app_root.h"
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
    // Begun before the toolkit, which it runs beside: see InterfaceFontsStart.
    InterfaceFontsStart fonts;
    QApplication app(argc, argv);
    // Whatever ends the start, the thread is done with the toolkit before the toolkit goes.
    auto fontsDone = qScopeGuard([&fonts] { fonts.wait(); });
    QApplication::setApplicationName(QStringLiteral("Tillora"));
    QApplication::setOrganizationName(QStringLiteral("Tillora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tillora – Invoice & POS"));

    // One main program per database, held until this one ends. Taking it waits for the lock
    // file to reach the disk, twice where a program left one behind: so it is taken on a thread
    // of its own while the fonts are made ready, the settings read and the window shown, and
    // awaited before anything opens the database. The customer display takes none.
    const QStringList arguments = app.arguments().mid(1);
    const bool mainWindow = StartArguments::parse(arguments).isMainWindow();
    std::unique_ptr<DatabaseLock> lock;
    std::thread locking;
    auto lockTaking = std::make_shared<QPromise<void>>();
    const QFuture<void> lockTaken = lockTaking->future();
    lockTaking->start();
    if (mainWindow)
        locking = std::thread([&lock, lockTaking] {
            lock = std::make_unique<DatabaseLock>(AppDb::defaultPath());
            lockTaking->finish();
        });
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
    // the Latin ones, and Bengali for the Bengali interface or a customer display whose currency
    // symbol is Bengali; other screens bring it with their first Bengali text.
    fonts.prepareInterface(L10n::language() == QStringLiteral("bn") ||
                           hasBengaliLetters(arguments.join(QLatin1Char(' '))));
    const auto useFonts = [&fonts] {
        QFont font = QApplication::font();
        font.setFamilies(fonts.families());
        QApplication::setFont(font);
    };
    installSingleLineFields(app);
    installWheelGuard(app);
    installScrollBarStyle(app);

    // A non-zero window id makes this instance the customer display: it opens no database,
    // loads no settings and ends when the main window closes its input.
    if (!mainWindow) {
        useFonts();
        CustomerDisplay::bootstrap(arguments);
        return app.exec();
    }

    if (!sqliteStarted) {
        useFonts();
        QMessageBox::critical(nullptr, QStringLiteral("Tillora"),
                              QStringLiteral("SQLite could not be started."));
        return 1;
    }

    // The window first, empty, while the lock is taken and the fonts are made ready: its first
    // frame is drawn meanwhile, and the gate with the login follows in the same window.
    std::unique_ptr<InvoiceApp> root = std::make_unique<InvoiceApp>(
        AppDb::instance(), *settings, ActiveStaffSession::instance(), InvoiceApp::Gate::Later);
    root->showWhereItWas();
    std::unique_ptr<DatabaseInUseWindow> inUse;
    bool taken = false;
    settle(lockTaken, root.get(), [&] {
        awaitLock();
        // A second main program says so in the interface language, in place of the window; a
        // lock that names another computer may be taken over.
        const bool elsewhere = lock->state() == DatabaseLock::State::OtherComputer;
        if (lock->state() == DatabaseLock::State::InUse || elsewhere) {
            useFonts();
            const QString other = elsewhere ? lock->otherComputer() : QString();
            std::fprintf(stderr, "%s\n",
                         qUtf8Printable(DatabaseInUseWindow::message(AppDb::defaultPath(), other)));
            inUse = std::make_unique<DatabaseInUseWindow>(AppDb::defaultPath(), other,
                                                          [&lock] { return lock->takeOver(); });
            QObject::connect(inUse.get(), &DatabaseInUseWindow::takenOver, inUse.get(), [&] {
                taken = true;
                root = std::make_unique<InvoiceApp>(AppDb::instance(), *settings, ActiveStaffSession::instance());
                root->showWhereItWas();
                inUse->hide();
            });
            inUse->show();
            root.reset();
            return;
        }
        // The file is this program's now: its staff table is read while the fonts are made ready.
        const QFuture<QList<Staff>> staff = AppDb::instance().staffList();
        settle(fonts.ready(), root.get(), [&, staff] {
            useFonts();
            root->startGate(staff);
        });
    });
    const int code = app.exec();
    return inUse && !taken ? 1 : code;
}
