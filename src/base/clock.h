#pragma once

#include <QDateTime>
#include <functional>

// Where every "now" of the program comes from (today, this week, live promotions, the dates of
// new documents and their numbers). Screens and core functions take one, defaulting to the
// system clock; tests pass a fixed moment.
using Clock = std::function<QDateTime()>;

inline Clock systemClock()
{
    return [] {
        return QDateTime::currentDateTime();
    };
}

// The moment of `clock`, or the system's when it is empty.
inline QDateTime nowFrom(const Clock &clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}
