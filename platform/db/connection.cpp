#include "platform/db/connection.h"

#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/base/programfolder.h"
#include "platform/db/dberror.h"
#include "platform/db/textorder.h"
#include "platform/files/inifile.h"
#include "platform/files/privatefiles.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QWaitCondition>

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

namespace Sql {

QString unitsSum(const QString &expression, int decimals)
{
    return QString("exactsum(%1, %2)").arg(expression).arg(decimals);
}

QString unitsSum(const QString &factor, int factorDecimals, const QString &other, int otherDecimals)
{
    return QString("exactsum(%1, %2, %3, %4)").arg(factor).arg(factorDecimals).arg(other).arg(otherDecimals);
}

QString exactSum(const QString &expression, int decimals)
{
    return "cast(" + unitsSum(expression, decimals) + " as text)";
}

QString exactSum(const QString &factor, int factorDecimals, const QString &other, int otherDecimals)
{
    return "cast(" + unitsSum(factor, factorDecimals, other, otherDecimals) + " as text)";
}

Decimal sumOf(const QVariant &unitsSum, int decimals)
{
    const std::optional<Decimal> sum = Decimal::fromUnits(unitsSum.toString(), decimals);
    if (!sum)
        throw AppError(QStringLiteral("合计超出了能算的范围"), unitsSum.toString());
    return *sum;
}

QString canonicalDateTime(const QDateTime &moment)
{
    return moment.toString("yyyy-MM-dd HH:mm:ss");
}

}

namespace {

// The whole number of `count` ASCII digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A date or moment in the form the store writes ("yyyy-MM-dd", "yyyy-MM-dd
// HH:mm:ss"), read without the general pattern: a list's dates are read
// many thousand times. Nothing for any other form.
std::optional<std::pair<QDate, QTime>> storedForm(QStringView text)
{
    if ((text.size() != 10 && text.size() != 19) || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    if (text.size() == 10)
        return std::pair{QDate(year, month, day), QTime(0, 0)};
    if (text[10] != u' ' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    return std::pair{QDate(year, month, day), QTime(hour, minute, second)};
}

// A date or moment written as text, in local time; invalid when it is none.
QDateTime momentOfText(const QString &text)
{
    static const QRegularExpression form(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.\d+)?)?\s*$)");
    auto parts = storedForm(text);
    if (!parts) {
        const auto m = form.match(text);
        if (!m.hasMatch())
            return {};
        parts = std::pair{QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                          QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())};
    }
    const auto &[date, time] = *parts;
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

}

namespace Sql {

QDateTime toDateTime(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // The rows of a list often hold one date after another (a day's
        // documents): the last one read is kept, its local time worked out.
        thread_local QString lastText;
        thread_local QDateTime lastMoment;
        const QString text = value.toString();
        if (!text.isEmpty() && text == lastText)
            return lastMoment;
        lastMoment = momentOfText(text);
        lastText = text;
        return lastMoment;
    }
    default:
        return {};
    }
}

}

namespace {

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

// The statement without its quoted texts, which may hold anything.
QString unquoted(const QString &sql)
{
    QString plain;
    rewriteOutsideQuotes(sql, [&](const QString &part) {
        plain += part + " '' ";
        return part;
    });
    return plain;
}

// The parts of `list` separated by commas outside parentheses.
QStringList topLevelItems(const QString &list)
{
    QStringList items;
    int depth = 0;
    QString item;
    for (const QChar c : list) {
        if (c == ',' && depth == 0) {
            items.append(item.trimmed());
            item.clear();
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        item += c;
    }
    items.append(item.trimmed());
    return items;
}

// The text inside the parentheses that open at `open`, or nothing when they do not close.
QString parenthesized(const QString &text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')' && --depth == 0)
            return text.mid(open + 1, i - open - 1);
    }
    return {};
}

}

namespace Sql {

QHash<QString, Schema::Kind> parameterKinds(const QString &sql)
{
    using Opt = QRegularExpression::PatternOption;
    const QString text = unquoted(sql);
    QStringList tables;
    static const QRegularExpression named(R"(\b(?:update|into|join)\s+([A-Za-z_]\w*))", Opt::CaseInsensitiveOption);
    for (auto it = named.globalMatch(text); it.hasNext();)
        tables.append(it.next().captured(1));
    static const QRegularExpression fromList(
        R"(\bfrom\s+(\w+(?:\s+(?:as\s+)?(?!where\b|join\b|left\b|inner\b|order\b|group\b)\w+)?)"
        R"((?:\s*,\s*\w+(?:\s+(?:as\s+)?(?!where\b|join\b|left\b|inner\b|order\b|group\b)\w+)?)*))",
        Opt::CaseInsensitiveOption);
    for (auto it = fromList.globalMatch(text); it.hasNext();)
        for (const QString &item : it.next().captured(1).split(','))
            tables.append(item.trimmed().section(QRegularExpression(R"(\s+)"), 0, 0));

    QHash<QString, Schema::Kind> kinds;
    const auto bind = [&](const QString &column, const QString &parameter) {
        const QString bare = column.section('.', -1);
        if (auto kind = Schema::kindOf(tables, bare); kind && !kinds.contains(parameter.toLower()))
            kinds.insert(parameter.toLower(), *kind);
    };
    static const QRegularExpression placeholder(R"((?<![:\w]):([A-Za-z_]\w*))");
    // insert into t (columns) values (items): by position.
    static const QRegularExpression insert(R"(\binsert\s+into\s+\w+\s*\()", Opt::CaseInsensitiveOption);
    static const QRegularExpression values(R"(^\s*values\s*\()", Opt::CaseInsensitiveOption);
    for (auto it = insert.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString columns = parenthesized(text, m.capturedEnd() - 1);
        const qsizetype after = m.capturedEnd() - 1 + columns.size() + 2;
        const auto v = values.match(text.mid(after));
        if (!v.hasMatch())
            continue;
        const QStringList names = topLevelItems(columns);
        const QStringList items = topLevelItems(parenthesized(text, after + v.capturedEnd() - 1));
        for (qsizetype i = 0; i < names.size() && i < items.size(); ++i)
            if (const auto p = placeholder.match(items.at(i)); p.hasMatch())
                bind(names.at(i), p.captured(1));
    }
    // column op :p, :p op column, column between :a and :b, column in (:a, :b).
    static const QRegularExpression compared(
        R"(([A-Za-z_][\w.]*)\s*(?:=|<>|!=|<=|>=|<|>|\blike\b|\bilike\b)\s*:([A-Za-z_]\w*))",
        Opt::CaseInsensitiveOption);
    for (auto it = compared.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        bind(m.captured(1), m.captured(2));
    }
    static const QRegularExpression reversed(
        R"((?<![:\w]):([A-Za-z_]\w*)\s*(?:=|<>|!=|<=|>=|<|>)\s*([A-Za-z_][\w.]*))");
    for (auto it = reversed.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        bind(m.captured(2), m.captured(1));
    }
    static const QRegularExpression between(
        R"(([A-Za-z_][\w.]*)\s+(?:not\s+)?between\s+:([A-Za-z_]\w*)\s+and\s+:([A-Za-z_]\w*))",
        Opt::CaseInsensitiveOption);
    for (auto it = between.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        bind(m.captured(1), m.captured(2));
        bind(m.captured(1), m.captured(3));
    }
    static const QRegularExpression in(R"(([A-Za-z_][\w.]*)\s+(?:not\s+)?in\s*\()", Opt::CaseInsensitiveOption);
    for (auto it = in.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString list = parenthesized(text, m.capturedEnd() - 1);
        for (auto p = placeholder.globalMatch(list); p.hasNext();)
            bind(m.captured(1), p.next().captured(1));
    }
    return kinds;
}

std::optional<Schema::Kind> kindOf(const QHash<QString, Schema::Kind> &kinds, const QString &parameter)
{
    const auto kind = kinds.constFind(parameter.toLower());
    return kind == kinds.cend() ? std::nullopt : std::optional(*kind);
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

QString DatabaseSettings::sqliteFile() const
{
    return QDir::isAbsolutePath(file) ? file : ProgramFolder::file(file);
}

namespace {

sqlite3 *sqliteHandle(const QSqlDatabase &database);

// SQLite adds whole numbers in 64 bits and others as doubles. exactsum adds
// exactly, in 128 bits: exactsum(x, d) the values of x, each taken as the
// decimal of at most d decimals it stands for, in units of its last decimal;
// exactsum(x, dx, y, dy) the products of x and y, in units of dx + dy
// decimals (a stock row's value passes 64 bits in those units). It gives the
// sum's digits as text, NULL without rows; a value that is no finite number,
// and a sum past 128 bits, are refused. PostgreSQL adds the same units as
// numeric (Connection::prepare spells it so).
struct ExactSum
{
    // SQLite aligns an aggregate's memory to 8 bytes only: the total is
    // copied in and out of an aligned one.
    unsigned char total[sizeof(Decimal::Units)];
    bool any;
    bool refused;
};

// The highest number of decimals exactsum takes: a double of 15 significant
// digits in such units stays far inside 128 bits.
constexpr int MaxSumDecimals = 8;

enum class Read { Units, Null, Refused };

// A value as a whole number of units of its `decimals`th decimal, as
// Decimal::fromStored takes a stored double.
Read unitsOf(sqlite3_value *value, int decimals, Decimal::Units &units)
{
    Decimal::Units scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_NULL:
        return Read::Null;
    case SQLITE_INTEGER:
        units = Decimal::Units(sqlite3_value_int64(value)) * scale;
        return Read::Units;
    case SQLITE_FLOAT: {
        const long double scaled = static_cast<long double>(sqlite3_value_double(value)) * scale;
        // Finite, and a whole number 128 bits hold.
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 0x1p100L)
            return Read::Refused;
        units = static_cast<Decimal::Units>(std::round(scaled));
        return Read::Units;
    }
    default:
        return Read::Refused;
    }
}

void exactSumStep(sqlite3_context *context, int arguments, sqlite3_value **values)
{
    auto *sum = static_cast<ExactSum *>(sqlite3_aggregate_context(context, sizeof(ExactSum)));
    if (!sum) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (sum->refused)
        return;
    Decimal::Units row = 1;
    for (int factor = 0; factor + 1 < arguments; factor += 2) {
        const int decimals = sqlite3_value_int(values[factor + 1]);
        Decimal::Units units = 0;
        const Read read = decimals < 0 || decimals > MaxSumDecimals ? Read::Refused
                                                                     : unitsOf(values[factor], decimals, units);
        if (read == Read::Null)
            return;
        if (read == Read::Refused || __builtin_mul_overflow(row, units, &row)) {
            sum->refused = true;
            return;
        }
    }
    Decimal::Units total;
    std::memcpy(&total, sum->total, sizeof total);
    if (__builtin_add_overflow(total, row, &total)) {
        sum->refused = true;
        return;
    }
    std::memcpy(sum->total, &total, sizeof total);
    sum->any = true;
}

void exactSumFinal(sqlite3_context *context)
{
    const auto *sum = static_cast<const ExactSum *>(sqlite3_aggregate_context(context, 0));
    if (sum && sum->refused) {
        // As a value the database cannot take (DbError::Kind::Invalid).
        sqlite3_result_error(context, "exactsum: a value that is no finite number, or a sum beyond 128 bits", -1);
        sqlite3_result_error_code(context, SQLITE_MISMATCH);
        return;
    }
    if (!sum || !sum->any) {
        sqlite3_result_null(context);
        return;
    }
    Decimal::Units total;
    std::memcpy(&total, sum->total, sizeof total);
    sqlite3_result_text(context, Decimal(total, 0).text().toLatin1().constData(), -1, SQLITE_TRANSIENT);
}

// A SQLite connection sorts lists' text as the program does and adds totals
// exactly: the collation and the sum live on the connection, so every open
// gives them.
bool giveTextOrder(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return true;
    sqlite3 *handle = sqliteHandle(db);
    const auto addSum = [handle](int arguments) {
        return sqlite3_create_function_v2(handle, "exactsum", arguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                          nullptr, exactSumStep, exactSumFinal, nullptr)
               == SQLITE_OK;
    };
    return handle && TextOrder::registerOn(handle) && addSum(2) && addSum(4);
}

// The connections workers opened like another one (openLike), so that
// closing that one stops them first.
struct WorkerLink
{
    Connection *worker = nullptr;
    const Connection *source = nullptr;
    std::function<void()> stopping;
    int cancels = 0;   // a statement held at the gate meanwhile is cancelled
    // While its database is open: how its statement is cancelled.
    sqlite3 *sqlite = nullptr;
    PGcancel *cancel = nullptr;

    void cancelStatement()
    {
        ++cancels;
        if (sqlite)
            sqlite3_interrupt(sqlite);
        if (cancel) {
            char why[256];
            PQcancel(cancel, why, sizeof why);
        }
    }
    void dropHandle()
    {
        sqlite = nullptr;
        if (cancel)
            PQfreeCancel(cancel);
        cancel = nullptr;
    }
};

struct WorkerLinks
{
    QMutex mutex;
    QWaitCondition unlinked;   // a worker closed its connection
    QWaitCondition gate;       // the gate opened, or a worker was stopped
    QList<WorkerLink> links;
    QList<const Connection *> closing;   // no worker opens like these meanwhile
    bool held = false;
    int waiting = 0;
    std::atomic<int> lockWaitsBegun = 0;

    WorkerLink *find(const Connection *worker)
    {
        for (WorkerLink &link : links)
            if (link.worker == worker)
                return &link;
        return nullptr;
    }
    bool anyOf(const Connection *source) const
    {
        return std::any_of(links.cbegin(), links.cend(),
                           [source](const WorkerLink &link) { return link.source == source; });
    }
};

WorkerLinks &workerLinks()
{
    static WorkerLinks links;
    return links;
}

}

void WorkerGate::hold()
{
    QMutexLocker lock(&workerLinks().mutex);
    workerLinks().held = true;
}

void WorkerGate::release()
{
    QMutexLocker lock(&workerLinks().mutex);
    workerLinks().held = false;
    workerLinks().gate.wakeAll();
}

int WorkerGate::waiting()
{
    QMutexLocker lock(&workerLinks().mutex);
    return workerLinks().waiting;
}

int WorkerGate::lockWaitsBegun()
{
    return workerLinks().lockWaitsBegun;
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
    const bool existed = QFileInfo::exists(fileName);
    if (!mayCreate && !existed)
        throw AppError(QStringLiteral("数据库文件不存在：%1").arg(Abridged(fileName)));
    m_backend = Backend::SQLite;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
    db.setDatabaseName(fileName);
    if (!db.open())
        throw AppError(QStringLiteral("无法打开数据库 %1：%2").arg(Abridged(fileName), Abridged(db.lastError().text(), 300)));
    // Before its journal is made: SQLite gives that the database file's permissions.
    if (!existed)
        MakeFilePrivate(fileName);
    opened(db);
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
    db.setConnectOptions(QStringLiteral("connect_timeout=10;options='-c lock_timeout=%1'").arg(LockWaitSeconds * 1000));
    if (!db.open())
        throw AppError(QStringLiteral("无法连接数据库 %1:%2/%3：%4")
                           .arg(Abridged(host))
                           .arg(port)
                           .arg(Abridged(databaseName), Abridged(db.lastError().text(), 300)));
    opened(db);
}

void Connection::openShared(const DatabaseSettings &settings, const QString &server)
{
    if (settings.embedded())
        openSqlite(settings.sqliteFile());
    else
        openPostgres(server, settings.port, settings.database, settings.user, settings.password);
}

void Connection::openLike(const Connection &other, std::function<void()> stopping)
{
    close();
    QSqlDatabase db;
    {
        // Not while `other` closes: the clone is taken from it as it stands.
        WorkerLinks &links = workerLinks();
        QMutexLocker lock(&links.mutex);
        if (links.closing.contains(&other) || !QSqlDatabase::contains(other.m_name))
            throw AppError(QStringLiteral("数据库未连接"));
        m_backend = other.m_backend;
        db = QSqlDatabase::cloneDatabase(other.m_name, m_name);
        links.links.append({this, &other, std::move(stopping)});
        m_worker = true;
        m_stopped = false;
    }
    if (!db.isValid())
        throw AppError(QStringLiteral("数据库未连接"));
    if (!db.open())
        throw AppError(QStringLiteral("无法打开数据库 %1：%2")
                           .arg(Abridged(db.databaseName()), Abridged(db.lastError().text(), 300)));
    opened(db);
}

void Connection::opened(const QSqlDatabase &db)
{
    if (!giveTextOrder(db)) {
        const QString name = db.databaseName();
        dropDatabase();
        throw AppError(QStringLiteral("无法打开数据库 %1：无法设置中文排序").arg(Abridged(name)));
    }
    m_opened = Opened{db.driverName(), db.hostName(), db.databaseName(), db.userName(),
                      db.password(),   db.connectOptions(), db.port()};
    waitForLocksOn(db);
    newSession();
    linkHandle(db);
}

void Connection::waitForLocksOn(const QSqlDatabase &db)
{
    if (sqlite3 *handle = sqliteHandle(db))
        sqlite3_busy_handler(handle, waitForLock, this);
}

int Connection::waitForLock(void *connection, int attempts)
{
    using namespace std::chrono;
    const auto *self = static_cast<const Connection *>(connection);
    // `attempts` counts the calls of this one wait.
    if (attempts == 0) {
        self->m_lockWaitBegan = steady_clock::now();
        if (self->m_worker)
            ++workerLinks().lockWaitsBegun;
    }
    if (self->m_worker && self->cancelledSinceStart()) {
        self->m_lockWaitCancelled = true;
        return 0;
    }
    const milliseconds left = seconds(LockWaitSeconds) - duration_cast<milliseconds>(steady_clock::now() - self->m_lockWaitBegan);
    if (left <= milliseconds(0))
        return 0;
    // Soon at first, as the lock is often a short one; then in steps short
    // enough that a cancel is seen at once.
    static constexpr int Steps[] = {1, 2, 5};
    const milliseconds step(attempts < int(std::size(Steps)) ? Steps[attempts] : 10);
    std::this_thread::sleep_for(std::min(step, left));
    return 1;
}

bool Connection::cancelledSinceStart() const
{
    if (m_stopped)
        return true;
    WorkerLinks &links = workerLinks();
    QMutexLocker lock(&links.mutex);
    const WorkerLink *link = links.find(this);
    return link && link->cancels != m_cancelsAtStart;
}

void Connection::newSession()
{
    static std::atomic<quint64> sessions = 0;
    m_session = ++sessions;
}

void Connection::linkHandle(const QSqlDatabase &db)
{
    if (!m_worker)
        return;
    WorkerLinks &links = workerLinks();
    QMutexLocker lock(&links.mutex);
    WorkerLink *link = links.find(this);
    if (!link)
        return;
    link->dropHandle();
    link->sqlite = sqliteHandle(db);
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "pg_conn*") == 0)
        if (PGconn *server = *static_cast<PGconn *const *>(handle.constData()))
            link->cancel = PQgetCancel(server);
    // Stopped while it opened: what it began ends at its first statement.
}

void Connection::cancelStatement() const
{
    WorkerLinks &links = workerLinks();
    QMutexLocker lock(&links.mutex);
    if (WorkerLink *link = links.find(this)) {
        link->cancelStatement();
        links.gate.wakeAll();
    }
}

void Connection::stop()
{
    WorkerLinks &links = workerLinks();
    QMutexLocker lock(&links.mutex);
    if (WorkerLink *link = links.find(this)) {
        m_stopped = true;
        link->cancelStatement();
        links.gate.wakeAll();
    }
}

void Connection::close()
{
    WorkerLinks &links = workerLinks();
    {
        QMutexLocker lock(&links.mutex);
        links.closing.append(this);
    }
    stopWorkers();
    // A worker's own drops its handle first: no cancel reaches a closed one.
    dropDatabase();
    m_opened.reset();
    QMutexLocker lock(&links.mutex);
    links.closing.removeOne(this);
    if (m_worker) {
        links.links.removeIf([this](const WorkerLink &link) { return link.worker == this; });
        m_worker = false;
        links.unlinked.wakeAll();
    }
}

void Connection::stopWorkers()
{
    WorkerLinks &links = workerLinks();
    QMutexLocker lock(&links.mutex);
    if (!links.anyOf(this))
        return;
    for (WorkerLink &link : links.links)
        if (link.source == this) {
            link.worker->m_stopped = true;
            if (link.stopping)
                link.stopping();
            link.cancelStatement();
        }
    links.gate.wakeAll();
    // A statement that began just as it was cancelled is cancelled again.
    QDeadlineTimer deadline(WorkerStopMilliseconds);
    while (links.anyOf(this) && !deadline.hasExpired()) {
        if (!links.unlinked.wait(&links.mutex, QDeadlineTimer(std::min<qint64>(50, deadline.remainingTime()))))
            for (WorkerLink &link : links.links)
                if (link.source == this)
                    link.cancelStatement();
    }
}

void Connection::passWorkerGate() const
{
    WorkerLinks &links = workerLinks();
    QMutexLocker lock(&links.mutex);
    const WorkerLink *link = links.find(this);
    const int cancels = link ? link->cancels : 0;
    while (links.held && !m_stopped && link && link->cancels == cancels) {
        ++links.waiting;
        links.gate.wait(&links.mutex);
        --links.waiting;
        link = links.find(this);
    }
    if (m_stopped)
        throw AppError(QStringLiteral("数据库连接已关闭"));
    if (link && link->cancels != cancels)
        throw AppError(QStringLiteral("查询已取消"));
    m_cancelsAtStart = cancels;
    m_lockWaitCancelled = false;
}

void Connection::dropDatabase()
{
    m_prepared.clear();
    if (m_worker) {
        QMutexLocker lock(&workerLinks().mutex);
        if (WorkerLink *link = workerLinks().find(this))
            link->dropHandle();
    }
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

void Connection::setRecovery(std::function<void(Connection &)> recover, bool scratch)
{
    m_recover = std::move(recover);
    m_scratch = scratch;
}

namespace {

// exactsum(x, d) and exactsum(x, dx, y, dy) (Sql::unitsSum) as PostgreSQL
// adds them: the same whole units, summed as numeric, which does not
// overflow. A value whose units fit well within 64 bits is rounded to them
// as a double: a double's conversion to numeric costs five times as much,
// and keeps only 15 significant digits. A larger one goes through numeric.
QString numericSums(const QString &text)
{
    static const QRegularExpression call(R"(\bexactsum\s*\()", QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype done = 0;
    for (auto found = call.match(text); found.hasMatch(); found = call.match(text, done)) {
        const qsizetype open = found.capturedEnd() - 1;
        const QString inside = parenthesized(text, open);
        const QStringList items = topLevelItems(inside);
        result += text.mid(done, found.capturedStart() - done);
        done = open + inside.size() + 2;
        if (items.size() != 2 && items.size() != 4) {
            result += text.mid(found.capturedStart(), done - found.capturedStart());
            continue;
        }
        QStringList factors;
        for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
            const int decimals = items.at(i + 1).toInt();
            factors << QString("(case when abs((%1)) < 1e%3 then cast(round((%1)*1%2) as bigint) "
                               "else round(cast((%1) as numeric)*1%2) end)")
                           .arg(items.at(i), QString(decimals, QLatin1Char('0')))
                           .arg(18 - decimals);
        }
        result += "sum(" + factors.join('*') + ")";
    }
    return result + text.mid(done);
}

}

QString Connection::prepare(const QString &sql) const
{
    const bool postgres = m_backend == Backend::PostgreSQL;
    return rewriteOutsideQuotes(sql, [postgres](const QString &plain) {
        static const QRegularExpression len(R"(\blen\s*\()", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression isnull(R"(\bisnull\s*\()", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression like(R"(\blike\b)", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression likeParameter(R"(\blike(\s+:\w+)\b(?!\s+escape\b))",
                                                      QRegularExpression::CaseInsensitiveOption);
        QString text = plain;
        text.replace(len, "length(");
        text.replace(isnull, "coalesce(");
        // SQLite's LIKE knows no escape character; PostgreSQL's takes "\"
        // unless told otherwise, so a pattern finds the same rows on both. A
        // statement that names its own escape character keeps it.
        if (postgres) {
            text.replace(likeParameter, "ilike\\1 escape ''");
            text.replace(like, "ilike");
            text = numericSums(text);
        }
        return text;
    });
}

QString Connection::prefixRangeEnd(const QString &prefix) const
{
    // ICU gives U+FFFF a primary weight above every character; SQLite's
    // NOCASE compares UTF-8 bytes, where U+10FFFF is the highest.
    if (m_backend == Backend::PostgreSQL)
        return prefix + QChar(0xFFFF);
    return prefix + QString::fromUcs4(U"\U0010FFFF");
}

void Connection::lockTable(const QString &table) const
{
    if (!inTransaction())
        throw AppError(QStringLiteral("锁定数据表 %1 须在事务之中").arg(table));
    if (m_backend == Backend::PostgreSQL)
        execute("lock table " + table + " in share row exclusive mode");
}

QVariant Connection::bindable(const QVariant &value, std::optional<Schema::Kind> kind) const
{
    if (value.isNull())
        return value;
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return m_backend == Backend::SQLite ? QVariant(value.toBool() ? 1 : 0) : value;
    if (type == QMetaType::QDate || type == QMetaType::QDateTime)
        return Sql::canonicalDateTime(Sql::toDateTime(value));
    // Text is a date only for a date column: a name or remark that looks like
    // one is stored as typed.
    if (kind == Schema::Kind::DateTime && type == QMetaType::QString) {
        if (value.toString().trimmed().isEmpty())
            return QVariant(QMetaType(QMetaType::QString));
        if (const QDateTime moment = Sql::toDateTime(value); moment.isValid())
            return Sql::canonicalDateTime(moment);
    }
    return value;
}

struct Connection::Prepared
{
    QSqlQuery query;
    QStringList names;
    QHash<QString, Schema::Kind> kinds;
};

namespace {

// The server's text and the statement are the detail; the operator reads
// what the refusal means. A lock waited for until the time-out (most of it)
// ran out is not worth waiting for again.
DbError refusal(Backend backend, const QSqlError &error, const QString &sql, qint64 waitedMs = 0)
{
    const DbError::Kind kind = DbError::kindOf(backend, error);
    return DbError(kind, error.text() + "\n" + sql,
                   kind == DbError::Kind::Busy && waitedMs < LockWaitSeconds * 1000 / 2, DbError::statementOf(sql));
}

// Beyond this many kept statements, the next one starts the set afresh.
constexpr int MaxPrepared = 64;

void bindAll(const Connection &connection, QSqlQuery &query, const QStringList &names,
             const QHash<QString, Schema::Kind> &kinds, const QVariantMap &parameters)
{
    for (const QString &name : names) {
        // Names match without regard to case; most are written alike.
        auto it = parameters.constFind(name);
        if (it == parameters.cend())
            for (it = parameters.cbegin(); it != parameters.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    break;
        query.bindValue(':' + name, it == parameters.cend() ? QVariant()
                                                             : connection.bindable(it.value(), Sql::kindOf(kinds, name)));
    }
}

}

// ---- RowInserter ---------------------------------------------------------

namespace {

// Well under the bound parameters either backend takes in one statement.
constexpr qsizetype ParametersPerStatement = 900;

QString multiRowInsert(const QString &table, const QStringList &columns, qsizetype rows, const QString &onConflict)
{
    const QString row = '(' + QStringList(columns.size(), "?").join(',') + ')';
    return "insert into " + table + " (" + columns.join(',') + ") values " + QStringList(rows, row).join(',')
           + onConflict;
}

// Rows per statement on PostgreSQL, each column bound as one array: the
// server plans the statement once, whatever the number of rows.
constexpr qsizetype ArrayRows = 5000;

// Each column's type as the server declares it, in the order of `columns`;
// empty if the server knows the table without one of them.
QStringList serverTypes(const Connection &connection, const QString &table, const QStringList &columns)
{
    QHash<QString, QString> declared;
    for (QSqlQuery q = connection.run("select a.attname, format_type(a.atttypid, a.atttypmod) from pg_attribute a"
                                      " where a.attrelid = to_regclass(:t) and a.attnum > 0 and not a.attisdropped",
                                      {{"t", table}});
         q.next();)
        declared.insert(q.value(0).toString(), q.value(1).toString());
    QStringList types;
    for (const QString &column : columns) {
        const QString type = declared.value(column.toLower());
        if (type.isEmpty())
            return {};
        types << type;
    }
    return types;
}

QString arrayInsert(const QString &table, const QStringList &columns, const QStringList &types,
                    const QString &onConflict)
{
    QStringList arrays;
    for (const QString &type : types)
        arrays << "cast(? as " + type + "[])";
    return "insert into " + table + " (" + columns.join(',') + ") select * from unnest(" + arrays.join(',') + ")"
           + onConflict;
}

// Appends `value` as an element of an array's text form: quoted, so that a
// text keeps every character as typed; NULL bare.
void appendElement(QString &array, const QVariant &value)
{
    if (array.size() > 1)
        array += ',';
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
        array += QLatin1String("NULL");
        return;
    }
    QString text;
    switch (value.typeId()) {
    case QMetaType::Bool:
        text = value.toBool() ? "t" : "f";
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        text = std::isnan(number) ? QString("NaN")
               : std::isinf(number) ? QString(number < 0 ? "-Infinity" : "Infinity")
                                    : QString::number(number, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case QMetaType::QByteArray:
        text = "\\x" + QString::fromLatin1(value.toByteArray().toHex());
        break;
    default:
        text = value.toString();
    }
    array += '"';
    for (const QChar c : std::as_const(text)) {
        if (c == '"' || c == '\\')
            array += '\\';
        array += c;
    }
    array += '"';
}

// The library's connection under Qt's, or null.
sqlite3 *sqliteHandle(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

// What the library refused, as Qt's driver reports it.
QSqlError sqliteError(sqlite3 *database)
{
    return QSqlError(QStringLiteral("无法执行语句"), QString::fromUtf8(sqlite3_errmsg(database)),
                     QSqlError::StatementError, QString::number(sqlite3_extended_errcode(database)));
}

// NULL as Qt's drivers take it: a null variant, text or bytes, an invalid date.
bool isSqlNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    default:
        return false;
    }
}

// Whether `value` binds as `last` does. Equal values may differ as bound: a
// null text is NULL, an empty one is not.
bool sameAsBound(const QVariant &value, const QVariant &last)
{
    const int type = value.typeId();
    if (type != last.typeId() || value != last)
        return false;
    switch (type) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull()
               == static_cast<const QString *>(last.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull()
               == static_cast<const QByteArray *>(last.constData())->isNull();
    default:
        return true;
    }
}

// Binds as Qt's SQLite driver binds: whole numbers and flags as integers,
// numbers as reals, bytes as a blob, anything else as its text.
int bindSqlite(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (isSqlNull(value))
        return sqlite3_bind_null(statement, index);
    // As UTF-8, the file's encoding: Qt converts faster than the library.
    const auto text = [&](const QString &t) {
        const QByteArray utf8 = t.toUtf8();
        return sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    switch (value.typeId()) {
    case QMetaType::QString:
        return text(*static_cast<const QString *>(value.constData()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default:
        return text(value.toString());
    }
}

}

// One statement of a fixed number of rows, with what each of its parameters
// holds: a parameter is bound again only when its row's value changed.
class RowInserter::SqliteInsert
{
public:
    SqliteInsert(sqlite3 *database, const QString &sql, qsizetype parameters)
        : m_database(database), m_sql(sql), m_bound(parameters, -1)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(database, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            throw refusal(Backend::SQLite, sqliteError(database), sql);
    }
    ~SqliteInsert() { sqlite3_finalize(m_statement); }
    SqliteInsert(const SqliteInsert &) = delete;
    SqliteInsert &operator=(const SqliteInsert &) = delete;

    // Binds parameter `index` (from 0) to the value of change `serial`, unless it holds it.
    void bind(qsizetype index, int serial, const QVariant &value)
    {
        int &bound = m_bound[index];
        if (bound == serial)
            return;
        if (bindSqlite(m_statement, int(index + 1), value) != SQLITE_OK)
            throw refusal(Backend::SQLite, sqliteError(m_database), m_sql);
        bound = serial;
    }
    // Writes the rows bound; the values stay bound for the next time.
    void step()
    {
        const int result = sqlite3_step(m_statement);
        const QSqlError error = result == SQLITE_DONE ? QSqlError() : sqliteError(m_database);
        sqlite3_reset(m_statement);
        if (result != SQLITE_DONE)
            throw refusal(Backend::SQLite, error, m_sql);
    }

private:
    sqlite3 *m_database;
    QString m_sql;
    sqlite3_stmt *m_statement = nullptr;
    QList<int> m_bound;   // per parameter the serial of the value it holds, -1 none
};

// The rows not yet written are kept as the changes made to the values while
// they were added: most columns of a document's lines hold the same value on
// every line.
struct RowInserter::SqliteRows
{
    struct Change
    {
        qsizetype row;      // of the rows pending
        qsizetype column;
        int serial;         // counts the column's changes
        QVariant bound;
    };

    sqlite3 *database = nullptr;
    std::unique_ptr<SqliteInsert> full;   // of a whole chunk, prepared when first written
    QList<Change> changes;
    QVariantList atStart;                 // the values before the first pending row
    QList<int> serialsAtStart;
    QList<int> serials;                   // the serial of each column's value now
    qsizetype rows = 0;                   // pending
};

RowInserter::RowInserter(const Connection &connection, const QString &table, const QStringList &columns,
                         const QString &onConflict)
    : m_connection(connection), m_table(table), m_columns(columns), m_onConflict(onConflict),
      m_chunk(std::max<qsizetype>(1, ParametersPerStatement / std::max<qsizetype>(1, columns.size()))),
      m_full(connection.database()), m_lastGiven(columns.size()), m_lastBound(columns.size())
{
    const Schema::Table *described = Schema::table(table);
    for (const QString &column : columns) {
        const Schema::Column *found = described ? described->column(column) : nullptr;
        m_kinds.append(found ? std::optional(found->kind) : std::nullopt);
    }
    if (connection.backend() == Backend::SQLite) {
        if (sqlite3 *database = sqliteHandle(connection.database())) {
            m_sqlite = std::make_unique<SqliteRows>();
            m_sqlite->database = database;
            m_sqlite->atStart.resize(columns.size());
            m_sqlite->serialsAtStart.resize(columns.size(), 0);
            m_sqlite->serials.resize(columns.size(), 0);
            return;
        }
    }
    if (connection.backend() == Backend::PostgreSQL) {
        m_serverTypes = serverTypes(connection, table, columns);
        if (!m_serverTypes.isEmpty())
            m_chunk = ArrayRows;
    }
    m_pending.reserve(m_chunk * columns.size());
}

RowInserter::~RowInserter() = default;

void RowInserter::set(qsizetype column, const QVariant &value)
{
    QVariant &last = m_lastGiven[column];
    if (sameAsBound(value, last))
        return;
    last = value;
    m_lastBound[column] = m_connection.bindable(value, m_kinds.at(column));
    if (m_sqlite)
        m_sqlite->changes.append({m_sqlite->rows, column, ++m_sqlite->serials[column], m_lastBound.at(column)});
}

void RowInserter::addRow()
{
    if (m_sqlite) {
        if (++m_sqlite->rows == m_chunk) {
            if (!m_sqlite->full)
                m_sqlite->full = std::make_unique<SqliteInsert>(
                    m_sqlite->database, multiRowInsert(m_table, m_columns, m_chunk, m_onConflict), m_chunk * m_columns.size());
            writeSqlite(*m_sqlite->full);
        }
        return;
    }
    m_pending.append(m_lastBound);
    if (m_pending.size() == m_chunk * m_columns.size())
        write(m_chunk);
}

void RowInserter::add(const QVariantList &values)
{
    Q_ASSERT(values.size() == m_columns.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        set(i, values.at(i));
    addRow();
}

void RowInserter::finish()
{
    if (m_sqlite) {
        if (m_sqlite->rows > 0) {
            SqliteInsert rest(m_sqlite->database, multiRowInsert(m_table, m_columns, m_sqlite->rows, m_onConflict),
                              m_sqlite->rows * m_columns.size());
            writeSqlite(rest);
        }
        return;
    }
    if (!m_pending.isEmpty())
        write(m_pending.size() / m_columns.size());
}

// The pending rows through `insert`, of as many rows: each row's values are
// those at its start changed as its changes say.
void RowInserter::writeSqlite(SqliteInsert &insert)
{
    SqliteRows &rows = *m_sqlite;
    const qsizetype width = m_columns.size();
    QVariantList &values = rows.atStart;
    QList<int> &serials = rows.serialsAtStart;
    auto change = rows.changes.cbegin();
    for (qsizetype row = 0; row < rows.rows; ++row) {
        for (; change != rows.changes.cend() && change->row == row; ++change) {
            values[change->column] = change->bound;
            serials[change->column] = change->serial;
        }
        for (qsizetype column = 0; column < width; ++column)
            insert.bind(row * width + column, serials.at(column), values.at(column));
    }
    insert.step();
    rows.changes.clear();
    rows.rows = 0;
}

void RowInserter::write(qsizetype rows)
{
    if (!m_serverTypes.isEmpty()) {
        writeArrays(rows);
        return;
    }
    const QString sql = multiRowInsert(m_table, m_columns, rows, m_onConflict);
    QSqlQuery rest(m_connection.database());
    const bool full = rows == m_chunk;
    QSqlQuery &query = full ? m_full : rest;
    if (!(full && m_fullPrepared)) {
        if (!query.prepare(sql))
            throw refusal(m_connection.backend(), query.lastError(), sql);
        m_fullPrepared = m_fullPrepared || full;
    }
    for (qsizetype i = 0; i < m_pending.size(); ++i)
        query.bindValue(int(i), m_pending.at(i));
    if (!query.exec())
        throw refusal(m_connection.backend(), query.lastError(), sql);
    m_pending.clear();
}

// The pending rows as one array per column, through the one statement.
void RowInserter::writeArrays(qsizetype rows)
{
    const QString sql = arrayInsert(m_table, m_columns, m_serverTypes, m_onConflict);
    if (!m_fullPrepared) {
        if (!m_full.prepare(sql))
            throw refusal(m_connection.backend(), m_full.lastError(), sql);
        m_fullPrepared = true;
    }
    const qsizetype width = m_columns.size();
    for (qsizetype column = 0; column < width; ++column) {
        QString array(1, '{');
        for (qsizetype row = 0; row < rows; ++row)
            appendElement(array, m_pending.at(row * width + column));
        array += '}';
        m_full.bindValue(int(column), array);
    }
    if (!m_full.exec())
        throw refusal(m_connection.backend(), m_full.lastError(), sql);
    m_pending.clear();
}

// ---- RowReader -----------------------------------------------------------

struct RowReader::SqliteStatement
{
    sqlite3 *database = nullptr;
    sqlite3_stmt *statement = nullptr;
    QString sql;
    ~SqliteStatement() { sqlite3_finalize(statement); }
};

RowReader::RowReader(const Connection &connection, const QString &sql, const QVariantMap &parameters)
{
    sqlite3 *database = connection.isOpen() && connection.backend() == Backend::SQLite
                            ? sqliteHandle(connection.database())
                            : nullptr;
    if (!database) {
        m_query = connection.run(sql, parameters);
        return;
    }
    m_sqlite = std::make_unique<SqliteStatement>();
    m_sqlite->database = database;
    m_sqlite->sql = sql;
    const QByteArray text = connection.prepare(sql).toUtf8();
    if (sqlite3_prepare_v2(database, text.constData(), int(text.size()), &m_sqlite->statement, nullptr) != SQLITE_OK)
        throw refusal(Backend::SQLite, sqliteError(database), sql);
    const QHash<QString, Schema::Kind> kinds = Sql::parameterKinds(sql);
    for (int i = 1; i <= sqlite3_bind_parameter_count(m_sqlite->statement); ++i) {
        // ":name", matched without regard to case as run() matches it.
        const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(m_sqlite->statement, i)).mid(1);
        QVariant value;
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                value = connection.bindable(it.value(), Sql::kindOf(kinds, name));
        if (bindSqlite(m_sqlite->statement, i, value) != SQLITE_OK)
            throw refusal(Backend::SQLite, sqliteError(database), sql);
    }
}

RowReader::~RowReader() = default;

bool RowReader::next()
{
    if (!m_sqlite) {
        if (!m_query.next())
            return false;
        // Qt's driver names its result by libpq's struct; a streamed query
        // holds one row at a time.
        const QVariant handle = m_query.result()->handle();
        m_row = handle.isValid() && qstrcmp(handle.typeName(), "PGresult*") == 0
                    ? *static_cast<const PGresult *const *>(handle.constData())
                    : nullptr;
        m_rowIndex = m_query.isForwardOnly() ? 0 : m_query.at();
        if (m_row && m_rowIndex >= PQntuples(m_row))
            m_row = nullptr;
        return true;
    }
    const int result = sqlite3_step(m_sqlite->statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        throw refusal(Backend::SQLite, sqliteError(m_sqlite->database), m_sqlite->sql);
    return false;
}

QString RowReader::text(int column) const
{
    if (m_row)   // NULL reads as ""
        return QString::fromUtf8(PQgetvalue(m_row, m_rowIndex, column), PQgetlength(m_row, m_rowIndex, column));
    if (!m_sqlite)
        return Sql::text(m_query.value(column).toString());
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_sqlite->statement, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(m_sqlite->statement, column)) : QString("");
}

double RowReader::number(int column) const
{
    if (m_row) {
        // The server's text of a number, as the driver converts it; NULL and a text that is none read 0.
        bool ok = false;
        const double number =
            QByteArray::fromRawData(PQgetvalue(m_row, m_rowIndex, column), PQgetlength(m_row, m_rowIndex, column))
                .toDouble(&ok);
        return ok ? number : 0;
    }
    if (!m_sqlite)
        return m_query.value(column).toDouble();
    return sqlite3_column_double(m_sqlite->statement, column);
}

namespace {

// What run() works out of a statement's text for a backend.
struct StatementText
{
    QString text;
    QStringList names;
    QHash<QString, Schema::Kind> kinds;
};

// Kept per thread and backend while the tables stay as defined: a command
// runs the same few statements for every slip or line, and working them out
// costs more than a small statement itself.
StatementText statementText(const Connection &connection, const QString &sql)
{
    thread_local QHash<QString, StatementText> kept[2];
    thread_local int generation = -1;
    if (generation != Schema::generation()) {
        generation = Schema::generation();
        for (auto &backend : kept)
            backend.clear();
    }
    auto &known = kept[connection.backend() == Backend::PostgreSQL ? 1 : 0];
    if (const auto it = known.constFind(sql); it != known.cend())
        return *it;
    if (known.size() >= 4 * MaxPrepared)
        known.clear();
    const QString text = connection.prepare(sql);
    return *known.insert(sql, {text, placeholders(text), Sql::parameterKinds(sql)});
}

}

namespace {

// Statements that change nothing stored: after a lost connection they run again.
bool changesNothing(const QString &sql)
{
    static const QRegularExpression reading(R"(^\s*(select|begin|rollback|pragma|show)\b)",
                                            QRegularExpression::CaseInsensitiveOption);
    return reading.match(sql).hasMatch();
}

// Whether the server ended a PostgreSQL session while it was idle (a restart,
// an administrator): what it sent is read without a round trip, and libpq
// marks the connection bad when the socket has closed.
bool serverEndedSession(const QSqlDatabase &database)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    // Qt's driver names the handle by libpq's struct.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return false;
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    if (!connection)
        return false;
    // Nothing is due on an idle session. What came is read: a server ending
    // the session sends its reason first and closes the socket a moment later.
    for (int reads = 0; reads < 4 && PQstatus(connection) == CONNECTION_OK; ++reads) {
        pollfd socket{PQsocket(connection), POLLIN, 0};
        if (socket.fd < 0 || ::poll(&socket, 1, reads == 0 ? 0 : 200) <= 0 || !PQconsumeInput(connection))
            break;
    }
    return PQstatus(connection) != CONNECTION_OK;
}

}

void Connection::checkBeforeStatement()
{
    if (!m_opened)
        return;
    if (!isOpen()) {
        recover();
        return;
    }
    const bool lost = m_backend == Backend::PostgreSQL ? serverEndedSession(database())
                                                       : m_opened->database != QLatin1String(":memory:")
                                                             && !QFileInfo::exists(m_opened->database);
    if (lost)
        recover();
}

bool Connection::isLost(const DbError &error) const
{
    if (error.kind() == DbError::Kind::Disconnected || !isOpen())
        return true;
    if (m_backend == Backend::PostgreSQL || !m_opened || m_opened->database == QLatin1String(":memory:"))
        return false;
    return error.kind() == DbError::Kind::Damaged || !QFileInfo::exists(m_opened->database);
}

void Connection::recover()
{
    const Opened was = *m_opened;
    if (m_recover) {
        try {
            m_recover(*this);
        } catch (const AppError &) {
            // The next statement tries again.
            if (!m_opened)
                m_opened = was;
            throw;
        }
        return;
    }
    dropDatabase();
    // A file that is gone stays gone: opening it would make an empty one.
    if (was.driver == QLatin1String("QSQLITE") && !QFileInfo::exists(was.database))
        throw DbError(DbError::Kind::Disconnected, QStringLiteral("数据库文件不存在：%1").arg(was.database));
    QSqlDatabase db = QSqlDatabase::addDatabase(was.driver, m_name);
    db.setHostName(was.host);
    db.setPort(was.port);
    db.setDatabaseName(was.database);
    db.setUserName(was.user);
    db.setPassword(was.password);
    db.setConnectOptions(was.options);
    if (!db.open()) {
        const QString why = db.lastError().text();
        dropDatabase();
        throw DbError(DbError::Kind::Disconnected, why);
    }
    if (!giveTextOrder(db)) {
        dropDatabase();
        throw DbError(DbError::Kind::Disconnected, QStringLiteral("无法设置中文排序"));
    }
    waitForLocksOn(db);
    newSession();
    linkHandle(db);
}

template<typename Result, typename Statement>
Result Connection::guarded(const QString &sql, Statement statement) const
{
    // Taking a lost connection up again changes nothing a caller sees of it.
    auto &self = const_cast<Connection &>(*this);
    if (m_worker)
        passWorkerGate();
    if (m_transactionDepth == 0)
        self.checkBeforeStatement();
    if (!isOpen()) {
        if (!m_opened)
            throw AppError(QStringLiteral("数据库未连接"));
        // Lost inside a transaction: the server has dropped the transaction with it.
        throw DbError(DbError::Kind::Disconnected, QStringLiteral("数据库未连接\n") + sql, true);
    }
    try {
        return statement();
    } catch (const DbError &error) {
        // A statement given up on while it waited for a lock was cancelled, not refused as busy.
        if (error.kind() == DbError::Kind::Busy && m_lockWaitCancelled)
            throw DbError(DbError::Kind::Cancelled, error.detail(), error.statement());
        if (!isLost(error))
            throw;
        // Nothing of the transaction stays; the unit may run again on a new connection.
        if (m_transactionDepth > 0)
            throw DbError(error.kind() == DbError::Kind::Damaged ? DbError::Kind::Damaged : DbError::Kind::Disconnected,
                          error.detail(), true, error.statement());
        self.recover();
        // SQLite refuses a change whole; a server may have stored one before the loss.
        if (m_scratch || m_backend == Backend::SQLite || changesNothing(sql))
            return statement();
        throw DbError(DbError::Kind::Uncertain, error.detail());
    }
}

QSqlQuery Connection::run(const QString &sql, const QVariantMap &parameters) const
{
    return guarded<QSqlQuery>(sql, [&] { return runOnce(sql, parameters); });
}

QSqlQuery Connection::runOnce(const QString &sql, const QVariantMap &parameters) const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    const StatementText statement = statementText(*this, sql);
    QElapsedTimer waited;
    waited.start();
    // Statements without parameters run directly: the server cannot prepare DDL.
    if (statement.names.isEmpty()) {
        if (!query.exec(statement.text))
            throw refusal(m_backend, query.lastError(), sql, waited.elapsed());
        return query;
    }
    if (!query.prepare(statement.text))
        throw refusal(m_backend, query.lastError(), sql);
    bindAll(*this, query, statement.names, statement.kinds, parameters);
    if (!query.exec())
        throw refusal(m_backend, query.lastError(), sql, waited.elapsed());
    return query;
}

// Only statements whose result is used up here are kept prepared: a query
// that run() hands out may still be read while the same text runs again.
Connection::Prepared *Connection::kept(const QString &sql) const
{
    if (!isOpen())
        throw AppError(QStringLiteral("数据库未连接"));
    auto found = m_prepared.constFind(sql);
    if (found == m_prepared.cend()) {
        const QString text = prepare(sql);
        const QStringList names = placeholders(text);
        if (names.isEmpty())
            return nullptr;
        auto statement = std::make_shared<Prepared>(Prepared{QSqlQuery(database()), names, Sql::parameterKinds(sql)});
        statement->query.setForwardOnly(true);
        if (!statement->query.prepare(text))
            throw refusal(m_backend, statement->query.lastError(), sql);
        if (m_prepared.size() >= MaxPrepared)
            m_prepared.clear();
        found = m_prepared.insert(sql, statement);
    }
    return found.value().get();
}

int Connection::execute(const QString &sql, const QVariantMap &parameters) const
{
    return guarded<int>(sql, [&] { return executeOnce(sql, parameters); });
}

int Connection::executeOnce(const QString &sql, const QVariantMap &parameters) const
{
    Prepared *statement = kept(sql);
    if (!statement)
        return runOnce(sql, parameters).numRowsAffected();
    QSqlQuery &query = statement->query;
    bindAll(*this, query, statement->names, statement->kinds, parameters);
    QElapsedTimer waited;
    waited.start();
    const bool done = query.exec();
    const QSqlError error = done ? QSqlError() : query.lastError();
    const qint64 elapsed = waited.elapsed();
    const int rows = done ? query.numRowsAffected() : 0;
    query.finish();
    if (!done)
        throw refusal(m_backend, error, sql, elapsed);
    return rows;
}

void Connection::eachRow(const QString &sql, const QVariantMap &parameters,
                         const std::function<void(const QSqlQuery &)> &row) const
{
    // Only the statement runs under the guard: rows handed out are not handed out twice.
    std::shared_ptr<Prepared> holder;
    QSqlQuery plain;
    guarded<int>(sql, [&] {
        Prepared *statement = kept(sql);
        if (!statement) {
            plain = runOnce(sql, parameters);
            return 0;
        }
        // Kept alive while the rows are read, even if `row` fills the set anew.
        holder = m_prepared.value(sql);
        bindAll(*this, holder->query, statement->names, statement->kinds, parameters);
        QElapsedTimer waited;
        waited.start();
        if (!holder->query.exec()) {
            const QSqlError error = holder->query.lastError();
            holder->query.finish();
            throw refusal(m_backend, error, sql, waited.elapsed());
        }
        return 0;
    });
    QSqlQuery &query = holder ? holder->query : plain;
    struct Finish
    {
        QSqlQuery &query;
        ~Finish() { query.finish(); }
    } finish{query};
    while (query.next())
        row(query);
}

void Connection::settleLostCommit(const QVariant &xid, const DbError &error)
{
    // A transaction that wrote nothing stored nothing either way.
    if (xid.isNull())
        return;
    QString status;
    try {
        status = scalar("select txid_status(:xid)", {{"xid", xid}}).toString();
    } catch (const AppError &) {
        throw DbError(DbError::Kind::Uncertain, error.detail());
    }
    if (status == QLatin1String("committed"))
        return;
    if (status == QLatin1String("aborted"))
        throw DbError(DbError::Kind::Disconnected, error.detail(), true);
    throw DbError(DbError::Kind::Uncertain, error.detail());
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

namespace {

bool onUserInterfaceThread()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

}

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    m_outer = connection.m_transactionDepth == 0;
    if (m_outer) {
        m_busyCursor = onUserInterfaceThread();
        if (m_busyCursor)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            connection.execute(connection.backend() == Backend::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
        } catch (...) {
            if (m_busyCursor)
                QGuiApplication::restoreOverrideCursor();
            throw;
        }
    }
    ++connection.m_transactionDepth;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::finish()
{
    m_done = true;
    --m_connection.m_transactionDepth;
    if (m_busyCursor) {
        m_busyCursor = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

void Transaction::rollback()
{
    if (m_done)
        return;
    finish();
    if (m_outer && m_connection.isOpen()) {
        try {
            m_connection.executeOnce("ROLLBACK", {});
        } catch (const AppError &) {
            // The connection is gone; the server has dropped the transaction with it.
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (!m_outer) {
        finish();
        return;
    }
    // Which transaction to ask the server about, should COMMIT lose the connection.
    QVariant xid;
    if (m_connection.backend() == Backend::PostgreSQL)
        xid = m_connection.scalar("select txid_current_if_assigned()");
    try {
        m_connection.execute("COMMIT");
    } catch (const DbError &error) {
        if (m_connection.backend() != Backend::PostgreSQL || error.kind() != DbError::Kind::Disconnected)
            throw;
        finish();
        m_connection.settleLostCommit(xid, error);
        return;
    }
    finish();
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
