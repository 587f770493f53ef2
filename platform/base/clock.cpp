/*
 * Reads the system clock unless a moment is pinned; today derives from now, so both agree.
 */
#include "platform/base/clock.h"

#include <optional>

namespace {
std::optional<QDateTime> pinned;
}

namespace Clock {

QDateTime now()
{
    return pinned ? *pinned : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void pin(const QDateTime &moment)
{
    pinned = moment;
}

void unpin()
{
    pinned.reset();
}

}
