#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

// While it lives, the settings a worker's connection is opened with
// (Connection::openLike of the data module's shared connection) are bad: a
// port nobody listens on, or a database file under a plain file. The
// program's own connection stays open and works.
class BadDatabaseSetting
{
public:
    BadDatabaseSetting();
    ~BadDatabaseSetting();
    BadDatabaseSetting(const BadDatabaseSetting &) = delete;
    BadDatabaseSetting &operator=(const BadDatabaseSetting &) = delete;

private:
    QTemporaryDir m_folder;
    QSqlDatabase m_db;
    QString m_name;
    int m_port;
};
