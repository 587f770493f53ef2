#include "platform/db/backgroundquery.h"

#include "platform/db/connection.h"

#include <QMutex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QWaitCondition>

#include <optional>

// The thread: waits for the latest job, runs it on its own connection (opened
// at the first job, kept for the next ones), posts the outcome back.
class BackgroundQuery::Worker : public QThread
{
public:
    Worker(const Connection &like, BackgroundQuery *owner)
        : m_like(like)
        , m_owner(owner)
    {
    }

    ~Worker() override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stop = true;
            m_job.reset();
        }
        m_wake.wakeAll();
        wait();
    }

    void post(quint64 ticket, const QString &sql, const QVariantMap &parameters)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_job = Job{ticket, sql, parameters};
        }
        m_wake.wakeAll();
        if (!isRunning())
            start();
    }

    void drop()
    {
        QMutexLocker lock(&m_mutex);
        m_job.reset();
    }

    // The outcome of the job `ticket`, once it has run.
    Outcome waitFor(quint64 ticket)
    {
        QMutexLocker lock(&m_mutex);
        while (m_done.ticket != ticket)
            m_finished.wait(&m_mutex);
        return m_done;
    }

protected:
    void run() override
    {
        static QAtomicInt serial;
        Connection db(QStringLiteral("background%1").arg(serial.fetchAndAddRelaxed(1)));
        for (;;) {
            Job job;
            {
                QMutexLocker lock(&m_mutex);
                while (!m_job && !m_stop)
                    m_wake.wait(&m_mutex);
                if (m_stop)
                    return;
                job = std::move(*m_job);
                m_job.reset();
            }
            Outcome outcome{job.ticket, {}, {}};
            try {
                if (!db.isOpen())
                    db.openLike(m_like);
                QSqlQuery query = db.run(job.sql, job.parameters);
                if (query.next())
                    for (int i = 0; i < query.record().count(); ++i)
                        outcome.row.append(query.value(i));
            } catch (const AppError &failure) {
                outcome.error = failure;
            }
            {
                QMutexLocker lock(&m_mutex);
                m_done = outcome;
            }
            m_finished.wakeAll();
            QMetaObject::invokeMethod(m_owner, [owner = m_owner, outcome] { owner->deliver(outcome); },
                                      Qt::QueuedConnection);
        }
    }

private:
    struct Job
    {
        quint64 ticket = 0;
        QString sql;
        QVariantMap parameters;
    };

    const Connection &m_like;
    BackgroundQuery *m_owner;
    QMutex m_mutex;
    QWaitCondition m_wake, m_finished;
    std::optional<Job> m_job;
    Outcome m_done;     // of the last job run
    bool m_stop = false;
};

BackgroundQuery::BackgroundQuery(const Connection &like, QObject *parent)
    : QObject(parent)
    , m_worker(std::make_unique<Worker>(like, this))
{
}

// The worker goes first (it waits for its statement), then what it posted
// back dies with this object unread.
BackgroundQuery::~BackgroundQuery()
{
    m_worker.reset();
}

void BackgroundQuery::run(const QString &sql, const QVariantMap &parameters, Done done, Failed failed)
{
    m_done = std::move(done);
    m_failed = std::move(failed);
    m_pending = true;
    m_worker->post(++m_ticket, sql, parameters);
}

void BackgroundQuery::finish()
{
    if (m_pending)
        deliver(m_worker->waitFor(m_ticket));
}

void BackgroundQuery::cancel()
{
    ++m_ticket;
    m_pending = false;
    m_worker->drop();
}

// Called twice for an outcome that finish() took: the second time it is not pending.
void BackgroundQuery::deliver(const Outcome &outcome)
{
    if (outcome.ticket != m_ticket || !m_pending)
        return;
    m_pending = false;
    // Taken out first: the callback may start the next run.
    const Done done = std::move(m_done);
    const Failed failed = std::move(m_failed);
    if (outcome.error)
        failed(*outcome.error);
    else
        done(outcome.row);
}
