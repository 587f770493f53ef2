/*
 * Writes transfers between two warehouses and keeps the stock rows in step with them.
 * StoreTransfer checks the record and hands the document store a callback, store, that writes
 * lines, stock and header; DeleteTransfer goes through the same document store. Both use
 * transferKind, which names the tables, the numbering and moveStockBack, the step that undoes a
 * stored transfer's effect on stock. store and moveStockBack mirror each other: a change to how
 * one moves quantities has to be matched in the other.
 */
#include "stock/transferstore.h"

#include "core/CommonFuncs.h"
#include "core/kcb.h"
#include "documents/docstore.h"
#include "platform/base/abridged.h"
#include "platform/base/apperror.h"
#include "platform/db/connection.h"

#include <QSqlQuery>

namespace {

const char *const InsertLine =
    "insert into dd_dbmxb(djh,drckmc,dcckmc,spbh,spmc,xhgg,dw,scrq,yxrq,ph,pzwh,sccj,dbsl,dbdj,dbje,drq,czy,sfzx,sqdh )"
    " values(:djh,:drckmc,:dcckmc,:spbh,:spmc,:xhgg,:dw,:scrq,:yxrq,:ph,:pzwh,:sccj,:dbsl,:dbdj,:dbje,:drq,:czy,:sfzx,:sqdh )";

const char *const InsertHeader = "insert into dd_dbhzb(djh,drckmc,dcckmc,drq,dbsl,czy,sqdh,bzsm)"
                                 " values(:djh,:drckmc,:dcckmc,:drq,:dbsl,:czy,:sqdh,:bzsm )";

// Moves the stored lines' quantities back: to each from-warehouse first,
// then out of each to-warehouse, at the warehouses stored on the line.
void moveStockBack(Connection &db, const StoredHeader &stored)
{
    QSqlQuery query = db.run("select spbh,dcckmc,drckmc,dbsl from dd_dbmxb where djh= :djh order by iid ",
                             {{"djh", stored.number}});
    struct Line
    {
        QString spbh, from, to;
        double dbsl;
    };
    QList<Line> lines;
    while (query.next())
        lines.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toDouble()});
    // The lines are copied out and the read is ended before the updates below use the same
    // connection.
    query.finish();
    // A line of 5 from A to B gives A +5 here and B -5 in the second loop; a line of -2 takes 2
    // from A and gives B 2.
    for (const Line &line : lines)
        StockRows::addIfPresent(db, line.spbh, line.from, line.dbsl);
    for (const Line &line : lines)
        StockRows::addIfPresent(db, line.spbh, line.to, -line.dbsl);
}

// Built on first use and then shared by saving and deleting. The refusal hooks stay empty because
// StoreTransfer makes its checks before it calls the document store.
const StoredKind &transferKind()
{
    static const StoredKind kind{
        .name = QStringLiteral("调拨单"),
        .headerTable = "dd_dbhzb",
        .numberColumn = "djh",
        .rows = {{"dd_dbmxb", "djh"}},
        .rowsDeletedWith = {},
        .nextNumber = NextTransferNo,
        .refuseSave = {},
        .refuseDelete = {},
        .reverse = moveStockBack,
        .deleting = {},
    };
    return kind;
}

// Returns the first reason found, or an empty text. The comparison is exact, so names that differ
// in case or blanks count as two warehouses.
QString warehouseRefusal(const QString &from, const QString &to)
{
    if (from.isEmpty())
        return QStringLiteral("调出仓库名称不能为空！");
    if (to.isEmpty())
        return QStringLiteral("调入仓库名称不能为空！");
    if (from == to)
        return QStringLiteral("调入仓库和调出仓库名称不能相同！");
    return {};
}

// `number` is the one the document store passes in and may differ from transfer.number, so lines
// and header both take it from here.
void store(Connection &db, const TransferRecord &transfer, const QString &number)
{
    Decimal total;   // stored as the exact sum of the lines
    for (const QVariantMap &goods : transfer.lines) {
        QVariantMap line = goods;
        // Inserting a map overwrites equal keys, so price and amount end up 0 even if the goods
        // brought others.
        line.insert({{"djh", number}, {"drckmc", transfer.to}, {"dcckmc", transfer.from}, {"dbdj", 0.0},
                     {"dbje", 0.0}, {"drq", transfer.date}, {"czy", transfer.operatorName}, {"sqdh", QString()}});
        // InsertLine binds sfzx, so a line that comes without it gets false.
        if (!line.contains("sfzx"))
            line.insert("sfzx", false);
        db.execute(InsertLine, line);
        const double quantity = line.value("dbsl").toDouble();
        // A new stock row's origin is the line remark.
        QVariantMap seedSource = line;
        seedSource.insert("bzsm", line.value("sccj"));
        const StockRows::Seed seed = DocumentLineSeed(seedSource);
        StockRows::add(db, seed, transfer.from, -quantity);
        StockRows::add(db, seed, transfer.to, quantity);
        total += Decimal::fromStored(quantity);
    }
    // The header goes in last because its dbsl is the sum gathered in the loop.
    db.execute(InsertHeader, {{"djh", number},
                              {"drckmc", transfer.to},
                              {"dcckmc", transfer.from},
                              {"drq", transfer.date},
                              {"dbsl", total.toDouble()},
                              {"czy", transfer.operatorName},
                              {"sqdh", QString()},
                              {"bzsm", transfer.remark}});
}

}

QString TransferDateRefusal(const QString &dateText)
{
    if (dateText.trimmed().isEmpty())
        return QStringLiteral("日期不能为空！");
    if (!Sql::toDateTime(dateText.trimmed()).isValid())
        return QStringLiteral("“%1”不是有效的日期，格式如：2028-09-01").arg(Quoted(dateText));
    return {};
}

QString TransferRefusal(const QString &dateText, const QString &from, const QString &to)
{
    if (const QString refusal = TransferDateRefusal(dateText); !refusal.isEmpty())
        return refusal;
    return warehouseRefusal(from, to);
}

StoreResult StoreTransfer(Connection &db, const TransferRecord &transfer)
{
    // Both checks come before the document store is reached, so a refused record touches no table.
    if (!transfer.date.isValid())
        throw AppError(QStringLiteral("日期不能为空！"));
    if (const QString refusal = warehouseRefusal(transfer.from, transfer.to); !refusal.isEmpty())
        throw AppError(refusal);
    const DocumentStore::Saved saved =
        DocumentStore(transferKind(), db)
            .save(transfer.number, transfer.loadedIid,
                  [&transfer](Connection &db, const QString &number) { store(db, transfer, number); });
    return {saved.number, saved.iid};
}

void DeleteTransfer(Connection &db, const QString &number, qlonglong listedIid)
{
    // The stock is put right through the reverse hook of transferKind, not here.
    DocumentStore(transferKind(), db).remove(number, listedIid);
}
