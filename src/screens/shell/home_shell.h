#pragma once

#include "data/db.h"
#include "widgets/screen_base.h"
#include "widgets/screen_stack.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class ElidedLabel;
class QLabel;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

// What the gate shows while a member is signed in and the session is not locked: the six
// sections, one at a time, under a banner with the active member, lock and log out. Only the
// selected section exists. Screens opened from a section cover the whole shell until closed.
class HomeShell : public ScreenBase, public ScreenStack
{
    Q_OBJECT
public:
    enum Section
    {
        PointOfSale = 0,
        Invoices,
        Items,
        Customers,
        Dashboard,
        Settings,
        SectionCount
    };
    // From this width on the sections sit in a rail at the left; below it in a bar at the bottom.
    static constexpr int kRailMinWidth = 720;

    // Builds the screen of a section; the shell owns it.
    using SectionFactory = std::function<QWidget *(int index, HomeShell *shell)>;

    // `settings` defaults to the program's one settings object.
    HomeShell(AppDb &db, ActiveStaffSession &session, QWidget *parent = nullptr, SectionFactory factory = {},
              AppSettings *settings = nullptr);

    int selectedIndex() const { return _selected; }
    QWidget *currentSection() const { return _section; }
    bool usesRail() const { return _usesRail; }
    // What the sections are built from.
    AppDb &db() const { return _db; }
    ActiveStaffSession &session() const { return _session; }
    AppSettings &settings() const { return _settings; }

    // The handler of both navigations. The dashboard asks for "viewDashboard" every time.
    void selectSection(int index);

    // Shows `screen` over the whole shell that holds `from`, until `screen` is deleted. Without
    // a shell above `from` the screen opens as a window of its own (the ScreenStack rule).
    static void pushScreen(QWidget *from, QWidget *screen);
    void cover(QWidget *screen) override;
    // The label key of a section.
    static QString sectionLabelKey(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showSection(int index);
    void syncChecks();
    void updateLayout();
    void updateBanner();
    void retext();
    void confirmLogout();
    void popClosed();
    QWidget *buildSection(int index);

    SectionFactory _factory;
    QStackedLayout *_covers;
    QWidget *_main;
    ElidedLabel *_bannerName;
    QLabel *_readOnlyBanner;
    AppDb::WriteAccess _access = AppDb::WriteAccess::Writable;
    QToolButton *_lock;
    QToolButton *_logout;
    QWidget *_rail;
    QWidget *_divider;
    QWidget *_bar;
    QWidget *_sectionHolder;
    QVBoxLayout *_sectionLayout;
    QList<QToolButton *> _railButtons;
    QList<QToolButton *> _barButtons;
    QList<QPointer<QWidget>> _pushed;
    QWidget *_section = nullptr;
    int _selected = PointOfSale;
    bool _usesRail = true;
};
