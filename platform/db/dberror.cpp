#include "platform/db/dberror.h"

#include <QSqlError>

DbError::DbError(Kind kind, const QString &detail)
    : AppError(text(kind) + (detail.isEmpty() ? QString() : "\n" + detail))
    , m_kind(kind)
    , m_detail(detail)
{
}

DbError::Kind DbError::kindOf(Backend backend, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // SQLite: SQLITE_BUSY (5) and SQLITE_LOCKED (6), plain or extended
    // (the low byte); a unique refusal is SQLITE_CONSTRAINT (19) saying so.
    if (backend == Backend::SQLite) {
        const int primary = code.toInt() & 0xff;
        if (primary == 5 || primary == 6)
            return Kind::Busy;
        if (primary == 19 && error.databaseText().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
            return Kind::Duplicate;
        return Kind::Other;
    }
    // PostgreSQL's SQLSTATE.
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return Kind::Busy;
    if (code == QLatin1String("23505"))
        return Kind::Duplicate;
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return Kind::Disconnected;
    if (code.isEmpty() && error.type() == QSqlError::ConnectionError)
        return Kind::Disconnected;
    return Kind::Other;
}

QString DbError::text(Kind kind)
{
    switch (kind) {
    case Kind::Busy:
        return QStringLiteral("数据库正忙，请稍后再试！");
    case Kind::Duplicate:
        return QStringLiteral("数据库中已有相同编号的记录，不能重复保存！");
    case Kind::Disconnected:
        return QStringLiteral("与数据库的连接已断开，请检查网络或数据库服务器后再试！");
    case Kind::Other:
        break;
    }
    return QStringLiteral("数据库操作失败！");
}
