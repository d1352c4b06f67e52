#include "screens/shell/staff_login_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "base/fonts.h"
#include "text/l10n.h"
#include "access/pin_hash.h"
#include "access/staff_session.h"
#include "widgets/centered_column.h"
#include "widgets/elided_label.h"
#include "widgets/mnemonic_text.h"
#include "widgets/pin_field.h"
#include "widgets/staff_gate.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

StaffLoginScreen::StaffLoginScreen(const ScreenContext &context, QWidget *parent)
    : StaffLoginScreen(context, nullptr, parent)
{
}

StaffLoginScreen::StaffLoginScreen(const ScreenContext &context, const QList<Staff> &staff, QWidget *parent)
    : StaffLoginScreen(context, &staff, parent)
{
}

StaffLoginScreen::StaffLoginScreen(const ScreenContext &context, const QList<Staff> *staff, QWidget *parent)
    : ScreenBase(context, Placement::InSection, parent)
{
    setObjectName(QStringLiteral("staffLoginScreen"));
    // Asked before the pages are built, so the worker reads the members meanwhile.
    QFuture<QList<Staff>> members;
    if (!staff)
        members = _db.staffList(true);
    _pages = new QStackedLayout(this);

    // The names.
    auto *names = new CenteredColumn(360, this);
    _namesPage = names;
    names->column()->addWidget(CenteredColumn::icon(QStringLiteral("people"), names));
    names->column()->addWidget(CenteredColumn::title(L10n::t(QStringLiteral("whosWorking")), names));
    _memberButtons = new QVBoxLayout();
    _memberButtons->setSpacing(8);
    names->column()->addLayout(_memberButtons);
    _pages->addWidget(_namesPage);

    // The PIN field on the PIN step, else the first name; nothing while the list loads.
    setFocusTarget([this]() -> QWidget * {
        if (_pinPage && _pages->currentWidget() == _pinPage)
            return _pin;
        if (_pages->currentWidget() == _namesPage && _memberButtons->count() > 0)
            return _memberButtons->itemAt(0)->widget();
        return nullptr;
    });

    if (staff) {
        // Those the login lists, in the table's order.
        QList<Staff> active;
        for (const Staff &m : *staff)
            if (m.active)
                active << m;
        showMembers(active);
        markLoaded();
        return;
    }
    buildBusyPage();
    // Loaded once; a screen that was closed meanwhile gets nothing.
    loadFrom(
        members, [this](const QList<Staff> &members) { showMembers(members); },
        [this](const std::exception &e) {
            // The indicator stays; the reason is shown under it.
            _loadError->setText(databaseProblemText(e));
            _loadError->show();
        });
}

void StaffLoginScreen::buildBusyPage()
{
    _busyPage = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(_busyPage);
    auto *bar = new QProgressBar(_busyPage);
    bar->setObjectName(QStringLiteral("loginBusy"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(240);
    _loadError = CenteredColumn::error(_busyPage);
    _loadError->setObjectName(QStringLiteral("loginLoadError"));
    _loadError->setAlignment(Qt::AlignCenter);
    _loadError->hide();
    busyLayout->addStretch();
    busyLayout->addWidget(bar, 0, Qt::AlignCenter);
    busyLayout->addWidget(_loadError, 0, Qt::AlignCenter);
    busyLayout->addStretch();
    _pages->addWidget(_busyPage);
    _pages->setCurrentWidget(_busyPage);
}

void StaffLoginScreen::buildPinPage()
{
    // The PIN step, made when a name is first chosen: the login shows the names first.
    auto *pinPage = new CenteredColumn(360, this);
    _pinPage = pinPage;
    QVBoxLayout *col = pinPage->column();
    col->addWidget(CenteredColumn::icon(QStringLiteral("person"), pinPage));
    _memberName = new ElidedLabel(QString(), pinPage);
    _memberName->setFont(CenteredColumn::titleFont(_memberName->font()));
    _memberName->setAlignment(Qt::AlignHCenter);
    _memberName->setObjectName(QStringLiteral("loginMemberName"));
    col->addWidget(_memberName);
    col->addWidget(new QLabel(L10n::t(QStringLiteral("enterPin")), pinPage));
    _pin = new PinField(pinPage);
    _pin->setObjectName(QStringLiteral("loginPin"));
    _pin->setAlignment(Qt::AlignCenter);
    col->addWidget(_pin);
    _error = CenteredColumn::error(pinPage);
    _error->setObjectName(QStringLiteral("loginError"));
    col->addWidget(_error);
    auto *unlock = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("unlock"))), pinPage);
    unlock->setObjectName(QStringLiteral("loginUnlock"));
    unlock->setMinimumHeight(theme::touchHeight);
    unlock->setAutoDefault(true);
    col->addWidget(unlock);
    auto *switchStaff = new QPushButton(mnemonicSafe(L10n::t(QStringLiteral("switchStaff"))), pinPage);
    switchStaff->setObjectName(QStringLiteral("loginSwitchStaff"));
    switchStaff->setFlat(true);
    switchStaff->setAutoDefault(true);
    col->addWidget(switchStaff);
    _pages->addWidget(_pinPage);

    connect(unlock, &QPushButton::clicked, this, &StaffLoginScreen::submitPin);
    connect(_pin, &QLineEdit::returnPressed, this, &StaffLoginScreen::submitPin);
    connect(switchStaff, &QPushButton::clicked, this, &StaffLoginScreen::backToNames);
}

void StaffLoginScreen::showMembers(const QList<Staff> &members)
{
    _members = members;
    // Made only for a login that lists nobody: its style sheet alone took a tenth of a
    // millisecond of every start.
    if (members.isEmpty() && !_noStaff) {
        _noStaff = CenteredColumn::grey(L10n::t(QStringLiteral("noStaffYet")), _namesPage);
        _noStaff->setObjectName(QStringLiteral("loginNoStaff"));
        QVBoxLayout *col = _namesPage->column();
        col->insertWidget(col->indexOf(_memberButtons), _noStaff);
    }
    if (_noStaff)
        _noStaff->setVisible(members.isEmpty());
    for (const Staff &m : members) {
        registerFontsFor(m.name);
        auto *b = new QPushButton(_namesPage);
        b->setObjectName(QStringLiteral("loginMember_%1").arg(m.id.value_or(0)));
        b->setMinimumHeight(theme::touchHeight);
        // Enter chooses the name that has the focus, like Space.
        b->setAutoDefault(true);
        ElidedLabel::fill(b, m.name)->setObjectName(QStringLiteral("loginMemberLabel"));
        connect(b, &QPushButton::clicked, this, [this, m] { choose(m); });
        _memberButtons->addWidget(b);
        b->show();
    }
    _pages->setCurrentWidget(_namesPage);
    restoreFocus();
}

void StaffLoginScreen::choose(const Staff &member)
{
    if (!_pinPage)
        buildPinPage();
    _chosen = member;
    _error->clear();
    _pin->clear();
    _memberName->setText(member.name);
    _pages->setCurrentWidget(_pinPage);
    restoreFocus();
}

void StaffLoginScreen::backToNames()
{
    _chosen.reset();
    _pin->clear();
    _error->clear();
    _pages->setCurrentWidget(_namesPage);
    restoreFocus();
}

void StaffLoginScreen::submitPin()
{
    if (!_chosen)
        return;
    // Compared as typed: blanks count.
    if (verifyPinAgainst(_pin->text(), _chosen->pinHash, _chosen->pinSalt)) {
        const Staff member = *_chosen;
        _session.set(member); // the gate replaces this screen
        return;
    }
    _error->setText(L10n::t(QStringLiteral("wrongPin")));
    _pin->clear();
    // After a click on the button too, the next try is typed straight into the field.
    restoreFocus();
}
