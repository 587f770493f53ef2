/*
 * Makes the database itself turn writes down, so that the code under test meets real driver
 * errors: by a trigger on either backend, or by a length limit on a SQLite connection.
 */
#include "refusewrites.h"

#include "platform/db/connection.h"

#include <QSqlDriver>

#include <sqlite3.h>

void RefuseWrites(Connection &db, const QString &name, const QString &event, const QString &table,
                  const QString &condition)
{
    if (db.backend() == Backend::SQLite) {
        db.execute(QString("create trigger %1 before %2 on %3 when %4 begin select raise(abort, 'refused'); end")
                       .arg(name, event, table, condition));
        return;
    }
    // A before trigger must return a row for the write to go ahead; on delete, new is null, and
    // returning it would silently skip the delete.
    const QString row = event == "delete" ? "old" : "new";
    db.execute(QString("create function %1() returns trigger language plpgsql as $$ begin if %2 then "
                       "raise exception 'refused'; end if; return %3; end $$")
                   .arg(name, condition, row));
    db.execute(QString("create trigger %1 before %2 on %3 for each row execute function %1()").arg(name, event, table));
}

QString IncompressibleText(int length)
{
    QString text;
    quint32 state = 12345;
    for (int i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        // The remainder is at most 0x51A5, so the characters run from 0x4E00 to 0x9FA5. The shift
        // drops the generator's low bits, which repeat in short cycles.
        text.append(QChar(char16_t(0x4E00 + (state >> 8) % 0x51A6)));   // CJK unified ideographs
    }
    return text;
}

void LimitSqliteValueLength(Connection &db, int bytes)
{
    if (db.backend() != Backend::SQLite)
        return;
    const QVariant handle = db.database().driver()->handle();
    sqlite3_limit(*static_cast<sqlite3 *const *>(handle.constData()), SQLITE_LIMIT_LENGTH, bytes);
}
