#pragma once

#include "platform/base/numbertext.h"
#include "platform/db/schema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DbError;
struct pg_result;

enum class Backend { SQLite, PostgreSQL };

// How long a statement waits for a lock another connection holds before it
// gives up with "数据库正忙": PostgreSQL's lock_timeout, and on SQLite the
// program's busy handler of every connection.
constexpr int LockWaitSeconds = 5;

// How long closing a connection waits for the workers' connections opened
// like it to be closed by their workers. Their statement is cancelled at
// once, so only a worker that does not end makes the close wait that long.
constexpr int WorkerStopMilliseconds = 2000;

// The [database] section of the settings file: how the shared business
// database is reached. No password is compiled in.
struct DatabaseSettings
{
    QString driver = "sqlite";           // "sqlite" or "postgresql"
    QString file = "dat/sbzldb.db";      // SQLite: relative to the program folder
    int port = 10361;
    QString database = "sbzldb";
    QString user = "sa";
    QString password;                    // empty: PGPASSWORD or ~/.pgpass

    static DatabaseSettings fromIniFile(const QString &iniFileName);
    bool embedded() const { return driver != "postgresql"; }
    // The embedded database's file, a relative name taken in the program folder.
    QString sqliteFile() const;
};

// One named database connection. Statements run through prepare() so that the
// text written for the original server runs on either backend; values travel
// only as bound parameters. Every failure throws AppError; a statement the
// database refused throws DbError.
//
// A connection that turns out lost (the server restarted, the file vanished)
// is taken up again once, outside a transaction, before the next statement or
// when a statement fails on it: a read then runs again, a change only where
// it cannot have been stored before (SQLite refuses a change whole). A change
// that may have reached the server is reported (DbError::Kind::Uncertain),
// never sent twice. Inside a transaction the loss ends the transaction, and
// the unit of work may run again (DbError::retryable()).
class Connection
{
public:
    explicit Connection(const QString &name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // A missing file is an error unless mayCreate (only the store set-up creates files).
    void openSqlite(const QString &fileName, bool mayCreate = false);
    void openPostgres(const QString &host, int port, const QString &database,
                      const QString &user, const QString &password);
    // The shared database as the settings describe it; `server` is the host typed at login.
    void openShared(const DatabaseSettings &settings, const QString &server);
    // The same database as `other`, on a connection of its own; may be called
    // on another thread than the one `other` belongs to (a worker's
    // connection). Closing `other` stops it: `stopping` is called on the
    // closing thread, so that the worker closes this connection; a statement
    // running on it is cancelled, and every statement after throws AppError.
    void openLike(const Connection &other, std::function<void()> stopping = {});
    // Closes on purpose: a closed connection is not taken up again. The
    // workers' connections opened like this one are stopped first, and the
    // close waits (within WorkerStopMilliseconds) until their workers have
    // closed them: nothing reads on after the program or its login ends.
    void close();
    // On a worker's connection, from any thread: cancels the statement
    // running on it (the library's interrupt on SQLite, a cancel request on
    // PostgreSQL), also one waiting for another connection's lock; the
    // statement throws, a lock wait given up as DbError::Kind::Cancelled.
    void cancelStatement() const;
    // On a worker's connection, from any thread: cancels its statement, and
    // every statement after throws AppError, until it is opened again.
    void stop();
    bool isOpen() const;

    // How a lost connection is taken up again, in place of opening it as it
    // was opened: `recover` opens it or throws AppError. With `scratch`, what
    // the store held is this PC's scratch, so any statement may run again on
    // what `recover` made.
    void setRecovery(std::function<void(Connection &)> recover, bool scratch = false);

    const QString &name() const { return m_name; }
    Backend backend() const { return m_backend; }
    // New at every open of a database (a login, a connection taken up
    // again): what was read before may be of another database.
    quint64 session() const { return m_session; }
    QSqlDatabase database() const;

    // The statement as this backend spells it.
    QString prepare(const QString &sql) const;
    // The least text above every text that starts with `prefix` in the order
    // of the program's text columns and their indexes (citext under ICU on
    // PostgreSQL, NOCASE on SQLite), in any letter case: `column >= prefix and
    // column < prefixRangeEnd(prefix)` is a range of the column's index that
    // holds every such value. It may hold others too (the same letters in
    // another width or accent), so a like keeps the range exact. Left above
    // it is only a text going on with that highest character itself (a
    // noncharacter, never typed).
    QString prefixRangeEnd(const QString &prefix) const;
    // Within a transaction: keeps other connections from changing the table
    // (and from taking this lock) until it ends, while they may still read it.
    void lockTable(const QString &table) const;
    // A parameter value in the canonical form of this backend (dates, booleans),
    // for a column of `kind` when the statement shows which column it meets.
    QVariant bindable(const QVariant &value, std::optional<Schema::Kind> kind = std::nullopt) const;

    // Runs a statement with named parameters (":name" in the text); returns the active query.
    QSqlQuery run(const QString &sql, const QVariantMap &parameters = {}) const;
    // Runs a statement that returns no rows; returns the rows affected.
    int execute(const QString &sql, const QVariantMap &parameters = {}) const;
    // Runs a select prepared once while the connection is open, as execute()
    // keeps its statements, and hands each row to `row`: for the same small
    // select run once per document of a long command. The rows are read up
    // here; `row` may run other statements, but not this one.
    void eachRow(const QString &sql, const QVariantMap &parameters,
                 const std::function<void(const QSqlQuery &)> &row) const;
    // A select that locks the rows it reads until the transaction ends:
    // "for update" on PostgreSQL; SQLite's write transaction holds the whole
    // file already.
    QString forUpdate(const QString &select) const;
    // The first column of the first row, or a null QVariant.
    QVariant scalar(const QString &sql, const QVariantMap &parameters = {}) const;

    bool inTransaction() const { return m_transactionDepth > 0; }

private:
    friend class Transaction;
    struct Prepared;
    // The statement kept prepared for `sql`; null for one without parameters.
    Prepared *kept(const QString &sql) const;
    struct Opened
    {
        QString driver, host, database, user, password, options;
        int port = -1;
    };

    void opened(const QSqlDatabase &db);
    void newSession();
    void dropDatabase();
    // A worker's connection: how it is cancelled, once its database is open.
    void linkHandle(const QSqlDatabase &db);
    // Stops the workers' connections opened like this one and waits for them.
    void stopWorkers();
    // On a worker's connection, before each statement: throws once it is
    // stopped, and waits while a test holds the workers back.
    void passWorkerGate() const;
    // On a worker's connection: whether the statement under way was
    // cancelled (or the connection stopped) since it began.
    bool cancelledSinceStart() const;
    // SQLite's busy handler on every connection: waits for another
    // connection's lock in short steps up to LockWaitSeconds, and gives up at
    // once when a worker's statement is cancelled meanwhile (the library's
    // interrupt does not reach a statement waiting there).
    static int waitForLock(void *connection, int attempts);
    void waitForLocksOn(const QSqlDatabase &db);
    // Outside a transaction: takes up a connection found lost before a statement goes out on it.
    void checkBeforeStatement();
    bool isLost(const DbError &error) const;
    // Takes the connection up again once; throws DbError (Disconnected) or AppError.
    void recover();
    // Runs `statement` under the rules above.
    template<typename Result, typename Statement>
    Result guarded(const QString &sql, Statement statement) const;
    QSqlQuery runOnce(const QString &sql, const QVariantMap &parameters) const;
    int executeOnce(const QString &sql, const QVariantMap &parameters) const;
    // After COMMIT failed with the connection: whether transaction `xid` was stored.
    void settleLostCommit(const QVariant &xid, const DbError &error);

    QString m_name;
    Backend m_backend = Backend::SQLite;
    int m_transactionDepth = 0;
    std::optional<Opened> m_opened;   // while open, or lost without being closed
    std::function<void(Connection &)> m_recover;
    bool m_scratch = false;
    quint64 m_session = 0;
    bool m_worker = false;                // opened by openLike, until closed
    std::atomic<bool> m_stopped = false;  // a worker's, since the connection it was opened like closed
    mutable int m_cancelsAtStart = 0;     // a worker's cancels when its statement began
    mutable bool m_lockWaitCancelled = false;   // its statement's lock wait given up for a cancel
    mutable std::chrono::steady_clock::time_point m_lockWaitBegan;
    // What execute() ran with parameters, prepared once while the connection
    // is open: a document's save runs the same few statements for every line.
    mutable QHash<QString, std::shared_ptr<Prepared>> m_prepared;
};

// Holds the statements of the workers' connections (openLike) before they
// run, until released or until the connection they were opened like closes:
// a test closes a window or the program while its worker is provably still
// reading.
class WorkerGate
{
public:
    static void hold();
    static void release();
    static int waiting();   // statements held now
    // How many statements of workers' connections have begun to wait for
    // another connection's lock on SQLite (a server shows its own lock waits).
    static int lockWaitsBegun();
};

// Begins on construction, rolls back on unwind unless committed. Nested guards
// join the outer transaction. SQLite takes its write lock at once (BEGIN IMMEDIATE).
// The outer guard shows the busy cursor on the user-interface thread while it
// lasts: it may wait up to LockWaitSeconds for another PC's lock. When COMMIT
// loses the connection, the server is asked whether the transaction was
// stored: commit() returns if it was, throws a retryable DbError if it was
// not, and DbError::Kind::Uncertain when nobody can tell.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    // Rolls back now rather than when the guard goes (for what must follow
    // the rollback); nothing once committed.
    void rollback();

private:
    void finish();

    Connection &m_connection;
    bool m_outer = false;
    bool m_done = false;
    bool m_busyCursor = false;
};

// Inserts many rows into one table, a few hundred values at a time in one
// statement of many rows, so that a few thousand lines take a few dozen
// statements instead of one each (on SQLite through the library's own
// statement, prepared once). Values are given in the order of `columns` and
// bound as Connection::bindable binds them for the column's kind; a value
// stays set for the next row until it is set again, and is converted and
// bound again only when it differs. Run it inside a transaction; finish()
// writes what is left.
//     RowInserter lines(db, "dd_ckbd", {"xsdh", "spbh", "sl"});
//     lines.set(0, number);          // the same on every line
//     for (...) {
//         lines.set(1, code);
//         lines.set(2, 1);
//         lines.addRow();
//     }
//     lines.finish();
// `onConflict` ends every statement (" on conflict (spbh) do update set ..."):
// a key given twice among the rows of one statement is the caller's to avoid.
// On PostgreSQL the statement takes a few thousand rows, one array per column.
class RowInserter
{
public:
    RowInserter(const Connection &connection, const QString &table, const QStringList &columns,
                const QString &onConflict = {});
    ~RowInserter();
    RowInserter(const RowInserter &) = delete;
    RowInserter &operator=(const RowInserter &) = delete;
    void set(qsizetype column, const QVariant &value);
    // The column's value as bound: what the table holds.
    const QVariant &bound(qsizetype column) const { return m_lastBound.at(column); }
    // Adds a row of the values set, written with the rows after it.
    void addRow();
    // Sets every column and adds the row.
    void add(const QVariantList &values);
    void finish();

private:
    class SqliteInsert;
    struct SqliteRows;
    void write(qsizetype rows);
    void writeSqlite(SqliteInsert &insert);
    void writeArrays(qsizetype rows);

    const Connection &m_connection;
    QString m_table;
    QStringList m_columns;
    QString m_onConflict;
    QList<std::optional<Schema::Kind>> m_kinds;
    qsizetype m_chunk;                 // rows per full statement
    QSqlQuery m_full;                  // prepared on the first full chunk
    // On PostgreSQL each column's declared type: the rows are bound as one
    // array per column, unnested by the one statement.
    QStringList m_serverTypes;
    bool m_fullPrepared = false;
    // On SQLite through the library: binding through Qt costs more than
    // SQLite's insert.
    std::unique_ptr<SqliteRows> m_sqlite;
    QVariantList m_pending;            // elsewhere the values of the rows not yet written
    // Per column the value set and its bound form: the lines of one document
    // repeat its number and date, whose conversion costs more than the insert.
    QVariantList m_lastGiven, m_lastBound;
};

// Reads the rows of one select forward, for a command that takes thousands
// of them and keeps none of the query: on SQLite through the library's own
// statement (Qt's driver converts every text twice and copies each row
// before it is read), elsewhere through Connection::run, on PostgreSQL
// reading libpq's row itself (Qt's driver makes a QVariant of every value).
// For text and number columns: a date or a flag would read as the server
// writes it.
//     RowReader goods(db, "select spbh,dj from dd_mxb where khmc= :khmc", {{"khmc", name}});
//     while (goods.next())
//         use(goods.text(0), goods.number(1));
class RowReader
{
public:
    RowReader(const Connection &connection, const QString &sql, const QVariantMap &parameters = {});
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;
    bool next();
    QString text(int column) const;    // NULL reads ""
    double number(int column) const;   // NULL and non-numbers read 0

private:
    struct SqliteStatement;
    std::unique_ptr<SqliteStatement> m_sqlite;
    QSqlQuery m_query;
    // On PostgreSQL the row read, owned by m_query, and its place in that result.
    const pg_result *m_row = nullptr;
    int m_rowIndex = 0;
};

// How often a unit of work runs before a busy database is reported.
constexpr int RetryAttempts = 3;
// Runs `work` in one transaction on `db` and commits. When the database is
// busy (a busy SQLite file, a deadlock, a serialization failure) or the
// connection was lost before the commit, everything is rolled back and `work`
// runs again, a few times; a lock that was waited for until LockWaitSeconds
// ran out is not waited for again. What still fails throws
// DbError, whose message tells the operator in Chinese. `work` therefore reads
// what it needs inside and changes nothing outside the database. Inside a
// caller's transaction it runs once, in it: the caller's unit retries whole.
//     RunInTransaction(db, [&] {
//         db.execute("update dd_ckhzb set sfzdrk= :s where xsdh= :x", {...});
//         StockRows::addIfPresent(db, spbh, ckmc, sl);
//     });
void RunInTransaction(Connection &db, const std::function<void()> &work);
// The pause before another attempt, longer after each.
void PauseBeforeRetry(int attempt);

namespace Sql {
// Canonical stored form of a date/time: "yyyy-MM-dd HH:mm:ss".
QString canonicalDateTime(const QDateTime &moment);
// A QDate, QDateTime or "yyyy-mm-dd[ hh:nn:ss]" text as a date/time; invalid otherwise.
QDateTime toDateTime(const QVariant &value);
// The kind of the column each named parameter meets (lower-cased name):
// inserted into, assigned, compared with, between or in a list. Parameters
// met otherwise are absent.
QHash<QString, Schema::Kind> parameterKinds(const QString &sql);
// The kind parameterKinds gave the named parameter, if any.
std::optional<Schema::Kind> kindOf(const QHash<QString, Schema::Kind> &kinds, const QString &parameter);
// A value for a text column: an empty text, never NULL (a null QString binds as NULL).
inline QString text(const QString &value) { return value.isNull() ? QString("") : value; }
// The aggregate of the exact sum of a number column or expression holding at
// most `decimals` decimals, or of the products of two such, in whole units of
// the last decimal (of both factors' decimals together), NULL without rows:
// numeric on PostgreSQL, on SQLite the 128-bit aggregate exactsum of the
// program's connections. Nothing is cast to 64 bits on the way.
QString unitsSum(const QString &expression, int decimals);
QString unitsSum(const QString &factor, int factorDecimals, const QString &other, int otherDecimals);
// The same as text, for both backends.
QString exactSum(const QString &expression, int decimals = StoredDecimals);
QString exactSum(const QString &factor, int factorDecimals, const QString &other, int otherDecimals);
// A sum read back from exactSum's text: AppError when it is no whole number.
Decimal sumOf(const QVariant &unitsSum, int decimals = StoredDecimals);
}
