#include "platform/db/connection.h"

#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/db/dberror.h"
#include "platform/files/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include <chrono>
#include <thread>

namespace Sql {

QString canonicalDateTime(const QDateTime &moment)
{
    return moment.toString("yyyy-MM-dd HH:mm:ss");
}

QDateTime toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        static const QRegularExpression form(
            R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.\d+)?)?\s*$)");
        const auto m = form.match(value.toString());
        if (!m.hasMatch())
            return {};
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!date.isValid() || !time.isValid())
            return {};
        return QDateTime(date, time);
    }
    default:
        return {};
    }
}

}

namespace {

// Dates reach statements as QDate, QDateTime or the text the editors write,
// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", and are bound in one stored form.
// Other text, even if it could be read as a date, is bound as typed.
bool isDateLike(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime)
        return true;
    if (type != QMetaType::QString)
        return false;
    // Most texts are no dates: spare them the pattern.
    const QString text = value.toString();
    if ((text.size() != 10 && text.size() != 19) || text.at(4) != '-' || text.at(7) != '-')
        return false;
    static const QRegularExpression editorForm(R"(^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?$)");
    return editorForm.match(text).hasMatch() && Sql::toDateTime(value).isValid();
}

// Applies `rewrite` to the statement text outside quoted strings and identifiers.
QString rewriteOutsideQuotes(const QString &sql, const std::function<QString(const QString &)> &rewrite)
{
    QString result;
    QString plain;
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql[i];
        if (c == '\'' || c == '"') {
            result += rewrite(plain);
            plain.clear();
            qsizetype end = i + 1;
            while (end < sql.size()) {
                if (sql[end] == c) {
                    if (end + 1 < sql.size() && sql[end + 1] == c) {   // doubled quote
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            result += sql.mid(i, end - i + 1);
            i = end + 1;
        } else {
            plain += c;
            ++i;
        }
    }
    return result + rewrite(plain);
}

// The named placeholders of a statement, outside quotes, in order of first use.
QStringList placeholders(const QString &sql)
{
    QStringList names;
    rewriteOutsideQuotes(sql, [&](const QString &plain) {
        static const QRegularExpression placeholder(R"((?<![:\w]):([A-Za-z_]\w*))");
        for (auto it = placeholder.globalMatch(plain); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
        return plain;
    });
    return names;
}

}

DatabaseSettings DatabaseSettings::fromIniFile(const QString &iniFileName)
{
    const IniFile ini(iniFileName);
    DatabaseSettings s;
    s.driver = ini.readString("database", "driver", s.driver).toLower();
    s.file = ini.readString("database", "file", s.file);
    s.port = ini.readString("database", "port", QString::number(s.port)).toInt();
    s.database = ini.readString("database", "database", s.database);
    s.user = ini.readString("database", "user", s.user);
    s.password = ini.readString("database", "password", s.password);
    return s;
}

Connection::Connection(const QString &name)
    : m_name(name)
{
}

Connection::~Connection()
{
    close();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::openSqlite(const QString &fileName, bool mayCreate)
{
    close();
    if (!mayCreate && !QFileInfo::exists(fileName))
        throw AppError(QStringLiteral("数据库文件不存在：%1").arg(fileName));
    m_backend = Backend::SQLite;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
    db.setDatabaseName(fileName);
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=10000");
    if (!db.open())
        throw AppError(QStringLiteral("无法打开数据库 %1：%2").arg(fileName, db.lastError().text()));
}

void Connection::openPostgres(const QString &host, int port, const QString &databaseName,
                              const QString &user, const QString &password)
{
    close();
    m_backend = Backend::PostgreSQL;
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", m_name);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(databaseName);
    db.setUserName(user);
    if (!password.isEmpty())
        db.setPassword(password);
    db.setConnectOptions("connect_timeout=10");
    if (!db.open())
        throw AppError(QStringLiteral("无法连接数据库 %1:%2/%3：%4")
                           .arg(host).arg(port).arg(databaseName, db.lastError().text()));
}

void Connection::openShared(const DatabaseSettings &settings, const QString &server)
{
    if (settings.driver == "postgresql")
        openPostgres(server, settings.port, settings.database, settings.user, settings.password);
    else
        openSqlite(QDir::isAbsolutePath(settings.file) ? settings.file : ProgramFolder::file(settings.file));
}

void Connection::openLike(const Connection &other)
{
    close();
    m_backend = other.m_backend;
    QSqlDatabase db = QSqlDatabase::cloneDatabase(other.m_name, m_name);
    if (!db.isValid())
        throw AppError(QStringLiteral("数据库未连接"));
    if (!db.open())
        throw AppError(QStringLiteral("无法打开数据库 %1：%2").arg(db.databaseName(), db.lastError().text()));
}

void Connection::close()
{
    m_prepared.clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_transactionDepth = 0;
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

QString Connection::prepare(const QString &sql) const
{
    const bool postgres = m_backend == Backend::PostgreSQL;
    return rewriteOutsideQuotes(sql, [postgres](const QString &plain) {
        static const QRegularExpression len(R"(\blen\s*\()", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression isnull(R"(\bisnull\s*\()", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression like(R"(\blike\b)", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression likeParameter(R"(\blike(\s+:\w+))",
                                                      QRegularExpression::CaseInsensitiveOption);
        QString text = plain;
        text.replace(len, "length(");
        text.replace(isnull, "coalesce(");
        // SQLite's LIKE knows no escape character; PostgreSQL's takes "\"
        // unless told otherwise, so a pattern finds the same rows on both.
        if (postgres) {
            text.replace(likeParameter, "ilike\\1 escape ''");
            text.replace(like, "ilike");
        }
        return text;
    });
}

QVariant Connection::bindable(const QVariant &value) const
{
    if (value.isNull())
        return value;
    if (value.typeId() == QMetaType::Bool)
        return m_backend == Backend::SQLite ? QVariant(value.toBool() ? 1 : 0) : value;
    if (isDateLike(value))
        return Sql::canonicalDateTime(Sql::toDateTime(value));
    return value;
}

struct Connection::Prepared
{
    QSqlQuery query;
    QStringList names;
};

namespace {

// The server's text and the statement are the detail; the operator reads
// what the refusal means first.
DbError refusal(Backend backend, const QSqlError &error, const QString &sql)
{
    return DbError(DbError::kindOf(backend, error), error.text() + "\n" + sql);
}

// Beyond this many kept statements, the next one starts the set afresh.
constexpr int MaxPrepared = 64;

void bindAll(const Connection &connection, QSqlQuery &query, const QStringList &names,
             const QVariantMap &parameters)
{
    for (const QString &name : names) {
        // Names match without regard to case; most are written alike.
        auto it = parameters.constFind(name);
        if (it == parameters.cend())
            for (it = parameters.cbegin(); it != parameters.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    break;
        query.bindValue(':' + name, it == parameters.cend() ? QVariant() : connection.bindable(it.value()));
    }
}

}

QSqlQuery Connection::run(const QString &sql, const QVariantMap &parameters) const
{
    if (!isOpen())
        throw AppError(QStringLiteral("数据库未连接"));
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const QString text = prepare(sql);
    const QStringList names = placeholders(text);
    // Statements without parameters run directly: the server cannot prepare DDL.
    if (names.isEmpty()) {
        if (!query.exec(text))
            throw refusal(m_backend, query.lastError(), sql);
        return query;
    }
    if (!query.prepare(text))
        throw refusal(m_backend, query.lastError(), sql);
    bindAll(*this, query, names, parameters);
    if (!query.exec())
        throw refusal(m_backend, query.lastError(), sql);
    return query;
}

// Only statements whose result is used up here are kept prepared: a query
// that run() hands out may still be read while the same text runs again.
int Connection::execute(const QString &sql, const QVariantMap &parameters) const
{
    if (!isOpen())
        throw AppError(QStringLiteral("数据库未连接"));
    auto kept = m_prepared.constFind(sql);
    if (kept == m_prepared.cend()) {
        const QString text = prepare(sql);
        const QStringList names = placeholders(text);
        if (names.isEmpty())
            return run(sql, parameters).numRowsAffected();
        auto statement = std::make_shared<Prepared>(Prepared{QSqlQuery(database()), names});
        statement->query.setForwardOnly(true);
        if (!statement->query.prepare(text))
            throw refusal(m_backend, statement->query.lastError(), sql);
        if (m_prepared.size() >= MaxPrepared)
            m_prepared.clear();
        kept = m_prepared.insert(sql, statement);
    }
    QSqlQuery &query = kept.value()->query;
    bindAll(*this, query, kept.value()->names, parameters);
    const bool done = query.exec();
    const QSqlError error = done ? QSqlError() : query.lastError();
    const int rows = done ? query.numRowsAffected() : 0;
    query.finish();
    if (!done)
        throw refusal(m_backend, error, sql);
    return rows;
}

QString Connection::forUpdate(const QString &select) const
{
    return m_backend == Backend::PostgreSQL ? select + " for update" : select;
}

QVariant Connection::scalar(const QString &sql, const QVariantMap &parameters) const
{
    QSqlQuery query = run(sql, parameters);
    return query.next() ? query.value(0) : QVariant();
}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    m_outer = connection.m_transactionDepth == 0;
    if (m_outer)
        connection.execute(connection.backend() == Backend::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
    ++connection.m_transactionDepth;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    --m_connection.m_transactionDepth;
    if (m_outer && m_connection.isOpen()) {
        try {
            m_connection.execute("ROLLBACK");
        } catch (const AppError &) {
            // The connection is gone; the server has dropped the transaction with it.
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_outer)
        m_connection.execute("COMMIT");
    m_done = true;
    --m_connection.m_transactionDepth;
}

void RunInTransaction(Connection &db, const std::function<void()> &work)
{
    if (db.inTransaction()) {
        work();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(db);
            work();
            transaction.commit();
            return;
        } catch (const DbError &error) {
            if (!error.retryable() || attempt == RetryAttempts)
                throw;
        }
        PauseBeforeRetry(attempt);
    }
}

void PauseBeforeRetry(int attempt)
{
    // Apart, so that two PCs that collided do not meet again at once.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(QRandomGenerator::global()->bounded(20, 60) * attempt));
}
