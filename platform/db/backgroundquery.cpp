#include "platform/db/backgroundquery.h"

#include "platform/db/connection.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QWaitCondition>

// The program's one thread for every BackgroundQuery: runs the jobs in turn
// on its connection, kept from one job to the next, and posts each outcome
// back to its query. The connection closes, on this thread, when the one it
// was opened like closes; the next job opens it again.
class BackgroundQuery::Worker : public QThread
{
public:
    static Worker &shared()
    {
        static Worker *worker = [] {
            auto *started = new Worker;
            started->start();
            // Ends with the application, while its database layer still stands.
            qAddPostRoutine([] {
                worker->end();
                delete worker;
            });
            return started;
        }();
        return *worker;
    }

    void attach(BackgroundQuery *owner)
    {
        QMutexLocker lock(&m_mutex);
        m_owners.insert(owner);
    }

    // The owner is gone: its jobs are dropped, its statement cancelled, and
    // nothing more is posted to it.
    void detach(BackgroundQuery *owner)
    {
        QMutexLocker lock(&m_mutex);
        m_owners.remove(owner);
        m_done.remove(owner);
        dropLocked(owner);
    }

    void post(BackgroundQuery *owner, quint64 ticket, const Connection *like, const QString &sql,
              const QVariantMap &parameters, Reader reader)
    {
        QMutexLocker lock(&m_mutex);
        m_jobs.removeIf([owner](const Job &job) { return job.owner == owner; });
        m_jobs.append({owner, ticket, like, sql, parameters, std::move(reader)});
        m_wake.wakeAll();
    }

    void drop(BackgroundQuery *owner)
    {
        QMutexLocker lock(&m_mutex);
        m_done.remove(owner);
        dropLocked(owner);
    }

    // The outcome is handed on: what it holds is let go here too.
    void taken(BackgroundQuery *owner, quint64 ticket)
    {
        QMutexLocker lock(&m_mutex);
        if (m_done.value(owner).ticket == ticket)
            m_done.remove(owner);
    }

    // The outcome of the owner's job `ticket`, once it has run.
    Outcome waitFor(BackgroundQuery *owner, quint64 ticket)
    {
        QMutexLocker lock(&m_mutex);
        while (m_done.value(owner).ticket != ticket)
            m_finished.wait(&m_mutex);
        return m_done.value(owner);
    }

protected:
    void run() override
    {
        const Connection *openedLike = nullptr;
        for (;;) {
            Job job;
            bool closeConnection = false, end = false;
            {
                QMutexLocker lock(&m_mutex);
                while (m_jobs.isEmpty() && !m_closeConnection && !m_end)
                    m_wake.wait(&m_mutex);
                closeConnection = std::exchange(m_closeConnection, false);
                end = m_end;
                if (!closeConnection && !end) {
                    job = m_jobs.takeFirst();
                    m_running = job.owner;
                }
            }
            if (closeConnection || end) {
                m_db.close();
                openedLike = nullptr;
                if (end)
                    return;
                continue;
            }
            Outcome outcome{job.ticket, {}, {}, false};
            try {
                if (!m_db.isOpen() || openedLike != job.like) {
                    m_db.openLike(*job.like, [this] {
                        QMutexLocker lock(&m_mutex);
                        m_closeConnection = true;
                        m_wake.wakeAll();
                    });
                    openedLike = job.like;
                }
                QSqlQuery query = m_db.run(job.sql, job.parameters);
                outcome.result = job.reader(query);
            } catch (const AppError &failure) {
                outcome.error = failure;
            }
            QMutexLocker lock(&m_mutex);
            m_running = nullptr;
            outcome.stopped = outcome.error && m_closeConnection;
            if (m_owners.contains(job.owner)) {
                m_done.insert(job.owner, outcome);
                QMetaObject::invokeMethod(job.owner, [owner = job.owner, outcome] { owner->deliver(outcome); },
                                          Qt::QueuedConnection);
            }
            m_finished.wakeAll();
        }
    }

private:
    struct Job
    {
        BackgroundQuery *owner = nullptr;
        quint64 ticket = 0;
        const Connection *like = nullptr;
        QString sql;
        QVariantMap parameters;
        Reader reader;
    };

    Worker()
        : m_db(QStringLiteral("background"))
    {
    }

    void end()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_end = true;
            m_jobs.clear();
            m_wake.wakeAll();
        }
        m_db.cancelStatement();
        wait();
    }

    // Under the lock: the owner's statement under way is known to be its own.
    void dropLocked(BackgroundQuery *owner)
    {
        m_jobs.removeIf([owner](const Job &job) { return job.owner == owner; });
        if (m_running == owner)
            m_db.cancelStatement();
    }

    QMutex m_mutex;
    QWaitCondition m_wake, m_finished;
    QList<Job> m_jobs;
    QSet<BackgroundQuery *> m_owners;
    QHash<BackgroundQuery *, Outcome> m_done;   // of each owner's last job run
    BackgroundQuery *m_running = nullptr;
    bool m_closeConnection = false;   // the connection it was opened like is closing
    bool m_end = false;
    Connection m_db;
};

BackgroundQuery::BackgroundQuery(const Connection &like, QObject *parent)
    : QObject(parent)
    , m_like(like)
    , m_worker(&Worker::shared())
{
    m_worker->attach(this);
}

BackgroundQuery::~BackgroundQuery()
{
    m_worker->detach(this);
}

void BackgroundQuery::run(const QString &sql, const QVariantMap &parameters, Done done, Failed failed)
{
    const auto firstRow = [](QSqlQuery &query) {
        QVariantList row;
        if (query.next())
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
        return std::any(row);
    };
    read(sql, parameters, firstRow,
         [done = std::move(done)](const std::any &result) { done(std::any_cast<const QVariantList &>(result)); },
         std::move(failed));
}

void BackgroundQuery::read(const QString &sql, const QVariantMap &parameters, Reader reader, Built done, Failed failed)
{
    m_done = std::move(done);
    m_failed = std::move(failed);
    m_pending = true;
    m_worker->post(this, ++m_ticket, &m_like, sql, parameters, std::move(reader));
}

void BackgroundQuery::finish()
{
    if (m_pending)
        deliver(m_worker->waitFor(this, m_ticket));
}

void BackgroundQuery::cancel()
{
    ++m_ticket;
    m_pending = false;
    m_worker->drop(this);
}

// Called twice for an outcome that finish() took: the second time it is not
// pending. The worker lets go of its copy either way.
void BackgroundQuery::deliver(const Outcome &outcome)
{
    m_worker->taken(this, outcome.ticket);
    if (outcome.ticket != m_ticket || !m_pending)
        return;
    m_pending = false;
    // Taken out first: the callback may start the next run.
    const Built done = std::move(m_done);
    const Failed failed = std::move(m_failed);
    if (outcome.stopped)
        return;
    if (outcome.error)
        failed(*outcome.error);
    else
        done(outcome.result);
}
