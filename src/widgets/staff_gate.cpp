#include "widgets/staff_gate.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "access/staff_session.h"
#include "widgets/centered_column.h"
#include "widgets/default_focus.h"
#include "widgets/mnemonic_text.h"
#include "widgets/settle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <optional>

QString databaseProblemText(const std::exception &e)
{
    switch (dbProblemOf(e)) {
    case DbProblem::NewerFile:
        return L10n::t(QStringLiteral("dbProblemNewer"));
    case DbProblem::UnreadableFile:
        return L10n::t(QStringLiteral("dbProblemUnreadable"));
    case DbProblem::NotWritable:
        return L10n::t(QStringLiteral("dbProblemNotWritable"));
    case DbProblem::Busy:
        return L10n::t(QStringLiteral("dbBusy"));
    case DbProblem::Other:
        break;
    }
    return L10n::t(QStringLiteral("dbProblemOther"));
}

AppGate::AppGate(AppDb &db, ActiveStaffSession &session, ScreenFactory screens, QWidget *parent,
                 QFuture<QList<Staff>> staff)
    : QWidget(parent), _db(db), _session(session), _factory(std::move(screens))
{
    setObjectName(QStringLiteral("appGate"));
    // Asked before anything is built, so the worker opens the file and reads the staff table
    // while the page is made.
    if (!_session.current() && !staff.isValid())
        staff = _db.staffList();

    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);

    connect(&_session, &ActiveStaffSession::changed, this, [this] { rebuild(); });
    rebuild(staff);
}

void AppGate::buildBusyPage()
{
    // Made the first time the gate waits: a start whose staff table has answered already shows
    // the login at once.
    _busyPage = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(_busyPage);
    auto *bar = new QProgressBar(_busyPage);
    bar->setObjectName(QStringLiteral("gateBusy"));
    bar->setRange(0, 0); // turns without an end
    bar->setTextVisible(false);
    bar->setMaximumWidth(240);
    busyLayout->addStretch();
    busyLayout->addWidget(bar, 0, Qt::AlignCenter);
    busyLayout->addStretch();
    _stack->addWidget(_busyPage);
}

void AppGate::buildErrorPage()
{
    // What stopped the database, in full: wrapped to the column, as tall as it needs, and
    // selectable so the path and the details can be copied. Made the first time the database
    // is stopped: a start that opens it never shows it.
    auto *errorPage = new CenteredColumn(480, this);
    _errorPage = errorPage;
    errorPage->setObjectName(QStringLiteral("gateErrorPage"));
    QVBoxLayout *col = errorPage->column();
    col->addWidget(CenteredColumn::title(L10n::t(QStringLiteral("dbProblemTitle")), errorPage));
    _error = new QLabel(errorPage);
    _error->setObjectName(QStringLiteral("gateError"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(_error);
    _errorDetails = CenteredColumn::grey(QString(), errorPage);
    _errorDetails->setObjectName(QStringLiteral("gateErrorDetails"));
    _errorDetails->setTextFormat(Qt::PlainText);
    _errorDetails->setAlignment(Qt::AlignLeft);
    _errorDetails->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    col->addWidget(_errorDetails);
    _tryAgain = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("tryAgain"))), errorPage);
    _tryAgain->setObjectName(QStringLiteral("gateTryAgain"));
    _tryAgain->setMinimumHeight(48);
    _tryAgain->setAutoDefault(true);
    col->addWidget(_tryAgain);
    setDefaultFocus(errorPage, _tryAgain);
    _stack->addWidget(errorPage);
    connect(_tryAgain, &QPushButton::clicked, this, &AppGate::tryAgain);
}

QString AppGate::errorText() const
{
    return _errorPage && _stack->currentWidget() == _errorPage ? _error->text() : QString();
}

void AppGate::tryAgain()
{
    // The database opens the file afresh on its next operation.
    if (_outcome == Outcome::Checking && !_screen)
        rebuild();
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

void AppGate::rebuild(QFuture<QList<Staff>> asked)
{
    const quint64 generation = ++_generation;
    if (_session.current()) {
        // A change of member that neither locks nor logs out keeps the shell as it is.
        _staff.clear();
        show(_session.locked() ? Outcome::Locked : Outcome::Shell);
        return;
    }
    // The start mostly hands over a table that has answered: the login is then in the gate's
    // first frame, with no indicator drawn for a wait that is over.
    if (asked.isValid()) {
        if (const std::optional<QList<Staff>> staff = answeredAlready(asked)) {
            _staff = *staff;
            show(staff->isEmpty() ? Outcome::AdminSetup : Outcome::StaffLogin);
            return;
        }
    }
    show(Outcome::Checking);
    settle(
        asked.isValid() ? asked : _db.staffList(), this,
        [this, generation](const QList<Staff> &staff) {
            // A later change of the session has already decided.
            if (generation != _generation || _session.current())
                return;
            _staff = staff;
            show(staff.isEmpty() ? Outcome::AdminSetup : Outcome::StaffLogin);
        },
        [this, generation](const std::exception &e) {
            if (generation != _generation)
                return;
            showError(e);
        });
}

void AppGate::showError(const std::exception &e)
{
    if (!_errorPage)
        buildErrorPage();
    _error->setText(databaseProblemText(e) + QStringLiteral("\n\n") + L10n::t(QStringLiteral("dbFile")) +
                    QStringLiteral(": ") +
                    QDir::toNativeSeparators(QFileInfo(_db.path()).absoluteFilePath()));
    _errorDetails->setText(withError(QStringLiteral("errorDetails"), ::errorText(e)));
    _stack->setCurrentWidget(_errorPage);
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
        if (_errorPage) {
            _error->clear();
            _errorDetails->clear();
        }
        if (!_busyPage)
            buildBusyPage();
        _stack->setCurrentWidget(_busyPage);
    } else {
        _screen = _factory(outcome, _staff, this);
        _stack->addWidget(_screen);
        _stack->setCurrentWidget(_screen);
        // Laid out at once: its first frame shows it as it stands, not its widgets at the
        // size they were made with, drawn again a moment later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (changedOutcome)
        emit outcomeChanged(outcome);
}
