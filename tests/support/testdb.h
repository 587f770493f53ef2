#pragma once

#include "platform/db/connection.h"

#include <QString>

#include <functional>

// The backend a database test program runs on: CHENGHE_TEST_BACKEND, set by
// ctest (sqlite or postgresql). PostgreSQL is the private server that test.sh
// starts, found through CHENGHE_PG_HOST, CHENGHE_PG_PORT and CHENGHE_PG_USER.
namespace TestDb {

Backend backend();
QString backendName();
// Empty when the backend can be used, else why not.
QString unavailableReason();
// Opens `connection` on a new, empty shared database of the backend under test;
// SQLite files go into `folder`.
void openFreshShared(Connection &connection, const QString &folder);
// Like openFreshShared, but the new database is a copy of one that `prepare`
// set up once per test program: much faster than preparing each one.
void openPreparedShared(Connection &connection, const QString &folder,
                        const std::function<void(Connection &)> &prepare);
// On PostgreSQL: a new login role as a shop's server gives the program (no
// superuser, and it may create neither databases nor roles) and a new empty
// database that it owns, ordered as openFreshShared's. Both go when the test
// program ends.
struct OwnedDatabase
{
    QString role;
    QString database;
};
OwnedDatabase createOwnedDatabase();
// Opens `connection` on the database as its owner role.
void openOwned(Connection &connection, const OwnedDatabase &owned);

// Runs the program's `chenghe --init-db --home home` and returns its exit code
// (-1 when it crashed or ran past two minutes), with what it printed in `output`.
int runInitDb(const QString &home, QString *output = nullptr);

// A new local SQLite file in `fileName`, copied from one `prepare` set up once.
void openPreparedLocal(Connection &connection, const QString &fileName,
                       const std::function<void(Connection &)> &prepare);

}
