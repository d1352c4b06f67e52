/*
 * Holds what every screen shares: references to the context's database, session and settings, a
 * copy of its clock, a loaded flag and a busy flag, and thin forwards to the focus, stack, toast
 * and permission helpers. Subclasses call markLoaded after showing a load and pair beginBusy with
 * endBusy.
 */
#include "widgets/screen_base.h"

#include "widgets/default_focus.h"
#include "widgets/permission_prompt.h"
#include "widgets/screen_header.h"
#include "widgets/screen_stack.h"
#include "widgets/toast.h"

#include <QBoxLayout>

ScreenBase::ScreenBase(const ScreenContext &context, Placement placement, QWidget *parent)
    : QWidget(parent), _db(context.db), _session(context.session), _settings(context.settings),
      _clock(context.clock)
{
    // Only a screen over the shell fills its own background, so it hides what lies beneath; a
    // section screen shows the shell's.
    if (placement == Placement::OverShell)
        setAutoFillBackground(true);
}

ScreenHeader *ScreenBase::addHeader(QBoxLayout *layout, const QString &title, const QString &namePrefix)
{
    auto *header = new ScreenHeader(title, this, namePrefix);
    layout->addWidget(header);
    return header;
}

void ScreenBase::markLoaded()
{
    _loaded = true;
    emit loaded();
}

bool ScreenBase::beginBusy()
{
    // A second action while one runs is turned away; the caller must call endBusy when done, or
    // the screen stays busy.
    if (_busy)
        return false;
    _busy = true;
    return true;
}

void ScreenBase::whenPermitted(const QString &permission, std::function<void()> granted,
                               std::function<void()> refused, QWidget *over)
{
    // The prompt sits over `over` when given, else over this screen; an empty callback is skipped.
    settle(requirePermission(over ? over : this, permission, _db, _session), this,
           [granted = std::move(granted), refused = std::move(refused)](bool ok) {
               if (ok) {
                   if (granted)
                       granted();
               } else if (refused) {
                   refused();
               }
           });
}

void ScreenBase::push(QWidget *screen)
{
    pushScreen(this, screen);
}

void ScreenBase::setFocusTarget(QWidget *target)
{
    setDefaultFocus(this, target);
}

void ScreenBase::setFocusTarget(std::function<QWidget *()> target)
{
    setDefaultFocus(this, DefaultFocus::Target(std::move(target)));
}

void ScreenBase::restoreFocus()
{
    restoreDefaultFocus(this);
}

void ScreenBase::failed(const QString &text)
{
    showToast(this, text);
}
