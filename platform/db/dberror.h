#pragma once

#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <QString>

class QSqlError;

// A statement the database refused. The operator reads what it means in
// Chinese, for a read as a read ("不能读出") and for a change as a change
// ("不能保存"); the server's own text and the statement are the detail.
class DbError : public AppError
{
public:
    enum class Kind {
        Busy,           // a busy SQLite file, a deadlock, a serialization failure, a lock not granted in time
        Duplicate,      // a unique index refused the row
        Disconnected,   // the server or the network went away, or the file did
        Uncertain,      // the connection went away while a change was being stored
        Unwritable,     // a full disk, a read-only file or folder
        Damaged,        // the file is no database or is corrupt
        TooLong,        // a value longer than the database can keep (in a column or its index)
        Missing,        // a value the table cannot do without was empty (NULL)
        Invalid,        // a value the column or one of its checks does not take, or one past what it can work out
        Cancelled,      // the statement was cancelled (a window closed, a logout, the program's end)
        Other,
    };
    // What the refused statement was to do.
    enum class Statement { Change, Read };

    // Busy is worth another attempt unless told otherwise; nothing else is.
    DbError(Kind kind, const QString &detail, Statement statement = Statement::Change);
    DbError(Kind kind, const QString &detail, bool retryable, Statement statement = Statement::Change);
    // The kind from the backend's code: SQLite's result code, PostgreSQL's SQLSTATE.
    static Kind kindOf(Backend backend, const QSqlError &error);
    // What the operator reads for a kind, said of a change or of a read.
    static QString text(Kind kind, Statement statement = Statement::Change);
    // Whether `sql` only reads (a select): what a refusal of it is said of.
    static Statement statementOf(const QString &sql);

    Kind kind() const { return m_kind; }
    Statement statement() const { return m_statement; }
    // Worth running the whole unit of work again: nothing of it stayed, and
    // another attempt may succeed.
    bool retryable() const { return m_retryable; }

private:
    Kind m_kind;
    bool m_retryable;
    Statement m_statement;
};
