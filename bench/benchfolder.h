#pragma once

// The program folder the list benchmarks run in: both SQLite files made in a
// temporary folder as --init-db makes them, the data module open on them.

#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/schema.h"
#include "platform/base/programfolder.h"
#include "platform/db/connection.h"

#include <QDir>
#include <QTemporaryDir>

inline void OpenBenchFolder(const QTemporaryDir &dir)
{
    ProgramFolder::setPath(dir.path());
    QDir(dir.path()).mkpath("dat");
    Settings = new TGlobal(dir.filePath("chenghe.ini"));
    DefineSchema();
    dbhouse = new Tdbhouse;
    dbhouse->adoconn.openSqlite(dir.filePath("dat/sbzldb.db"), true);
    dbhouse->adobd.openSqlite(dir.filePath("dat/djdb.mdb"), true);
    InitDatabase(dbhouse->adoconn, dbhouse->adobd);
    ConfigureLocalFile(dbhouse->adobd);
}
