#include "widgets/staff_gate.h"

#include "screens/sections.h"

#include "db.h"
#include "screens/admin_setup_screen.h"
#include "screens/home_shell.h"
#include "screens/lock_screen.h"
#include "screens/staff_login_screen.h"
#include "staff_session.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

AppGate::AppGate(AppDb &db, ActiveStaffSession &session, QWidget *parent)
    : QWidget(parent), _db(db), _session(session), _factory(realScreens(db, session))
{
    setObjectName(QStringLiteral("appGate"));
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);

    _busyPage = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(_busyPage);
    auto *bar = new QProgressBar(_busyPage);
    bar->setObjectName(QStringLiteral("gateBusy"));
    bar->setRange(0, 0); // turns without an end
    bar->setTextVisible(false);
    bar->setMaximumWidth(240);
    _busyIndicator = bar;
    _error = new QLabel(_busyPage);
    _error->setObjectName(QStringLiteral("gateError"));
    _error->setWordWrap(true);
    _error->setAlignment(Qt::AlignCenter);
    _error->hide();
    busyLayout->addStretch();
    busyLayout->addWidget(bar, 0, Qt::AlignCenter);
    busyLayout->addWidget(_error, 0, Qt::AlignCenter);
    busyLayout->addStretch();
    _stack->addWidget(_busyPage);

    connect(&_session, &ActiveStaffSession::changed, this, &AppGate::rebuild);
    rebuild();
}

QString AppGate::errorText() const
{
    return _error->isHidden() ? QString() : _error->text();
}

void AppGate::setScreenFactory(ScreenFactory factory)
{
    _factory = std::move(factory);
    // Screens built by the old factory are replaced.
    if (_screen) {
        const Outcome o = _outcome;
        _outcome = Outcome::Checking;
        show(o);
    }
}

void AppGate::rebuild()
{
    const quint64 generation = ++_generation;
    if (_session.current()) {
        // A change of member that neither locks nor logs out keeps the shell as it is.
        show(_session.locked() ? Outcome::Locked : Outcome::Shell);
        return;
    }
    show(Outcome::Checking);
    _db.staffList()
        .then(this,
              [this, generation](const QList<Staff> &staff) {
                  // A later change of the session has already decided.
                  if (generation != _generation || _session.current())
                      return;
                  show(staff.isEmpty() ? Outcome::AdminSetup : Outcome::StaffLogin);
              })
        .onFailed(this, [this, generation](const std::exception &e) {
            if (generation != _generation)
                return;
            _busyIndicator->hide();
            _error->setText(QString::fromUtf8(e.what()));
            _error->show();
        });
}

void AppGate::show(Outcome outcome)
{
    if (outcome == _outcome && _screen)
        return;
    if (_screen) {
        _stack->removeWidget(_screen);
        _screen->deleteLater();
        _screen = nullptr;
    }
    const bool changedOutcome = outcome != _outcome;
    _outcome = outcome;
    if (outcome == Outcome::Checking) {
        _error->hide();
        _error->clear();
        _busyIndicator->show();
        _stack->setCurrentWidget(_busyPage);
    } else {
        _screen = _factory(outcome, this);
        _stack->addWidget(_screen);
        _stack->setCurrentWidget(_screen);
    }
    if (changedOutcome)
        emit outcomeChanged(outcome);
}

AppGate::ScreenFactory AppGate::realScreens(AppDb &db, ActiveStaffSession &session)
{
    return [&db, &session](Outcome outcome, QWidget *parent) -> QWidget * {
        switch (outcome) {
        case Outcome::AdminSetup:
            return new AdminSetupScreen(db, session, parent);
        case Outcome::StaffLogin:
            return new StaffLoginScreen(db, session, parent);
        case Outcome::Locked:
            return new LockedScreen(session, parent);
        case Outcome::Shell:
            return new HomeShell(db, session, parent, makeSection);
        case Outcome::Checking:
            break;
        }
        return new QWidget(parent);
    };
}
