#pragma once

// What the benchmarks on the databases share: they run on the backend that
// CHENGHE_TEST_BACKEND names, as the tests do (sqlite, or postgresql on the
// server of CHENGHE_PG_HOST and CHENGHE_PG_PORT that tools/servers.sh starts).

#include "testdb.h"

#include <cstdio>

// Says which backend runs; false, and why, when it cannot be used.
inline bool BackendReady()
{
    if (const QString why = TestDb::unavailableReason(); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return false;
    }
    std::printf("backend: %s\n", qPrintable(TestDb::backendName()));
    return true;
}
