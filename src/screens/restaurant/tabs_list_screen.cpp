/*
 * Lists the open tabs and hands the chosen one back, through TabAnswer, to the screen that opened
 * this one. load reads the tabs and showTabs rebuilds the rows. Clicking a row answers with that
 * tab and schedules the screen's deletion. The bin cancels a tab after a permission check and a
 * confirmation, then reloads. New tab asks for a name, opens the tab, reads it back by id and
 * answers with it. Each change holds the busy guard from beginBusy until endBusy. If the screen is
 * destroyed without an answer, the TabAnswer destructor gives none.
 */
#include "screens/restaurant/tabs_list_screen.h"

#include "base/answer.h"
#include "data/db.h"
#include "text/format.h"
#include "text/l10n.h"
#include "sales/tab_title.h"
#include "widgets/app_icons.h"
#include "widgets/confirm_dialog.h"
#include "widgets/default_focus.h"
#include "widgets/elided_label.h"
#include "widgets/list_rows.h"
#include "widgets/mnemonic_text.h"
#include "widgets/scrolled_rows.h"
#include "widgets/settle.h"
#include "widgets/tab_name_dialog.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/write_actions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

TabsListScreen::TabsListScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, QWidget *parent)
    : ScreenBase({db, session, settings}, Placement::OverShell, parent)
{
    setObjectName(QStringLiteral("tabsListScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    addHeader(layout, L10n::t(QStringLiteral("openTabs")), QStringLiteral("tabsList"));

    const EmptyAndRows body =
        addEmptyAndRows(this, layout, L10n::t(QStringLiteral("noOpenTabs")), QStringLiteral("tabsListEmpty"),
                        QStringLiteral("tabsListScroll"));
    _empty = body.empty;
    _rows = body.rows;
    _rowsLayout = body.rowsLayout;
    body.scroll->setFocusPolicy(Qt::NoFocus);

    // The wide button at the bottom.
    _new = new QPushButton(appIcon(QStringLiteral("plus")), mnemonicSafe(L10n::t(QStringLiteral("newTab"))),
                           this);
    _new->setObjectName(QStringLiteral("tabsListNew"));
    _new->setMinimumHeight(48);
    // When the button has focus, Enter presses it.
    _new->setAutoDefault(true);
    _new->setStyleSheet(theme::sheet(
        QStringLiteral("QPushButton { border-radius: 24px; background: @primary; color: @onPrimary; "
                       "font-weight: 600; padding: 0 24px; }"
                       "QPushButton:focus { border: 2px solid @focusRing; }")));
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    bottom->addWidget(_new, 2);
    bottom->addStretch();
    layout->addLayout(bottom);
    connect(_new, &QPushButton::clicked, this, &TabsListScreen::newTab);
    offerOnlyWhenWritable(_new, _db);

    // The first tab, or New tab while there is none.
    setFocusTarget([this]() -> QWidget * {
        for (int i = 0; i < _rowsLayout->count(); ++i)
            if (auto *row = qobject_cast<QPushButton *>(_rowsLayout->itemAt(i)->widget()))
                return row;
        return _new;
    });
    load();
}

void TabsListScreen::load()
{
    loadFrom(
        _db.openTabs(), [this](const QList<SaleTab> &tabs) { showTabs(tabs); },
        [this](const QString &text) { actionFailed(text); });
}

void TabsListScreen::actionFailed(const QString &text)
{
    // Releasing the guard first lets the next action start after the failure message.
    endBusy();
    failed(text);
}

void TabsListScreen::showTabs(const QList<SaleTab> &tabs)
{
    _unread.note(this, tabs);
    // Old rows and dividers are cleared before the rows are rebuilt from the new list.
    clearLayout(_rowsLayout);
    _empty->setVisible(tabs.isEmpty());
    for (int i = 0; i < tabs.size(); ++i) {
        const SaleTab &t = tabs[i];
        // Dividers go between rows only.
        if (i > 0) {
            QFrame *line = divider(_rows);
            _rowsLayout->addWidget(line);
            line->show();
        }
        const QString title = sales::tabTitle(t);
        const ListRow listRow =
            beginListRow(_rows, QStringLiteral("tabRow_%1").arg(t.id.value_or(0)), QStringLiteral("table"));
        QPushButton *row = listRow.button;
        row->setAutoDefault(true); // Enter resumes the focused tab
        ElidedLabel *name = addRowTitle(listRow, title, QStringLiteral("tabRowTitle"));
        QFont semi = name->font();
        semi.setWeight(QFont::DemiBold);
        name->setFont(semi);
        // The line count, then the opening time, for example "3 <items> • <opened at> <time>",
        // with the words taken from the translations.
        addRowSubtitle(listRow,
                       QString::number(t.lines.size()) + QLatin1Char(' ') +
                           L10n::t(QStringLiteral("navItems")) + QStringLiteral(" • ") +
                           L10n::t(QStringLiteral("openedAt")) + QLatin1Char(' ') + timeStr(t.openedAt),
                       QStringLiteral("tabRowSubtitle"));
        QHBoxLayout *rowLayout = listRow.layout;
        auto *total = new QLabel(money(t.total()), row);
        total->setObjectName(QStringLiteral("tabRowTotal"));
        QFont bold = total->font();
        bold.setBold(true);
        total->setFont(bold);
        rowLayout->addWidget(total);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("tabRowCancel"));
        remove->setIcon(appIcon(QStringLiteral("bin")));
        remove->setAutoRaise(true);
        remove->setToolTip(L10n::t(QStringLiteral("delete")));
        rowLayout->addWidget(remove);
        // A click during a cancellation or a new-tab flow is ignored, so the screen does not
        // answer and close in the middle of one.
        connect(row, &QPushButton::clicked, this, [this, t] {
            if (!busy())
                closeWith(t);
        });
        connect(remove, &QToolButton::clicked, this, [this, t] { cancelTab(t); });
        // Only the bin depends on writability. Resuming a tab stays available.
        offerOnlyWhenWritable(remove, _db);
        endListRow(_rowsLayout, row);
    }
    _rowsLayout->addStretch();
    restoreDefaultFocus(this);
}

void TabsListScreen::closeWith(const SaleTab &tab)
{
    // give answers only once, and later calls do nothing. deleteLater removes the screen once
    // control returns to the event loop.
    _answer.give(tab);
    deleteLater();
}

void TabsListScreen::cancelTab(const SaleTab &tab)
{
    // A tab without an id cannot be cancelled. The check comes before beginBusy, so no guard is
    // taken.
    if (!tab.id || !beginBusy())
        return;
    const qint64 id = *tab.id;
    whenPermitted(
        QStringLiteral("cancelTab"),
        [this, id] {
            if (!isVisible()) {
                endBusy();
                return;
            }
            // The answers name what happens to the tab: "Cancel" beside "Delete" reads both ways.
            settle(confirmQuestion(this, L10n::t(QStringLiteral("cancelTabQ")), QStringLiteral("keepTab"),
                                   QStringLiteral("confirmCancelTab")),
                   this, [this, id](bool yes) {
                       // Keeping the tab releases the guard and changes nothing.
                       if (!yes) {
                           endBusy();
                           return;
                       }
                       settle(
                           _db.cancelTab(id), this,
                           [this] {
                               endBusy();
                               load();
                           },
                           [this](const QString &text) { actionFailed(text); });
                   });
        },
        [this] { endBusy(); });
}

void TabsListScreen::newTab()
{
    if (!beginBusy())
        return;
    // promptTabName yields none when the name prompt is dismissed. That path, and a screen hidden
    // meanwhile, only releases the guard.
    settle(promptTabName(this), this, [this](const std::optional<QString> &text) {
        if (!text || !isVisible()) {
            endBusy();
            return;
        }
        // One handler serves both the open and the read-back, so either failure releases the guard
        // and reports.
        auto fail = [this](const QString &error) {
            actionFailed(error);
        };
        settle(
            _db.openTab(text->trimmed()), this,
            [this, fail](qint64 id) {
                settle(
                    _db.tab(id), this,
                    [this](const std::optional<SaleTab> &tab) {
                        // The guard is released either way. A missing tab or a hidden screen
                        // leaves the screen open without an answer.
                        endBusy();
                        if (tab && isVisible())
                            closeWith(*tab);
                    },
                    fail);
            },
            fail);
    });
}
