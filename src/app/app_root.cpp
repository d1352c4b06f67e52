/*
 * Builds the main window and its fallback. programScreens maps each gate outcome to a new screen
 * sharing one database, session and settings. InvoiceApp holds the gate, re-applies title and
 * palette after every settings save, and after the first drawn screen builds the speed indexes
 * once and emits firstScreenDrawn. closeEvent stores the window geometry, and showWhereItWas
 * restores it. DatabaseInUseWindow shows the lock message, with a take-over button only when
 * another computer holds the lock.
 */
#include "app_root.h"

#include "data/db.h"
#include "base/fonts.h"
#include "text/l10n.h"
#include "screens/shell/admin_setup_screen.h"
#include "screens/shell/home_shell.h"
#include "screens/shell/lock_screen.h"
#include "screens/shell/sections.h"
#include "screens/shell/staff_login_screen.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "widgets/centered_column.h"
#include "widgets/default_focus.h"
#include "widgets/first_paint.h"
#include "widgets/mnemonic_text.h"
#include "widgets/staff_gate.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

AppGate::ScreenFactory programScreens(AppDb &db, ActiveStaffSession &session, AppSettings &settings)
{
    using Outcome = AppGate::Outcome;
    // The lambda captures by reference, so the database, session and settings must outlive every
    // screen it makes.
    return [&db, &session, &settings](Outcome outcome, const QList<Staff> &staff,
                                      QWidget *parent) -> QWidget * {
        const ScreenContext context{db, session, settings};
        switch (outcome) {
        case Outcome::AdminSetup:
            return new AdminSetupScreen(context, parent);
        case Outcome::StaffLogin:
            return new StaffLoginScreen(context, staff, parent);
        case Outcome::Locked:
            return new LockedScreen(context, parent);
        // Fonts are registered before HomeShell is built, so its first layout already measures
        // Bengali text with them.
        case Outcome::Shell:
            // Every section shows the shop's own names and texts, which may be Bengali.
            registerBengaliFonts();
            return new HomeShell(db, session, parent, makeSection, &settings);
        case Outcome::Checking:
            break;
        }
        // Checking, and any outcome not handled above, gets an empty placeholder owned by
        // `parent`.
        return new QWidget(parent);
    };
}

InvoiceApp::InvoiceApp(AppDb &db, AppSettings &settings, ActiveStaffSession &session, QWidget *parent)
    : InvoiceApp(db, settings, session, Gate::Now, parent)
{
}

InvoiceApp::InvoiceApp(AppDb &db, AppSettings &settings, ActiveStaffSession &session, Gate gate,
                       QWidget *parent)
    : QWidget(parent), _db(db), _settings(settings), _session(session)
{
    setObjectName(QStringLiteral("invoiceApp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the root's look is redone here; the gate and its current screen are left as they are.
    connect(&settings, &AppSettings::saved, this, [this] {
        ++_rebuilds;
        rebuild();
    });
    rebuild();
    // A provisional size only; showWhereItWas() sets the real size and place.
    resize(kDefaultSize);
    if (gate == Gate::Now)
        startGate();
}

void InvoiceApp::startGate(QFuture<QList<Staff>> staff)
{
    // A second call returns here and drops its `staff` future unused.
    if (_gate)
        return;
    _gate = new AppGate(_db, _session, programScreens(_db, _session, _settings), this, std::move(staff));
    layout()->addWidget(_gate);
    // A file written by a version without the speed indexes gets them once the first screen
    // (the login, as a rule) is drawn: they never hold it up, and they give way to every
    // operation the user starts meanwhile.
    const auto decided = [this](AppGate::Outcome outcome) {
        // A screen that went before it was drawn hands the start on to the next one.
        if (_firstDrawn || outcome == AppGate::Outcome::Checking || !_gate->screen())
            return;
        // Several outcomes can each queue a callback before any screen draws, so the flag is
        // checked again here; only the first callback builds the indexes and emits.
        afterFirstPaint(_gate->screen(), [this] {
            if (_firstDrawn)
                return;
            _firstDrawn = true;
            _db.buildSpeedIndexes();
            emit firstScreenDrawn();
        });
    };
    connect(_gate, &AppGate::outcomeChanged, this, decided);
    // A gate given a staff table that had answered already decided while it was made.
    decided(_gate->outcome());
    // Shown with the window, or at once where the window stands already.
    if (isVisible())
        _gate->setVisible(true);
}

void InvoiceApp::showWhereItWas()
{
    const QByteArray stored = _settings.windowGeometry();
    // An empty store or unreadable bytes both fall back to the centred default.
    if (stored.isEmpty() || !restoreGeometry(stored)) {
        // Without a screen, the area is exactly the default size, so the window is never maximised
        // on that path.
        const QRect area = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), kDefaultSize);
        // For an available area of 1366×768 at (0,0), size becomes 1200×768 at (83,0) and differs
        // from the default, so it maximises. For 1920×1040, it becomes 1200×800 at (360,120),
        // unmaximised.
        const QSize size = kDefaultSize.boundedTo(area.size());
        resize(size);
        move(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
        // A window manager then fits the frame, title bar included, inside the screen.
        if (size != kDefaultSize)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    show();
}

void InvoiceApp::closeEvent(QCloseEvent *event)
{
    try {
        // Only std::exception is caught here; anything else thrown by the save still leaves
        // closeEvent.
        _settings.saveWindowGeometry(saveGeometry());
    } catch (const std::exception &) {
        // The window opens at its default place next time; closing goes on.
    }
    QWidget::closeEvent(event);
}

void InvoiceApp::rebuild()
{
    // Registered only for the Bengali interface language; shop names in other languages get their
    // fonts when the shell is built.
    if (L10n::language() == QStringLiteral("bn"))
        registerBengaliFonts();
    setWindowTitle(QStringLiteral("Tillora – Invoice & POS"));
    setPalette(theme::palette());
    setAutoFillBackground(true);
}

namespace {
QString titleKey(const QString &otherComputer)
{
    return otherComputer.isEmpty() ? QStringLiteral("dbInUseTitle") : QStringLiteral("dbInUseElsewhereTitle");
}

// Builds the lock message, a blank line, a "computer:" line only when another computer is named,
// then the database file as an absolute path with native separators.
QString inUseText(const QString &dbPath, const QString &otherComputer)
{
    QString said = otherComputer.isEmpty() ? L10n::t(QStringLiteral("dbInUse"))
                                           : L10n::t(QStringLiteral("dbInUseElsewhere"));
    said += QStringLiteral("\n\n");
    if (!otherComputer.isEmpty())
        said += L10n::t(QStringLiteral("dbLockComputer")) + QStringLiteral(": ") + otherComputer +
                QStringLiteral("\n");
    return said + L10n::t(QStringLiteral("dbFile")) + QStringLiteral(": ") +
           QDir::toNativeSeparators(QFileInfo(dbPath).absoluteFilePath());
}
} // namespace

QString DatabaseInUseWindow::message(const QString &dbPath, const QString &otherComputer)
{
    // Uses the same pieces the window lays out, so the text matches what the window shows.
    return L10n::t(titleKey(otherComputer)) + QStringLiteral("\n") + inUseText(dbPath, otherComputer);
}

DatabaseInUseWindow::DatabaseInUseWindow(const QString &dbPath, const QString &otherComputer,
                                         std::function<bool()> takeOver, QWidget *parent)
    : QWidget(parent), _takeOver(std::move(takeOver))
{
    setObjectName(QStringLiteral("databaseInUse"));
    setWindowTitle(QStringLiteral("Tillora – Invoice & POS"));
    setPalette(theme::palette());
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Laid out as the gate lays out what stops the database.
    auto *page = new CenteredColumn(480, this);
    QVBoxLayout *col = page->column();
    col->addWidget(CenteredColumn::title(L10n::t(titleKey(otherComputer)), page));
    auto *text = new QLabel(inUseText(dbPath, otherComputer), page);
    text->setObjectName(QStringLiteral("databaseInUseText"));
    // Plain text, so a path or computer name is never taken as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Selectable and focusable, so the path can be copied with the keyboard too.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFocusPolicy(Qt::StrongFocus);
    col->addWidget(text);
    QWidget *focus = text;
    // Without a named computer or a take-over function, `_failed` stays null and the text keeps
    // focus.
    if (!otherComputer.isEmpty() && _takeOver) {
        auto *take = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("dbTakeOver"))), page);
        take->setObjectName(QStringLiteral("databaseTakeOver"));
        take->setMinimumHeight(48);
        take->setAutoDefault(true);
        connect(take, &QPushButton::clicked, this, &DatabaseInUseWindow::tryTakeOver);
        col->addWidget(take);
        _failed = CenteredColumn::error(page);
        _failed->setObjectName(QStringLiteral("databaseTakeOverFailed"));
        _failed->setText(L10n::t(QStringLiteral("dbTakeOverFailed")));
        // Stays hidden until a take-over attempt fails.
        _failed->hide();
        col->addWidget(_failed);
        focus = take;
    }
    layout->addWidget(page);
    setDefaultFocus(this, focus);
    resize(1200, 800);
}

void DatabaseInUseWindow::tryTakeOver()
{
    // On success the error label is left as it was; takenOver() is the only signal sent.
    if (_takeOver && _takeOver()) {
        emit takenOver();
        return;
    }
    // With no button there is also no label, so a failed attempt shows nothing.
    if (_failed)
        _failed->show();
}
