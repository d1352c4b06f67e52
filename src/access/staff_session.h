#pragma once

#include "data/models.h"

#include <QObject>
#include <optional>

// Who is working at the till. Held in memory only: every start begins without an active
// member. Every change emits changed(); the gate and the shell's banner follow it.
class ActiveStaffSession : public QObject
{
    Q_OBJECT
public:
    static ActiveStaffSession &instance();

    const std::optional<Staff> &current() const { return _current; }
    bool locked() const { return _locked; }

    void set(const Staff &member);
    // Only with an active member; otherwise nothing happens and nobody is told.
    void lock();
    void unlock();
    void logout();

signals:
    void changed();

private:
    std::optional<Staff> _current;
    bool _locked = false;
};
