#include "app_root.h"
#include "customer_display/customer_display.h"
#include "database_lock.h"
#include "db.h"
#include "fonts.h"
#include "settings.h"
#include "staff_session.h"
#include "widgets/scroll_bar_style.h"
#include "widgets/single_line_fields.h"
#include "widgets/wheel_guard.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tillora"));
    QApplication::setOrganizationName(QStringLiteral("Tillora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tillora – Invoice & POS"));

    // The compiled-in fonts, so Bengali texts show even where the system has no Bengali font:
    // the Latin ones now, Bengali with the first Bengali text (the customer display's currency
    // symbol may be one) or the Bengali interface.
    QFont font = QApplication::font();
    font.setFamilies(registerInterfaceFonts());
    QApplication::setFont(font);
    registerFontsFor(app.arguments().mid(1).join(QLatin1Char(' ')));
    installSingleLineFields(app);
    installWheelGuard(app);
    installScrollBarStyle(app);

    // A non-zero window id makes this instance the customer display: it opens no database,
    // loads no settings and ends when the main window closes its input.
    if (CustomerDisplay::bootstrap(app.arguments().mid(1)))
        return app.exec();

    // Load SQLite now, so a broken library fails here, before any screen.
    sqlite3 *probe = nullptr;
    if (sqlite3_open(":memory:", &probe) != SQLITE_OK) {
        QMessageBox::critical(nullptr, QStringLiteral("Tillora"),
                              QStringLiteral("SQLite could not be started."));
        return 1;
    }
    sqlite3_close(probe);

    AppSettings &settings = AppSettings::instance();
    settings.load();

    // One main program per database, held until this one ends. A second one says so in the
    // interface language; a lock that names another computer may be taken over.
    DatabaseLock lock(AppDb::defaultPath());
    std::unique_ptr<InvoiceApp> root;
    const auto startRoot = [&] {
        root = std::make_unique<InvoiceApp>(AppDb::instance(), settings, ActiveStaffSession::instance());
        root->showWhereItWas();
    };
    const bool elsewhere = lock.state() == DatabaseLock::State::OtherComputer;
    if (lock.state() == DatabaseLock::State::InUse || elsewhere) {
        const QString other = elsewhere ? lock.otherComputer() : QString();
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(DatabaseInUseWindow::message(AppDb::defaultPath(), other)));
        DatabaseInUseWindow inUse(AppDb::defaultPath(), other, [&lock] { return lock.takeOver(); });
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
