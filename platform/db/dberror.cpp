/*
 * Sorts a failed SQL statement into a kind the program can act on and gives the operator's text
 * for it. kindOf reads the backend's native code and statementOf reads the SQL; a caller passes
 * both results to a constructor, which picks the text and sets whether a retry is worthwhile.
 * kindOf never returns Uncertain: whoever knows that a change was being stored has to choose it.
 */
#include "platform/db/dberror.h"

#include <QRegularExpression>
#include <QSqlError>

DbError::DbError(Kind kind, const QString &detail, Statement statement)
    : DbError(kind, detail, kind == Kind::Busy, statement)
{
}

// Takes the retry flag apart from the kind, so a Busy error can be marked as not worth repeating.
// text is static and can therefore run before the members are set.
DbError::DbError(Kind kind, const QString &detail, bool retryable, Statement statement)
    : AppError(text(kind, statement), detail)
    , m_kind(kind)
    , m_retryable(retryable)
    , m_statement(statement)
{
}

DbError::Statement DbError::statementOf(const QString &sql)
{
    // A select that locks what it reads belongs to the change it is part of.
    static const QRegularExpression reading(R"(^[\s(]*(select|with|values|show|explain)\b)",
                                            QRegularExpression::CaseInsensitiveOption);
    // Whole words are matched anywhere in the statement, so "with x as (...) insert into t" is a
    // change, while a column named update_time does not count. A word inside a quoted value counts
    // too, which makes the statement a change.
    static const QRegularExpression changing(R"(\b(insert|update|delete|into)\b)",
                                             QRegularExpression::CaseInsensitiveOption);
    // Whatever does not begin like a read, an empty string included, is taken as a change.
    return reading.match(sql).hasMatch() && !changing.match(sql).hasMatch() ? Statement::Read : Statement::Change;
}

DbError::Kind DbError::kindOf(Backend backend, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // SQLite's result code, plain or extended (the primary code is the low byte).
    if (backend == Backend::SQLite) {
        // An extended code carries the primary one in its low byte: 1299 is 5 * 256 + 19, so it
        // lands in case 19. A code that is no number becomes 0 and ends as Other.
        const int extended = code.toInt();
        switch (extended & 0xff) {
        case 5:    // SQLITE_BUSY
        case 6:    // SQLITE_LOCKED
            return Kind::Busy;
        case 9:    // SQLITE_INTERRUPT
            return Kind::Cancelled;
        case 19:   // SQLITE_CONSTRAINT; a trigger's own refusal stays Other
            if (extended == 1299)   // SQLITE_CONSTRAINT_NOTNULL
                return Kind::Missing;
            if (extended == 275)    // SQLITE_CONSTRAINT_CHECK
                return Kind::Invalid;
            // Here the message decides, since SQLite's text for a broken unique index or primary
            // key says UNIQUE. Other constraints, such as foreign keys, stay Other.
            return error.databaseText().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive) ? Kind::Duplicate
                                                                                                 : Kind::Other;
        case 18:   // SQLITE_TOOBIG
            return Kind::TooLong;
        case 20:   // SQLITE_MISMATCH
            return Kind::Invalid;
        case 8:    // SQLITE_READONLY; the file was removed or replaced under the open connection
            // 1032 is 4 * 256 + 8, an extended form of code 8; the remaining forms mean that the
            // file cannot be written.
            return extended == 1032 ? Kind::Disconnected : Kind::Unwritable;
        case 3:    // SQLITE_PERM
        case 10:   // SQLITE_IOERR
        case 13:   // SQLITE_FULL
        case 14:   // SQLITE_CANTOPEN
            return Kind::Unwritable;
        case 11:   // SQLITE_CORRUPT
        case 26:   // SQLITE_NOTADB
            return Kind::Damaged;
        default:
            return Kind::Other;
        }
    }
    // PostgreSQL's SQLSTATE.
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return Kind::Busy;
    if (code == QLatin1String("23505"))
        return Kind::Duplicate;
    if (code == QLatin1String("57014"))   // query_canceled
        return Kind::Cancelled;
    // A value too long for a varchar, or for the index that keeps a column unique.
    if (code == QLatin1String("22001") || code == QLatin1String("54000"))
        return Kind::TooLong;
    if (code == QLatin1String("23502"))
        return Kind::Missing;
    // The rest of class 22 is tested after 22001, which would otherwise be reported as Invalid
    // instead of TooLong.
    if (code.startsWith(QLatin1String("22")) || code == QLatin1String("23514"))
        return Kind::Invalid;
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return Kind::Disconnected;
    if (code == QLatin1String("53100") || code == QLatin1String("25006"))
        return Kind::Unwritable;
    if (code == QLatin1String("XX001") || code == QLatin1String("XX002"))
        return Kind::Damaged;
    // A connection that was never made has no SQLSTATE from the server, so Qt's error type
    // decides.
    if (code.isEmpty() && error.type() == QSqlError::ConnectionError)
        return Kind::Disconnected;
    return Kind::Other;
}

QString DbError::text(Kind kind, Statement statement)
{
    if (statement == Statement::Read) {
        // There is no default label, so a compiler that warns about unhandled enumerators points
        // here when a Kind is added.
        switch (kind) {
        case Kind::Busy:
            return QStringLiteral("数据库正忙，暂时不能读出数据，请稍后再试！");
        case Kind::Disconnected:
        case Kind::Uncertain:   // a read stores nothing
            // The default argument makes this the change wording, which fits a read as well; the
            // call goes one level deep because it takes the other branch.
            return text(Kind::Disconnected);
        case Kind::Unwritable:
            return QStringLiteral("数据库无法读出数据，请检查磁盘空间和数据文件夹的权限！");
        case Kind::Damaged:
            return text(Kind::Damaged);
        case Kind::TooLong:
            return QStringLiteral("有一项查询内容太长，超出了数据库能处理的长度，不能读出数据！");
        case Kind::Invalid:
            return QStringLiteral("有一项数值超出了数据库能计算的范围或格式不对，不能读出或统计！");
        case Kind::Cancelled:
            return QStringLiteral("查询已取消！");
        // These kinds concern storing a row, so a read that reports one gets the general query
        // text below.
        case Kind::Duplicate:
        case Kind::Missing:
        case Kind::Other:
            break;
        }
        return QStringLiteral("数据库查询失败，不能读出数据！");
    }
    switch (kind) {
    case Kind::Busy:
        return QStringLiteral("数据库正忙，请稍后再试！");
    case Kind::Duplicate:
        return QStringLiteral("数据库中已有相同编号的记录，不能重复保存！");
    case Kind::Disconnected:
        return QStringLiteral("与数据库的连接已断开，请检查网络或数据库服务器后再试！");
    case Kind::Uncertain:
        return QStringLiteral("保存时与数据库的连接断开了，不能确定刚才的修改是否已保存，请查询核对后再操作！");
    case Kind::Unwritable:
        return QStringLiteral("数据库无法写入，请检查磁盘空间和数据文件夹的写入权限！");
    case Kind::Damaged:
        return QStringLiteral("数据库文件已损坏，不能读写！");
    case Kind::TooLong:
        return QStringLiteral("有一项内容太长，超出了数据库能保存的长度，不能保存！");
    case Kind::Missing:
        return QStringLiteral("有一项必须有的内容是空的，数据库不能保存！");
    case Kind::Invalid:
        return QStringLiteral("有一项内容的格式或数值不符合数据库的要求，不能保存！");
    case Kind::Cancelled:
        return QStringLiteral("操作已取消！");
    case Kind::Other:
        break;
    }
    return QStringLiteral("数据库操作失败！");
}
