#pragma once

#include "data/models.h"

#include <QFuture>
#include <QList>
#include <QWidget>
#include <functional>

class AppDb;
class ActiveStaffSession;
class QStackedLayout;
class QLabel;
class QPushButton;

// What a failed database operation means for the user, in the interface language: what is
// wrong and what to do next (the kinds of DbProblem).
QString databaseProblemText(const std::exception &e);

// Decides from the staff session and the staff table what fills the window: the first-run
// administrator set-up, the staff login, the lock screen or the main shell.
class AppGate : public QWidget
{
    Q_OBJECT
public:
    enum class Outcome
    {
        Checking,
        AdminSetup,
        StaffLogin,
        Locked,
        Shell
    };
    Q_ENUM(Outcome)

    // Builds the screen for an outcome (not Checking), given the staff table the gate decided
    // from (every member, deactivated ones included; empty for the lock screen and the shell),
    // so the login shows its names in its first frame. The gate owns what it returns.
    using ScreenFactory = std::function<QWidget *(Outcome, const QList<Staff> &staff, QWidget *parent)>;

    // `screens` builds what the gate shows; the gate knows none of the screens itself.
    // `staff`: the staff table's answer where the caller has asked for it already (every
    // member, as AppDb::staffList() answers), so the file is opened and read meanwhile; one that
    // has answered by then decides while the gate is made.
    AppGate(AppDb &db, ActiveStaffSession &session, ScreenFactory screens, QWidget *parent = nullptr,
            QFuture<QList<Staff>> staff = {});

    Outcome outcome() const { return _outcome; }
    // The screen shown for the outcome, or nullptr while checking.
    QWidget *screen() const { return _screen; }
    // The error of the staff query when it failed (shown in place of the busy indicator): what
    // is wrong, what to do, and the database file.
    QString errorText() const;
    // Asks the staff table again, after the user has removed what stood in the way.
    void tryAgain();

    void setScreenFactory(ScreenFactory factory);

signals:
    void outcomeChanged(AppGate::Outcome outcome);

private:
    // `asked`: the staff table's answer already asked for, if any.
    void rebuild(QFuture<QList<Staff>> asked = {});
    void buildBusyPage();
    void buildErrorPage();
    void show(Outcome outcome);
    void showError(const std::exception &e);

    AppDb &_db;
    ActiveStaffSession &_session;
    ScreenFactory _factory;
    QStackedLayout *_stack;
    QWidget *_busyPage = nullptr; // made when the gate first waits
    QWidget *_errorPage = nullptr; // with the labels below, made when first needed
    QLabel *_error = nullptr;
    QLabel *_errorDetails = nullptr;
    QPushButton *_tryAgain = nullptr;
    QWidget *_screen = nullptr;
    QList<Staff> _staff; // the staff table the outcome was decided from
    Outcome _outcome = Outcome::Checking;
    quint64 _generation = 0;
};
