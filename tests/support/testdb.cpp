#include "testdb.h"

#include "platform/base/apperror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>

#include <libpq-fe.h>

#include <exception>
#include <memory>
#include <thread>

namespace TestDb {

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

// The tests' superuser on the private server.
QString serverUser()
{
    return env("CHENGHE_PG_USER").isEmpty() ? "sa" : env("CHENGHE_PG_USER");
}

// Runs a statement on the server's maintenance database.
void onServer(const QString &statement);
std::unique_ptr<Connection> &maintenance();
// A new database copied from `from` for the test case starting.
QString databaseFrom(const QString &from, const char *prefix);
QString finishNextCopy();

// Every test case gets a database of its own: they are dropped when the test
// program ends, or a whole run would fill the disk with them.
void dropCreatedDatabases();

QStringList &createdDatabases()
{
    static QStringList names;
    return names;
}

QString newDatabaseName(const char *prefix)
{
    if (createdDatabases().isEmpty())
        qAddPostRoutine(dropCreatedDatabases);
    const QString name = prefix + QUuid::createUuid().toString(QUuid::Id128).left(20);
    createdDatabases().append(name);
    return name;
}

QStringList &createdRoles()
{
    static QStringList names;
    return names;
}

void dropCreatedDatabases()
{
    finishNextCopy();
    // A role goes after the databases it owns.
    for (const QString &statement : {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)"),
                                     QStringLiteral("DROP ROLE IF EXISTS %1")}) {
        QStringList &names = statement.startsWith("DROP ROLE") ? createdRoles() : createdDatabases();
        for (const QString &name : std::as_const(names)) {
            try {
                onServer(statement.arg(name));
            } catch (const AppError &) {
                // The server folder goes at the end of the run anyway.
            }
        }
        names.clear();
    }
    maintenance().reset();
}

// One session serves every statement of the test program (one per
// database made and dropped otherwise). It is let go after the drops at the
// end, while Qt's registry of connections still stands: a static connection
// would close after the registry is gone.
std::unique_ptr<Connection> &maintenance()
{
    static std::unique_ptr<Connection> connection;
    return connection;
}

void onServer(const QString &statement)
{
    std::unique_ptr<Connection> &connection = maintenance();
    if (!connection) {
        auto made = std::make_unique<Connection>("testdb_maintenance");
        made->openPostgres(env("CHENGHE_PG_HOST"), env("CHENGHE_PG_PORT").toInt(), "postgres", serverUser(), {});
        connection = std::move(made);
    }
    connection->execute(statement);
}

void openPostgresDatabase(Connection &connection, const QString &name, const QString &role = {})
{
    const QString user = !role.isEmpty() ? role : serverUser();
    connection.openPostgres(env("CHENGHE_PG_HOST"), env("CHENGHE_PG_PORT").toInt(), name, user, {});
}

// Pinyin order for Chinese text, as a shop's server is set up. Copied file by
// file: the default strategy writes the whole copy through the server's log,
// which took 2.5 times the server's time of a test case, the drop at the end
// included.
const char *const CreateDatabase =
    "CREATE DATABASE %1 TEMPLATE %2 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'zh' LOCALE 'C.UTF-8' "
    "STRATEGY FILE_COPY";

// The database of the next test case is copied while this one runs: most of
// a case's time on PostgreSQL went into waiting for its copy. Each case still
// gets one of its own.
struct NextDatabase
{
    QString from;
    QString name;
    std::thread maker;
    std::exception_ptr failure;

    ~NextDatabase()
    {
        if (maker.joinable())
            maker.join();
    }
};

NextDatabase &nextDatabase()
{
    static NextDatabase next;
    return next;
}

// Runs a statement in a session of its own, off the main thread: through
// libpq itself, as Qt's driver is not to be used from a thread Qt did not start.
void createOnServer(const QByteArray &info, const QByteArray &statement)
{
    PGconn *server = PQconnectdb(info.constData());
    QString failure;
    if (PQstatus(server) != CONNECTION_OK) {
        failure = QString::fromUtf8(PQerrorMessage(server));
    } else {
        PGresult *result = PQexec(server, statement.constData());
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            failure = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
    }
    PQfinish(server);
    if (!failure.isEmpty())
        throw AppError(failure);
}

// Waits for the copy under way; returns its name, or an empty one when it failed.
QString finishNextCopy()
{
    NextDatabase &next = nextDatabase();
    if (!next.maker.joinable())
        return {};
    next.maker.join();
    const QString name = next.failure ? QString() : next.name;
    next.failure = nullptr;
    return name;
}

QString databaseFrom(const QString &from, const char *prefix)
{
    NextDatabase &next = nextDatabase();
    const bool same = next.from == from;
    QString name = finishNextCopy();
    if (!same || name.isEmpty()) {
        name = newDatabaseName(prefix);
        onServer(QString(CreateDatabase).arg(name, from));
    }
    next.from = from;
    next.name = newDatabaseName(prefix);
    const QString info = QString("host=%1 port=%2 dbname=postgres user=%3")
                             .arg(env("CHENGHE_PG_HOST"), env("CHENGHE_PG_PORT"), serverUser());
    next.maker = std::thread([info = info.toUtf8(), statement = QString(CreateDatabase).arg(next.name, from).toUtf8()] {
        try {
            createOnServer(info, statement);
        } catch (...) {
            nextDatabase().failure = std::current_exception();
        }
    });
    return name;
}

// A prepared SQLite file of this test program, copied for each test.
QString preparedSqliteFile(const QString &name, const std::function<void(Connection &)> &prepare)
{
    static QTemporaryDir folder;
    static QHash<QString, QString> files;
    if (!files.contains(name)) {
        const QString file = folder.filePath(name + ".db");
        {
            Connection connection("testdb_template");
            connection.openSqlite(file, true);
            prepare(connection);
        }
        files.insert(name, file);
    }
    return files.value(name);
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw AppError("cannot copy " + from + " to " + to);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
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
    openPostgresDatabase(connection, databaseFrom("template0", "t_"));
}

void openPreparedShared(Connection &connection, const QString &folder,
                        const std::function<void(Connection &)> &prepare)
{
    static int serial = 0;
    if (backend() == Backend::SQLite) {
        const QString file = QDir(folder).filePath(QString("prepared%1.db").arg(++serial));
        copyFile(preparedSqliteFile("shared", prepare), file);
        connection.openSqlite(file);
        return;
    }
    static QString prepared;
    if (prepared.isEmpty()) {
        const QString name = newDatabaseName("p_");
        onServer(QString(CreateDatabase).arg(name, "template0"));
        {
            Connection setup("testdb_template");
            openPostgresDatabase(setup, name);
            prepare(setup);
        }
        prepared = name;
    }
    openPostgresDatabase(connection, databaseFrom(prepared, "t_"));
}

OwnedDatabase createOwnedDatabase()
{
    OwnedDatabase owned;
    owned.database = newDatabaseName("o_");
    owned.role = "r" + owned.database;
    createdRoles().append(owned.role);
    onServer("CREATE ROLE " + owned.role + " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE");
    onServer(QString(CreateDatabase).arg(owned.database, "template0") + " OWNER " + owned.role);
    return owned;
}

void openOwned(Connection &connection, const OwnedDatabase &owned)
{
    openPostgresDatabase(connection, owned.database, owned.role);
}

void openPreparedLocal(Connection &connection, const QString &fileName,
                       const std::function<void(Connection &)> &prepare)
{
    copyFile(preparedSqliteFile("local", prepare), fileName);
    connection.openSqlite(fileName);
}

int runInitDb(const QString &home, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QCoreApplication::applicationDirPath() + "/../bin/chenghe", {"--init-db", "--home", home});
    if (!process.waitForFinished(120000)) {
        process.kill();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}
