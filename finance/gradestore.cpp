/*
 * Writes grades to dd_fydjb: adding works by name inside a transaction, while changing and
 * removing address one row by iid and report whether it was there.
 */
#include "finance/gradestore.h"

#include "platform/db/connection.h"

namespace GradeStore {

void add(Connection &db, const QString &name, double discount)
{
    RunInTransaction(db, [&] {
        // Locked before the delete, so no other PC can insert the same name between the two
        // statements.
        db.lockTable("dd_fydjb");
        db.execute("delete from dd_fydjb where fydj= :fydj ", {{"fydj", name}});
        db.execute("insert into dd_fydjb(fydj,zk) values(:fydj,:zk)", {{"fydj", name}, {"zk", discount}});
    });
}

bool change(Connection &db, qlonglong iid, const QString &name, double discount)
{
    return db.execute("update dd_fydjb set fydj= :fydj,zk= :zk where iid= :iid ",
                      {{"fydj", Sql::text(name)}, {"zk", discount}, {"iid", iid}})
        > 0;
}

bool remove(Connection &db, qlonglong iid)
{
    return db.execute("delete from dd_fydjb where iid= :iid ", {{"iid", iid}}) > 0;
}

QString goneMessage()
{
    return QStringLiteral("该会员等级已不存在，可能已被其他电脑删除！");
}

}
