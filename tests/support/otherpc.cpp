/*
 * Plays other PCs that race with or block the code under test, each on a database connection of
 * its own. OtherPcCommit leaves a statement uncommitted for a while on a second thread,
 * OtherPcLock holds a lock from the caller's thread, and LockQueue lines up threads behind a
 * holder and lets them go in order. Waiting is read from pg_stat_activity on PostgreSQL and from
 * busy handlers on SQLite. Flags shared between threads are atomic; errors and outcomes are plain
 * strings, read only after the thread is joined.
 */
#include "otherpc.h"

#include "core/dbware.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <QSqlDriver>

#include <chrono>
#include <optional>

#include <sqlite3.h>

OtherPcCommit::OtherPcCommit(const QString &sql, int holdMilliseconds)
{
    m_thread = std::thread([this, sql, holdMilliseconds] {
        try {
            // Made, used and closed inside the thread, as a Qt database connection belongs to the
            // thread that created it.
            Connection other("racing_pc");
            other.openLike(dbhouse->adoconn);
            Transaction transaction(other);
            other.execute(sql);
            // Set while the transaction is still open, so the constructor returns with the change
            // uncommitted; by default that leaves about 400 ms for the race.
            m_ran = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMilliseconds));
            transaction.commit();
        } catch (const AppError &error) {
            m_error = error.message();
            // A failed statement must end the constructor's wait too.
            m_ran = true;
        }
    });
    while (!m_ran)
        std::this_thread::yield();
}

OtherPcCommit::~OtherPcCommit()
{
    finish();
}

QString OtherPcCommit::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_error;
}

OtherPcLock::OtherPcLock(const QString &table)
    : OtherPcLock(dbhouse->adoconn, table)
{
}

// The wait count is read before the lock is taken, so a worker that blocks on it counts as new:
// with 3 before, 4 means one came to wait.
OtherPcLock::OtherPcLock(const Connection &like, const QString &table)
    : m_db(std::make_unique<Connection>(QStringLiteral("locking_pc")))
    , m_lockWaitsBefore(WorkerGate::lockWaitsBegun())
{
    const QSqlDatabase same = like.database();
    if (like.backend() == Backend::SQLite)
        m_db->openSqlite(same.databaseName());
    else
        m_db->openPostgres(same.hostName(), same.port(), same.databaseName(), same.userName(), same.password());
    if (m_db->backend() == Backend::SQLite) {
        m_db->execute("BEGIN EXCLUSIVE");
    } else {
        // PostgreSQL takes "lock table" only inside a transaction block and keeps the lock until
        // that block ends.
        m_db->execute("BEGIN");
        m_db->execute("lock table " + table + " in access exclusive mode");
    }
}

OtherPcLock::~OtherPcLock()
{
    release();
}

bool OtherPcLock::awaitWorkerWaiting()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto waiting = [this] {
        if (m_db->backend() == Backend::SQLite)
            return WorkerGate::lockWaitsBegun() > m_lockWaitsBefore;
        // Inside its transaction the server would show the activity it read first.
        m_db->scalar("select pg_stat_clear_snapshot()");
        return m_db
                   ->scalar("select count(*) from pg_stat_activity where datname = current_database() and "
                            "wait_event_type = 'Lock'")
                   .toInt()
               > 0;
    };
    while (!waiting()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool OtherPcLock::holds()
{
    if (!m_db->isOpen())
        return false;
    if (m_db->backend() == Backend::SQLite) {
        const QVariant handle = m_db->database().driver()->handle();
        // Autocommit is off while a transaction is open. The QVariant holds the sqlite3 pointer
        // itself, so constData() is a pointer to that pointer.
        return !sqlite3_get_autocommit(*static_cast<sqlite3 *const *>(handle.constData()));
    }
    return m_db->scalar("select count(*) from pg_locks where pid = pg_backend_pid() and "
                        "mode = 'AccessExclusiveLock' and granted").toInt() > 0;
}

void OtherPcLock::release()
{
    if (m_db->isOpen())
        m_db->execute("ROLLBACK");
    m_db->close();
}

// The order of the members matters: the transaction is destroyed before the connection it runs on.
struct LockQueue::Holder
{
    Connection db{QStringLiteral("lock_holder")};
    std::optional<Transaction> transaction;
};

struct LockQueue::Pc
{
    std::thread thread;
    std::atomic<bool> waiting = false;
    std::atomic<bool> done = false;
    QString outcome;
    // Stays valid as the queue grows: the vector moves its unique_ptrs, not the Pc objects.
    const Pc *before = nullptr;
};

namespace {

constexpr auto QueueTimeout = std::chrono::seconds(20);

// SQLite's busy handler of a queued PC: it marks the PC waiting and lets it
// try again only once the PC before it is done, as a server's lock queue would.
int waitInTurn(void *pc, int)
{
    auto *queued = static_cast<LockQueue::Pc *>(pc);
    queued->waiting = true;
    const auto deadline = std::chrono::steady_clock::now() + QueueTimeout;
    do
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (queued->before && !queued->before->done && std::chrono::steady_clock::now() < deadline);
    // 1 makes SQLite try the lock again, 0 makes the statement fail as busy. The first PC has
    // nobody before it, so it retries about every millisecond.
    return std::chrono::steady_clock::now() < deadline ? 1 : 0;
}

int lockWaits()
{
    return dbhouse->adoconn
        .scalar("select count(*) from pg_stat_activity where datname = current_database() and wait_event_type = 'Lock'")
        .toInt();
}

}

LockQueue::LockQueue(const QString &lockSql)
    : m_holder(std::make_unique<Holder>())
{
    m_holder->db.openLike(dbhouse->adoconn);
    m_holder->transaction.emplace(m_holder->db);
    if (!lockSql.isEmpty())
        m_holder->db.run(lockSql);
}

LockQueue::~LockQueue()
{
    try {
        release();
    } catch (const AppError &) {
        // The test has failed already; the PCs are joined all the same.
        for (const auto &pc : m_pcs)
            if (pc->thread.joinable())
                pc->thread.join();
    }
}

void LockQueue::join(const std::function<QString(Connection &db)> &work)
{
    // Qt's connection names are global to the process, so the count runs on across queues.
    static std::atomic<int> serial = 0;
    auto pc = std::make_unique<Pc>();
    pc->before = m_pcs.empty() ? nullptr : m_pcs.back().get();
    Pc *queued = pc.get();
    const int name = ++serial;
    queued->thread = std::thread([queued, work, name] {
        try {
            Connection db(QStringLiteral("queued_pc_%1").arg(name));
            db.openLike(dbhouse->adoconn);
            if (db.backend() == Backend::SQLite) {
                const QVariant handle = db.database().driver()->handle();
                sqlite3_busy_handler(*static_cast<sqlite3 *const *>(handle.constData()), waitInTurn, queued);
            }
            queued->outcome = work(db);
        } catch (const AppError &error) {
            queued->outcome = "error: " + error.message();
        }
        // The connection went at the end of the try block, so the next PC's turn comes only after
        // this one has let go of the database.
        queued->done = true;
    });
    m_pcs.push_back(std::move(pc));
    const bool server = dbhouse->adoconn.backend() == Backend::PostgreSQL;
    const auto deadline = std::chrono::steady_clock::now() + QueueTimeout;
    // The new PC is already in m_pcs: the third to join needs three lock waits on PostgreSQL. A PC
    // that finishes without waiting ends the loop too.
    while (!queued->done && std::chrono::steady_clock::now() < deadline
           && !(server ? lockWaits() >= int(m_pcs.size()) : queued->waiting.load()))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

QStringList LockQueue::release()
{
    // A second call, such as the destructor's after the test's, finds no transaction and only
    // collects the outcomes.
    if (m_holder->transaction) {
        // Ended also when the commit fails, so that the queued PCs go on.
        struct End
        {
            std::optional<Transaction> &transaction;
            ~End() { transaction.reset(); }
        } end{m_holder->transaction};
        m_holder->transaction->commit();
    }
    QStringList outcomes;
    for (const auto &pc : m_pcs) {
        if (pc->thread.joinable())
            pc->thread.join();
        outcomes << pc->outcome;
    }
    return outcomes;
}
