#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Another PC on the shared database: it runs a statement in a transaction of
// its own and holds that transaction open for a while before it commits, so
// that what the test does next races with it. The constructor returns once
// the statement has run.
class OtherPcCommit
{
public:
    explicit OtherPcCommit(const QString &sql, int holdMilliseconds = 400);
    ~OtherPcCommit();

    // Waits for the commit; the other PC's error, or "" when it had none.
    QString finish();

private:
    std::thread m_thread;
    std::atomic<bool> m_ran = false;
    QString m_error;
};

class Connection;

// Another PC holding a lock that keeps every other connection from reading
// `table` until it is released or goes: on SQLite the whole file, by an
// exclusive transaction; on PostgreSQL the table, in access exclusive mode.
// It reaches the database of `like` (the shared one by default) on a
// connection of its own, which closing `like` leaves alone.
class OtherPcLock
{
public:
    explicit OtherPcLock(const QString &table);
    OtherPcLock(const Connection &like, const QString &table);
    ~OtherPcLock();
    OtherPcLock(const OtherPcLock &) = delete;
    OtherPcLock &operator=(const OtherPcLock &) = delete;

    // Returns once a statement of a worker's connection waits for this lock,
    // as the database shows it (on PostgreSQL a lock wait of
    // pg_stat_activity, on SQLite a worker's busy handler called since the
    // lock was taken); false if none came to wait.
    bool awaitWorkerWaiting();
    // Whether its transaction, and with it the lock, still stands.
    bool holds();
    void release();

private:
    std::unique_ptr<Connection> m_db;
    int m_lockWaitsBefore = 0;
};

// PCs queueing for a lock a third PC holds, released in the order they came,
// as the server hands a held row on: the holder locks with `lockSql` in an
// open transaction ("for update" on PostgreSQL; on SQLite it holds the whole
// file by its write transaction and `lockSql` may be empty). Each PC works
// on a connection and thread of its own; join() returns only once the
// database shows it waiting (on PostgreSQL a lock wait of pg_stat_activity,
// on SQLite its busy handler called), so the order is the server's, never a
// guess from a sleep. On SQLite a PC waits until the one before it is done.
class LockQueue
{
public:
    explicit LockQueue(const QString &lockSql);
    ~LockQueue();
    LockQueue(const LockQueue &) = delete;
    LockQueue &operator=(const LockQueue &) = delete;

    // Starts `work` as the next PC; it answers what came of it ("error: " and
    // the message when it threw).
    void join(const std::function<QString(Connection &db)> &work);
    // The holder commits; each PC's answer, in queue order, once all are done.
    QStringList release();

    // One PC in the queue (named here for the database's wait callback).
    struct Pc;

private:
    struct Holder;
    std::unique_ptr<Holder> m_holder;
    std::vector<std::unique_ptr<Pc>> m_pcs;
};
