#pragma once

#include "platform/base/apperror.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <any>
#include <functional>
#include <optional>

class Connection;
class QSqlQuery;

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
// A run() or read() supersedes the one before it: only the latest one's
// outcome is handed on, and one still waiting is dropped unread. cancel()
// drops what is pending and cancels its statement if it is under way; nothing
// arrives after the object is gone.
class BackgroundQuery : public QObject
{
public:
    using Done = std::function<void(const QVariantList &row)>;   // empty when the select gave no row
    using Failed = std::function<void(const AppError &error)>;
    // Reads the rows of a read() on the worker thread and builds from them
    // what is handed on; it may touch nothing of the user-interface thread.
    using Reader = std::function<std::any(QSqlQuery &query)>;
    using Built = std::function<void(const std::any &result)>;

    explicit BackgroundQuery(const Connection &like, QObject *parent = nullptr);
    ~BackgroundQuery() override;

    void run(const QString &sql, const QVariantMap &parameters, Done done, Failed failed);
    // The same for many rows: `reader` goes over them on the worker thread.
    void read(const QString &sql, const QVariantMap &parameters, Reader reader, Built done, Failed failed);
    // Waits for what is pending and hands it on now: before this PC changes
    // what the pending figure is being worked out from.
    void finish();
    void cancel();
    bool isPending() const { return m_pending; }
    const Connection &like() const { return m_like; }

private:
    class Worker;
    struct Outcome
    {
        quint64 ticket = 0;
        std::any result;
        std::optional<AppError> error;
        bool stopped = false;   // the connection closed under it: nothing to tell
    };
    void deliver(const Outcome &outcome);

    const Connection &m_like;
    Worker *m_worker;
    quint64 m_ticket = 0;
    bool m_pending = false;
    Built m_done;
    Failed m_failed;
};
