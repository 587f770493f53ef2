#include "refusewrites.h"

#include "platform/db/connection.h"

void RefuseWrites(Connection &db, const QString &name, const QString &event, const QString &table,
                  const QString &condition)
{
    if (db.backend() == Backend::SQLite) {
        db.execute(QString("create trigger %1 before %2 on %3 when %4 begin select raise(abort, 'refused'); end")
                       .arg(name, event, table, condition));
        return;
    }
    const QString row = event == "delete" ? "old" : "new";
    db.execute(QString("create function %1() returns trigger language plpgsql as $$ begin if %2 then "
                       "raise exception 'refused'; end if; return %3; end $$")
                   .arg(name, condition, row));
    db.execute(QString("create trigger %1 before %2 on %3 for each row execute function %1()").arg(name, event, table));
}
