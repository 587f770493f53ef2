/*
 * Builds a complete program environment in a temporary folder and points the program's globals at
 * it. Order matters: folder path and settings first, then the schema, then the data module whose
 * two connections are opened.
 */
#include "dbfixture.h"

#include "core/Global.h"
#include "core/dbware.h"
#include "core/initdb.h"
#include "core/schema.h"
#include "platform/base/programfolder.h"
#include "testdb.h"

#include <QDir>

DbFixture::DbFixture()
    : m_previousSettings(Settings)
{
    ProgramFolder::setPath(m_folder.path());
    QDir(m_folder.path()).mkpath("dat");
    Settings = new TGlobal(m_folder.filePath("chenghe.ini"));
    DefineSchema();
    dbhouse = new Tdbhouse;
    TestDb::openPreparedShared(dbhouse->adoconn, m_folder.path(), InitSharedDatabase);
    TestDb::openPreparedLocal(dbhouse->adobd, m_folder.filePath("dat/djdb.mdb"), InitLocalFile);
    ConfigureLocalFile(dbhouse->adobd);
    CurrentUserCode = "admin";
    CurrentUserId = "001";
    CurrentUserName = "管理员";
    LoggedIn = false;
    EditingReservation = false;
    CompensationMode = 0;
}

DbFixture::~DbFixture()
{
    // The data module goes while its settings and folder still exist; m_folder is removed after
    // this body.
    delete dbhouse;
    dbhouse = nullptr;
    delete Settings;
    Settings = m_previousSettings;
    ProgramFolder::setPath({});
}
