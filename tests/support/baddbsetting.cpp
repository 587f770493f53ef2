/*
 * Spoils one stored setting of the shared connection, port or file name depending on the backend,
 * and puts both back at scope end.
 */
#include "baddbsetting.h"

#include "core/dbware.h"
#include "freeport.h"

#include <QFile>

BadDatabaseSetting::BadDatabaseSetting()
    : m_db(dbhouse->adoconn.database())
    , m_name(m_db.databaseName())
    , m_port(m_db.port())
{
    if (dbhouse->adoconn.backend() == Backend::PostgreSQL) {
        m_db.setPort(FreeLoopbackPort());
        return;
    }
    // An empty plain file stands where a folder is needed, so nothing can be opened or created
    // beneath it.
    QFile plain(m_folder.filePath("plain"));
    plain.open(QIODevice::WriteOnly);
    m_db.setDatabaseName(m_folder.filePath("plain/sbzldb.db"));
}

BadDatabaseSetting::~BadDatabaseSetting()
{
    m_db.setDatabaseName(m_name);
    m_db.setPort(m_port);
}
