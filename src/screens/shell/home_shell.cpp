/*
 * Builds the signed-in shell: a banner with the member's name and lock and log-out buttons, a
 * read-only warning, navigation in a left rail or a bottom bar, and a holder for the one live
 * section screen. Both navigations call selectSection, which waits for "viewDashboard" before the
 * dashboard and then calls showSection. showSection deletes the old section and builds the new one
 * through the factory or a name page. A stacked layout holds the main page under any pushed
 * screens; cover adds them, and popClosed shows the topmost survivor. updateLayout picks rail or
 * bar from the window width.
 */
#include "screens/shell/home_shell.h"
#include "widgets/app_icons.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/l10n.h"
#include "screens/shell/lock_screen.h"
#include "data/settings.h"
#include "access/staff_session.h"
#include "widgets/default_focus.h"
#include "widgets/elided_label.h"
#include "widgets/mnemonic_text.h"
#include "widgets/nav_entry.h"
#include "widgets/screen_stack.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Label key and icon name of one section, both read as Latin-1.
struct SectionInfo
{
    const char *labelKey;
    const char *icon;
};

// Indexed by HomeShell::Section, so the order here must match the enum: entry 0 is the point of
// sale and entry 4 the dashboard.
const SectionInfo kSections[HomeShell::SectionCount] = {
    {"pointOfSale", "cart"},    {"navInvoices", "document"}, {"navItems", "box"},
    {"navCustomers", "people"}, {"dashboard", "chart"},      {"navSettings", "settings"},
};

// No bounds check: callers pass 0 to SectionCount - 1.
QIcon sectionIcon(int index)
{
    return appIcon(QString::fromLatin1(kSections[index].icon));
}

// A section whose screen is not part of this build yet: its name only.
QWidget *namePage(int index, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(L10n::t(HomeShell::sectionLabelKey(index)), page);
    label->setObjectName(QStringLiteral("sectionName"));
    QFont f = label->font();
    // Scaled from the label's current size, so 10 pt becomes 15 pt.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

// Used for both rail and bar, so each section gets two buttons, told apart by object name.
QToolButton *navButton(QWidget *parent, int index, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(mnemonicSafe(L10n::t(HomeShell::sectionLabelKey(index))));
    b->setIcon(sectionIcon(index));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setCheckable(true);
    b->setAutoRaise(true);
    // Expanding horizontally so the bar's buttons split its width.
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return b;
}

} // namespace

QString HomeShell::sectionLabelKey(int index)
{
    // Out-of-range indices give an empty key instead of reading past kSections.
    if (index < 0 || index >= SectionCount)
        return {};
    return QString::fromLatin1(kSections[index].labelKey);
}

HomeShell::HomeShell(AppDb &db, ActiveStaffSession &session, QWidget *parent, SectionFactory factory,
                     AppSettings *settings)
    : ScreenBase({db, session, settings ? *settings : AppSettings::instance()}, Placement::InSection, parent),
      _factory(std::move(factory))
{
    setObjectName(QStringLiteral("homeShell"));
    // Index 0 of the stacked layout is the main page; pushed screens are added after it, and the
    // current one fills the shell.
    _covers = new QStackedLayout(this);
    _covers->setContentsMargins(0, 0, 0, 0);
    _main = new QWidget(this);
    _covers->addWidget(_main);

    auto *mainLayout = new QVBoxLayout(_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // Banner.
    auto *banner = new QFrame(_main);
    banner->setObjectName(QStringLiteral("staffBanner"));
    banner->setAutoFillBackground(true);
    banner->setBackgroundRole(QPalette::Window);
    auto *bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(12, 6, 6, 6);
    bannerLayout->setSpacing(0);
    auto *badge = new QLabel(banner);
    badge->setPixmap(appIcon(QStringLiteral("person")).pixmap(18, 18));
    bannerLayout->addWidget(badge);
    bannerLayout->addSpacing(8);
    // Elided: a long name must leave the lock and log-out buttons on screen.
    _bannerName = new ElidedLabel(QString(), banner);
    _bannerName->setObjectName(QStringLiteral("bannerName"));
    bannerLayout->addWidget(_bannerName, 1);
    auto *lock = new QToolButton(banner);
    _lock = lock;
    lock->setObjectName(QStringLiteral("bannerLock"));
    lock->setIcon(appIcon(QStringLiteral("lock")));
    lock->setAutoRaise(true);
    bannerLayout->addWidget(lock);
    auto *logout = new QToolButton(banner);
    _logout = logout;
    logout->setObjectName(QStringLiteral("bannerLogout"));
    logout->setIcon(appIcon(QStringLiteral("logout")));
    logout->setAutoRaise(true);
    bannerLayout->addWidget(logout);
    mainLayout->addWidget(banner);

    // A file that can't be written is said before the first sale fails, for as long as the
    // shell is shown; meanwhile the writing actions are not offered.
    _readOnlyBanner = new QLabel(_main);
    _readOnlyBanner->setObjectName(QStringLiteral("readOnlyBanner"));
    _readOnlyBanner->setWordWrap(true);
    _readOnlyBanner->setTextFormat(Qt::PlainText);
    _readOnlyBanner->setContentsMargins(12, 8, 12, 8);
    _readOnlyBanner->setStyleSheet(
        theme::sheet(QStringLiteral("background: @errorContainer; color: @onErrorContainer;")));
    _readOnlyBanner->hide();
    mainLayout->addWidget(_readOnlyBanner);
    // A file that doesn't open says so at every operation; nothing to add here.
    settle(_db.writeAccess(), this, [this](AppDb::WriteAccess access) {
        _access = access;
        retext();
        _readOnlyBanner->setVisible(access != AppDb::WriteAccess::Writable);
    });

    // Rail, divider, section.
    auto *middle = new QHBoxLayout();
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    _rail = new QWidget(_main);
    _rail->setObjectName(QStringLiteral("navRail"));
    _rail->setMinimumWidth(84);
    auto *railLayout = new QVBoxLayout(_rail);
    railLayout->setContentsMargins(4, 8, 4, 8);
    // Buttons are added in enum order, so _railButtons[i] and _barButtons[i] both stand for
    // section i.
    for (int i = 0; i < SectionCount; ++i) {
        auto *b = navButton(_rail, i, QStringLiteral("navRail_%1").arg(i));
        b->setMinimumHeight(56);
        railLayout->addWidget(b);
        _railButtons << b;
    }
    railLayout->addStretch();
    middle->addWidget(_rail);
    auto *divider = new QFrame(_main);
    divider->setObjectName(QStringLiteral("navDivider"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    _divider = divider;
    middle->addWidget(_divider);
    _sectionHolder = new QWidget(_main);
    _sectionLayout = new QVBoxLayout(_sectionHolder);
    _sectionLayout->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(_sectionHolder, 1);
    mainLayout->addLayout(middle, 1);

    // Bottom bar.
    _bar = new QFrame(_main);
    _bar->setObjectName(QStringLiteral("navBar"));
    auto *barLayout = new QHBoxLayout(_bar);
    barLayout->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < SectionCount; ++i) {
        auto *b = navButton(_bar, i, QStringLiteral("navBar_%1").arg(i));
        barLayout->addWidget(b);
        _barButtons << b;
    }
    mainLayout->addWidget(_bar);

    // Both buttons of a section lead to selectSection, so the permission check and the tick sync
    // are the same for either navigation.
    for (int i = 0; i < SectionCount; ++i) {
        connect(_railButtons[i], &QToolButton::clicked, this, [this, i] { selectSection(i); });
        connect(_barButtons[i], &QToolButton::clicked, this, [this, i] { selectSection(i); });
    }
    connect(lock, &QToolButton::clicked, this, [this] { _session.lock(); });
    connect(logout, &QToolButton::clicked, this, &HomeShell::confirmLogout);
    connect(&_session, &ActiveStaffSession::changed, this, &HomeShell::updateBanner);
    // A new language shows at once, the section and its state kept.
    connect(&_settings, &AppSettings::saved, this, &HomeShell::retext);
    // Called only once every button and label it rewrites exists.
    retext();

    updateBanner();
    // _section is still null here, so showSection builds the first section; the point of sale
    // opens first.
    showSection(PointOfSale);
    // Run once here; after that resizeEvent keeps rail and bar in step with the width.
    updateLayout();
}

void HomeShell::selectSection(int index)
{
    // A click on a checkable button ticks it at once; the ticks follow the selection only.
    syncChecks();
    // Checked after syncChecks, so even a bad index leaves the ticks on the section that is shown.
    if (index < 0 || index >= SectionCount)
        return;
    // The dashboard waits for the permission answer. If the shell is no longer visible by then,
    // nothing changes. On refusal the ticks stay on the previous section, since syncChecks already
    // reset them.
    if (index == Dashboard) {
        whenPermitted(QStringLiteral("viewDashboard"), [this] {
            if (isVisible())
                showSection(Dashboard);
        });
        return;
    }
    showSection(index);
}

void HomeShell::showSection(int index)
{
    // Choosing the shown section again keeps it and its state. The _section test lets the first
    // call through even though _selected starts at PointOfSale.
    if (_section && index == _selected)
        return;
    if (_section) {
        // The section that was shown goes with its state; the new one starts afresh.
        _sectionLayout->removeWidget(_section);
        _section->hide();
        // Taken out of the holder and the widget tree at once, while the deletion itself waits for
        // the event loop.
        _section->setParent(nullptr);
        _section->deleteLater();
        _section = nullptr;
    }
    _selected = index;
    _section = buildSection(index);
    // A factory screen keeps its own object name; a nameless one gets section_<index>, for example
    // section_2 for items.
    _section->setObjectName(_section->objectName().isEmpty() ? QStringLiteral("section_%1").arg(index)
                                                             : _section->objectName());
    _sectionLayout->addWidget(_section);
    _section->show();
    syncChecks();
}

QWidget *HomeShell::buildSection(int index)
{
    // The factory may answer null for a section; the name page then stands in. Either way the
    // widget is reparented into the section holder, so the parent given while building counts only
    // until here.
    if (_factory) {
        if (QWidget *w = _factory(index, this)) {
            w->setParent(_sectionHolder);
            return w;
        }
    }
    QWidget *w = namePage(index, this);
    w->setParent(_sectionHolder);
    return w;
}

void HomeShell::syncChecks()
{
    for (int i = 0; i < SectionCount; ++i) {
        _railButtons[i]->setChecked(i == _selected);
        _barButtons[i]->setChecked(i == _selected);
    }
}

void HomeShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void HomeShell::updateLayout()
{
    // Decided by the window's width, which the shell fills.
    const int w = window() ? window()->width() : width();
    // For example, a window 720 wide uses the rail; one 719 wide uses the bar.
    _usesRail = w >= kRailMinWidth;
    _rail->setVisible(_usesRail);
    _divider->setVisible(_usesRail);
    _bar->setVisible(!_usesRail);
}

void HomeShell::retext()
{
    for (int i = 0; i < SectionCount; ++i) {
        // Rebuilt from the keys each time, so a changed language reaches both rail and bar.
        const QString label = mnemonicSafe(L10n::t(sectionLabelKey(i)));
        _railButtons[i]->setText(label);
        _barButtons[i]->setText(label);
    }
    _lock->setToolTip(L10n::t(QStringLiteral("lockScreen")));
    _logout->setToolTip(L10n::t(QStringLiteral("logout")));
    // Refused gets its own text. Every other value gets dbReadOnly, including Writable, while the
    // banner is hidden.
    _readOnlyBanner->setText(L10n::t(_access == AppDb::WriteAccess::Refused ? QStringLiteral("dbWriteRefused")
                                                                            : QStringLiteral("dbReadOnly")));
    updateBanner();
}

void HomeShell::updateBanner()
{
    const auto &member = _session.current();
    // With no active member the name part is empty, and only the label and colon show.
    _bannerName->setText(L10n::t(QStringLiteral("activeStaffLabel")) + QStringLiteral(": ") +
                         (member ? member->name : QString()));
}

void HomeShell::confirmLogout()
{
    // While a confirmation is open, a second click does nothing.
    if (!beginBusy())
        return;
    // The leading :: calls the free confirmLogout, not this member of the same name; endBusy runs
    // on either answer.
    settle(::confirmLogout(this), this, [this](bool yes) {
        endBusy();
        if (yes)
            _session.logout(); // the gate replaces the shell with the login
    });
}

void HomeShell::pushScreen(QWidget *from, QWidget *screen)
{
    ::pushScreen(from, screen);
}

void HomeShell::cover(QWidget *screen)
{
    // The shell takes ownership. _pushed holds a QPointer, so a deleted screen reads as null
    // instead of dangling.
    screen->setParent(this);
    _pushed << screen;
    _covers->addWidget(screen);
    _covers->setCurrentWidget(screen);
    // Queued: the layout has let go of the screen by then.
    connect(screen, &QObject::destroyed, this, &HomeShell::popClosed, Qt::QueuedConnection);
}

void HomeShell::popClosed()
{
    // Drops entries nulled by deletion. The last surviving screen in push order becomes the shown
    // page; with none left, the main page is shown.
    _pushed.removeAll(nullptr);
    QWidget *top = _main;
    for (const QPointer<QWidget> &w : _pushed)
        if (w)
            top = w;
    _covers->setCurrentWidget(top);
    // The keyboard goes back to where the work of what is shown now starts.
    restoreDefaultFocus(top == _main ? _section : top);
}
