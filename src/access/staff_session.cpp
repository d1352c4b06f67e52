/*
 * One instance lives on the heap from the first instance() call and is never deleted; set, unlock
 * and logout always emit changed(), even when nothing actually changed.
 */
#include "staff_session.h"

ActiveStaffSession &ActiveStaffSession::instance()
{
    static ActiveStaffSession *s = new ActiveStaffSession();
    return *s;
}

void ActiveStaffSession::set(const Staff &member)
{
    _current = member;
    _locked = false;
    emit changed();
}

void ActiveStaffSession::lock()
{
    if (!_current)
        return;
    _locked = true;
    emit changed();
}

void ActiveStaffSession::unlock()
{
    _locked = false;
    emit changed();
}

void ActiveStaffSession::logout()
{
    _current.reset();
    _locked = false;
    emit changed();
}
