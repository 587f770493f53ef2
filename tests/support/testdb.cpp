#include "testdb.h"

#include "platform/base/apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QUuid>

namespace TestDb {

namespace {
QString env(const char *name)
{
    return qEnvironmentVariable(name);
}
}

Backend backend()
{
    return env("CHENGHE_TEST_BACKEND") == "postgresql" ? Backend::PostgreSQL : Backend::SQLite;
}

QString backendName()
{
    return backend() == Backend::PostgreSQL ? "postgresql" : "sqlite";
}

QString unavailableReason()
{
    if (backend() != Backend::PostgreSQL)
        return {};
    if (env("CHENGHE_PG_HOST").isEmpty() || env("CHENGHE_PG_PORT").isEmpty())
        return "this test runs on PostgreSQL, but no server was given: run it through ./test.sh, "
               "which starts a private server and sets CHENGHE_PG_HOST and CHENGHE_PG_PORT";
    return {};
}

void openFreshShared(Connection &connection, const QString &folder)
{
    if (backend() == Backend::SQLite) {
        static int serial = 0;
        connection.openSqlite(QDir(folder).filePath(QString("shared%1.db").arg(++serial)), true);
        return;
    }
    const QString host = env("CHENGHE_PG_HOST");
    const int port = env("CHENGHE_PG_PORT").toInt();
    const QString user = env("CHENGHE_PG_USER").isEmpty() ? "sa" : env("CHENGHE_PG_USER");
    const QString name = "t_" + QUuid::createUuid().toString(QUuid::Id128).left(20);
    {
        Connection maintenance("testdb_maintenance");
        maintenance.openPostgres(host, port, "postgres", user, {});
        // Pinyin order for Chinese text, as a shop's server is set up.
        maintenance.execute(QString("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                    "LOCALE_PROVIDER icu ICU_LOCALE 'zh' LOCALE 'C.UTF-8'").arg(name));
    }
    connection.openPostgres(host, port, name, user, {});
}

}
