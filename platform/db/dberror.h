#pragma once

#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <QString>

class QSqlError;

// A statement the database refused. The operator reads what it means in
// Chinese first; the server's own text follows only as detail.
class DbError : public AppError
{
public:
    enum class Kind {
        Busy,           // a busy SQLite file, a deadlock, a serialization failure, a lock not granted
        Duplicate,      // a unique index refused the row
        Disconnected,   // the server or the network went away
        Other,
    };

    DbError(Kind kind, const QString &detail);
    // The kind from the backend's code: SQLite's result code, PostgreSQL's SQLSTATE.
    static Kind kindOf(Backend backend, const QSqlError &error);
    // What the operator reads for a kind.
    static QString text(Kind kind);

    Kind kind() const { return m_kind; }
    // Worth running the whole unit of work again: nothing of it stayed.
    bool retryable() const { return m_kind == Kind::Busy; }
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};
