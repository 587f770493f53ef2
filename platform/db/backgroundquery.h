#pragma once

#include "platform/base/apperror.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class Connection;

// Works out one row (a list's totals) on a worker thread, over a connection
// of its own opened like the given one, and hands it to the user-interface
// thread: a window shows its list at once and the figure when it comes,
// without being held while the database adds up every row.
//
// Every BackgroundQuery of the program shares one worker, which keeps its
// connection from one query to the next: a new server session costs more
// than the totals. The connection goes when the one it was opened like
// closes (the program ends, a login opens it again), and is opened again by
// the next query.
//
// A run() supersedes the one before it: only the latest one's outcome is
// handed on, and a run still waiting is dropped unread. cancel() drops what
// is pending and cancels its statement if it is under way; nothing arrives
// after the object is gone.
class BackgroundQuery : public QObject
{
public:
    using Done = std::function<void(const QVariantList &row)>;   // empty when the select gave no row
    using Failed = std::function<void(const AppError &error)>;

    explicit BackgroundQuery(const Connection &like, QObject *parent = nullptr);
    ~BackgroundQuery() override;

    void run(const QString &sql, const QVariantMap &parameters, Done done, Failed failed);
    // Waits for what is pending and hands it on now: before this PC changes
    // what the pending figure is being worked out from.
    void finish();
    void cancel();
    bool isPending() const { return m_pending; }

private:
    class Worker;
    struct Outcome
    {
        quint64 ticket = 0;
        QVariantList row;
        std::optional<AppError> error;
        bool stopped = false;   // the connection closed under it: nothing to tell
    };
    void deliver(const Outcome &outcome);

    const Connection &m_like;
    Worker *m_worker;
    quint64 m_ticket = 0;
    bool m_pending = false;
    Done m_done;
    Failed m_failed;
};
