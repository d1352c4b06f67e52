/*
 * Builds the header row of a pushed screen: a back button, a bold enlarged title that may shrink
 * to nothing, and actions appended at the right. The back button, Escape and Alt+Left all lead to
 * goBack, which runs the set handler or schedules the screen's deletion.
 */
#include "widgets/screen_header.h"

#include "text/format.h"
#include "text/l10n.h"
#include "widgets/app_icons.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

ScreenHeader::ScreenHeader(const QString &title, QWidget *screen, const QString &namePrefix)
    : QWidget(screen), _screen(screen)
{
    setObjectName(namePrefix + QStringLiteral("Header"));
    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _back = new QToolButton(this);
    _back->setObjectName(namePrefix + QStringLiteral("Back"));
    _back->setIcon(appIcon(QStringLiteral("back")));
    _back->setIconSize(QSize(24, 24));
    _back->setAutoRaise(true);
    // It takes focus only by Tab, so a click on it leaves the keyboard where it was.
    _back->setFocusPolicy(Qt::TabFocus);
    _back->setToolTip(L10n::t(QStringLiteral("back")));
    _layout->addWidget(_back);
    _title = new QLabel(shownText(title), this);
    _title->setObjectName(namePrefix + QStringLiteral("Title"));
    QFont f = _title->font();
    f.setPointSizeF(f.pointSizeF() * theme::titleScale);
    f.setBold(true);
    _title->setFont(f);
    _title->setTextFormat(Qt::PlainText);
    _title->setMinimumWidth(0);
    // An ignored width with a minimum of zero lets a long title be cut instead of widening the
    // screen.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _layout->addWidget(_title, 1);
    connect(_back, &QToolButton::clicked, this, &ScreenHeader::goBack);
    // Shortcuts of the screen, so they work wherever the focus sits inside it; a dialog over
    // the screen keeps its own Escape.
    for (const QKeySequence &k : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        // The shortcuts belong to the screen, not the header, and WidgetWithChildrenShortcut makes
        // them fire only while the focus is inside that screen.
        auto *s = new QShortcut(k, screen);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, &ScreenHeader::goBack);
    }
}

void ScreenHeader::setTitle(const QString &title)
{
    _title->setText(shownText(title));
}

void ScreenHeader::addAction(QWidget *action)
{
    // Reparenting makes the header own the action, and addWidget places it after the stretching
    // title, at the right end.
    action->setParent(this);
    _layout->addWidget(action);
}

QToolButton *ScreenHeader::addRoundAddButton(const QString &objectName, const QString &toolTip)
{
    auto *add = new QToolButton(this);
    add->setObjectName(objectName);
    add->setText(QStringLiteral("+"));
    add->setToolTip(toolTip);
    add->setFixedSize(48, 48);
    // The theme's primary colour (the seed's dark tone); a style sheet does not see the palette
    // of the window it is shown in.
    add->setStyleSheet(theme::sheet(
        QStringLiteral("QToolButton { border-radius: 24px; font-size: 22px; background: @primary; "
                       "color: @onPrimary; }")));
    addAction(add);
    return add;
}

void ScreenHeader::setOnBack(std::function<void()> onBack)
{
    _onBack = std::move(onBack);
}

void ScreenHeader::goBack()
{
    // A set handler replaces the default close; goBack then leaves the screen to the handler.
    if (_onBack) {
        _onBack();
        return;
    }
    // deleteLater rather than delete, because goBack runs inside a signal of the button or
    // shortcut, which the screen owns.
    _screen->deleteLater();
}
