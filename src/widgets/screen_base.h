#pragma once

#include "base/answer.h"
#include "base/clock.h"

#include <QFuture>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

class AppDb;
class AppSettings;
class ActiveStaffSession;
class QBoxLayout;
class ScreenHeader;

// What every screen is built from: the database, the signed-in session, the shop's settings and
// the clock its "now" comes from.
struct ScreenContext
{
    AppDb &db;
    ActiveStaffSession &session;
    AppSettings &settings;
    Clock clock = systemClock();
};

// The part every screen has in common, so a screen writes only what it builds and what it
// loads: its header, the load with its busy state and failure message, actions that ask for a
// permission when they run, the screens it pushes over the shell, and its default focus.
class ScreenBase : public QWidget
{
    Q_OBJECT
public:
    // Whether a load has been shown yet.
    bool isLoaded() const { return _loaded; }
    // Whether a load or an action is on its way.
    bool busy() const { return _busy; }
    // What the screen was built from, for the screens it builds in turn.
    ScreenContext context() const { return {_db, _session, _settings, _clock}; }

signals:
    // After each load shown (tests wait for it).
    void loaded();

protected:
    // Where the screen stands: filling a section of the shell, or pushed over the whole shell,
    // which it then covers with its own background.
    enum class Placement
    {
        InSection,
        OverShell
    };
    ScreenBase(const ScreenContext &context, Placement placement, QWidget *parent = nullptr);

    // The title bar of a pushed screen, added to `layout`; its parts are named after `namePrefix`.
    ScreenHeader *addHeader(QBoxLayout *layout, const QString &title, const QString &namePrefix);

    // Shows the answer of `future` through `show`, then counts the screen as loaded. A failure
    // goes to `fail` (the message of the failure), by default a short message over the screen.
    template <class T, class Show> void loadFrom(QFuture<T> future, Show show)
    {
        loadFrom(std::move(future), std::move(show), [this](const QString &text) { failed(text); });
    }
    template <class T, class Show, class Fail> void loadFrom(QFuture<T> future, Show show, Fail fail)
    {
        settle(
            std::move(future), this,
            [this, show = std::move(show)](const auto &value) {
                show(value);
                markLoaded();
            },
            std::move(fail));
    }
    void markLoaded();

    // The one action at a time: false while another runs, else the screen is busy until endBusy().
    bool beginBusy();
    void endBusy() { _busy = false; }
    // The same state for the shared helpers that set and clear it themselves.
    bool &busyFlag() { return _busy; }

    // Runs `granted` once the active member, or the member who steps in, holds `permission`,
    // asked at the moment of the action over `over` (the screen by default); else `refused`.
    void whenPermitted(const QString &permission, std::function<void()> granted,
                       std::function<void()> refused = {}, QWidget *over = nullptr);

    // Shows `screen` over the shell that holds this one, until `screen` is deleted.
    void push(QWidget *screen);

    // Where the keyboard work starts, when the screen opens and after each dialog over it.
    void setFocusTarget(QWidget *target);
    // The same for a screen whose starting point changes with its state: `target` is asked each
    // time (null while there is none).
    void setFocusTarget(std::function<QWidget *()> target);
    // Puts the keyboard back where the work starts, after a change made without a dialog.
    void restoreFocus();

    // A short message over the screen.
    void failed(const QString &text);

    AppDb &_db;
    ActiveStaffSession &_session;
    AppSettings &_settings;
    Clock _clock;

private:
    bool _loaded = false;
    bool _busy = false;
};
