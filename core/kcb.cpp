/*
 * Keeps the stock rows of dd_kcb, and reads dd_spmcb only to fill a Seed for a new row. Rows are
 * created by a single insert that does nothing on a conflict, and its count of affected rows tells
 * whether a row was made; add and assign both build on it. setLimits runs in a transaction of its
 * own, while add and assign take several statements and leave the transaction to their caller.
 */
#include "core/kcb.h"

#include "core/HzSpell.h"
#include "platform/db/connection.h"

#include <QSqlQuery>

namespace StockRows {

namespace {

// The pinyin initials are worked out from the name here, so a Seed need not carry them. Price and
// amount start at 0 whatever the quantity.
QVariantMap insertValues(const Seed &seed, const QString &ckmc, double quantity)
{
    using Sql::text;
    return {{"spbh", text(seed.spbh)}, {"spmc", text(seed.spmc)}, {"xhgg", text(seed.xhgg)},
            {"sppyzjh", text(PinyinInitials(seed.spmc))}, {"dw", text(seed.dw)}, {"kcsl", quantity},
            {"dj", 0.0}, {"kcje", 0.0}, {"scrq", seed.scrq}, {"yxrq", seed.yxrq},
            {"ph", text(seed.ph)}, {"pzwh", text(seed.pzwh)}, {"cd", text(seed.cd)}, {"ckmc", text(ckmc)}};
}

// Inserts the row unless one exists; true when this call created it.
bool insertMissing(Connection &db, const Seed &seed, const QString &ckmc, double quantity)
{
    // An existing row is left untouched and gives 0 affected rows rather than an error.
    return db.execute("insert into dd_kcb(spbh,spmc,xhgg,sppyzjh,dw,kcsl,dj,kcje,scrq,yxrq,ph,pzwh,cd,ckmc)"
                      " values( :spbh,:spmc,:xhgg,:sppyzjh,:dw,:kcsl,:dj,:kcje,:scrq,:yxrq,:ph,:pzwh,:cd,:ckmc )"
                      " on conflict do nothing",
                      insertValues(seed, ckmc, quantity))
           > 0;
}

}

std::optional<Seed> goodsSeed(Connection &db, const QString &spbh)
{
    // Only these four fields are filled; ph, pzwh, cd and both dates stay empty for the caller to
    // set.
    QSqlQuery goods = db.run("select spbh,spmc,xhgg,dw from dd_spmcb where spbh= :spbh ", {{"spbh", spbh}});
    if (!goods.next())
        return std::nullopt;
    Seed seed;
    seed.spbh = goods.value(0).toString();
    seed.spmc = goods.value(1).toString();
    seed.xhgg = goods.value(2).toString();
    seed.dw = goods.value(3).toString();
    return seed;
}

void add(Connection &db, const Seed &seed, const QString &ckmc, double quantity)
{
    // Inserting 0 lets new and existing rows share the update: adding 5 takes a new row from 0 to
    // 5 and a row holding 3 to 8. Inserting the quantity itself would count it twice.
    insertMissing(db, seed, ckmc, 0);
    addIfPresent(db, seed.spbh, ckmc, quantity);
}

void addIfPresent(Connection &db, const QString &spbh, const QString &ckmc, double quantity)
{
    db.execute("update dd_kcb set kcsl=kcsl+ :t0 where spbh= :spbh and ckmc= :ckmc ",
               {{"t0", quantity}, {"spbh", spbh}, {"ckmc", ckmc}});
}

Assigned assign(Connection &db, const Seed &seed, const QString &ckmc, double quantity, bool opening)
{
    const QVariantMap key{{"spbh", seed.spbh}, {"ckmc", ckmc}};
    double previous = 0;
    for (;;) {
        // With previous at 0 for a created row, quantity minus previous is the change in both
        // cases: 12 for a new row set to 12, 2 for a row raised from 10.
        if (insertMissing(db, seed, ckmc, quantity))
            return {true, 0};
        // The row is locked as it is read, so its quantity cannot change before the update below
        // replaces it.
        QSqlQuery row = db.run(db.forUpdate("select kcsl from dd_kcb where spbh= :spbh and ckmc= :ckmc"), key);
        if (row.next()) {
            previous = row.value(0).toDouble();
            break;
        }
        // Another PC deleted the row between the insert and the lock: insert again.
    }
    if (opening)
        db.execute("update dd_kcb set kcsl= :sl,qcsl= :qcsl   where spbh= :spbh  and ckmc= :ckmc ",
                   {{"sl", quantity}, {"qcsl", quantity}, {"spbh", seed.spbh}, {"ckmc", ckmc}});
    else
        db.execute("update dd_kcb set kcsl= :sl   where spbh= :spbh  and ckmc= :ckmc ",
                   {{"sl", quantity}, {"spbh", seed.spbh}, {"ckmc", ckmc}});
    return {false, previous};
}

int setQuantity(Connection &db, qlonglong iid, double shown, double quantity)
{
    // A NULL quantity matches a shown 0. If the window showed 10 and the row now holds 8, nothing
    // matches and the 8 stays.
    return db.execute("update dd_kcb set kcsl= :sl  where iid= :iid and coalesce(kcsl,0)= :shown ",
                      {{"sl", quantity}, {"iid", iid}, {"shown", shown}});
}

void removeGoods(Connection &db, const QString &spbh)
{
    db.execute("delete from dd_kcb where spbh= :spbh ", {{"spbh", spbh}});
}

void removeWarehouse(Connection &db, const QString &ckmc)
{
    db.execute("delete from dd_kcb where ckmc= :ckmc ", {{"ckmc", ckmc}});
}

void removeRow(Connection &db, qlonglong iid)
{
    db.execute("delete from dd_kcb where iid= :iid ", {{"iid", iid}});
}

QString CalculatedStatus(double kcsl, double sx, double xx)
{
    // With sx 100 and xx 20, a quantity of 101 is "过量", 100 is "正常" and 20 is "不足".
    if (kcsl > sx)
        return QStringLiteral("过量");
    return kcsl > xx ? QStringLiteral("正常") : QStringLiteral("不足");
}

int setLimits(Connection &db, const QList<qlonglong> &iids, double sx, double xx)
{
    static const QString update = QStringLiteral(
        "update dd_kcb set sx= :sx,xx= :xx ,kczt=case when coalesce(kcsl,0)> :sx then '过量' "
        "when coalesce(kcsl,0)< :xx then '不足' else '正常' end where iid= :iid ");
    int changed = 0;
    RunInTransaction(db, [&] {
        // Counting restarts inside the body, so running the body again would not count rows twice.
        changed = 0;
        QVariantMap values{{"sx", sx}, {"xx", xx}, {"iid", 0}};
        for (const qlonglong iid : iids) {
            values["iid"] = iid;
            changed += db.execute(update, values);
        }
    });
    return changed;
}

}
