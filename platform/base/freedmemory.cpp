/*
 * A pending flag and a zero timer merge requests into one trim on the application's thread;
 * without an application it trims at once.
 */
#include "platform/base/freedmemory.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

void trim()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

std::atomic<bool> pending = false;   // a worker thread may let rows go too

}

void ReleaseFreedMemory()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        trim();
        return;
    }
    if (pending.exchange(true))
        return;
    QTimer::singleShot(0, application, [] {
        // Cleared before trimming, so a request arriving meanwhile schedules another.
        pending = false;
        trim();
    });
}
